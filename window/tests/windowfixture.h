// A shown mixer window and the means to drive it as a user does.
//
// `w.bar("hsbRed")`, `w.control("tColor")`, `w.text("Text2")` and friends find a control by its
// design name (its objectName). `clickPart` clicks a part of a scroll bar where the style draws it:
// SC_ScrollBarAddLine is the right arrow, SC_ScrollBarAddPage the track right of the thumb,
// SC_ScrollBarSlider the thumb. Exit is caught: `exits` counts how often the program would have
// ended. A wrapper given to the constructor sits between the procedures and the window's toolkit
// (see MainWindow::ToolkitWrapper).
//
// What the window should show is worked out here from the sliders' positions with the mixer's
// own text rules (mixer/colour.h), not read from the window: `computedText("Text2")` is the text
// the green box must show, `refreshed()` whether the sample and all four boxes show what the
// sliders make.
#pragma once

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTest>
#include <array>
#include <memory>

#include "colour.h"
#include "design.h"
#include "mainwindow.h"

// A colour value, 0x00BBGGRR, as the colour a test expects to see painted. The tests keep this
// reading of their own rather than call window::QtColour, the conversion the window paints with:
// a fault there would then be in the expectation as well and go unseen.
inline QColor AsQColor(mixer::ColourValue c) {
    return QColor(mixer::RedOf(c), mixer::GreenOf(c), mixer::BlueOf(c));
}

// The design of the control of that name; a name the design lacks ends the test run.
inline const window::ControlDesign& Designed(const char* name) {
    for (const auto& c : window::Form1Design().controls)
        if (QLatin1String(c.name) == QLatin1String(name)) return c;
    qFatal("the design has no control named %s", name);
}

struct Window {
    static constexpr const char* kSliders[] = {"hsbRed", "hsbGreen", "hsbBlue"};
    static constexpr const char* kComputedBoxes[] = {"Text1", "Text2", "Text3", "txtHex"};
    // The sample's text as the window opens, as text() reads it.
    static inline const QString kStoredSample = QString(80, u' ') + "\nEnter Text Here\n";

    std::unique_ptr<window::MainWindow> w;
    int exits = 0;

    explicit Window(const window::MainWindow::ToolkitWrapper& wrap = {})
        : w(std::make_unique<window::MainWindow>(nullptr, wrap)) {
        w->setEndProgram([this] { ++exits; });
        w->show();
        w->activateWindow();
        if (!QTest::qWaitForWindowActive(w.get())) qWarning("the window did not become active");
    }

    template <class T>
    T* find(const char* name) const {
        return w->findChild<T*>(QString::fromLatin1(name));
    }
    QScrollBar* bar(const char* name) const { return find<QScrollBar>(name); }
    QWidget* control(const char* name) const { return find<QWidget>(name); }

    // The text a box shows, whichever kind of box it is.
    QString text(const char* name) const {
        if (auto* e = find<QPlainTextEdit>(name)) return e->toPlainText();
        return find<QLineEdit>(name)->text();
    }
    QColor sampleBack() const { return find<QWidget>("txtColor")->palette().color(QPalette::Base); }
    QColor sampleFore() const { return find<QWidget>("txtColor")->palette().color(QPalette::Text); }

    // The red, green and blue sliders' values.
    std::array<int, 3> channels() const {
        return {bar(kSliders[0])->value(), bar(kSliders[1])->value(), bar(kSliders[2])->value()};
    }
    // The text a computed box (one of kComputedBoxes) must show for the sliders as they stand.
    QString computedText(const char* box) const {
        const auto [r, g, b] = channels();
        const QLatin1String name(box);
        if (name == QLatin1String("Text1")) return QString::fromStdString(mixer::HexText(r));
        if (name == QLatin1String("Text2")) return QString::fromStdString(mixer::HexText(g));
        if (name == QLatin1String("Text3")) return QString::fromStdString(mixer::HexText(b));
        if (name == QLatin1String("txtHex"))
            return QString::fromStdString(mixer::CombinedHexText(r, g, b));
        qFatal("%s is not a computed box", box);
    }
    // The sample and the four computed boxes show what follows from the sliders.
    bool refreshed() const {
        const auto [r, g, b] = channels();
        if (sampleBack() != AsQColor(mixer::RgbColor(r, g, b))) return false;
        for (const char* box : kComputedBoxes)
            if (text(box) != computedText(box)) return false;
        return true;
    }

    static QRect partRect(QScrollBar* bar, QStyle::SubControl part) {
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.subControls = QStyle::SC_All;
        option.orientation = bar->orientation();
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = bar->sliderPosition();
        option.sliderValue = bar->value();
        option.singleStep = bar->singleStep();
        option.pageStep = bar->pageStep();
        option.upsideDown = bar->invertedAppearance();
        return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, bar);
    }
    static void clickPart(QScrollBar* bar, QStyle::SubControl part) {
        const QRect r = partRect(bar, part);
        // The track beside the thumb: well clear of the thumb, so one press pages once.
        QPoint at = r.center();
        if (part == QStyle::SC_ScrollBarAddPage) at = QPoint(r.right() - 3, r.center().y());
        if (part == QStyle::SC_ScrollBarSubPage) at = QPoint(r.left() + 3, r.center().y());
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, at);
    }
    // Presses the thumb, moves it through `steps` positions of the pointer, releases it.
    static void drag(QScrollBar* bar, const std::vector<int>& dx, bool release = true) {
        const QPoint start = partRect(bar, QStyle::SC_ScrollBarSlider).center();
        QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, start);
        QPoint at = start;
        for (int d : dx) {
            at.rx() += d;
            QTest::mouseMove(bar, at);
        }
        if (release) QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, at);
    }
    void paste(QWidget* box, const QString& text) const {
        QApplication::clipboard()->setText(text);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    }
};

// A std::string printer, so that failing comparisons show their values.
namespace QTest {
template <>
inline char* toString(const std::string& s) {
    return qstrdup(s.c_str());
}
}  // namespace QTest
