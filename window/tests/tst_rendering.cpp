// The window as drawn: each control's rectangle found in the pixels, against the design table.
//
// The window is grabbed twice, as it is and with every control hidden (the picture alone). A
// control covers its rectangle: inside it nearly every pixel differs from the picture, while the
// ring of pixels just outside it is the picture untouched. Run at scale factor 1 and, through
// QT_SCALE_FACTOR, at 2, where every rectangle is twice as large in device pixels.
#include <QtTest>

#include "design.h"
#include "partpictures.h"
#include "windowfixture.h"

class tst_Rendering : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { window::UseStyle(QStringLiteral("Fusion")); }
    void controlsStandWhereDesigned();
    void rectanglesAsDesignedInPixels();
    void captionsDrawnWithAccessKeysUnderlined();
    void coloursOfLabelsAndSample();
    void pictureDrawnUnscaledAtTopLeft();
    void sampleShowsItsTextAfterEdits_data();
    void sampleShowsItsTextAfterEdits();
    void hexBoxPanelAsQtDrawsIt();
    void sliderGrooveAsQtDrawsIt();
    void styleSetAtRunTimeReachesEveryControl();

private:
    static QImage Grab(QWidget* w) {
        return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    // Whether control draws, with a margin of 2 pixels around it, what plain draws in its place:
    // drawn once, and drawn the same way again, which the style draws from its pictures.
    static bool DrawnAsPlain(QWidget* window, QWidget* control, QWidget* plain) {
        const QRect area = control->geometry().adjusted(-2, -2, 2, 2);
        const QImage drawn = window->grab(area).toImage();
        const QImage drawnAgain = window->grab(area).toImage();
        control->hide();
        plain->show();
        const QImage reference = window->grab(area).toImage();
        plain->hide();
        control->show();
        return drawn == reference && drawnAgain == reference;
    }
    // The window with every control hidden: its background picture alone.
    static QImage GrabPictureAlone(QWidget* w) {
        for (QWidget* child : w->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            child->hide();
        return Grab(w);
    }
};

namespace {

QRect DeviceRect(const window::ControlDesign& c, qreal ratio) {
    const QRectF logical(window::Pixels(c.left), window::Pixels(c.top), window::Pixels(c.width),
                         window::Pixels(c.height));
    return QRectF(logical.topLeft() * ratio, logical.size() * ratio).toRect();
}

double DifferingShare(const QImage& a, const QImage& b, const QRect& r) {
    int differing = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) differing += a.pixel(x, y) != b.pixel(x, y);
    return double(differing) / double(r.width() * r.height());
}

// The one-pixel ring just outside r.
std::vector<QPoint> Ring(const QRect& r) {
    std::vector<QPoint> ring;
    const QRect o = r.adjusted(-1, -1, 1, 1);
    for (int x = o.left(); x <= o.right(); ++x)
        ring.insert(ring.end(), {{x, o.top()}, {x, o.bottom()}});
    for (int y = o.top() + 1; y < o.bottom(); ++y)
        ring.insert(ring.end(), {{o.left(), y}, {o.right(), y}});
    return ring;
}

}  // namespace

void tst_Rendering::controlsStandWhereDesigned() {
    Window w;
    const QImage shown = Grab(w.w.get());
    const qreal ratio = shown.devicePixelRatio();
    const QImage picture = GrabPictureAlone(w.w.get());
    QCOMPARE(shown.size(), (QSizeF(611, 334) * ratio).toSize());

    for (const auto& c : window::Form1Design().controls) {
        const QRect r = DeviceRect(c, ratio);
        const double inside = DifferingShare(shown, picture, r);
        QVERIFY2(inside > 0.9, qPrintable(QStringLiteral("%1 covers %2 of its rectangle")
                                              .arg(QLatin1String(c.name))
                                              .arg(inside)));
        for (const QPoint& p : Ring(r))
            QVERIFY2(shown.pixel(p) == picture.pixel(p),
                     qPrintable(QStringLiteral("%1 reaches past its rectangle at %2,%3")
                                    .arg(QLatin1String(c.name))
                                    .arg(p.x())
                                    .arg(p.y())));
    }
}

// The same, against the rectangles of the design written out here in pixels, so that a mistyped
// number in the window's design table shows as a control drawn elsewhere.
void tst_Rendering::rectanglesAsDesignedInPixels() {
    const std::pair<const char*, QRect> designed[] = {
        {"txtColor", {48, 184, 521, 81}}, {"hsbRed", {56, 56, 433, 25}},
        {"hsbGreen", {56, 104, 433, 25}}, {"hsbBlue", {56, 152, 433, 25}},
        {"cmdClose", {304, 272, 81, 33}}, {"Red", {8, 64, 33, 17}},
        {"Green", {8, 112, 33, 17}},      {"Blue", {8, 160, 33, 17}},
        {"txtHex", {72, 272, 225, 33}},   {"Label1", {8, 280, 49, 17}},
        {"Text1", {504, 56, 49, 19}},     {"Text2", {504, 104, 49, 19}},
        {"Text3", {504, 152, 49, 19}},    {"tColor", {416, 272, 153, 33}},
    };
    Window w;
    const QImage shown = Grab(w.w.get());
    const qreal ratio = shown.devicePixelRatio();
    const QImage picture = GrabPictureAlone(w.w.get());
    QCOMPARE(shown.size(), (QSizeF(611, 334) * ratio).toSize());
    QCOMPARE(w.w->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size(), 14);
    for (const auto& [name, logical] : designed) {
        const QRect r =
            QRectF(QPointF(logical.topLeft()) * ratio, QSizeF(logical.size()) * ratio).toRect();
        QVERIFY2(DifferingShare(shown, picture, r) > 0.9, name);
        for (const QPoint& p : Ring(r)) QVERIFY2(shown.pixel(p) == picture.pixel(p), name);
    }
}

// Captions as drawn: the text colour button's on two lines; an access key's letter underlined and
// its ampersand not drawn, on Exit and the channel labels.
void tst_Rendering::captionsDrawnWithAccessKeysUnderlined() {
    Window w;
    // Pixels of a caption: dark, and far from the control's own colour.
    const auto inkRows = [](const QImage& img, QRgb background, QRect area) {
        std::vector<std::pair<int, int>> rows;  // per row: first and last ink column, or -1
        for (int y = area.top(); y <= area.bottom(); ++y) {
            int first = -1, last = -1;
            for (int x = area.left(); x <= area.right(); ++x) {
                const QRgb p = img.pixel(x, y);
                const int far = std::abs(qRed(p) - qRed(background)) +
                                std::abs(qGreen(p) - qGreen(background)) +
                                std::abs(qBlue(p) - qBlue(background));
                if (qGray(p) < 100 && far > 200) {
                    if (first < 0) first = x;
                    last = x;
                }
            }
            rows.emplace_back(first, last);
        }
        return rows;
    };
    {
        QWidget* button = w.control("tColor");
        const QImage img = Grab(button);
        const int in = int(4 * img.devicePixelRatio());
        const QRect area = img.rect().adjusted(in, in, -in, -in);
        const auto rows = inkRows(img, img.pixel(in, img.height() / 2), area);
        int lines = 0;
        for (std::size_t i = 0; i < rows.size(); ++i)
            lines += rows[i].first >= 0 && (i == 0 || rows[i - 1].first < 0);
        QCOMPARE(lines, 2);
    }
    for (const char* name : {"cmdClose", "Red", "Green", "Blue"}) {
        QWidget* control = w.control(name);
        const QImage img = Grab(control);
        const qreal ratio = img.devicePixelRatio();
        const bool button = qobject_cast<QPushButton*>(control);
        const int in = int((button ? 4 : 0) * ratio);
        const QRect area = img.rect().adjusted(in, in, -in, -in);
        const QRgb background = button ? img.pixel(in, img.height() / 2) : img.pixel(0, 0);
        const auto rows = inkRows(img, background, area);
        int left = img.width(), right = -1, bottom = -1;
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].first >= 0) {
                left = std::min(left, rows[i].first);
                right = std::max(right, rows[i].second);
                bottom = int(i);
            }
        QVERIFY2(bottom >= 0, name);
        const QString caption = Designed(name).text.c_str();
        const QString shown = QString(caption).remove(u'&');
        const QFontMetricsF fm(control->font());
        // As wide as the caption without its ampersand: narrower by the ampersand's width.
        const qreal width = (right - left + 1) / ratio;
        QVERIFY2(std::abs(width - fm.horizontalAdvance(shown)) < 3,
                 qPrintable(QStringLiteral("%1: %2 pixels of ink").arg(name).arg(width)));
        // The lowest row is the underline, under the first letter alone.
        const qreal line =
            (rows[std::size_t(bottom)].second - rows[std::size_t(bottom)].first + 1) / ratio;
        QVERIFY2(line >= 2 && line < fm.horizontalAdvance(shown.left(1)) + 2,
                 qPrintable(QStringLiteral("%1: lowest row %2 pixels").arg(name).arg(line)));
        QVERIFY2(std::abs(rows[std::size_t(bottom)].first - left) <= 1 * ratio + 1, name);
    }
}

void tst_Rendering::coloursOfLabelsAndSample() {
    Window w;
    const QImage shown = Grab(w.w.get());
    const qreal ratio = shown.devicePixelRatio();
    const std::pair<const char*, QRgb> colours[] = {{"Red", qRgb(255, 0, 0)},
                                                    {"Green", qRgb(0, 255, 0)},
                                                    {"Blue", qRgb(0, 0, 255)},
                                                    {"Label1", qRgb(192, 192, 192)},
                                                    {"txtColor", qRgb(64, 0, 64)}};
    for (const auto& [name, rgb] : colours) {
        const window::ControlDesign& c = Designed(name);
        // Away from frames and text the control shows its own colour: a label's bottom row
        // below its caption, the sample's corners inside its frame.
        const bool label = c.cls == window::ControlClass::Label;
        const int in = int((label ? 1 : 4) * ratio);
        const QRect r = DeviceRect(c, ratio).adjusted(in, in, -in, -in);
        std::vector<QPoint> points = {r.bottomLeft(), r.bottomRight()};
        if (!label) points.insert(points.end(), {r.topLeft(), r.topRight()});
        for (const QPoint& p : points) QVERIFY2(QColor(shown.pixel(p)) == QColor(rgb), c.name);
    }
}

void tst_Rendering::pictureDrawnUnscaledAtTopLeft() {
    Window w;
    const QImage shown = GrabPictureAlone(w.w.get());
    QImage stored(QStringLiteral(":/cloudy-sky.bmp"));
    QCOMPARE(stored.size(), QSize(640, 356));
    stored = stored.convertToFormat(QImage::Format_RGB32);
    if (shown.devicePixelRatio() == 1.0) {
        for (int y = 0; y < 334; y += 7)
            for (int x = 0; x < 611; x += 5) QCOMPARE(shown.pixel(x, y), stored.pixel(x, y));
    } else {
        // Scaled smoothly: each device pixel is close to the stored pixel it came from.
        const qreal ratio = shown.devicePixelRatio();
        int far = 0, total = 0;
        for (int y = 0; y < shown.height(); y += 7)
            for (int x = 0; x < shown.width(); x += 5, ++total) {
                const QColor a(shown.pixel(x, y)), b(stored.pixel(int(x / ratio), int(y / ratio)));
                far += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                           std::abs(a.blue() - b.blue()) >
                       90;
            }
        QVERIFY2(far < total / 20, qPrintable(QString::number(far)));
    }
}

// The sample keeps its shaped glyphs from one paint to the next. After the user's edits it must
// show its new text, exactly as a layout made afresh for that text draws it.
void tst_Rendering::sampleShowsItsTextAfterEdits_data() {
    QTest::addColumn<QString>("typed");  // typed at the start of the sample; '\b' is Backspace
    QTest::newRow("letters") << QStringLiteral("Wave");
    QTest::newRow("a new line") << QStringLiteral("Sky\rblue ");
    QTest::newRow("into the second line") << QStringLiteral("\n\n\nfluffy ");
    QTest::newRow("removed") << QStringLiteral("\n\n\b\b\b");
}

void tst_Rendering::sampleShowsItsTextAfterEdits() {
    QFETCH(QString, typed);
    Window w;
    auto* sample = w.find<QPlainTextEdit>("txtColor");
    Grab(sample);  // painted once with its stored text
    QTest::keyClick(sample, Qt::Key_Home, Qt::ControlModifier);
    for (QChar c : typed) {
        if (c == u'\b')
            QTest::keyClick(sample, Qt::Key_Backspace);
        else if (c == u'\n')
            QTest::keyClick(sample, Qt::Key_Down);
        else if (c == u'\r')
            QTest::keyClick(sample, Qt::Key_Return);
        else
            QTest::keyClicks(sample, QString(c));
    }
    const QImage shown = Grab(sample);
    sample->document()->markContentsDirty(0, sample->document()->characterCount());
    QCOMPARE(shown, Grab(sample));
}

// Whatever changes what txtHex's panel shows, the box must look as a plain QLineEdit in its place
// looks with the same settings. The changes come one after another on one box, so that each
// finds the box as the one before left it.
void tst_Rendering::hexBoxPanelAsQtDrawsIt() {
    Window w;
    auto* box = w.find<QLineEdit>("txtHex");
    auto* plain = new QLineEdit(box->parentWidget());
    plain->hide();
    const auto compare = [&](const char* what) {
        plain->setGeometry(box->geometry());
        plain->setFont(box->font());
        plain->setPalette(box->palette());
        plain->setAlignment(box->alignment());
        plain->setReadOnly(box->isReadOnly());
        plain->setText(box->text());
        plain->setCursorPosition(box->cursorPosition());
        QVERIFY2(DrawnAsPlain(w.w.get(), box, plain), what);
    };
    compare("as the window opens");
    QTest::mouseClick(w.bar("hsbRed"), Qt::LeftButton, {},
                      Window::partRect(w.bar("hsbRed"), QStyle::SC_ScrollBarAddPage).center());
    QCOMPARE(box->text(), QStringLiteral("230000"));
    compare("with a new text");
    QPalette p = box->palette();
    p.setColor(QPalette::Base, QColor(255, 255, 200));
    box->setPalette(p);
    compare("in another base colour");
    box->setReadOnly(true);
    compare("read-only");
    box->setGeometry(box->geometry().adjusted(0, 0, -40, 6));
    compare("smaller and taller");
    box->move(box->pos() + QPoint(0, 20));  // where the picture alone is beneath it
    compare("over another part of the picture");
}

// As for txtHex, a slider must look as a plain QScrollBar with the same settings in its place.
void tst_Rendering::sliderGrooveAsQtDrawsIt() {
    Window w;
    QScrollBar* bar = w.bar("hsbGreen");
    auto* plain = new QScrollBar(Qt::Horizontal, bar->parentWidget());
    plain->hide();
    const auto compare = [&](const char* what) {
        plain->setGeometry(bar->geometry());
        plain->setPalette(bar->palette());
        plain->setRange(bar->minimum(), bar->maximum());
        plain->setPageStep(bar->pageStep());
        plain->setValue(bar->value());
        QVERIFY2(DrawnAsPlain(w.w.get(), bar, plain), what);
    };
    compare("as the window opens");
    for (int value : {1, 128, 255}) {
        bar->setValue(value);
        compare(qPrintable(QStringLiteral("at %1").arg(value)));
    }
    bar->setPageStep(100);
    compare("with a longer thumb");
    QPalette p = bar->palette();
    p.setColor(QPalette::Button, QColor(200, 230, 255));
    p.setColor(QPalette::Window, QColor(90, 40, 40));
    bar->setPalette(p);
    compare("in other colours");
    bar->setGeometry(bar->geometry().adjusted(0, 0, -100, 8));
    compare("shorter and taller");
    bar->move(bar->pos() + QPoint(0, -100));  // where the picture alone is beneath it
    compare("over another part of the picture");
}

// A style set while the window is open is the style of every control: the sliders and txtHex then
// look as a plain QScrollBar and QLineEdit in their place look in it, as the buttons do.
void tst_Rendering::styleSetAtRunTimeReachesEveryControl() {
    Window w;
    QApplication::setStyle(QStringLiteral("Windows"));
    const auto fusionAgain = qScopeGuard([] { window::UseStyle(QStringLiteral("Fusion")); });
    QScrollBar* bar = w.bar("hsbGreen");
    bar->setValue(128);
    auto* plainBar = new QScrollBar(Qt::Horizontal, bar->parentWidget());
    plainBar->hide();
    plainBar->setGeometry(bar->geometry());
    plainBar->setRange(bar->minimum(), bar->maximum());
    plainBar->setPageStep(bar->pageStep());
    plainBar->setValue(bar->value());
    const bool barAsPlain = DrawnAsPlain(w.w.get(), bar, plainBar);
    auto* box = w.find<QLineEdit>("txtHex");
    auto* plainBox = new QLineEdit(box->text(), box->parentWidget());
    plainBox->hide();
    plainBox->setGeometry(box->geometry());
    plainBox->setFont(box->font());
    plainBox->setAlignment(box->alignment());
    plainBox->setCursorPosition(box->cursorPosition());
    const bool boxAsPlain = DrawnAsPlain(w.w.get(), box, plainBox);
    QVERIFY2(barAsPlain, "a slider");
    QVERIFY2(boxAsPlain, "the Hex Value box");
}

QTEST_MAIN(tst_Rendering)
#include "tst_rendering.moc"
