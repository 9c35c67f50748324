#include "mainwindow.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <cstring>

#include "controls.h"
#include "design.h"
#include "picture.h"

namespace window {

namespace {

using mixer::Control;

// No free font has the design's face "MS Sans Serif"; the first of these that the system has
// stands in for it: they have its widths, so that every caption fits its box. The window names
// that face itself rather than making it a substitute: a family that the font database lacks
// first sends it searching the system for fallbacks, which costs start-up time.
QString Family(const char* family) {
    if (std::strcmp(family, "MS Sans Serif") != 0) return QString::fromLatin1(family);
    static const QString standIn = [] {
        const QStringList installed = QFontDatabase::families();
        for (const char* face : {"FreeSans", "Liberation Sans", "Arimo", "Arial"})
            if (installed.contains(QLatin1String(face))) return QString::fromLatin1(face);
        return QStringLiteral("FreeSans");  // none of them: the font database's fallback decides
    }();
    return standIn;
}

QFont Font(const FontDesign& design, const QFont& dialogFont) {
    if (!design.family) return dialogFont;
    QFont font(Family(design.family));
    font.setPointSizeF(design.points);
    font.setWeight(design.weight >= 700 ? QFont::Bold : QFont::Normal);
    return font;
}

QRect Geometry(const ControlDesign& c) {
    return QRect(Pixels(c.left), Pixels(c.top), Pixels(c.width), Pixels(c.height));
}

Qt::Alignment HorizontalAlignment(const ControlDesign& c) {
    return c.alignment == Alignment::Centre ? Qt::AlignHCenter : Qt::AlignLeft;
}

bool TakesFocus(ControlClass cls) { return cls != ControlClass::Label; }

// Qt presents a plain QWidget as a filler, even as a top-level window; a screen reader then finds
// no window around the controls to announce by its title. The mixer window is a frame.
QAccessibleInterface* AccessibleWindow(const QString& className, QObject* object) {
    if (className == QLatin1String(MainWindow::staticMetaObject.className()) &&
        object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    return nullptr;
}

QPlainTextEdit* BuildMultiLineBox(const ControlDesign& c, QWidget* parent) {
    auto* box = new MultiLineBox(parent);
    box->setMaxLength(c.maxLength);
    box->setTabChangesFocus(true);  // Tab moves on, as in every other box
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The channel boxes hold one line in 19 pixels: their text sits a pixel inside the frame, where
    // only the focus ring's inner line, white on white, reaches it. Taller boxes keep their text
    // clear of the whole ring.
    const bool oneLine = Pixels(c.height) < 40;
    box->document()->setDocumentMargin(oneLine ? 1 : MultiLineBox::kRingWidth);
    QTextOption option = box->document()->defaultTextOption();
    option.setAlignment(HorizontalAlignment(c));
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    box->document()->setDefaultTextOption(option);
    box->setPlainText(MultiLineText(c.text));
    if (c.locked) {
        box->setReadOnly(true);
        box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    }
    return box;
}

QLineEdit* BuildSingleLineBox(const ControlDesign& c, QWidget* parent) {
    auto* box = new SingleLineBox(QString::fromStdString(c.text), parent);
    box->setAlignment(HorizontalAlignment(c));
    box->setReadOnly(c.locked);
    return box;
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
}

void MainWindow::setEndProgram(std::function<void()> endProgram) {
    tk_.setEndProgram(std::move(endProgram));
}

void MainWindow::build() {
    const FormDesign& design = Form1Design();
    const QFont dialogFont = Font(design.dialogFont, font());
    // The dialog font is the program's default font as well. Each text box first lays out a
    // document of its own in the default font before it takes the box's font; Qt's own default,
    // "Sans Serif", is no installed family, and finding a face for it costs a search of every font
    // on the system and one more font engine at start.
    QApplication::setFont(dialogFont);
    setFont(dialogFont);
    setWindowTitle(QString::fromLatin1(design.caption));
    setFixedSize(Pixels(design.clientWidth), Pixels(design.clientHeight));
    setAttribute(Qt::WA_OpaquePaintEvent);  // the picture covers the whole client area

    std::vector<std::pair<const ControlDesign*, QWidget*>> built;
    for (const ControlDesign& c : design.controls) {
        const QString text = QString::fromStdString(c.text);
        QWidget* w = nullptr;
        switch (c.cls) {
        case ControlClass::TextBox:
            if (c.multiLine) {
                auto* box = BuildMultiLineBox(c, this);
                if (!c.hideSelection) {
                    // The selection stays marked, in the same colours, while the box lacks the
                    // focus.
                    QPalette p = box->palette();
                    for (auto role : {QPalette::Highlight, QPalette::HighlightedText})
                        p.setColor(QPalette::Inactive, role, p.color(QPalette::Active, role));
                    box->setPalette(p);
                }
                w = box;
            } else {
                w = BuildSingleLineBox(c, this);
            }
            break;
        case ControlClass::HScrollBar: {
            auto* bar = new HScrollBar(this);
            bar->setRange(0, c.max);
            bar->setSingleStep(c.smallChange);
            bar->setPageStep(c.largeChange);
            w = bar;
            break;
        }
        case ControlClass::CommandButton: {
            auto* button = new CommandButton(text, this);
            button->setAutoDefault(false);
            if (c.cancel) {
                // Esc clicks the cancel button, whichever control has the focus.
                auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
                connect(esc, &QShortcut::activated, button, &QPushButton::click);
            }
            w = button;
            break;
        }
        case ControlClass::Label: {
            auto* label = new QLabel(text, this);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            w = label;
            break;
        }
        }
        w->setObjectName(QString::fromLatin1(c.name));
        w->setGeometry(Geometry(c));
        if (*c.toolTip) w->setToolTip(QString::fromLatin1(c.toolTip));
        if (*c.accessibleName) w->setAccessibleName(QString::fromLatin1(c.accessibleName));
        w->setAccessibleDescription(
            QString::fromLatin1(*c.accessibleDescription ? c.accessibleDescription : c.toolTip));
        if (c.font.family) w->setFont(Font(c.font, dialogFont));
        if (c.backColor >= 0 || c.foreColor >= 0) {
            QPalette p = w->palette();
            const bool box = c.cls == ControlClass::TextBox;
            if (c.backColor >= 0)
                p.setColor(box ? QPalette::Base : QPalette::Window,
                           QtColour(mixer::ColourValue(c.backColor)));
            if (c.foreColor >= 0)
                p.setColor(box ? QPalette::Text : QPalette::WindowText,
                           QtColour(mixer::ColourValue(c.foreColor)));
            w->setPalette(p);
            if (!box) w->setAutoFillBackground(true);  // labels are opaque
        }
        built.emplace_back(&c, w);
    }

    // Tab order is the table's order; a label's access key reaches the next control after it that
    // can take the focus, and that control is the one the label is the label of for a screen
    // reader. A label without an access key labels nothing: "Hex Value" would otherwise name the
    // red channel's box that follows it.
    QWidget* previous = nullptr;
    for (const auto& [c, w] : built) {
        if (!TakesFocus(c->cls)) continue;
        if (previous) QWidget::setTabOrder(previous, w);
        previous = w;
    }
    for (std::size_t i = 0; i < built.size(); ++i) {
        auto* label = qobject_cast<QLabel*>(built[i].second);
        if (!label || QKeySequence::mnemonic(label->text()).isEmpty()) continue;
        for (std::size_t k = 1; k < built.size(); ++k) {
            const auto& [c, w] = built[(i + k) % built.size()];
            if (TakesFocus(c->cls)) {
                label->setBuddy(w);
                break;
            }
        }
    }

    txtColor_ = findChild<QPlainTextEdit*>(QStringLiteral("txtColor"));
    hsbRed_ = findChild<HScrollBar*>(QStringLiteral("hsbRed"));
    hsbGreen_ = findChild<HScrollBar*>(QStringLiteral("hsbGreen"));
    hsbBlue_ = findChild<HScrollBar*>(QStringLiteral("hsbBlue"));
    cmdClose_ = findChild<CommandButton*>(QStringLiteral("cmdClose"));
    txtHex_ = findChild<QLineEdit*>(QStringLiteral("txtHex"));
    Text1_ = findChild<QPlainTextEdit*>(QStringLiteral("Text1"));
    Text2_ = findChild<QPlainTextEdit*>(QStringLiteral("Text2"));
    Text3_ = findChild<QPlainTextEdit*>(QStringLiteral("Text3"));
    tColor_ = findChild<CommandButton*>(QStringLiteral("tColor"));

    tk_.addSlider(Control::hsbRed, hsbRed_);
    tk_.addSlider(Control::hsbGreen, hsbGreen_);
    tk_.addSlider(Control::hsbBlue, hsbBlue_);
    tk_.addBox(Control::txtColor, txtColor_);
    tk_.addBox(Control::Text1, Text1_);
    tk_.addBox(Control::Text2, Text2_);
    tk_.addBox(Control::Text3, Text3_);
    tk_.addBox(Control::txtHex, txtHex_);

    txtColor_->setFocus();

    // The window has no owner: it opens centred on its screen.
    if (QScreen* s = screen())
        move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

void MainWindow::bind() {
    connect(hsbRed_, &HScrollBar::Change, this, [this] { form_.hsbRed_Change(); });
    connect(hsbRed_, &HScrollBar::Scroll, this, [this] { form_.hsbRed_Scroll(); });
    connect(hsbGreen_, &HScrollBar::Change, this, [this] { form_.hsbGreen_Change(); });
    connect(hsbGreen_, &HScrollBar::Scroll, this, [this] { form_.hsbGreen_Scroll(); });
    connect(hsbBlue_, &HScrollBar::Change, this, [this] { form_.hsbBlue_Change(); });
    connect(hsbBlue_, &HScrollBar::Scroll, this, [this] { form_.hsbBlue_Scroll(); });
    connect(tColor_, &QPushButton::clicked, this, [this] { form_.tColor_Click(); });
    connect(cmdClose_, &QPushButton::clicked, this, [this] { form_.cmdClose_Click(); });
    connect(Text1_, &QPlainTextEdit::textChanged, this, [this] { form_.Text1_Change(); });
    connect(Text2_, &QPlainTextEdit::textChanged, this, [this] { form_.Text2_Change(); });
    connect(Text3_, &QPlainTextEdit::textChanged, this, [this] { form_.Text3_Change(); });
    connect(txtHex_, &QLineEdit::textChanged, this, [this] { form_.txtHex_Change(); });
}

QImage PictureAtRatio(const QImage& stored, qreal ratio) {
    if (ratio == 1.0) return stored;
    const QSize size = (QSizeF(stored.size()) * ratio).toSize();
    return stored.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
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
    const QRect dirty = event->rect();
    painter.drawImage(dirty, painted_,
                      QRectF(QPointF(dirty.topLeft()) * ratio, QSizeF(dirty.size()) * ratio));
}

}  // namespace window
