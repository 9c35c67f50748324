#include "formbuild.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QTextDocument>
#include <cstring>

#include "colour.h"
#include "commandbutton.h"
#include "hscrollbar.h"
#include "multilinebox.h"
#include "qttoolkit.h"
#include "singlelinebox.h"

namespace window {

namespace {

// No free font has the design's face (kDesignFace); the first of these that the system has
// stands in for it: they have its widths, so that every caption fits its box. The window names
// that face itself rather than making it a substitute: a family that the font database lacks
// first sends it searching the system for fallbacks, which costs start-up time.
QString Family(const char* family) {
    if (std::strcmp(family, kDesignFace) != 0) return QString::fromLatin1(family);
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

MultiLineBox* BuildMultiLineBox(const ControlDesign& c, QWidget* parent) {
    auto* box = new MultiLineBox(parent, c.hideSelection);
    box->setMaxLength(c.maxLength);
    box->setTabChangesFocus(true);  // Tab moves on, as in every other box
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The channel boxes hold one line in 19 pixels: their text sits a pixel inside the frame, where
    // only the focus ring's inner line, white on white, reaches it. Taller boxes keep their text
    // clear of the whole ring.
    box->document()->setDocumentMargin(c.oneLine ? 1 : MultiLineBox::kRingWidth);
    // The stored text's line break makes an empty second line, to which the keys, the wheel and a
    // click below the text would otherwise scroll the value out of view.
    if (c.oneLine) box->keepFirstLineInView();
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

std::vector<BuiltControl> BuildForm(QWidget* window) {
    const FormDesign& design = Form1Design();
    const QFont dialogFont = Font(design.dialogFont, window->font());
    // The dialog font is the program's default font as well. Each text box first lays out a
    // document of its own in the default font before it takes the box's font; Qt's own default,
    // "Sans Serif", is no installed family, and finding a face for it costs a search of every font
    // on the system and one more font engine at start.
    QApplication::setFont(dialogFont);
    window->setFont(dialogFont);
    // Set before the controls are made, which take it as they are made.
    window->setPalette(DesignPalette());
    window->setWindowTitle(QString::fromLatin1(design.caption));
    window->setFixedSize(Pixels(design.clientWidth), Pixels(design.clientHeight));

    std::vector<BuiltControl> built;
    for (const ControlDesign& c : design.controls) {
        const QString text = QString::fromStdString(c.text);
        QWidget* w = nullptr;
        switch (c.cls) {
        case ControlClass::TextBox:
            if (c.multiLine) {
                w = BuildMultiLineBox(c, window);
            } else {
                w = BuildSingleLineBox(c, window);
            }
            break;
        case ControlClass::HScrollBar: {
            auto* bar = new HScrollBar(window);
            bar->setRange(0, c.max);
            bar->setSingleStep(c.smallChange);
            bar->setPageStep(c.largeChange);
            w = bar;
            break;
        }
        case ControlClass::CommandButton: {
            auto* button = new CommandButton(text, window);
            button->setAutoDefault(false);
            w = button;
            break;
        }
        case ControlClass::Label: {
            auto* label = new QLabel(text, window);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            w = label;
            break;
        }
        }
        w->setObjectName(QString::fromLatin1(c.name));
        w->setGeometry(Geometry(c));
        if (*c.toolTip) w->setToolTip(WrappedToolTip(QString::fromLatin1(c.toolTip)));
        if (*c.accessibleName) w->setAccessibleName(QString::fromLatin1(c.accessibleName));
        w->setAccessibleDescription(
            QString::fromLatin1(*c.accessibleDescription ? c.accessibleDescription : c.toolTip));
        if (c.font.family) w->setFont(Font(c.font, dialogFont));
        if (c.backColor || c.foreColor) {
            QPalette p = w->palette();
            const bool box = c.cls == ControlClass::TextBox;
            if (c.backColor)
                p.setColor(box ? QPalette::Base : QPalette::Window, QtColour(*c.backColor));
            if (c.foreColor)
                p.setColor(box ? QPalette::Text : QPalette::WindowText, QtColour(*c.foreColor));
            if (auto* multiLine = qobject_cast<MultiLineBox*>(w))
                p = multiLine->withSelectionMarked(p);
            w->setPalette(p);
            if (!box) w->setAutoFillBackground(true);  // labels are opaque
        }
        built.push_back({&c, w});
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
        auto* label = qobject_cast<QLabel*>(built[i].widget);
        if (!label || QKeySequence::mnemonic(label->text()).isEmpty()) continue;
        for (std::size_t k = 1; k < built.size(); ++k) {
            const auto& [c, w] = built[(i + k) % built.size()];
            if (TakesFocus(c->cls)) {
                label->setBuddy(w);
                break;
            }
        }
    }
    return built;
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

}  // namespace window
