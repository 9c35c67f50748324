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
    void selectionMarkedOnlyWhereDesigned_data();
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
    QTest::addColumn<QByteArray>("box");
    QTest::addColumn<bool>("refreshed");
    QTest::addColumn<Action>("action");
    std::vector<std::pair<QByteArray, Action>> actions;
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
            actions.emplace_back(QByteArray(name) + "wheel " + way + " x3",
                                 [m, d](QPlainTextEdit* box) {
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
        actions.emplace_back(name, [s](QPlainTextEdit* box) {
            for (const auto& [key, modifiers] : s) QTest::keyClick(box, key, modifiers);
        });
    }
    actions.emplace_back("click below the text", [](QPlainTextEdit* box) {
        QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, Bottom(box));
    });
    actions.emplace_back("middle click below the text", [](QPlainTextEdit* box) {
        QTest::mouseClick(box->viewport(), Qt::MiddleButton, {}, Bottom(box));
    });
    actions.emplace_back("double click", [](QPlainTextEdit* box) {
        QTest::mouseDClick(box->viewport(), Qt::LeftButton, {},
                           QPoint(box->viewport()->width() / 2, 5));
    });
    actions.emplace_back("select by dragging down", [](QPlainTextEdit* box) {
        QWidget* vp = box->viewport();
        QTest::mousePress(vp, Qt::LeftButton, {}, QPoint(2, 5));
        QTest::mouseMove(vp, Bottom(box));
        QTest::mouseRelease(vp, Qt::LeftButton, {}, Bottom(box));
    });
    for (const char* box : {"Text1", "Text2", "Text3"})
        for (const bool refreshed : {false, true})
            for (const auto& [name, action] : actions)
                QTest::addRow("%s: %s, %s the first refresh", box, name.constData(),
                              refreshed ? "after" : "before")
                    << QByteArray(box) << refreshed << action;
}

void tst_BoxView::channelBoxesKeepTheirValueInView() {
    QFETCH(QByteArray, box);
    QFETCH(bool, refreshed);
    QFETCH(Action, action);
    const char* name = box.constData();
    Window w;
    if (refreshed) {
        w.bar("hsbRed")->setValue(255);
        w.bar("hsbGreen")->setValue(128);
        w.bar("hsbBlue")->setValue(10);
    }
    auto* edit = w.find<QPlainTextEdit>(name);
    const QString shown = w.text(name);
    const QFont font = edit->font();
    edit->setFocus();
    action(edit);
    QVERIFY(w.text(name) == shown || w.text(name) == w.computedText(name));
    // The value's line starts at the top of the box and is drawn whole, in the design's font: not
    // scrolled out of view, not zoomed beyond the box.
    const QRect first = edit->cursorRect(QTextCursor(edit->document()));
    QVERIFY(edit->viewport()->rect().contains(first));
    QCOMPARE(edit->verticalScrollBar()->value(), 0);
    QCOMPARE(edit->horizontalScrollBar()->value(), 0);
    QCOMPARE(edit->font(), font);
}

// Selected all and then left by the focus, the sample shows no selection; a channel box keeps
// its selection marked in the same colour as with the focus.
void tst_BoxView::selectionMarkedOnlyWhereDesigned_data() {
    QTest::addColumn<QByteArray>("box");
    for (const char* box : {"txtColor", "Text1", "Text2", "Text3"})
        QTest::addRow("%s", box) << QByteArray(box);
}

void tst_BoxView::selectionMarkedOnlyWhereDesigned() {
    QFETCH(QByteArray, box);
    const char* name = box.constData();
    Window w;
    auto* edit = w.find<QPlainTextEdit>(name);
    const QColor highlight = edit->palette().color(QPalette::Active, QPalette::Highlight);
    // Pixels of the highlight inside the box, clear of the focus ring along its edges.
    const auto marked = [&] {
        const QImage img = edit->viewport()->grab().toImage();
        int n = 0;
        for (int y = 4; y < img.height() - 4; ++y)
            for (int x = 4; x < img.width() - 4; ++x) n += img.pixelColor(x, y) == highlight;
        return n;
    };
    edit->setFocus();
    edit->selectAll();
    const int focused = marked();
    QVERIFY(focused > 0);
    w.control("hsbRed")->setFocus();
    QVERIFY(!edit->hasFocus());
    QCOMPARE(marked(), Designed(name).hideSelection ? 0 : focused);
}

QTEST_MAIN(tst_BoxView)
#include "tst_boxview.moc"
