// A toolkit made of plain maps, for driving Form1 without a display.
//
// It keeps the one rule the procedures rely on: assigning a box's text raises that box's Change,
// synchronously and before setText returns, exactly when the text differs. Change is wired to the
// procedure the window binds to it, so the nesting seen here is the nesting the real window has.
//
// `log` records every call in order, one string each:
//   "value hsbRed"                       a slider read
//   "setText txtHex 400040"              an assignment (logged before the box compares)
//   "setBackColor txtColor 0x400040"     a colour, as 0x00BBGGRR in hex
//   "setForeColor txtColor 0xFFFFFF"
//   "unloadForm", "endProgram"
// `depth` counts the Change runs in progress; `maxDepth` is the deepest it got. A nesting deeper
// than kDepthLimit is cut off and recorded in `runaway`, so a broken rule fails a test instead of
// overflowing the stack.
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bindings.h"
#include "form1.h"
#include "toolkit.h"

namespace mixer::testing {

inline std::string Hex(ColourValue c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%06X", static_cast<unsigned>(c));
    return buf;
}

struct FakeToolkit : Toolkit {
    static constexpr int kDepthLimit = 8;

    // The window as it opens: sliders at 0, the stored texts and colours.
    std::map<Control, int> values{
        {Control::hsbRed, 0}, {Control::hsbGreen, 0}, {Control::hsbBlue, 0}};
    std::map<Control, std::string> texts{{Control::Text1, "0\r\n"},
                                         {Control::Text2, "0\r\n"},
                                         {Control::Text3, "0\r\n"},
                                         {Control::txtHex, "000000"},
                                         {Control::txtColor, "Enter Text Here"}};
    std::map<Control, ColourValue> backColors{{Control::txtColor, 0x400040}};
    std::map<Control, ColourValue> foreColors{{Control::txtColor, 0xFFFFFF}};
    mutable std::vector<std::string> log;
    int depth = 0;
    int maxDepth = 0;
    bool runaway = false;
    Form1* form = nullptr;  // receives the Change events; none are raised while it is null

    int value(Control slider) const override {
        log.push_back(std::string("value ") + ControlName(slider));
        return values.at(slider);  // throws for a control that is not a slider
    }

    void setText(Control box, const std::string& text) override {
        log.push_back(std::string("setText ") + ControlName(box) + " " + text);
        store(box, text);
    }

    void setBackColor(Control box, ColourValue colour) override {
        log.push_back(std::string("setBackColor ") + ControlName(box) + " " + Hex(colour));
        backColors[box] = colour;
    }

    void setForeColor(Control box, ColourValue colour) override {
        log.push_back(std::string("setForeColor ") + ControlName(box) + " " + Hex(colour));
        foreColors[box] = colour;
    }

    void unloadForm() override { log.push_back("unloadForm"); }
    void endProgram() override { log.push_back("endProgram"); }

    // What the box does when the user edits it: the content changes, then Change is raised.
    void userEdits(Control box, const std::string& text) { store(box, text); }

    // Runs the procedure that the box's Change runs in the window (bindings.h).
    void raiseChange(Control box) {
        if (!form) return;
        if (depth >= kDepthLimit) {
            runaway = true;
            return;
        }
        ++depth;
        if (depth > maxDepth) maxDepth = depth;
        if (const Procedure change = EventsOf(box).change) (form->*change)();
        --depth;
    }

    int count(const std::string& prefix) const {
        int n = 0;
        for (const auto& line : log)
            if (line.compare(0, prefix.size(), prefix) == 0) ++n;
        return n;
    }

private:
    // The box takes the text and raises its Change, when the text differs: the same text raises
    // no Change.
    void store(Control box, const std::string& text) {
        if (texts[box] == text) return;
        texts[box] = text;
        raiseChange(box);
    }
};

}  // namespace mixer::testing
