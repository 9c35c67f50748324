// The window's keyboard rules beyond each control's own keys, in one filter on every control:
//
// - An access key (Alt and the letter that a caption marks) clicks its button at once, where Qt's
//   button shows a press for 100 ms first, or moves the focus to the control its label labels.
// - Esc clicks the cancel button, whichever control has the focus.
// - An Alt chord that is no access key types nothing: Qt's boxes would type its letter.
// - Under a keymap without Latin letters, where Qt finds no letter for the access keys and the
//   standard shortcuts, a chord of Ctrl or Alt is taken as the letter of the key's place: an
//   access key is pressed, a shortcut sent to the control again.
// - Any key but a modifier ends a tool tip, as in desktop programs (Qt ends one so only on macOS).
//
// A control's own keys stay its own: the sliders' arrows (hscrollbar.h), a full box's refusal
// (multilinebox.h).
#pragma once

#include <QObject>

class QAbstractButton;
class QWidget;

namespace window {

class KeyRules : public QObject {
public:
    // The rules for the controls of `window`; `cancel`, when given, is the button Esc clicks.
    KeyRules(QWidget* window, QAbstractButton* cancel);
    void watch(QWidget* control);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void accessKey(int letter);
    QWidget* window_;
};

}  // namespace window
