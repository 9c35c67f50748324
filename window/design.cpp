#include "design.h"

namespace window {

namespace {

const char kCrLf[] = "\r\n";

std::string ChannelBoxText() { return std::string("0") + kCrLf; }

std::string SampleText() { return std::string(80, ' ') + kCrLf + "Enter Text Here" + kCrLf; }

ControlDesign ChannelBox(int tabIndex, const char* name, int top, const char* toolTip,
                         const char* accessibleName, bool locked) {
    ControlDesign c{tabIndex, name, ControlClass::TextBox, 7560, top, 735, 285, ChannelBoxText()};
    c.toolTip = toolTip;
    c.accessibleName = accessibleName;
    c.multiLine = true;
    c.oneLine = true;
    c.alignment = Alignment::Centre;
    c.hideSelection = false;
    c.locked = locked;
    c.maxLength = 32767;  // a paste is put back at once, but laid out first: as for the sample
    return c;
}

ControlDesign Slider(int tabIndex, const char* name, const char* channel, int top) {
    ControlDesign c{tabIndex, name, ControlClass::HScrollBar, 840, top, 6495, 375, {}};
    c.accessibleName = channel;
    c.max = 255;
    c.smallChange = 1;
    c.largeChange = 35;
    return c;
}

ControlDesign ChannelLabel(int tabIndex, const char* name, const char* caption, int top,
                           mixer::ColourValue colour) {
    ControlDesign c{tabIndex, name, ControlClass::Label, 120, top, 495, 255, caption};
    c.backColor = colour;
    return c;
}

FormDesign MakeForm1() {
    FormDesign form{"Colour Mixer", 9165, 5010, {kDesignFace, 8.25, 400}, {}};
    auto& c = form.controls;

    ControlDesign sample{0, "txtColor", ControlClass::TextBox, 720, 2760, 7815, 1215, SampleText()};
    sample.toolTip =
        "ENTER TEXT HERE click Text Color to set the text color to the displayed value. "
        "Move a slider to see text.";
    sample.accessibleName = "Sample";
    sample.font = {kDesignFace, 13.5, 700};
    sample.backColor = 0x400040;
    sample.foreColor = 0xFFFFFF;
    sample.multiLine = true;
    sample.alignment = Alignment::Centre;
    // Generous for any sample, and short enough that the text layout wraps even a single word of
    // that length at once (see MultiLineBox); the one-line box, txtHex, has Qt's own limit of the
    // same.
    sample.maxLength = 32767;
    c.push_back(sample);

    c.push_back(Slider(1, "hsbRed", "Red", 840));
    c.push_back(Slider(2, "hsbGreen", "Green", 1560));
    c.push_back(Slider(3, "hsbBlue", "Blue", 2280));
    ControlDesign exit{4, "cmdClose", ControlClass::CommandButton, 4560, 4080, 1215, 495, "&Exit"};
    exit.accessibleName = "Exit";
    c.push_back(exit);
    c.push_back(ChannelLabel(5, "Red", "&Red", 960, 0x0000FF));
    c.push_back(ChannelLabel(6, "Green", "&Green", 1680, 0x00FF00));
    c.push_back(ChannelLabel(7, "Blue", "&Blue", 2400, 0xFF0000));

    ControlDesign hex{8, "txtHex", ControlClass::TextBox, 1080, 4080, 3375, 495, "000000"};
    hex.toolTip = "Hex Value for RGB";
    hex.accessibleName = "Hex Value";
    hex.font = {kDesignFace, 18, 400};
    c.push_back(hex);

    ControlDesign hexLabel{9, "Label1", ControlClass::Label, 120, 4200, 735, 255, "Hex Value"};
    hexLabel.backColor = 0xC0C0C0;
    c.push_back(hexLabel);

    c.push_back(ChannelBox(10, "Text1", 840, "RED HEX VALUE", "Red Hex Value", true));
    c.push_back(ChannelBox(11, "Text2", 1560, "GREEN HEX VALUE", "Green Hex Value", false));
    c.push_back(ChannelBox(12, "Text3", 2280, "BLUE HEX VALUE", "Blue Hex Value", false));

    ControlDesign textColour{13,
                             "tColor",
                             ControlClass::CommandButton,
                             6240,
                             4080,
                             2295,
                             495,
                             "Make The Background           ColorText Color"};
    // The caption runs "Color" into "Text" where its line was meant to break; spoken, the name
    // keeps the words apart, and the description says what the button does and that Esc does it.
    textColour.accessibleName = "Make The Background Color Text Color";
    textColour.accessibleDescription =
        "Paints the sample's text in the mixed colour; the Escape key does the same";
    textColour.font = {kDesignFace, 8.25, 700};
    textColour.cancel = true;
    c.push_back(textColour);
    return form;
}

}  // namespace

const FormDesign& Form1Design() {
    static const FormDesign form = MakeForm1();
    return form;
}

}  // namespace window
