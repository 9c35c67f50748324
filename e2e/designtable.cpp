// Prints the window's design for the end-to-end tests, which click and read the drawn window at
// the places this table puts its controls. One line per control in tab order, after one for the
// client area:
//
//     Form1 0 0 611 334
//     txtColor 48 184 521 81
//     ...
//
// name, left, top, width and height in pixels at 96 dots per inch, relative to the client area.
#include <iostream>

#include "design.h"

int main() {
    using window::Pixels;
    const window::FormDesign& form = window::Form1Design();
    std::cout << "Form1 0 0 " << Pixels(form.clientWidth) << ' ' << Pixels(form.clientHeight)
              << '\n';
    for (const window::ControlDesign& c : form.controls)
        std::cout << c.name << ' ' << Pixels(c.left) << ' ' << Pixels(c.top) << ' '
                  << Pixels(c.width) << ' ' << Pixels(c.height) << '\n';
    return 0;
}
