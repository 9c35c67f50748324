// What the boxes show under the wheel, the keys that move the caret or the view, selection and
// clicks: each channel box its whole value, in its designed font, in view; each action tried on
// each box before the first refresh (when the box holds the stored "0" and a line break) and after
// one. The sample's selection is marked only while it has the focus; the channel boxes keep theirs
// marked.
#include <QtTest>

#include "partpictures.h"
#include "windowfixture.h"

class tst_BoxView : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { window::UseStyle(QStringLiteral("Fusion")); }
    void channelBoxesKeepTheirValueInView_data();
    void channelBoxesKeepTheirValueInView();
    void selectionMarkedOnlyWhereDesigned();
};

namespace {

using Action = std::function<void(QPlainTextEdit* box)>;

void Wheel(QPlainTextEdit* box, QPoint delta, Qt::KeyboardModifiers modifiers) {
    QWidget* vp = box->viewport();
    const QPointF at = QRectF(vp->rect()).center();
    QWheelEvent event(at, vp->mapToGlobal(at), QPoint(), delta, Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(vp, &event);
}

// The viewport's point a pixel above its bottom edge, below the value's line.
QPoint Bottom(QPlainTextEdit* box) {
    return {box->viewport()->width() / 2, box->viewport()->height() - 2};
}

}  // namespace

void tst_BoxView::channelBoxesKeepTheirValueInView_data() {
    QTest::addColumn<Action>("action");
    const std::pair<const char*, Qt::KeyboardModifiers> held[] = {
        {"", Qt::NoModifier},
        {"Shift+", Qt::ShiftModifier},
        {"Ctrl+", Qt::ControlModifier},
        {"Alt+", Qt::AltModifier},
        {"Ctrl+Shift+", Qt::ControlModifier | Qt::ShiftModifier}};
    for (const auto& [name, modifiers] : held) {
        const Qt::KeyboardModifiers m = modifiers;
        for (const auto& [way, delta] :
             {std::pair{"down", QPoint(0, -120)}, std::pair{"up", QPoint(0, 120)},
              std::pair{"right", QPoint(-120, 0)}}) {
            const QPoint d = delta;
            QTest::addRow("%swheel %s x3", name, way) << Action([m, d](QPlainTextEdit* box) {
                for (int i = 0; i < 3; ++i) Wheel(box, d, m);
            });
        }
    }
    const std::pair<const char*, std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>>> keys[] = {
        {"Down", {{Qt::Key_Down, {}}}},
        {"Down Up", {{Qt::Key_Down, {}}, {Qt::Key_Up, {}}}},
        {"Page Down", {{Qt::Key_PageDown, {}}}},
        {"Ctrl+End", {{Qt::Key_End, Qt::ControlModifier}}},
        {"Ctrl+Down", {{Qt::Key_Down, Qt::ControlModifier}}},
        {"Shift+Down", {{Qt::Key_Down, Qt::ShiftModifier}}},
        {"Shift+Ctrl+End", {{Qt::Key_End, Qt::ShiftModifier | Qt::ControlModifier}}},
        {"End Right", {{Qt::Key_End, {}}, {Qt::Key_Right, {}}}},
        {"Ctrl+A", {{Qt::Key_A, Qt::ControlModifier}}},
    };
    for (const auto& [name, sequence] : keys) {
        const auto s = sequence;
        QTest::addRow("%s", name) << Action([s](QPlainTextEdit* box) {
            for (const auto& [key, modifiers] : s) QTest::keyClick(box, key, modifiers);
        });
    }
    QTest::addRow("click below the text") << Action([](QPlainTextEdit* box) {
        QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, Bottom(box));
    });
    QTest::addRow("middle click below the text") << Action([](QPlainTextEdit* box) {
        QTest::mouseClick(box->viewport(), Qt::MiddleButton, {}, Bottom(box));
    });
    QTest::addRow("double click") << Action([](QPlainTextEdit* box) {
        QTest::mouseDClick(box->viewport(), Qt::LeftButton, {},
                           QPoint(box->viewport()->width() / 2, 5));
    });
    QTest::addRow("select by dragging down") << Action([](QPlainTextEdit* box) {
        QWidget* vp = box->viewport();
        QTest::mousePress(vp, Qt::LeftButton, {}, QPoint(2, 5));
        QTest::mouseMove(vp, Bottom(box));
        QTest::mouseRelease(vp, Qt::LeftButton, {}, Bottom(box));
    });
}

void tst_BoxView::channelBoxesKeepTheirValueInView() {
    QFETCH(Action, action);
    for (const bool refreshed : {false, true}) {
        for (const char* name : {"Text1", "Text2", "Text3"}) {
            Window w;
            if (refreshed) {
                w.bar("hsbRed")->setValue(255);
                w.bar("hsbGreen")->setValue(128);
                w.bar("hsbBlue")->setValue(10);
            }
            auto* box = w.find<QPlainTextEdit>(name);
            const QString shown = w.text(name);
            const QFont font = box->font();
            box->setFocus();
            action(box);
            const QString where = QStringLiteral("%1 %2 the first refresh")
                                      .arg(QLatin1String(name), refreshed ? "after" : "before");
            QVERIFY2(w.text(name) == shown || w.text(name) == w.computedText(name),
                     qPrintable(where));
            // The value's line starts at the top of the box and is drawn whole, in the design's
            // font: not scrolled out of view, not zoomed beyond the box.
            const QRect first = box->cursorRect(QTextCursor(box->document()));
            QVERIFY2(box->viewport()->rect().contains(first), qPrintable(where));
            QCOMPARE(box->verticalScrollBar()->value(), 0);
            QCOMPARE(box->horizontalScrollBar()->value(), 0);
            QCOMPARE(box->font(), font);
        }
    }
}

// Selected all and then left by the focus, the sample shows no selection; a channel box keeps
// its selection marked in the same colour as with the focus.
void tst_BoxView::selectionMarkedOnlyWhereDesigned() {
    for (const char* name : {"txtColor", "Text1", "Text2", "Text3"}) {
        Window w;
        auto* box = w.find<QPlainTextEdit>(name);
        const QColor highlight = box->palette().color(QPalette::Active, QPalette::Highlight);
        // Pixels of the highlight inside the box, clear of the focus ring along its edges.
        const auto marked = [&] {
            const QImage img = box->viewport()->grab().toImage();
            int n = 0;
            for (int y = 4; y < img.height() - 4; ++y)
                for (int x = 4; x < img.width() - 4; ++x) n += img.pixelColor(x, y) == highlight;
            return n;
        };
        box->setFocus();
        box->selectAll();
        const int focused = marked();
        QVERIFY2(focused > 0, name);
        w.control("hsbRed")->setFocus();
        QVERIFY(!box->hasFocus());
        QCOMPARE(marked(), Designed(name).hideSelection ? 0 : focused);
    }
}

QTEST_MAIN(tst_BoxView)
#include "tst_boxview.moc"
