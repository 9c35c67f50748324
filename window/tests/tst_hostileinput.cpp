// The window under input no careful user gives it: huge pastes, unprintable and broken text through
// the clipboard into every box, keys mashed while a slider's thumb is held, Exit's access key in
// the middle of a drag, the close box while a paste is being taken in.
//
// Times are measured and printed (QINFO lines), never asserted: how long a paste takes, and how
// long after it the next slider event has been handled and painted, which is how long a user
// waits for the window to answer again.
#include <QMimeData>
#include <QtTest>
#include <tuple>

#include "partpictures.h"
#include "randomrun.h"

using randomrun::AsStored;
using randomrun::Stored;

namespace {

// The sample's stored text as its document holds it.
const QString kStoredSample = AsStored(Window::kStoredSample);

int SampleLimit() { return Designed("txtColor").maxLength; }

// The first `room` characters of a paste, as a box that takes no more than that keeps them; a cut
// never splits a surrogate pair.
QString Kept(const QString& text, int room) {
    if (room <= 0) return {};
    if (text.size() <= room) return text;
    qsizetype n = room;
    if (text.at(n - 1).isHighSurrogate()) --n;
    return text.left(n);
}

// What the sample holds once `pasted` is pasted at the end of `held`, its text as its document
// holds it, when the sample takes no more than its limit.
QString PastedAtEnd(const QString& held, const QString& pasted) {
    const int limit = SampleLimit();
    const int room = limit > 0 ? limit - int(held.size()) : int(pasted.size());
    return held + AsStored(Kept(pasted, room));
}

QString BigText(const QString& kind, int bytes) {
    QString text;
    text.reserve(bytes + 16);
    if (kind == "words") {
        while (text.size() < bytes) text += QStringLiteral("colour mixer sample words ");
    } else if (kind == "short lines") {
        while (text.size() < bytes) text += QStringLiteral("line\n");
    } else {
        text = QString(bytes, u'w');
    }
    text.truncate(bytes);
    return text;
}

// A string literal's bytes, NULs inside it included.
template <std::size_t N>
QByteArray Bytes(const char (&literal)[N]) {
    return QByteArray(literal, N - 1);
}

double Ms(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

// Clicks the right arrow of a slider and paints: a slider event from start to the screen.
double TimeSliderEvent(Window& w, const char* name) {
    QElapsedTimer t;
    t.start();
    Window::clickPart(w.bar(name), QStyle::SC_ScrollBarAddLine);
    QCoreApplication::processEvents();
    return Ms(t);
}

}  // namespace

class tst_HostileInput : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        window::UseStyle(QStringLiteral("Fusion"));
        QApplication::setQuitOnLastWindowClosed(false);
    }
    void bigPastesIntoTheSample_data();
    void bigPastesIntoTheSample();
    void oddTextThroughTheClipboard_data();
    void oddTextThroughTheClipboard();
    void typingStopsAtTheLimit();
    void keyMashingAndEscDuringAHeldDrag();
    void exitDuringADrag();
    void closeBoxDuringAPaste();
    void dropIntoAScrolledSample();
};

void tst_HostileInput::bigPastesIntoTheSample_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("bytes");
    for (int mb : {1, 10})
        for (const char* kind : {"words", "short lines", "one word"})
            QTest::addRow("%d MB, %s", mb, kind) << kind << mb * 1000 * 1000;
}

// The sample keeps what it takes of a huge paste, and the window answers the next slider event.
void tst_HostileInput::bigPastesIntoTheSample() {
    QFETCH(QString, kind);
    QFETCH(int, bytes);
    Window w;
    auto* sample = w.find<QPlainTextEdit>("txtColor");
    const QString text = BigText(kind, bytes);
    QApplication::clipboard()->setText(text);
    sample->setFocus();
    QTest::keyClick(sample, Qt::Key_End, Qt::ControlModifier);

    QElapsedTimer t;
    t.start();
    QTest::keyClick(sample, Qt::Key_V, Qt::ControlModifier);
    QCoreApplication::processEvents();
    const double paste = Ms(t);
    const QString kept = PastedAtEnd(kStoredSample, text);
    QCOMPARE(Stored(sample).size(), kept.size());
    QVERIFY(Stored(sample) == kept);

    const double slider = TimeSliderEvent(w, "hsbRed");
    QVERIFY(w.refreshed());
    t.restart();
    QTest::keyClick(sample, Qt::Key_Backspace);
    QCoreApplication::processEvents();
    const double key = Ms(t);
    qInfo(
        "%s: paste %.0f ms; the next slider event handled %.1f ms after it; Backspace in the "
        "sample %.1f ms",
        QTest::currentDataTag(), paste, slider, key);
    QVERIFY(Stored(sample) == kept.chopped(1));
}

void tst_HostileInput::oddTextThroughTheClipboard_data() {
    QTest::addColumn<QString>("box");
    // The clipboard's text/plain, as another program puts it there.
    QTest::addColumn<QByteArray>("bytes");
    // What the sample takes of it: text a user could have typed. A text with a NUL or that is not
    // UTF-8 is no text; of the others, the controls besides tab and line breaks are left out.
    QTest::addColumn<QString>("pasted");

    QByteArray controls;
    for (char c = 1; c < 32; ++c) controls += c;
    controls += "\x7f";
    controls += QStringLiteral("\u0085\u009b\u200b\u200e\u202e\u2028\u2029\ufeff").toUtf8();
    const QByteArray nul = Bytes("before\0after\0");
    const QByteArray badUtf8 =
        Bytes("\xff\xfe bad \xc3\x28 \xe2\x82 \xf0\x28\x8c\xbc \xed\xa0\x80 \xc0\xaf");
    const QByteArray oddUnicode =
        QStringLiteral("\ufffe\uffff \U0010ffff \U0001f3a8 e\u0301\u0301\u0301").toUtf8();
    const QByteArray megabyteLine(1000 * 1000, 'm');

    const QString controlsAsText = QStringLiteral("\t\n\r\u200b\u200e\u202e\u2028\u2029\ufeff");

    const std::tuple<const char*, QByteArray, QString> texts[] = {
        {"control characters", controls, controlsAsText},
        {"NUL", nul, QString()},
        {"invalid UTF-8", badUtf8, QString()},
        {"noncharacters and marks", oddUnicode, QString::fromUtf8(oddUnicode)},
        {"1 MB line", megabyteLine, QString::fromUtf8(megabyteLine)}};
    for (const char* box : {"txtColor", "Text1", "Text2", "Text3", "txtHex"})
        for (const auto& [name, bytes, pasted] : texts)
            QTest::addRow("%s into %s", name, box) << box << bytes << pasted;
}

// The computed boxes put back their texts, the sample takes the text in what it was given,
// nothing crashes and the window paints every one of those characters.
void tst_HostileInput::oddTextThroughTheClipboard() {
    QFETCH(QString, box);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, pasted);
    Window w;
    w.bar("hsbRed")->setValue(200);
    w.bar("hsbBlue")->setValue(7);
    auto* sample = w.find<QPlainTextEdit>("txtColor");
    const QString before = Stored(sample);

    auto* data = new QMimeData;
    data->setData(QStringLiteral("text/plain"), bytes);
    QApplication::clipboard()->setMimeData(data);
    QWidget* target = w.control(qPrintable(box));
    target->setFocus();
    QTest::keyClick(target, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
    QCoreApplication::processEvents();
    QVERIFY(!w.w->grab().isNull());  // painting each character neither crashes nor hangs
    QVERIFY(w.refreshed());

    const QString expected = box == "txtColor" ? PastedAtEnd(before, pasted) : before;
    QCOMPARE(Stored(sample).size(), expected.size());
    QVERIFY(Stored(sample) == expected);
    Window::clickPart(w.bar("hsbGreen"), QStyle::SC_ScrollBarAddPage);
    QVERIFY(w.refreshed());
    QVERIFY(Stored(sample) == expected);
    QCOMPARE(w.exits, 0);
}

// At the limit typing adds nothing; over a selection it still replaces it.
void tst_HostileInput::typingStopsAtTheLimit() {
    const int limit = SampleLimit();
    if (limit <= 0) QSKIP("the sample box has no limit");
    Window w;
    auto* sample = w.find<QPlainTextEdit>("txtColor");
    const QString fill = QString(limit - int(kStoredSample.size()) - 1, u'f');
    QApplication::clipboard()->setText(fill);
    sample->setFocus();
    QTest::keyClick(sample, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(sample, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClicks(sample, "ab");
    QTest::keyClick(sample, Qt::Key_Return);
    QCOMPARE(Stored(sample), kStoredSample + fill + "a");
    QTest::keyClick(sample, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClicks(sample, "Z");
    QCOMPARE(Stored(sample), kStoredSample + fill + "Z");
}

// While the thumb is held, keys of every kind arrive, Esc among them: every step is still checked.
void tst_HostileInput::keyMashingAndEscDuringAHeldDrag() {
    const std::uint64_t seed = 20240611;
    randomrun::Run run(seed);
    std::mt19937_64 rng(seed);
    const Qt::KeyboardModifiers modifiers[] = {Qt::NoModifier,
                                               Qt::ShiftModifier,
                                               Qt::ControlModifier,
                                               Qt::AltModifier,
                                               Qt::ControlModifier | Qt::ShiftModifier,
                                               Qt::MetaModifier};
    run.press(run.window().bar("hsbGreen"));
    for (int i = 0; i < 3000; ++i) {
        QString what;
        if (rng() % 3 == 0) {
            what = run.moveHeld(QPoint(int(rng() % 41) - 20, rng() % 10 == 0 ? 50 : 0));
        } else {
            // Any key at all: the special keys, printable ASCII and Latin-1, under any modifiers.
            // Left out: Tab, which would take the keys to other boxes; Alt+E (exitDuringADrag);
            // the menu key and Shift+F10, which open a context menu that waits for a person.
            const std::uint64_t r = rng();
            const auto key =
                Qt::Key(r % 2 ? int(Qt::Key_Escape) + int(r / 2 % 0x5a) : 0x20 + int(r / 2 % 0xe0));
            const Qt::KeyboardModifiers m = modifiers[rng() % std::size(modifiers)];
            if (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Menu ||
                (key == Qt::Key_E && m == Qt::AltModifier) ||
                (key == Qt::Key_F10 && m == Qt::ShiftModifier))
                continue;
            what = run.anyKey(key, m);
            if (i % 7 == 0)
                what += QStringLiteral(", then ") +
                        run.key({Qt::Key_Escape, Qt::NoModifier, randomrun::Edit::None, "Esc", 1});
        }
        QCoreApplication::processEvents();
        const QString failed = run.check();
        QVERIFY2(
            failed.isEmpty(),
            qPrintable(
                QStringLiteral("seed %1, step %2 (%3): %4").arg(seed).arg(i).arg(what, failed)));
    }
    run.release();
    QVERIFY2(run.check().isEmpty(), qPrintable(run.check()));
    QVERIFY(run.stats().colourClicks > 0);
}

// Exit's access key while the thumb is held: the program ends once, with the window closed, and
// the sample and boxes show what the drag made of them.
void tst_HostileInput::exitDuringADrag() {
    randomrun::Run run(1);
    run.press(run.window().bar("hsbBlue"));
    for (int i = 0; i < 10; ++i) run.moveHeld(QPoint(15, 0));
    QVERIFY(run.check().isEmpty());
    QVERIFY(run.window().bar("hsbBlue")->isSliderDown());
    run.altE();
    QVERIFY2(run.check().isEmpty(), qPrintable(run.check()));
    QCOMPARE(run.window().exits, 1);
    QVERIFY(!run.window().w->isVisible());
    QVERIFY(run.window().bar("hsbBlue")->value() > 0);
}

// The close box clicked while a 10 MB paste is being taken in: the close request waits in the
// queue until the paste is done, then closes the window, which runs no procedure.
void tst_HostileInput::closeBoxDuringAPaste() {
    Window w;
    auto* sample = w.find<QPlainTextEdit>("txtColor");
    QApplication::clipboard()->setText(BigText("words", 10 * 1000 * 1000));
    sample->setFocus();
    QCoreApplication::postEvent(w.w->windowHandle(), new QCloseEvent);
    QElapsedTimer t;
    t.start();
    QTest::keyClick(sample, Qt::Key_V, Qt::ControlModifier);
    QCoreApplication::processEvents();
    qInfo("the window closed %.0f ms after the paste began", Ms(t));
    QVERIFY(!w.w->isVisible());
    QCOMPARE(w.exits, 0);
    QCOMPARE(w.sampleBack(), QColor(64, 0, 64));
}

// A text dropped into the sample where a long word wraps over the lines scrolled out of view is
// inserted where it was dropped. Qt's box ended the program there: it scrolled to the caret inside
// the drop's edit block, from a layout the insertion had made stale.
void tst_HostileInput::dropIntoAScrolledSample() {
    Window w;
    auto* sample = w.find<QPlainTextEdit>("txtColor");
    w.paste(sample, QString(300, u'w') + u'\n');
    QCoreApplication::processEvents();
    QVERIFY(sample->verticalScrollBar()->value() > 0);
    QWidget* viewport = sample->viewport();
    const QPoint at(viewport->width() / 2, 25);
    const int position = sample->cursorForPosition(at).position();
    QMimeData mime;
    mime.setText(QStringLiteral("001B01"));
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(at, actions, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(at, actions, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QVERIFY(move.isAccepted());
    QCoreApplication::processEvents();
    const QString before = Stored(sample);
    QDropEvent drop(at, actions, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    QCOMPARE(Stored(sample), QString(before).insert(position, QStringLiteral("001B01")));
    QCoreApplication::processEvents();
    QVERIFY(sample->viewport()->rect().intersects(sample->cursorRect()));
}

QTEST_MAIN(tst_HostileInput)
#include "tst_hostileinput.moc"
