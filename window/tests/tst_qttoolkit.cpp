// The adapter's rule for assigned texts, on bare boxes: a box raises its Change exactly when the
// assigned text differs from the text it shows, read as the box's toPlainText() or text() gives it
// ("\r\n" in an assigned text is the box's line break). Each row holds the box's text before and
// the text assigned; the box must end up showing the assigned text either way. A multi-line box
// that took a new text is left as setPlainText leaves it: the caret at the start, nothing to undo.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QtTest>

#include "qttoolkit.h"

using mixer::Control;

class tst_QtToolkit : public QObject {
    Q_OBJECT

private slots:
    void assignmentRaisesChangeOnlyWhenTheTextDiffers_data();
    void assignmentRaisesChangeOnlyWhenTheTextDiffers();
};

void tst_QtToolkit::assignmentRaisesChangeOnlyWhenTheTextDiffers_data() {
    QTest::addColumn<bool>("multiLine");
    QTest::addColumn<QString>("held");
    QTest::addColumn<QByteArray>("assigned");  // UTF-8, as the procedures hand it over
    QTest::addColumn<bool>("changes");

    QTest::newRow("same digits") << true << "FF" << QByteArray("FF") << false;
    QTest::newRow("one digit for two") << true << "FF" << QByteArray("F") << true;
    QTest::newRow("same length, other digit") << true << "FE" << QByteArray("FF") << true;
    QTest::newRow("stored line break vs none") << true << "0\n" << QByteArray("0") << true;
    QTest::newRow("CR LF is the box's line break") << true << "0\n" << QByteArray("0\r\n") << false;
    QTest::newRow("a line break within") << true << "a\nb" << QByteArray("a\r\nb") << false;
    QTest::newRow("a space for a line break") << true << "a\nb" << QByteArray("a b") << true;
    QTest::newRow("empty, both") << true << "" << QByteArray("") << false;
    QTest::newRow("empty box, a text") << true << "" << QByteArray("0") << true;
    QTest::newRow("no-break space reads as space")
        << true << QStringLiteral("a\u00A0b") << QByteArray("a b") << false;
    QTest::newRow("same, beyond ASCII")
        << true << QStringLiteral("Grün") << QByteArray("Grün") << false;
    QTest::newRow("other, beyond ASCII")
        << true << QStringLiteral("Grün") << QByteArray("Grun") << true;
    // A multi-line box takes a new text in place of the characters that differ.
    QTest::newRow("new digits before the line break") << true << "2F\n"
                                                      << QByteArray("30\r\n") << true;
    QTest::newRow("a head that is also the tail") << true << "aa" << QByteArray("aaa") << true;
    QTest::newRow("one of two like characters gone") << true << "aab" << QByteArray("ab") << true;
    QTest::newRow("a line between") << true << "a\nb" << QByteArray("a\r\nc\r\nb") << true;
    QTest::newRow("emptied") << true << "0\n" << QByteArray("") << true;
    QTest::newRow("line box: same") << false << "00FF00" << QByteArray("00FF00") << false;
    QTest::newRow("line box: other") << false << "00FF00" << QByteArray("00FF01") << true;
    QTest::newRow("line box: same, beyond ASCII")
        << false << QStringLiteral("Grün") << QByteArray("Grün") << false;
}

void tst_QtToolkit::assignmentRaisesChangeOnlyWhenTheTextDiffers() {
    QFETCH(bool, multiLine);
    QFETCH(QString, held);
    QFETCH(QByteArray, assigned);
    QFETCH(bool, changes);

    QWidget form;
    window::QtToolkit tk(&form);
    QPlainTextEdit edit(&form);
    QLineEdit line(&form);
    tk.add(Control::Text2, &edit);
    tk.add(Control::txtHex, &line);
    const Control box = multiLine ? Control::Text2 : Control::txtHex;
    if (multiLine) {
        edit.setPlainText(held);
        edit.moveCursor(QTextCursor::End);  // where a user's typing leaves it
    } else
        line.setText(held);
    QSignalSpy editChanged(&edit, &QPlainTextEdit::textChanged);
    QSignalSpy lineChanged(&line, &QLineEdit::textChanged);

    tk.setText(box, assigned.toStdString());

    QCOMPARE(editChanged.count() + lineChanged.count(), changes ? 1 : 0);
    QString shown = QString::fromUtf8(assigned);
    if (multiLine) shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (changes) QCOMPARE(multiLine ? edit.toPlainText() : line.text(), shown);
    if (changes && multiLine) {
        QCOMPARE(edit.textCursor().position(), 0);
        QVERIFY(!edit.textCursor().hasSelection());
        QVERIFY(!edit.document()->isUndoAvailable());
    }
}

QTEST_MAIN(tst_QtToolkit)
#include "tst_qttoolkit.moc"
