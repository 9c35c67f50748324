/*
 * Finds rows of the constant event tables by control or by exact name, and stops the build if a
 * row is out of the order EventsOf indexes by.
 */
#include "bindings.h"

namespace mixer {

namespace {

// With the Text1 and Text2 rows swapped, i = 4 would meet Index 5 and give false.
constexpr bool InControlOrder() {
    for (std::size_t i = 0; i < kControlEvents.size(); ++i)
        if (Index(kControlEvents[i].control) != i) return false;
    return true;
}
static_assert(InControlOrder(), "kControlEvents must list the controls in the order of Control");

}  // namespace

const char* ControlName(Control control) { return EventsOf(control).name; }

const ControlEvents* ControlNamed(std::string_view name) {
    for (const ControlEvents& row : kControlEvents)
        if (name == row.name) return &row;
    return nullptr;
}

// The row returned has static storage, so callers never free it.
const ButtonEvents* ButtonNamed(std::string_view name) {
    for (const ButtonEvents& row : kButtonEvents)
        if (name == row.name) return &row;
    return nullptr;
}

}  // namespace mixer
