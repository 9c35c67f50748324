#pragma once

#include <QLineEdit>

namespace window {

// A one-line box that draws the focus ring on Qt's line edit while it has the focus.
class SingleLineBox : public QLineEdit {
    Q_OBJECT
public:
    explicit SingleLineBox(const QString& text, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace window
