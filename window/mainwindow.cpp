#include "mainwindow.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolTip>
#include <algorithm>
#include <cstring>

#include "accessibletext.h"
#include "controls.h"
#include "design.h"
#include "keeping.h"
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
    // Unhinted. The desktop's usual slight hinting only moves the glyphs' edges up or down to
    // whole pixels here (about 2,650 of the window's pixels differ; no caption moves or widens),
    // and FreeType 2.14 does it for this face with its auto-hinter, whose study of each face costs
    // a quarter of the start-up (32 M instructions).
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// The colours the window was designed in: Qt's light palette, which Fusion draws it in on a desktop
// that sets none. The window keeps them whatever palette the desktop's theme gives, a dark, a
// high-contrast or a KDE colour scheme included: the design fixes the background picture, the
// labels' and the sample's colours, and the labels' text is legible on them in these colours only
// (a dark palette's near-white text on the green label, for one). Every role is set, in every
// colour group, so that none is left to the desktop: a selection's text, a focus band's inner
// line, a link.
struct RoleColours {
    QPalette::ColorRole role;
    QRgb normal;  // active and inactive
    QRgb disabled;
};
constexpr RoleColours kDesignColours[] = {
    {QPalette::WindowText, 0xff000000, 0xffbebebe},
    {QPalette::Button, 0xffefefef, 0xffefefef},
    {QPalette::Light, 0xffffffff, 0xffffffff},
    {QPalette::Midlight, 0xffcacaca, 0xffcacaca},
    {QPalette::Dark, 0xff9f9f9f, 0xffbebebe},
    {QPalette::Mid, 0xffb8b8b8, 0xffb8b8b8},
    {QPalette::Text, 0xff000000, 0xffbebebe},
    {QPalette::BrightText, 0xffffffff, 0xffffffff},
    {QPalette::ButtonText, 0xff000000, 0xffbebebe},
    {QPalette::Base, 0xffffffff, 0xffefefef},
    {QPalette::Window, 0xffefefef, 0xffefefef},
    {QPalette::Shadow, 0xff767676, 0xffb1b1b1},
    {QPalette::Highlight, 0xff308cc6, 0xff919191},
    {QPalette::HighlightedText, 0xffffffff, 0xffffffff},
    {QPalette::Link, 0xff0000ff, 0xff0000ff},
    {QPalette::LinkVisited, 0xffff00ff, 0xffff00ff},
    {QPalette::AlternateBase, 0xfff7f7f7, 0xfff7f7f7},
    {QPalette::ToolTipBase, 0xffffffdc, 0xffffffdc},
    {QPalette::ToolTipText, 0xff000000, 0xff000000},
    {QPalette::PlaceholderText, 0x80000000, 0x80000000},
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    {QPalette::Accent, 0xff308cc6, 0xff919191},
#endif
};

QPalette DesignPalette() {
    QPalette p;
    for (const RoleColours& c : kDesignColours) {
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            p.setColor(group, c.role, QColor::fromRgba(c.normal));
        p.setColor(QPalette::Disabled, c.role, QColor::fromRgba(c.disabled));
    }
    return p;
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
// The one-line box presents its text as the multi-line boxes do (see accessibletext.h).
QAccessibleInterface* AccessibleWindow(const QString& className, QObject* object) {
    if (className == QLatin1String(MainWindow::staticMetaObject.className()) &&
        object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    if (className == QLatin1String(SingleLineBox::staticMetaObject.className()))
        return new AccessibleSingleLineBox(static_cast<QLineEdit*>(object));
    return nullptr;
}

MultiLineBox* BuildMultiLineBox(const ControlDesign& c, QWidget* parent) {
    auto* box = new MultiLineBox(parent, c.hideSelection);
    box->setMaxLength(c.maxLength);
    box->setTabChangesFocus(true);  // Tab moves on, as in every other box
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The channel boxes hold one line in 19 pixels: their text sits a pixel inside the frame, where
    // only the focus ring's inner line, white on white, reaches it. Taller boxes keep their text
    // clear of the whole ring.
    const bool oneLine = Pixels(c.height) < 40;
    box->document()->setDocumentMargin(oneLine ? 1 : MultiLineBox::kRingWidth);
    // The stored text's line break makes an empty second line, to which the keys, the wheel and a
    // click below the text would otherwise scroll the value out of view.
    if (oneLine) box->keepFirstLineInView();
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
    new Keeping(this);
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
    // Set before the controls are made, which take it as they are made.
    setPalette(DesignPalette());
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
                w = BuildMultiLineBox(c, this);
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
        if (*c.toolTip) w->setToolTip(WrappedToolTip(QString::fromLatin1(c.toolTip)));
        w->installEventFilter(this);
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
            if (auto* multiLine = qobject_cast<MultiLineBox*>(w))
                p = multiLine->withSelectionMarked(p);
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
    for (QTextBlock line = txtColor_->document()->begin(); line.isValid(); line = line.next()) {
        if (!line.text().trimmed().isEmpty()) {
            txtColor_->setTextCursor(QTextCursor(line));
            break;
        }
    }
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
    // The boxes that show computed values take no drop: one would be put back at once, and as a
    // move it would first cut the dragged text from where it came from, such as the sample.
    for (QWidget* box : std::initializer_list<QWidget*>{Text1_, Text2_, Text3_, txtHex_})
        box->setAcceptDrops(false);
}

QString WrappedToolTip(const QString& tip) {
    QStringList lines;
    QString line;
    for (const QString& word : tip.split(u' ', Qt::SkipEmptyParts)) {
        if (!line.isEmpty() && line.size() + 1 + word.size() > kToolTipLine) {
            lines.append(line);
            line.clear();
        }
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    if (!line.isEmpty()) lines.append(line);
    return lines.join(u'\n');
}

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

}  // namespace

// Watches the keys that reach the controls. Any key but a modifier ends a tool tip, as in desktop
// programs (Qt ends one so only on macOS). Under a keymap without Latin letters, where Qt finds
// no letter for the access keys and the standard shortcuts, a chord of Ctrl or Alt is taken as
// the letter of the key's place: an access key is pressed, a shortcut sent to the control again.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() < Qt::Key_Shift || key->key() > Qt::Key_ScrollLock) && QToolTip::isVisible())
        QToolTip::hideText();
    const Qt::KeyboardModifiers chord = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
    const int letter = event->type() == QEvent::KeyPress && chord ? PhysicalLetter(*key) : 0;
    if (!letter) return false;
    if (chord == Qt::AltModifier) {
        accessKey(Qt::Key(letter));
        return true;
    }
    QKeyEvent again(QEvent::KeyPress, letter, key->modifiers(), key->nativeScanCode(),
                    key->nativeVirtualKey(), key->nativeModifiers());
    QCoreApplication::sendEvent(watched, &again);
    return true;
}

// What Alt and the letter do: click the button whose caption marks it, or move the focus to the
// control that the label marking it labels.
void MainWindow::accessKey(Qt::Key letter) {
    const QKeySequence chord(QKeyCombination(Qt::AltModifier, letter));
    for (auto* button : findChildren<QAbstractButton*>())
        if (button->isEnabled() && QKeySequence::mnemonic(button->text()) == chord)
            return button->click();
    for (auto* label : findChildren<QLabel*>())
        if (label->buddy() && QKeySequence::mnemonic(label->text()) == chord)
            return label->buddy()->setFocus(Qt::ShortcutFocusReason);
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
