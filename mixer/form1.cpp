/*
 * Turns the slider positions into the sample's colours and the texts of the four boxes. Slider
 * events pass through the Scroll procedures into DoColor, which refreshes everything but the text
 * colour; that one changes only in tColor_Click. No value is kept between calls, so a text
 * procedure gives the same result whether DoColor or its own box's Change runs it.
 */
#include "form1.h"

namespace mixer {

void Form1::DoColor() {
    const int red = tk_.value(Control::hsbRed);
    const int green = tk_.value(Control::hsbGreen);
    const int blue = tk_.value(Control::hsbBlue);
    tk_.setBackColor(Control::txtColor, RgbColor(red, green, blue));
    txtHex_Change();
    Text1_Change();
    Text2_Change();
    Text3_Change();
}

void Form1::cmdClose_Click() {
    // The window is unloaded first, while events can still be delivered; endProgram puts an end to
    // that.
    tk_.unloadForm();
    tk_.endProgram();
}

void Form1::hsbBlue_Change() { hsbBlue_Scroll(); }
void Form1::hsbBlue_Scroll() { DoColor(); }
void Form1::hsbGreen_Change() { hsbGreen_Scroll(); }
void Form1::hsbGreen_Scroll() { DoColor(); }
void Form1::hsbRed_Change() { hsbRed_Scroll(); }
void Form1::hsbRed_Scroll() { DoColor(); }

void Form1::tColor_Click() {
    // Read one by one: the order of evaluation of function arguments is unspecified.
    const int red = tk_.value(Control::hsbRed);
    const int green = tk_.value(Control::hsbGreen);
    const int blue = tk_.value(Control::hsbBlue);
    tk_.setForeColor(Control::txtColor, RgbColor(red, green, blue));
}

void Form1::Text1_Change() { tk_.setText(Control::Text1, HexText(tk_.value(Control::hsbRed))); }
void Form1::Text2_Change() { tk_.setText(Control::Text2, HexText(tk_.value(Control::hsbGreen))); }
void Form1::Text3_Change() { tk_.setText(Control::Text3, HexText(tk_.value(Control::hsbBlue))); }

void Form1::txtHex_Change() {
    const int red = tk_.value(Control::hsbRed);
    const int green = tk_.value(Control::hsbGreen);
    const int blue = tk_.value(Control::hsbBlue);
    tk_.setText(Control::txtHex, CombinedHexText(red, green, blue));
}

}  // namespace mixer
