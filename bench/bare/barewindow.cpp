/*
 * Builds a fixed-size colour mixer window by hand from standard Qt widgets, over a background
 * picture that it paints itself. The helpers create parented widgets, so the window owns and
 * deletes them, and the constructor places them and links tab order and buddies. It wires no
 * slider to anything: the two OnSlide methods add those connections, independently of each other,
 * and each call adds one more set.
 */
#include "barewindow.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>

namespace bare {

namespace {

// The design's face, FreeSans, unhinted as the window draws it, or Qt's default face (the
// application's font, hinted as the desktop asks), at the design's size and weight.
QFont Sans(Face face, double points, bool bold) {
    QFont font = QApplication::font();
    if (face == Face::Design) {
        font = QFont(QStringLiteral("FreeSans"));
        font.setHintingPreference(QFont::PreferNoHinting);
    }
    // Size and weight come after the face is chosen, because assigning a new QFont would discard
    // them.
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

QPlainTextEdit* Box(QWidget* parent, const QString& text, const QString& tip) {
    auto* box = new QPlainTextEdit(parent);
    // Tab moves on to the next widget instead of typing a tab character.
    box->setTabChangesFocus(true);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->document()->setDocumentMargin(1);
    QTextOption option = box->document()->defaultTextOption();
    option.setAlignment(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    box->document()->setDefaultTextOption(option);
    box->setPlainText(text);
    box->setToolTip(tip);
    return box;
}

QPlainTextEdit* ChannelBox(QWidget* parent, int top, const QString& tip) {
    auto* box = Box(parent, QStringLiteral("0\n"), tip);
    box->setGeometry(504, top, 49, 19);
    // A selection keeps its active colours while the box is inactive.
    QPalette p = box->palette();
    for (auto role : {QPalette::Highlight, QPalette::HighlightedText})
        p.setColor(QPalette::Inactive, role, p.color(QPalette::Active, role));
    box->setPalette(p);
    return box;
}

QScrollBar* Slider(QWidget* parent, int top) {
    auto* bar = new QScrollBar(Qt::Horizontal, parent);
    // Scroll bars take no keyboard focus by default, so the tab order would skip them without
    // this.
    bar->setFocusPolicy(Qt::StrongFocus);
    bar->setRange(0, 255);
    // A page step goes from 0 to 35; near the end it is clamped, so 240 goes to 255.
    bar->setPageStep(35);
    bar->setGeometry(56, top, 433, 25);
    return bar;
}

QLabel* Label(QWidget* parent, const QString& caption, QRect geometry, QColor colour) {
    auto* label = new QLabel(caption, parent);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setGeometry(geometry);
    QPalette p = label->palette();
    p.setColor(QPalette::Window, colour);
    label->setPalette(p);
    // Without the fill the palette's Window colour would not be painted and the picture would show
    // through.
    label->setAutoFillBackground(true);
    return label;
}

}  // namespace

// CustomizeWindowHint drops the default decorations, leaving the title, system menu and close
// button but no minimise or maximise button.
BareWindow::BareWindow(Face face)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      picture_(QStringLiteral(":/bare/cloudy-sky.bmp")) {
    // Children inherit this font unless they set their own, as the sample, the hex box and the
    // text colour button do.
    setFont(Sans(face, 8.25, false));
    setWindowTitle(QStringLiteral("Colour Mixer"));
    setFixedSize(611, 334);
    // Qt no longer clears the background before painting, so paintEvent() must cover every exposed
    // pixel.
    setAttribute(Qt::WA_OpaquePaintEvent);

    sample = Box(this, QString(80, u' ') + QStringLiteral("\nEnter Text Here\n"),
                 QStringLiteral("ENTER TEXT HERE click Text Color to set the text color to the "
                                "displayed value. Move a slider to see text."));
    sample->setGeometry(48, 184, 521, 81);
    sample->setFont(Sans(face, 13.5, true));
    QPalette p = sample->palette();
    p.setColor(QPalette::Base, QColor(64, 0, 64));
    p.setColor(QPalette::Text, Qt::white);
    sample->setPalette(p);

    red = Slider(this, 56);
    green = Slider(this, 104);
    blue = Slider(this, 152);
    auto* exit = new QPushButton(QStringLiteral("&Exit"), this);
    exit->setGeometry(304, 272, 81, 33);
    QLabel* labels[] = {Label(this, QStringLiteral("&Red"), {8, 64, 33, 17}, Qt::red),
                        Label(this, QStringLiteral("&Green"), {8, 112, 33, 17}, Qt::green),
                        Label(this, QStringLiteral("&Blue"), {8, 160, 33, 17}, Qt::blue)};
    hex = new QLineEdit(QStringLiteral("000000"), this);
    hex->setGeometry(72, 272, 225, 33);
    hex->setFont(Sans(face, 18, false));
    hex->setToolTip(QStringLiteral("Hex Value for RGB"));
    Label(this, QStringLiteral("Hex Value"), {8, 280, 49, 17}, QColor(192, 192, 192));
    channel[0] = ChannelBox(this, 56, QStringLiteral("RED HEX VALUE"));
    channel[0]->setReadOnly(true);
    // Must follow setReadOnly(), which resets these flags itself; this adds selecting by keyboard.
    channel[0]->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    channel[1] = ChannelBox(this, 104, QStringLiteral("GREEN HEX VALUE"));
    channel[2] = ChannelBox(this, 152, QStringLiteral("BLUE HEX VALUE"));
    // Two lines, as the mixer's button wraps its caption.
    auto* textColour =
        new QPushButton(QStringLiteral("Make The Background\nColorText Color"), this);
    textColour->setGeometry(416, 272, 153, 33);
    textColour->setFont(Sans(face, 8.25, true));
    for (QPushButton* b : {exit, textColour}) b->setAutoDefault(false);

    QWidget* order[] = {sample, red,        green,      blue,       exit,
                        hex,    channel[0], channel[1], channel[2], textColour};
    // Each call places one widget directly after its predecessor, so the pairs must be linked from
    // first to last.
    for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
    // Alt+R, Alt+G and Alt+B therefore all put the focus in the hex box.
    for (QLabel* label : labels) label->setBuddy(hex);
    sample->setFocus();
    // On a 1920x1080 area at the origin the centre is 959,539, which puts the window at 654,372.
    if (QScreen* s = screen())
        move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

void BareWindow::paintSampleOnSlide() {
    for (QScrollBar* bar : {red, green, blue}) {
        // The slot reads all three sliders, so whichever one moves, the colour is complete.
        // valueChanged fires only when the value really changes.
        connect(bar, &QScrollBar::valueChanged, this,
                [this] { setSampleColour(QColor(red->value(), green->value(), blue->value())); });
    }
}

void BareWindow::setSampleColour(const QColor& colour) {
    // Changing a copy of the current palette keeps the other roles, such as the white text.
    QPalette p = sample->palette();
    p.setColor(QPalette::Base, colour);
    sample->setPalette(p);
}

void BareWindow::showTextsOnSlide() {
    QScrollBar* bars[] = {red, green, blue};
    for (int i = 0; i < 3; ++i) {
        connect(bars[i], &QScrollBar::valueChanged, this, [this, i](int value) {
            // The channel text is not padded, the hex text is: 10, 0 and 255 give "A" in the red
            // box but "0A00FF" here. The slider range of 0 to 255 keeps each pair at two digits.
            channel[i]->setPlainText(QString::number(value, 16).toUpper());
            hex->setText(
                QString::asprintf("%02X%02X%02X", red->value(), green->value(), blue->value()));
        });
    }
}

void BareWindow::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // Source and target are the same rectangle, so only the exposed part is copied, in place and
    // unscaled.
    painter.drawPixmap(event->rect(), picture_, event->rect());
}

}  // namespace bare
