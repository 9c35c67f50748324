// The mixer window as designed: its size, and its fourteen controls in tab order with their
// positions, sizes and settings. Positions and sizes are in twips, 1440 to the inch, relative to
// the top left of the client area; at 96 dots per inch 15 twips make one pixel, and the window
// turns them into logical pixels at that rate, leaving any further scaling to the toolkit's
// high-DPI support.
//
// This file is plain data: no toolkit type appears in it, so tests can hold the drawn window
// against the same table the window was built from.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "colour.h"

namespace window {

// The design's face. No free font has it: the window draws it in a face of the same widths
// (formbuild.cpp).
constexpr char kDesignFace[] = "MS Sans Serif";

constexpr int kTwipsPerPixel = 15;
constexpr int Pixels(int twips) { return twips / kTwipsPerPixel; }

enum class ControlClass { TextBox, HScrollBar, CommandButton, Label };

struct FontDesign {
    const char* family = nullptr;  // nullptr: the window's dialog font
    double points = 0;
    int weight = 400;  // 400 regular, 700 bold
};

enum class Alignment { Left, Centre };

struct ControlDesign {
    int tabIndex;  // the control's place in the tab order, which is its place in the table
    const char* name;
    ControlClass cls;
    int left, top, width, height;  // twips
    std::string text;              // Text of a box, Caption of a button or label
    const char* toolTip = "";
    // What a screen reader calls the control and says after its name; a label's name is its
    // caption, and an empty description stands for the tool tip.
    const char* accessibleName = "";
    const char* accessibleDescription = "";
    FontDesign font{};
    std::optional<mixer::ColourValue> backColor = std::nullopt;  // none: the system's colour
    std::optional<mixer::ColourValue> foreColor = std::nullopt;
    bool multiLine = false;
    // A multi-line box one line high, as the channel boxes are: it shows its first line only and
    // never scrolls, and its text sits a pixel inside its frame.
    bool oneLine = false;
    Alignment alignment = Alignment::Left;
    bool locked = false;
    bool hideSelection = true;
    bool cancel = false;  // the button that Esc clicks
    int max = 0;          // scroll bars: 0..max
    int smallChange = 0;
    int largeChange = 0;
    int maxLength = 0;  // boxes: the most characters a user can put in, 0 for no limit of ours
};

struct FormDesign {
    const char* caption;
    int clientWidth, clientHeight;  // twips
    FontDesign dialogFont;
    std::vector<ControlDesign> controls;  // in tab order; the picture is picture.h's
};

const FormDesign& Form1Design();

}  // namespace window
