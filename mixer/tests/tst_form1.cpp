// The window's procedures on a fake toolkit: what each event writes, in what order, and how far the
// nested Change runs go.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "faketoolkit.h"
#include "form1.h"

using namespace mixer;
using mixer::testing::FakeToolkit;
using mixer::testing::Hex;

namespace {

// A form on a fake whose Change events run the form's procedures.
struct Window {
    FakeToolkit tk;
    Form1 form{tk};
    Window() { tk.form = &form; }
    void sliders(int red, int green, int blue) {
        tk.values[Control::hsbRed] = red;
        tk.values[Control::hsbGreen] = green;
        tk.values[Control::hsbBlue] = blue;
    }
    // The sample and the four boxes hold what follows from the sliders.
    void expectRefreshed() const {
        const int r = tk.values.at(Control::hsbRed), g = tk.values.at(Control::hsbGreen),
                  b = tk.values.at(Control::hsbBlue);
        EXPECT_EQ(Hex(tk.backColors.at(Control::txtColor)), Hex(RgbColor(r, g, b)));
        EXPECT_EQ(tk.texts.at(Control::Text1), HexText(r));
        EXPECT_EQ(tk.texts.at(Control::Text2), HexText(g));
        EXPECT_EQ(tk.texts.at(Control::Text3), HexText(b));
        EXPECT_EQ(tk.texts.at(Control::txtHex), CombinedHexText(r, g, b));
    }
};

struct SliderEvent {
    const char* name;
    void (Form1::*procedure)();
};

const SliderEvent kSliderEvents[] = {
    {"hsbRed_Change", &Form1::hsbRed_Change},     {"hsbRed_Scroll", &Form1::hsbRed_Scroll},
    {"hsbGreen_Change", &Form1::hsbGreen_Change}, {"hsbGreen_Scroll", &Form1::hsbGreen_Scroll},
    {"hsbBlue_Change", &Form1::hsbBlue_Change},   {"hsbBlue_Scroll", &Form1::hsbBlue_Scroll},
};

}  // namespace

// The whole call sequence of the first refresh: sliders read in order red, green, blue; the sample
// painted; then each box assigned, and every box whose text changed assigned once more by the
// nested run that its Change started.
TEST(Form1, FirstRefreshWritesEachChangedBoxTwice) {
    Window w;
    w.sliders(255, 128, 0);
    w.form.hsbGreen_Scroll();
    const std::vector<std::string> expected = {
        "value hsbRed",   "value hsbGreen",   "value hsbBlue",  "setBackColor txtColor 0x0080FF",
        "value hsbRed",   "value hsbGreen",   "value hsbBlue",  "setText txtHex FF8000",
        "value hsbRed",   "value hsbGreen",   "value hsbBlue",  "setText txtHex FF8000",  // nested
        "value hsbRed",   "setText Text1 FF", "value hsbRed",   "setText Text1 FF",       // nested
        "value hsbGreen", "setText Text2 80", "value hsbGreen", "setText Text2 80",       // nested
        "value hsbBlue",  "setText Text3 0",  "value hsbBlue",  "setText Text3 0",        // nested
    };
    EXPECT_EQ(w.tk.log, expected);
    EXPECT_EQ(w.tk.maxDepth, 1);
    EXPECT_FALSE(w.tk.runaway);
    w.expectRefreshed();
}

// Every slider event, in every state the sliders can be left in, runs exactly one refresh; a box
// whose text stays the same is written once and raises nothing.
TEST(Form1, EverySliderEventRefreshesOnce) {
    const int states[][3] = {{0, 0, 0}, {255, 128, 0}, {1, 35, 0}, {18, 3, 0}, {255, 255, 255}};
    for (const auto& event : kSliderEvents) {
        for (const auto& s : states) {
            SCOPED_TRACE(std::string(event.name) + " at " + CombinedHexText(s[0], s[1], s[2]));
            Window w;
            w.sliders(s[0], s[1], s[2]);
            (w.form.*event.procedure)();
            EXPECT_EQ(w.tk.count("setBackColor"), 1);
            EXPECT_EQ(w.tk.count("setForeColor"), 0);
            w.expectRefreshed();

            w.tk.log.clear();
            (w.form.*event.procedure)();  // the same values again: nothing changes, nothing nests
            EXPECT_EQ(w.tk.count("setBackColor"), 1);
            EXPECT_EQ(w.tk.count("setText"), 4);
            EXPECT_EQ(w.tk.maxDepth, 1);
            EXPECT_FALSE(w.tk.runaway);
        }
    }
}

// Edits of the computed boxes are put back at once, from the sliders as they stand; before the
// first refresh that is the text of the sliders at 0.
TEST(Form1, EditsOfComputedBoxesArePutBack) {
    struct Edit {
        const char* why;
        Control box;
        std::string typed;
    };
    const Edit edits[] = {
        {"a typed character", Control::Text2, "80x"},
        {"the text deleted", Control::Text2, ""},
        {"a paste", Control::Text3, "hello world"},
        {"a line break", Control::Text3, "0\n"},
        {"a typed character", Control::txtHex, "FF8000Z"},
        {"the text deleted", Control::txtHex, ""},
        {"a paste of a NUL", Control::txtHex, std::string("\0", 1)},
        {"the locked box, if its toolkit let an edit through", Control::Text1, "Q"},
    };
    // What the boxes show for the sliders at 255, 128, 0.
    const std::map<Control, std::string> computed = {{Control::Text1, "FF"},
                                                     {Control::Text2, "80"},
                                                     {Control::Text3, "0"},
                                                     {Control::txtHex, "FF8000"}};
    for (bool refreshedFirst : {false, true}) {
        for (const auto& e : edits) {
            SCOPED_TRACE(std::string(ControlName(e.box)) + ": " + e.why +
                         (refreshedFirst ? ", after a refresh" : ", before any refresh"));
            Window w;
            w.sliders(255, 128, 0);
            if (refreshedFirst) w.form.hsbRed_Change();
            const std::string sampleBefore = w.tk.texts.at(Control::txtColor);
            w.tk.log.clear();
            w.tk.userEdits(e.box, e.typed);
            EXPECT_EQ(w.tk.texts.at(e.box), computed.at(e.box));
            EXPECT_EQ(w.tk.count("setText"), 2);  // the put-back, and its nested run
            EXPECT_EQ(w.tk.count("setBackColor"), 0);
            EXPECT_EQ(w.tk.texts.at(Control::txtColor), sampleBefore);
            EXPECT_EQ(w.tk.maxDepth, 2);  // the user's Change, and the one its put-back raised
            EXPECT_FALSE(w.tk.runaway);
        }
    }
}

// The sample's text belongs to the user: nothing the procedures do reads or writes it, and the
// text colour changes only through the text colour button.
TEST(Form1, SampleTextAndColourBelongToTheButtons) {
    Window w;
    w.tk.userEdits(Control::txtColor, "typed by the user");
    std::mt19937 random(20261222);
    const std::vector<std::function<void()>> events = {
        [&] { w.form.hsbRed_Scroll(); },
        [&] { w.form.hsbGreen_Change(); },
        [&] { w.form.hsbBlue_Scroll(); },
        [&] { w.tk.userEdits(Control::Text2, "x"); },
        [&] { w.tk.userEdits(Control::txtHex, ""); },
        [&] { w.form.DoColor(); },
    };
    for (int i = 0; i < 2000; ++i) {
        w.sliders(random() % 256, random() % 256, random() % 256);
        events[random() % events.size()]();
    }
    EXPECT_EQ(w.tk.texts.at(Control::txtColor), "typed by the user");
    EXPECT_EQ(w.tk.count("setText txtColor"), 0);
    EXPECT_EQ(w.tk.count("setForeColor"), 0);
    EXPECT_EQ(Hex(w.tk.foreColors.at(Control::txtColor)), "0xFFFFFF");
    EXPECT_LE(w.tk.maxDepth, 2);
    EXPECT_FALSE(w.tk.runaway);
}

TEST(Form1, TextColourButtonPaintsOnlyTheText) {
    Window w;
    w.sliders(255, 128, 0);
    w.form.tColor_Click();
    const std::vector<std::string> expected = {"value hsbRed", "value hsbGreen", "value hsbBlue",
                                               "setForeColor txtColor 0x0080FF"};
    EXPECT_EQ(w.tk.log, expected);
    EXPECT_EQ(Hex(w.tk.backColors.at(Control::txtColor)),
              "0x400040");  // the stored background stays

    // At black, text and background end up the same colour: the button does what it is told.
    w.sliders(0, 0, 0);
    w.form.tColor_Click();
    w.form.hsbRed_Scroll();
    EXPECT_EQ(w.tk.foreColors.at(Control::txtColor), 0u);
    EXPECT_EQ(w.tk.backColors.at(Control::txtColor), 0u);
}

TEST(Form1, ExitUnloadsThenEnds) {
    Window w;
    w.tk.userEdits(Control::txtColor, "unsaved words");
    w.form.cmdClose_Click();
    const std::vector<std::string> expected = {"unloadForm", "endProgram"};
    EXPECT_EQ(w.tk.log, expected);
}
