#include "mainwindow.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>

#include "accessibletext.h"
#include "bindings.h"
#include "formbuild.h"
#include "hscrollbar.h"
#include "keeping.h"
#include "keyrules.h"
#include "picture.h"
#include "singlelinebox.h"

namespace window {

namespace {

using mixer::Control;

// Qt presents a plain QWidget as a filler, even as a top-level window; a screen reader then finds
// no window around the controls to announce by its title. The mixer window is a frame.
// The one-line box presents its text as the multi-line boxes do (see accessibletext.h).
QAccessibleInterface* AccessibleWindow(const QString& className, QObject* object) {
    if (className == QLatin1String(MainWindow::staticMetaObject.className()) &&
        object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    if (className == QLatin1String(SingleLineBox::staticMetaObject.className()))
        return new AccessibleSingleLineBox(static_cast<QLineEdit*>(object));
    return nullptr;
}

}  // namespace

MainWindow::MainWindow(QWidget* parent, const ToolkitWrapper& wrap)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      tk_(this),
      wrapper_(wrap ? wrap(tk_) : nullptr),
      form_(wrapper_ ? *wrapper_ : static_cast<mixer::Toolkit&>(tk_)) {
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(AccessibleWindow);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    build();
    bind();
    new Keeping(this);
}

void MainWindow::setEndProgram(std::function<void()> endProgram) {
    tk_.setEndProgram(std::move(endProgram));
}

void MainWindow::build() {
    setAttribute(Qt::WA_OpaquePaintEvent);  // the picture covers the whole client area
    built_ = BuildForm(this);
    QAbstractButton* cancel = nullptr;
    for (const auto& [c, w] : built_) {
        if (c->cancel) cancel = qobject_cast<QAbstractButton*>(w);
        if (const mixer::ControlEvents* row = mixer::ControlNamed(c->name))
            tk_.add(row->control, w);
    }
    auto* keys = new KeyRules(this, cancel);
    for (const auto& [c, w] : built_) keys->watch(w);
    tk_.widget(Control::txtColor)->setFocus();
}

void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!caretPlaced_) placeCaret();
}

// The caret starts at the sample's words rather than on the spaces above them: a screen reader
// reads the caret's line when the box takes the focus. It is placed as the window is first shown,
// before it is mapped and can have the focus: the boxes have their sizes then and have laid their
// texts out at them, so that finding the caret's place lays nothing out again.
void MainWindow::placeCaret() {
    caretPlaced_ = true;
    auto* sample = static_cast<QPlainTextEdit*>(tk_.widget(Control::txtColor));
    for (QTextBlock line = sample->document()->begin(); line.isValid(); line = line.next()) {
        if (!line.text().trimmed().isEmpty()) {
            sample->setTextCursor(QTextCursor(line));
            break;
        }
    }
}

// Each event of a control runs the procedure its row names (bindings.h), and nothing more.
void MainWindow::bind() {
    for (const mixer::ControlEvents& row : mixer::kControlEvents) {
        QWidget* w = tk_.widget(row.control);
        const auto run = [this](mixer::Procedure procedure) {
            return [this, procedure] { (form_.*procedure)(); };
        };
        if (auto* bar = qobject_cast<HScrollBar*>(w)) {
            connect(bar, &HScrollBar::Change, this, run(row.change));
            connect(bar, &HScrollBar::Scroll, this, run(row.scroll));
        } else if (!row.change) {
            continue;
        } else if (auto* multiLine = qobject_cast<QPlainTextEdit*>(w)) {
            connect(multiLine, &QPlainTextEdit::textChanged, this, run(row.change));
        } else if (auto* singleLine = qobject_cast<QLineEdit*>(w)) {
            connect(singleLine, &QLineEdit::textChanged, this, run(row.change));
        }
        // The boxes that show computed values take no drop: one would be put back at once, and as
        // a move it would first cut the dragged text from where it came from, such as the sample.
        if (row.role == mixer::Role::Computed) w->setAcceptDrops(false);
    }
    for (const auto& [c, w] : built_)
        if (const mixer::ButtonEvents* row = mixer::ButtonNamed(c->name))
            connect(qobject_cast<QAbstractButton*>(w), &QAbstractButton::clicked, this,
                    [this, click = row->click] { (form_.*click)(); });
}

void MainWindow::paintEvent(QPaintEvent* event) {
    const qreal ratio = devicePixelRatioF();
    if (painted_.isNull() || painted_.devicePixelRatio() != ratio) {
        // Scaled once, to the screen's own pixels, so that painting is a plain copy. At 96 DPI the
        // window paints the program's own pixels of the picture and holds no copy of them.
        painted_ = PictureAtRatio(StoredPicture(), ratio);
        painted_.setDevicePixelRatio(ratio);
    }
    QPainter painter(this);
    // The picture covers the design's client area; whatever more a window manager forces on the
    // window is painted in the window's colour.
    const QRect design(QPoint(), minimumSize());
    const QRect dirty = event->rect() & design;
    if (!dirty.isEmpty())
        painter.drawImage(dirty, painted_,
                          QRectF(QPointF(dirty.topLeft()) * ratio, QSizeF(dirty.size()) * ratio));
    const QRegion beyond = QRegion(event->rect()) - design;
    for (const QRect& r : beyond) painter.fillRect(r, palette().window());
}

}  // namespace window
