// The window as drawn: each control's rectangle found in the pixels, against the design table.
//
// The window is grabbed twice, as it is and with every control hidden (the picture alone). A
// control covers its rectangle: inside it nearly every pixel differs from the picture, while the
// ring of pixels just outside it is the picture untouched. Run at scale factor 1 and, through
// QT_SCALE_FACTOR, at 2, where every rectangle is twice as large in device pixels.
#include <QtTest>

#include "design.h"
#include "windowfixture.h"

class tst_Rendering : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setStyle(QStringLiteral("Fusion")); }
    void controlsStandWhereDesigned();
    void coloursOfLabelsAndSample();
    void pictureDrawnUnscaledAtTopLeft();
    void sampleShowsItsTextAfterEdits_data();
    void sampleShowsItsTextAfterEdits();
    void hexBoxPanelAsQtDrawsIt();
    void sliderGrooveAsQtDrawsIt();

private:
    static QImage Grab(QWidget* w) {
        return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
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

// txtHex draws its panel from a picture made once. Whatever changes what the panel shows, the box
// must look as a plain QLineEdit in its place, drawn by the style directly, looks with the same
// settings. The changes come one after another on one box, so that each finds the picture of the
// one before.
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
        const QRect area = box->geometry().adjusted(-2, -2, 2, 2);
        const QImage drawn = w.w->grab(area).toImage();
        box->hide();
        plain->show();
        const QImage reference = w.w->grab(area).toImage();
        plain->hide();
        box->show();
        QVERIFY2(drawn == reference, what);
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

// The sliders draw their groove from a picture made once, and the rest of the bar over it; as for
// txtHex, a slider must look as a plain QScrollBar with the same settings in its place.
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
        const QRect area = bar->geometry().adjusted(-2, -2, 2, 2);
        const QImage drawn = w.w->grab(area).toImage();
        bar->hide();
        plain->show();
        const QImage reference = w.w->grab(area).toImage();
        plain->hide();
        bar->show();
        QVERIFY2(drawn == reference, what);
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

QTEST_MAIN(tst_Rendering)
#include "tst_rendering.moc"
