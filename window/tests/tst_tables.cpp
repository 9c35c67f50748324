// The window's two tables agree: the design lists its controls in tab order, and the rows of
// bindings.h, which the window binds and registers its controls by, name the design's controls.
// A control added to the design without a row would have events that run nothing; a row whose
// name the design lacks, a control the window never binds.
#include <QtTest>
#include <set>
#include <string>

#include "bindings.h"
#include "design.h"

using window::ControlClass;

class tst_Tables : public QObject {
    Q_OBJECT

private slots:
    void designIsInTabOrder();
    void everyControlWithEventsHasItsRow();
    void everyRowNamesADesignControlOfItsKind();
};

void tst_Tables::designIsInTabOrder() {
    const auto& controls = window::Form1Design().controls;
    for (std::size_t i = 0; i < controls.size(); ++i) QCOMPARE(controls[i].tabIndex, int(i));
}

void tst_Tables::everyControlWithEventsHasItsRow() {
    for (const window::ControlDesign& c : window::Form1Design().controls) {
        if (c.cls == ControlClass::Label) continue;  // a label has no events
        const bool hasRow = c.cls == ControlClass::CommandButton
                                ? mixer::ButtonNamed(c.name) != nullptr
                                : mixer::ControlNamed(c.name) != nullptr;
        QVERIFY2(hasRow, c.name);
    }
}

void tst_Tables::everyRowNamesADesignControlOfItsKind() {
    const auto classOf = [](const char* name) -> std::optional<ControlClass> {
        for (const window::ControlDesign& c : window::Form1Design().controls)
            if (std::string(c.name) == name) return c.cls;
        return std::nullopt;
    };
    std::set<std::string> names;
    for (const mixer::ControlEvents& row : mixer::kControlEvents) {
        QVERIFY2(names.insert(row.name).second, row.name);
        QCOMPARE(std::string(mixer::ControlName(row.control)), std::string(row.name));
        const auto cls = classOf(row.name);
        QVERIFY2(cls, row.name);
        const bool slider = row.role == mixer::Role::Slider;
        QCOMPARE(*cls, slider ? ControlClass::HScrollBar : ControlClass::TextBox);
        QVERIFY2(bool(row.scroll) == slider, row.name);  // Scroll is a slider's alone
        QVERIFY2(bool(row.change) != (row.role == mixer::Role::Sample), row.name);
    }
    for (const mixer::ButtonEvents& row : mixer::kButtonEvents) {
        QVERIFY2(names.insert(row.name).second, row.name);
        QCOMPARE(classOf(row.name), std::optional(ControlClass::CommandButton));
        QVERIFY2(row.click, row.name);
    }
}

QTEST_APPLESS_MAIN(tst_Tables)
#include "tst_tables.moc"
