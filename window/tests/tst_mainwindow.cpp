// The mixer window with real widgets, driven by keyboard and mouse events as a user drives it.
#include <QSignalSpy>
#include <QtTest>

#include "colour.h"
#include "controls.h"
#include "design.h"
#include "partpictures.h"
#include "windowfixture.h"

using window::HScrollBar;

namespace {

// The order in which Tab visits the controls, starting with the one that has the focus when the
// window opens. tabOrder walks it both ways, and the Esc test uses it as the list of controls that
// can take the focus. The four labels are not in it because they never hold the focus.
const char* const kFocusOrder[] = {"txtColor", "hsbRed", "hsbGreen", "hsbBlue", "cmdClose",
                                   "txtHex",   "Text1",  "Text2",    "Text3",   "tColor"};

// What a test does to a slider: clicks a part of it, presses a key, turns the wheel, drags.
using SliderMove = std::function<void(QScrollBar* bar)>;
// An edit of a box that has the focus, its caret at the end.
using Edit = std::function<void(const Window& w, QWidget* box)>;
// A way to press Exit, with text typed in the sample.
using Exit = std::function<void(QPushButton* exit, QPlainTextEdit* sample)>;

// Sets the sliders without raising any event, so that a refresh, if one runs, shows.
void SetSilently(Window& w, int r, int g, int b) {
    const int values[] = {r, g, b};
    for (int i = 0; i < 3; ++i) {
        // The blocker lives for one pass of the loop, so each slider raises events again as soon
        // as its value is set. Values pair with sliders by index, so kSliders has to list red,
        // green and blue in that order.
        QSignalBlocker block(w.bar(Window::kSliders[i]));
        w.bar(Window::kSliders[i])->setValue(values[i]);
    }
}

}  // namespace

class tst_MainWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { window::UseStyle(QStringLiteral("Fusion")); }

    void startsWithTheStoredValues();
    void windowIsFixedWithCloseBoxOnly();
    void designSettings();
    void controlAsDesigned_data();
    void controlAsDesigned();
    void unlistedEventsRunNoProcedure();
    void sliderPaths_data();
    void sliderPaths();
    void dragRefreshesAtEveryStep();
    void trackClicksStepBy35AndStopAt255();
    void unchangedAssignmentRaisesNoChange();
    void editsOfComputedBoxesArePutBack_data();
    void editsOfComputedBoxesArePutBack();
    void lockedBoxIsSelectableNotEditable();
    void sampleTextIsTheUsers();
    void escapePaintsTheTextFromEveryControl_data();
    void escapePaintsTheTextFromEveryControl();
    void textColourButtonByMouseAndSpace();
    void tabOrder();
    void labelAccessKeysReachTheNextControl_data();
    void labelAccessKeysReachTheNextControl();
    void exitByClickSpaceAndAltE_data();
    void exitByClickSpaceAndAltE();
};

void tst_MainWindow::startsWithTheStoredValues() {
    Window w;
    QCOMPARE(w.sampleBack(), QColor(64, 0, 64));
    QCOMPARE(w.sampleFore(), QColor(255, 255, 255));
    QVERIFY(w.control("txtColor")->font().bold());
    QCOMPARE(w.text("txtColor"), Window::kStoredSample);
    // The stored text ends in a line break, while a refresh at value 0 writes a plain "0". Finding
    // the line break therefore also shows that opening the window ran no refresh.
    for (const char* box : {"Text1", "Text2", "Text3"})
        QCOMPARE(w.text(box), QStringLiteral("0\n"));
    QCOMPARE(w.text("txtHex"), QStringLiteral("000000"));
    for (const char* s : Window::kSliders) {
        QCOMPARE(w.bar(s)->value(), 0);
        QCOMPARE(w.bar(s)->minimum(), 0);
        QCOMPARE(w.bar(s)->maximum(), 255);
        QCOMPARE(w.bar(s)->singleStep(), 1);
        QCOMPARE(w.bar(s)->pageStep(), 35);
    }
    QCOMPARE(QApplication::focusWidget(), w.control("txtColor"));
    QCOMPARE(w.exits, 0);
}

void tst_MainWindow::windowIsFixedWithCloseBoxOnly() {
    Window w;
    // Equal minimum and maximum sizes are what keep the user from resizing the window, so all
    // three sizes have to agree.
    QCOMPARE(w.w->size(), QSize(611, 334));
    QCOMPARE(w.w->minimumSize(), QSize(611, 334));
    QCOMPARE(w.w->maximumSize(), QSize(611, 334));
    const Qt::WindowFlags flags = w.w->windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowSystemMenuHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!w.w->windowTitle().isEmpty());
}

// The design's control count, fonts and locked boxes.
void tst_MainWindow::designSettings() {
    Window w;
    QCOMPARE(window::Form1Design().controls.size(), std::size_t(14));
    QCOMPARE(w.find<QPushButton>("tColor")->text().size(), 45);
    QCOMPARE(w.control("tColor")->font().bold(), true);
    QCOMPARE(w.control("txtHex")->font().pointSizeF(), 18.0);
    QCOMPARE(w.control("txtColor")->font().pointSizeF(), 13.5);
    QVERIFY(w.find<QPlainTextEdit>("Text1")->isReadOnly());
    QVERIFY(!w.find<QPlainTextEdit>("Text2")->isReadOnly());
    QVERIFY(!w.find<QPlainTextEdit>("Text3")->isReadOnly());
    QVERIFY(!w.find<QLineEdit>("txtHex")->isReadOnly());
}

// Every control stands where the design puts it and carries its texts, tool tip and colours; a
// label's caption fits it.
void tst_MainWindow::controlAsDesigned_data() {
    QTest::addColumn<int>("index");  // into the design's controls
    const auto& controls = window::Form1Design().controls;
    for (std::size_t i = 0; i < controls.size(); ++i)
        QTest::addRow("%s", controls[i].name) << int(i);
}

void tst_MainWindow::controlAsDesigned() {
    QFETCH(int, index);
    const window::ControlDesign& c = window::Form1Design().controls[std::size_t(index)];
    Window w;
    QWidget* widget = w.control(c.name);
    QVERIFY(widget);
    QCOMPARE(widget->geometry(), QRect(window::Pixels(c.left), window::Pixels(c.top),
                                       window::Pixels(c.width), window::Pixels(c.height)));
    // A long tip is wrapped at spaces: line breaks in its place, the words the design's.
    QCOMPARE(QString(widget->toolTip()).replace(u'\n', u' '), QString::fromLatin1(c.toolTip));
    for (const QString& line : widget->toolTip().split(u'\n'))
        QVERIFY2(line.size() <= window::kToolTipLine, qPrintable(line));
    if (c.cls == window::ControlClass::Label) {
        auto* label = qobject_cast<QLabel*>(widget);
        QVERIFY(label);
        QCOMPARE(label->text(), QString::fromStdString(c.text));
        QVERIFY(label->autoFillBackground());
        QCOMPARE(label->palette().color(QPalette::Window), AsQColor(*c.backColor));
        // The caption fits its control in the font it is drawn in.
        const QString shown = label->text().remove(u'&');
        QVERIFY(label->fontMetrics().horizontalAdvance(shown) <= label->width());
    }
    if (auto* button = qobject_cast<QPushButton*>(widget))
        QCOMPARE(button->text(), QString::fromStdString(c.text));
}

// Nothing but the bound events refreshes: with the sliders moved silently, a refresh would show.
void tst_MainWindow::unlistedEventsRunNoProcedure() {
    Window w;
    // If any step below ran a refresh, txtHex would turn from 000000 to 6496C8 (100, 150 and 200
    // in hex) and the sample's background would change with it.
    SetSilently(w, 100, 150, 200);
    auto* sample = w.control("txtColor");
    QTest::keyClicks(sample, "words");
    QTest::keyClick(sample, Qt::Key_Tab);
    QTest::keyClick(w.control("hsbRed"), Qt::Key_Tab, Qt::ShiftModifier);
    QTest::mouseClick(w.control("Red"), Qt::LeftButton);
    QTest::mouseClick(w.control("Label1"), Qt::LeftButton);
    // The point (5, 5) lies on the bare window, outside every control, so this click tests the
    // window itself.
    QTest::mouseClick(w.w.get(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTest::mouseClick(w.control("Text1"), Qt::LeftButton);
    w.w->hide();
    w.w->show();
    // Waiting lets the events of hiding and showing be delivered before the checks; otherwise a
    // refresh they caused could come too late to be seen.
    QVERIFY(QTest::qWaitForWindowExposed(w.w.get()));
    QCOMPARE(w.sampleBack(), QColor(64, 0, 64));
    QCOMPARE(w.text("txtHex"), QStringLiteral("000000"));
    QCOMPARE(w.text("Text1"), QStringLiteral("0\n"));
    QCOMPARE(w.exits, 0);
}

// Each way of moving a slider raises its events and refreshes: Scroll for drag steps, Change for
// everything else and for a release at a new value.
void tst_MainWindow::sliderPaths_data() {
    QTest::addColumn<QByteArray>("slider");
    QTest::addColumn<int>("from");
    QTest::addColumn<SliderMove>("move");
    QTest::addColumn<int>("to");  // -1: anywhere above `from`
    QTest::addColumn<int>("changes");
    QTest::addColumn<int>("scrolls");
    QTest::addColumn<bool>("stepsRise");  // each Scroll comes at a value above the last one's

    const auto click = [](QStyle::SubControl part) {
        return SliderMove([part](QScrollBar* bar) { Window::clickPart(bar, part); });
    };
    const auto key = [](Qt::Key k) {
        return SliderMove([k](QScrollBar* bar) { QTest::keyClick(bar, k); });
    };
    const auto wheel = [](int delta) {
        return SliderMove([delta](QScrollBar* bar) {
            const QPoint at = bar->rect().center();
            QWheelEvent event(at, bar->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(bar, &event);
        });
    };
    const auto drag = [](std::vector<int> dx) {
        return SliderMove([dx](QScrollBar* bar) { Window::drag(bar, dx); });
    };
    struct Path {
        const char* name;
        int from;
        SliderMove move;
        int to, changes, scrolls;
        bool stepsRise = false;
    };
    const Path paths[] = {
        {"right arrow", 100, click(QStyle::SC_ScrollBarAddLine), 101, 1, 0},
        {"left arrow", 100, click(QStyle::SC_ScrollBarSubLine), 99, 1, 0},
        {"left arrow at 0 stays", 0, click(QStyle::SC_ScrollBarSubLine), 0, 0, 0},
        {"right arrow at 255 stays", 255, click(QStyle::SC_ScrollBarAddLine), 255, 0, 0},
        {"track right", 100, click(QStyle::SC_ScrollBarAddPage), 135, 1, 0},
        {"track left", 100, click(QStyle::SC_ScrollBarSubPage), 65, 1, 0},
        {"track left stops at 0", 20, click(QStyle::SC_ScrollBarSubPage), 0, 1, 0},
        {"key Right adds", 100, key(Qt::Key_Right), 101, 1, 0},
        {"key Left subtracts", 100, key(Qt::Key_Left), 99, 1, 0},
        {"key Up subtracts", 100, key(Qt::Key_Up), 99, 1, 0},
        {"key Down adds", 100, key(Qt::Key_Down), 101, 1, 0},
        {"key PageDown adds 35", 100, key(Qt::Key_PageDown), 135, 1, 0},
        {"key PageUp subtracts 35", 100, key(Qt::Key_PageUp), 65, 1, 0},
        {"key Home", 100, key(Qt::Key_Home), 0, 1, 0},
        {"key End", 100, key(Qt::Key_End), 255, 1, 0},
        {"wheel down adds", 100, wheel(-120), 103, 1, 0},
        {"wheel up subtracts", 100, wheel(120), 97, 1, 0},
        {"drag right: a Scroll a step, a Change at release", 100, drag({10, 10, 10, 10}), -1, 1, 4,
         true},
        {"drag there and back: no Change", 100, drag({20, -20}), 100, 0, 2},
        {"press and release the thumb: nothing", 100, drag({}), 100, 0, 0},
    };
    for (const char* slider : Window::kSliders)
        for (const Path& p : paths)
            QTest::addRow("%s: %s", slider, p.name)
                << QByteArray(slider) << p.from << p.move << p.to << p.changes << p.scrolls
                << p.stepsRise;
}

void tst_MainWindow::sliderPaths() {
    QFETCH(QByteArray, slider);
    QFETCH(int, from);
    QFETCH(SliderMove, move);
    QFETCH(int, to);
    QFETCH(int, changes);
    QFETCH(int, scrolls);
    QFETCH(bool, stepsRise);

    Window w;
    auto* bar = qobject_cast<HScrollBar*>(w.bar(slider.constData()));
    bar->setValue(from);
    QSignalSpy changed(bar, &HScrollBar::Change), scrolled(bar, &HScrollBar::Scroll);
    QSignalSpy hexChanged(w.find<QLineEdit>("txtHex"), &QLineEdit::textChanged);
    bar->setFocus();
    std::vector<int> seen;  // the value at each event
    connect(bar, &HScrollBar::Scroll, [&] { seen.push_back(bar->value()); });
    move(bar);

    if (to >= 0)
        QCOMPARE(bar->value(), to);
    else
        QVERIFY(bar->value() > from);
    QCOMPARE(changed.count(), changes);
    QCOMPARE(scrolled.count(), scrolls);
    // Every Scroll already saw the thumb's value; every step moved it on.
    if (stepsRise)
        for (std::size_t i = 1; i < seen.size(); ++i) QVERIFY(seen[i] > seen[i - 1]);
    if (changes + scrolls > 0)
        QVERIFY(w.refreshed());
    else
        QCOMPARE(hexChanged.count(), 0);
}

// The sample and the boxes follow the thumb at every step of a drag, before the release.
void tst_MainWindow::dragRefreshesAtEveryStep() {
    Window w;
    QScrollBar* bar = w.bar("hsbGreen");
    const QPoint start = Window::partRect(bar, QStyle::SC_ScrollBarSlider).center();
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, start);
    int last = bar->value();
    for (int step = 1; step <= 40; ++step) {
        // Each position is measured from the press, not from the step before. The 40 steps of 9
        // pixels cover 360 pixels, and each must raise the value, so the thumb may reach 255 at
        // the last step but no sooner. More or longer steps would fail there.
        QTest::mouseMove(bar, start + QPoint(step * 9, 0));
        // Shows that the press caught the thumb and still holds it, so the refresh checked below
        // happened during the drag and not at its release.
        QVERIFY(bar->isSliderDown());
        QVERIFY(bar->value() > last);
        last = bar->value();
        QVERIFY2(w.refreshed(), qPrintable(QStringLiteral("step %1").arg(step)));
    }
    // Released where the last move ended, so the release itself doesn't move the thumb any
    // further.
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, start + QPoint(40 * 9, 0));
    QVERIFY(w.refreshed());
}

void tst_MainWindow::trackClicksStepBy35AndStopAt255() {
    Window w;
    QScrollBar* bar = w.bar("hsbBlue");
    // The values 35, 70 and 105 in hex.
    const char* expected[] = {"23", "46", "69"};
    for (int i = 0; i < 3; ++i) {
        Window::clickPart(bar, QStyle::SC_ScrollBarAddPage);
        QCOMPARE(bar->value(), 35 * (i + 1));
        QCOMPARE(w.text("Text3"), QString::fromLatin1(expected[i]));
    }
    QCOMPARE(w.text("txtHex"), QStringLiteral("000069"));
    // From 240 a page step would reach 275. The slider stops at 255, so the box shows FF.
    bar->setValue(240);
    Window::clickPart(bar, QStyle::SC_ScrollBarAddPage);
    QCOMPARE(bar->value(), 255);
    QCOMPARE(w.text("Text3"), QStringLiteral("FF"));
}

// The adapter's rule: a box raises Change when an assignment changes it, and only then. Refreshing
// with only red moved leaves the green and blue boxes unassigned, and writes red's boxes once.
void tst_MainWindow::unchangedAssignmentRaisesNoChange() {
    Window w;
    w.bar("hsbRed")->setValue(1);  // the first refresh: every box changes from its stored text
    QSignalSpy text1(w.find<QPlainTextEdit>("Text1"), &QPlainTextEdit::textChanged);
    QSignalSpy text2(w.find<QPlainTextEdit>("Text2"), &QPlainTextEdit::textChanged);
    QSignalSpy text3(w.find<QPlainTextEdit>("Text3"), &QPlainTextEdit::textChanged);
    QSignalSpy hex(w.find<QLineEdit>("txtHex"), &QLineEdit::textChanged);
    // Red goes from 1 to 2, so Text1 goes from "1" to "2" and txtHex from 010000 to 020000. A
    // count of exactly 1 also shows that each text is replaced in one go: clearing the box first
    // would raise a second change.
    w.bar("hsbRed")->setValue(2);
    QCOMPARE(text1.count(), 1);
    QCOMPARE(hex.count(), 1);
    QCOMPARE(text2.count(), 0);
    QCOMPARE(text3.count(), 0);
    QVERIFY(w.refreshed());
}

void tst_MainWindow::editsOfComputedBoxesArePutBack_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<bool>("refreshedFirst");
    QTest::addColumn<QString>("putBack");  // the text put back, where the row fixes it
    const std::pair<const char*, Edit> edits[] = {
        {"type", [](const Window&, QWidget* box) { QTest::keyClicks(box, "Z9"); }},
        {"delete",
         [](const Window&, QWidget* box) {
             QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
             QTest::keyClick(box, Qt::Key_Delete);
         }},
        {"backspace", [](const Window&, QWidget* box) { QTest::keyClick(box, Qt::Key_Backspace); }},
        {"paste", [](const Window& w,
                     QWidget* box) { w.paste(box, QStringLiteral("pasted\ttext\nover lines")); }},
        {"enter", [](const Window&, QWidget* box) { QTest::keyClick(box, Qt::Key_Return); }},
        {"cut",
         [](const Window&, QWidget* box) {
             QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
             QTest::keyClick(box, Qt::Key_X, Qt::ControlModifier);
         }},
    };
    // Before any refresh the combined box is put back to six zeros; the rest follows the sliders.
    const std::pair<const char*, const char*> boxes[] = {
        {"Text2", ""}, {"Text3", ""}, {"txtHex", "000000"}};
    for (const auto& [box, unrefreshed] : boxes) {
        for (bool refreshed : {false, true}) {
            const char* when = refreshed ? "after a refresh" : "before any refresh";
            for (const auto& [name, edit] : edits)
                QTest::addRow("%s: %s, %s", box, name, when)
                    << box << edit << refreshed
                    << QString::fromLatin1(refreshed ? "" : unrefreshed);
        }
    }
}

void tst_MainWindow::editsOfComputedBoxesArePutBack() {
    QFETCH(QString, box);
    QFETCH(Edit, edit);
    QFETCH(bool, refreshedFirst);
    QFETCH(QString, putBack);
    Window w;
    if (refreshedFirst) {  // else the sliders stand at 0 and no refresh has run
        w.bar("hsbRed")->setValue(255);
        w.bar("hsbGreen")->setValue(128);
    }
    QWidget* widget = w.control(qPrintable(box));
    const QString sampleBefore = w.text("txtColor");
    widget->setFocus();
    QTest::keyClick(widget, Qt::Key_End, Qt::ControlModifier);
    edit(w, widget);
    // After an edit the box holds the text computed from the sliders, whatever it held before.
    const QString computed = w.computedText(qPrintable(box));
    QCOMPARE(w.text(qPrintable(box)), computed);
    if (!putBack.isEmpty()) QCOMPARE(computed, putBack);
    QCOMPARE(w.text("txtColor"), sampleBefore);
    QCOMPARE(w.exits, 0);  // Return in a box clicks no button
}

void tst_MainWindow::lockedBoxIsSelectableNotEditable() {
    Window w;
    // 171 is AB in hex, a text that differs from the stored one and is easy to recognise on the
    // clipboard.
    w.bar("hsbRed")->setValue(171);
    auto* box = w.find<QPlainTextEdit>("Text1");
    box->setFocus();
    QCOMPARE(QApplication::focusWidget(), box);
    QTest::keyClicks(box, "x");
    QTest::keyClick(box, Qt::Key_Backspace);
    w.paste(box, QStringLiteral("pasted"));
    QCOMPARE(w.text("Text1"), QStringLiteral("AB"));
    // Emptied first, so that the AB found below can only have come from Ctrl+C.
    QApplication::clipboard()->clear();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("AB"));
    QVERIFY(box->textCursor().hasSelection());
    // The selection stays marked in the same colours after the focus has moved on.
    QTest::keyClick(box, Qt::Key_Tab);
    QVERIFY(box->textCursor().hasSelection());
    QCOMPARE(box->palette().color(QPalette::Inactive, QPalette::Highlight),
             box->palette().color(QPalette::Active, QPalette::Highlight));
}

// What the user types in the sample stays, through slider moves, put-backs and the colour button;
// Tab leaves the box instead of typing a tab.
void tst_MainWindow::sampleTextIsTheUsers() {
    Window w;
    auto* sample = w.find<QPlainTextEdit>("txtColor");
    // With everything selected, the first key typed replaces the stored sample, so the final
    // comparison sees the user's words alone.
    sample->selectAll();
    QTest::keyClicks(sample, "My words");
    QTest::keyClick(sample, Qt::Key_Return);
    QTest::keyClicks(sample, "on two lines");
    QTest::keyClick(sample, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), w.control("hsbRed"));
    // From here each line is something that makes the window write to its controls: a Change,
    // Scroll events, a put-back and the text colour. None of them may touch the sample's text.
    Window::clickPart(w.bar("hsbRed"), QStyle::SC_ScrollBarAddPage);
    Window::drag(w.bar("hsbGreen"), {30, 30});
    w.paste(w.control("Text2"), QStringLiteral("junk"));
    QTest::mouseClick(w.control("tColor"), Qt::LeftButton);
    QCOMPARE(w.text("txtColor"), QStringLiteral("My words\non two lines"));
    QVERIFY(w.refreshed());
}

void tst_MainWindow::escapePaintsTheTextFromEveryControl_data() {
    QTest::addColumn<QByteArray>("focus");
    for (const char* focus : kFocusOrder) QTest::addRow("%s", focus) << QByteArray(focus);
}

void tst_MainWindow::escapePaintsTheTextFromEveryControl() {
    QFETCH(QByteArray, focus);
    Window w;
    w.bar("hsbRed")->setValue(10);
    w.bar("hsbGreen")->setValue(200);
    SetSilently(w, 10, 200, 30);  // blue moved without an event: Esc reads the sliders afresh
    const QColor background = w.sampleBack();
    w.control(focus.constData())->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCOMPARE(w.sampleFore(), QColor(10, 200, 30));
    QCOMPARE(w.sampleBack(), background);
    QCOMPARE(w.text("Text3"), QStringLiteral("0"));  // no refresh either
    QCOMPARE(QApplication::focusWidget(), w.control(focus.constData()));
}

void tst_MainWindow::textColourButtonByMouseAndSpace() {
    Window w;
    w.bar("hsbRed")->setValue(255);
    QTest::mouseClick(w.control("tColor"), Qt::LeftButton);
    QCOMPARE(w.sampleFore(), QColor(255, 0, 0));
    // The sliders now stand at (255, 0, 255), but the text stays red until the button is used
    // again.
    w.bar("hsbBlue")->setValue(255);
    QCOMPARE(w.sampleFore(), QColor(255, 0, 0));  // a later slider move leaves the text colour
    w.control("tColor")->setFocus();
    QTest::keyClick(w.control("tColor"), Qt::Key_Space);
    QCOMPARE(w.sampleFore(), QColor(255, 0, 255));
    // At black the text takes the background's colour and can no longer be seen: as asked.
    for (const char* s : Window::kSliders) w.bar(s)->setValue(0);
    QTest::keyClick(w.control("tColor"), Qt::Key_Space);
    QCOMPARE(w.sampleFore(), w.sampleBack());
}

void tst_MainWindow::tabOrder() {
    Window w;
    QCOMPARE(QApplication::focusWidget(), w.control(kFocusOrder[0]));
    const int n = int(std::size(kFocusOrder));
    for (int i = 1; i <= n; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // The remainder closes the circle: with ten controls, the tenth Tab leads from tColor back
        // to index 0. A multi-line box that took Tab as text would keep the focus and fail here.
        QCOMPARE(QApplication::focusWidget()->objectName(),
                 QString::fromLatin1(kFocusOrder[i % n]));
    }
    // The first loop ended on index 0, so the first step back has to wrap round to the last entry.
    // Shift+Tab reaches a widget as Key_Backtab, which is why that key is sent.
    for (int i = n - 1; i >= 0; --i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget()->objectName(), QString::fromLatin1(kFocusOrder[i]));
    }
}

// A label's access key moves the focus to the next control after it in tab order that can take it:
// for the three channel labels, which stand before the combined box, that is txtHex.
void tst_MainWindow::labelAccessKeysReachTheNextControl_data() {
    QTest::addColumn<QByteArray>("label");
    QTest::addColumn<Qt::Key>("key");
    QTest::addRow("Alt+R, Red") << QByteArray("Red") << Qt::Key_R;
    QTest::addRow("Alt+G, Green") << QByteArray("Green") << Qt::Key_G;
    QTest::addRow("Alt+B, Blue") << QByteArray("Blue") << Qt::Key_B;
}

void tst_MainWindow::labelAccessKeysReachTheNextControl() {
    QFETCH(QByteArray, label);
    QFETCH(Qt::Key, key);
    Window w;
    QCOMPARE(w.find<QLabel>(label.constData())->buddy(), w.control("txtHex"));
    w.control("hsbBlue")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), key, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), w.control("txtHex"));
    QCOMPARE(w.text("txtHex"), QStringLiteral("000000"));
}

void tst_MainWindow::exitByClickSpaceAndAltE_data() {
    QTest::addColumn<Exit>("exit");
    QTest::newRow("click") << Exit(
        [](QPushButton* exit, QPlainTextEdit*) { QTest::mouseClick(exit, Qt::LeftButton); });
    QTest::newRow("Space") << Exit([](QPushButton* exit, QPlainTextEdit*) {
        exit->setFocus();
        QTest::keyClick(exit, Qt::Key_Space);
    });
    QTest::newRow("Alt+E") << Exit([](QPushButton*, QPlainTextEdit* sample) {
        QTest::keyClick(sample, Qt::Key_E, Qt::AltModifier);
    });
}

void tst_MainWindow::exitByClickSpaceAndAltE() {
    QFETCH(Exit, exit);
    Window w;
    auto* sample = w.find<QPlainTextEdit>("txtColor");
    QTest::keyClicks(sample, "unsaved");
    exit(w.find<QPushButton>("cmdClose"), sample);
    // At once, before the event loop runs again: no event is delivered in between.
    QCOMPARE(w.exits, 1);
    QVERIFY(!w.w->isVisible());
}

// Supplies main() with a QApplication and runs the class. The .moc include after it is needed
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(tst_MainWindow)
#include "tst_mainwindow.moc"
