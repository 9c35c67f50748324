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

    void addSlider(mixer::Control control, QScrollBar* slider);
    void addBox(mixer::Control control, QPlainTextEdit* box);
    void addBox(mixer::Control control, QLineEdit* box);
    // What endProgram does; by default it ends the application's event loop with status 0.
    void setEndProgram(std::function<void()> endProgram);

    int value(mixer::Control slider) const override;
    void setText(mixer::Control box, const std::string& text) override;
    void setBackColor(mixer::Control box, mixer::ColourValue colour) override;
    void setForeColor(mixer::Control box, mixer::ColourValue colour) override;
    void unloadForm() override;
    void endProgram() override;

private:
    static constexpr std::size_t kControls = 8;
    static std::size_t Index(mixer::Control c) { return static_cast<std::size_t>(c); }
    QWidget* box(mixer::Control control) const;
    void setColour(mixer::Control box, int role, mixer::ColourValue colour);

    QWidget* form_;
    std::array<QScrollBar*, kControls> sliders_{};
    std::array<QPlainTextEdit*, kControls> multiLine_{};
    std::array<QLineEdit*, kControls> singleLine_{};
    std::function<void()> endProgram_;
};

}  // namespace window
