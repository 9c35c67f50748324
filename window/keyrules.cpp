#include "keyrules.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QToolTip>

namespace window {

namespace {

// The letter of a US keyboard's key at the key's place, when the layout gives the key a letter
// beyond Latin-1 (Cyrillic, Greek, say), else 0. X and Wayland number a key by its Linux input
// code plus 8, whatever the layout; a Latin layout, Dvorak or AZERTY, keeps its own letters.
int PhysicalLetter(const QKeyEvent& key) {
    static const bool numbered =
        QGuiApplication::platformName() == u"xcb" || QGuiApplication::platformName() == u"wayland";
    constexpr char kLetters[] = "QWERTYUIOP    ASDFGHJKL     ZXCVBNM";  // codes 24 to 58
    const quint32 at = key.nativeScanCode() - 24;
    if (!numbered || key.key() <= 0xff || at >= sizeof kLetters - 1 || kLetters[at] == ' ')
        return 0;
    return Qt::Key_A + (kLetters[at] - 'A');
}

// Whether a key would be typed as an Alt chord: Alt held, without Ctrl, and a text to type. Such a
// key is an access key or nothing.
bool IsAltChord(const QKeyEvent* event) {
    const Qt::KeyboardModifiers held = event->modifiers();
    return (held & Qt::AltModifier) && !(held & Qt::ControlModifier) && !event->text().isEmpty();
}

}  // namespace

KeyRules::KeyRules(QWidget* window, QAbstractButton* cancel) : QObject(window), window_(window) {
    if (cancel) {
        auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), window);
        connect(esc, &QShortcut::activated, cancel, &QAbstractButton::click);
    }
}

void KeyRules::watch(QWidget* control) { control->installEventFilter(this); }

bool KeyRules::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Shortcut) {
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (!button || static_cast<QShortcutEvent*>(event)->isAmbiguous()) return false;
        button->click();
        return true;
    }
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() < Qt::Key_Shift || key->key() > Qt::Key_ScrollLock) && QToolTip::isVisible())
        QToolTip::hideText();
    if (event->type() != QEvent::KeyPress) return false;
    const Qt::KeyboardModifiers chord = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
    if (const int letter = chord ? PhysicalLetter(*key) : 0) {
        if (chord == Qt::AltModifier) {
            accessKey(letter);
            return true;
        }
        QKeyEvent again(QEvent::KeyPress, letter, key->modifiers(), key->nativeScanCode(),
                        key->nativeVirtualKey(), key->nativeModifiers());
        QCoreApplication::sendEvent(watched, &again);
        return true;
    }
    // An Alt chord that reaches a control was no access key: a box would type it.
    return IsAltChord(key) &&
           (qobject_cast<QPlainTextEdit*>(watched) || qobject_cast<QLineEdit*>(watched));
}

// What Alt and the letter do: click the button whose caption marks it, or move the focus to the
// control that the label marking it labels.
void KeyRules::accessKey(int letter) {
    const QKeySequence chord(QKeyCombination(Qt::AltModifier, Qt::Key(letter)));
    for (auto* button : window_->findChildren<QAbstractButton*>())
        if (button->isEnabled() && QKeySequence::mnemonic(button->text()) == chord)
            return button->click();
    for (auto* label : window_->findChildren<QLabel*>())
        if (label->buddy() && QKeySequence::mnemonic(label->text()) == chord)
            return label->buddy()->setFocus(Qt::ShortcutFocusReason);
}

}  // namespace window
