// Every control of the form that has events, one row each: its name in the window design and the
// procedure that each of its events runs. The window binds its widgets from these rows and
// registers them with its toolkit by them; the tests' toolkit raises Change through them. A
// control is named and bound here and nowhere else.
//
// The rows of kControlEvents come in the order of Control, so a control's row is found by its
// number; kButtonEvents holds the buttons, which the procedures never read or write.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "form1.h"
#include "toolkit.h"

namespace mixer {

using Procedure = void (Form1::*)();

// What a control's events do for the form.
enum class Role {
    Slider,    // Scroll at every step of a thumb drag, Change for every other move
    Sample,    // the user's text: the procedures paint it and never read or write it
    Computed,  // the procedures write it from the sliders, and its Change puts back any edit
};

struct ControlEvents {
    Control control;
    const char* name;
    Role role;
    Procedure change;  // the procedure its Change runs; null where it runs none
    Procedure scroll;  // a slider's Scroll; null for a box
};

inline constexpr std::size_t kControlCount = static_cast<std::size_t>(Control::txtHex) + 1;

inline constexpr std::array<ControlEvents, kControlCount> kControlEvents{{
    {Control::hsbRed, "hsbRed", Role::Slider, &Form1::hsbRed_Change, &Form1::hsbRed_Scroll},
    {Control::hsbGreen, "hsbGreen", Role::Slider, &Form1::hsbGreen_Change, &Form1::hsbGreen_Scroll},
    {Control::hsbBlue, "hsbBlue", Role::Slider, &Form1::hsbBlue_Change, &Form1::hsbBlue_Scroll},
    {Control::txtColor, "txtColor", Role::Sample, nullptr, nullptr},
    {Control::Text1, "Text1", Role::Computed, &Form1::Text1_Change, nullptr},
    {Control::Text2, "Text2", Role::Computed, &Form1::Text2_Change, nullptr},
    {Control::Text3, "Text3", Role::Computed, &Form1::Text3_Change, nullptr},
    {Control::txtHex, "txtHex", Role::Computed, &Form1::txtHex_Change, nullptr},
}};

struct ButtonEvents {
    const char* name;
    Procedure click;
};

inline constexpr std::array<ButtonEvents, 2> kButtonEvents{{
    {"tColor", &Form1::tColor_Click},
    {"cmdClose", &Form1::cmdClose_Click},
}};

inline constexpr std::size_t Index(Control control) { return static_cast<std::size_t>(control); }

inline constexpr const ControlEvents& EventsOf(Control control) {
    return kControlEvents[Index(control)];
}

// The row of the control that the design names `name`; null for a control without one.
const ControlEvents* ControlNamed(std::string_view name);
const ButtonEvents* ButtonNamed(std::string_view name);

}  // namespace mixer
