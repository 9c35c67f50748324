#include "qttoolkit.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>

namespace window {

QtToolkit::QtToolkit(QWidget* form) : form_(form), endProgram_([] { QCoreApplication::exit(0); }) {}

void QtToolkit::addSlider(mixer::Control control, QScrollBar* slider) {
    sliders_[Index(control)] = slider;
}

void QtToolkit::addBox(mixer::Control control, QPlainTextEdit* box) {
    multiLine_[Index(control)] = box;
}

void QtToolkit::addBox(mixer::Control control, QLineEdit* box) {
    singleLine_[Index(control)] = box;
}

void QtToolkit::setEndProgram(std::function<void()> endProgram) {
    endProgram_ = std::move(endProgram);
}

int QtToolkit::value(mixer::Control slider) const { return sliders_[Index(slider)]->value(); }

void QtToolkit::setText(mixer::Control box, const std::string& text) {
    QString next = QString::fromStdString(text);
    if (QPlainTextEdit* edit = multiLine_[Index(box)]) {
        next.replace(QLatin1String("\r\n"),
                     QLatin1String("\n"));  // a line break, as the box holds it
        if (edit->toPlainText() == next) return;
        edit->setPlainText(next);  // emits textChanged, which runs the box's Change
    } else if (QLineEdit* line = singleLine_[Index(box)]) {
        if (line->text() == next) return;
        line->setText(next);
    }
}

QWidget* QtToolkit::box(mixer::Control control) const {
    if (QPlainTextEdit* edit = multiLine_[Index(control)]) return edit;
    return singleLine_[Index(control)];
}

void QtToolkit::setColour(mixer::Control control, int role, mixer::ColourValue colour) {
    QWidget* w = box(control);
    const QColor c(mixer::RedOf(colour), mixer::GreenOf(colour), mixer::BlueOf(colour));
    const auto r = static_cast<QPalette::ColorRole>(role);
    QPalette palette = w->palette();
    if (palette.color(QPalette::Active, r) == c && palette.color(QPalette::Inactive, r) == c)
        return;
    palette.setColor(r, c);
    w->setPalette(palette);
}

void QtToolkit::setBackColor(mixer::Control box, mixer::ColourValue colour) {
    setColour(box, QPalette::Base, colour);
}

void QtToolkit::setForeColor(mixer::Control box, mixer::ColourValue colour) {
    setColour(box, QPalette::Text, colour);
}

void QtToolkit::unloadForm() { form_->close(); }

void QtToolkit::endProgram() { endProgram_(); }

}  // namespace window
