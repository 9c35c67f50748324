// The toolkit operations that the mixer's procedures call, and nothing more.
//
// The window layer implements this over real widgets; the tests implement it over plain maps. The
// procedures in form1.h see only this interface, so they never know which toolkit is underneath.
#pragma once

#include <string>

#include "colour.h"

namespace mixer {

// The controls that the procedures read or write, named as in the window design.
enum class Control { hsbRed, hsbGreen, hsbBlue, txtColor, Text1, Text2, Text3, txtHex };

const char* ControlName(Control control);

struct Toolkit {
    virtual ~Toolkit() = default;

    // The slider's current position. While its thumb is dragged, already the thumb's position.
    virtual int value(Control slider) const = 0;

    // Replaces the whole text of a box. When the new text differs from the old, the box's Change
    // event (and with it the procedure bound to it) runs before this returns; when it is the same,
    // nothing is raised. The nested run of a _Change procedure ends on that rule.
    virtual void setText(Control box, const std::string& text) = 0;

    // Paints a box's background or its text; the box keeps its content.
    virtual void setBackColor(Control box, ColourValue colour) = 0;
    virtual void setForeColor(Control box, ColourValue colour) = 0;

    // Closes and discards the window.
    virtual void unloadForm() = 0;
    // Stops the program; no event is delivered after it.
    virtual void endProgram() = 0;
};

}  // namespace mixer
