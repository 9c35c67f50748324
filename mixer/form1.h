// The procedures of the mixer window.
//
// The sliders are the only state: every procedure reads them afresh through the toolkit and writes
// what follows from them. The window binds each control event to one procedure here, as the rows
// of bindings.h say:
//
//   hsbRed/hsbGreen/hsbBlue  Change -> *_Change -> *_Scroll    Scroll -> *_Scroll -> DoColor
//   Text1/Text2/Text3/txtHex Change -> the procedure that writes that very box
//   tColor Click -> tColor_Click          cmdClose Click -> cmdClose_Click
//
// DoColor paints the sample and calls the four text procedures. Each text procedure assigns its box
// the text computed from the sliders; when that changes the box, the box's Change runs the same
// procedure once more inside the assignment, which then assigns the same text and raises nothing.
// The same route puts back any edit a user makes in those boxes. The sample's own text is never
// read or written here.
#pragma once

#include "toolkit.h"

namespace mixer {

class Form1 {
public:
    explicit Form1(Toolkit& toolkit) : tk_(toolkit) {}

    void DoColor();
    void cmdClose_Click();
    void hsbBlue_Change();
    void hsbBlue_Scroll();
    void hsbGreen_Change();
    void hsbGreen_Scroll();
    void hsbRed_Change();
    void hsbRed_Scroll();
    void tColor_Click();
    void Text1_Change();
    void Text2_Change();
    void Text3_Change();
    void txtHex_Change();

private:
    Toolkit& tk_;
};

}  // namespace mixer
