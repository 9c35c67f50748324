/*
 * Turns a Control into the text of its own enumerator through one switch.
 */
#include "toolkit.h"

namespace mixer {

const char* ControlName(Control control) {
    switch (control) {
    case Control::hsbRed: return "hsbRed";
    case Control::hsbGreen: return "hsbGreen";
    case Control::hsbBlue: return "hsbBlue";
    case Control::txtColor: return "txtColor";
    case Control::Text1: return "Text1";
    case Control::Text2: return "Text2";
    case Control::Text3: return "Text3";
    case Control::txtHex: return "txtHex";
    }
    // Reached only by a value that matches no enumerator, such as a cast integer.
    return "?";
}

}  // namespace mixer
