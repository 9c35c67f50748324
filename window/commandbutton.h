#pragma once

#include <QPushButton>

namespace window {

// A push button whose caption wraps over its lines at word boundaries, as a caption longer than
// the button's width does; Qt's own button draws a single line. It draws the focus ring while it
// has the focus.
class CommandButton : public QPushButton {
    Q_OBJECT
public:
    explicit CommandButton(const QString& caption, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace window
