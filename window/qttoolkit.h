// The mixer's toolkit operations on Qt widgets.
//
// Each box is a QPlainTextEdit when it is multi-line and a QLineEdit when it is not. Qt's
// QPlainTextEdit::setPlainText emits textChanged even for the text it already holds, so setText
// compares first and assigns only a different text: that keeps the rule the procedures rely on,
// that an unchanged assignment raises no Change, and with it the end of their nested runs. Colours
// are compared too, so an unchanged colour causes no repaint.
#pragma once

#include <QColor>
#include <QString>
#include <array>
#include <functional>

#include "bindings.h"
#include "toolkit.h"

class QLineEdit;
class QPlainTextEdit;
class QScrollBar;
class QWidget;

namespace window {

// A text as a multi-line box holds it: each CR LF is one line break.
QString MultiLineText(const std::string& text);

// A colour value as Qt paints it.
QColor QtColour(mixer::ColourValue colour);

class QtToolkit : public mixer::Toolkit {
public:
    explicit QtToolkit(QWidget* form);

    // The widget that stands for `control`: a QScrollBar, a QPlainTextEdit or a QLineEdit.
    void add(mixer::Control control, QWidget* widget);
    QWidget* widget(mixer::Control control) const;
    // What endProgram does; by default it ends the application's event loop with status 0.
    void setEndProgram(std::function<void()> endProgram);

    int value(mixer::Control slider) const override;
    void setText(mixer::Control box, const std::string& text) override;
    void setBackColor(mixer::Control box, mixer::ColourValue colour) override;
    void setForeColor(mixer::Control box, mixer::ColourValue colour) override;
    void unloadForm() override;
    void endProgram() override;

private:
    void setColour(mixer::Control box, int role, mixer::ColourValue colour);

    // A control's widget as each operation takes it: one of the three is set.
    struct Widgets {
        QScrollBar* slider = nullptr;
        QPlainTextEdit* multiLine = nullptr;
        QLineEdit* singleLine = nullptr;
    };

    QWidget* form_;
    std::array<Widgets, mixer::kControlCount> controls_{};
    std::function<void()> endProgram_;
};

}  // namespace window
