/*
 * Describes the main window as plain data, creating no widget. The control names come from
 * Form1Names, which Form1::Events also uses, so an event finds its handler by the same text.
 */
#include "app/form1_window.h"

#include "app/version.h"
#include "app/web_link.h"

WindowDescription Form1Window() {
    using namespace Form1Names;
    WindowDescription window;
    window.name = Form1;
    window.applicationTitle = "Tarnwell";
    window.version = TARNWELL_VERSION;
    window.description = "Program for quickly accessing Zip files";
    window.caption = Form1Caption;
    // At 15 twips a pixel this is 418 by 464 pixels; the rectangles below convert alike, so a left
    // edge of 120 is 8 pixels.
    window.clientWidthTwips = 6270;
    window.clientHeightTwips = 6960;
    window.icon = "tarnwell";
    window.controls = {
        {Command1, ControlKind::PushButton, "Add...", {120, 120, 975, 375}, 0, "", ""},
        {Command2, ControlKind::PushButton, "Delete...", {1200, 120, 1095, 375}, 1, "", ""},
        {Command3, ControlKind::PushButton, "Edit...", {2400, 120, 1215, 375}, 2, "", ""},
        {List1, ControlKind::ListBox, "", {120, 600, 6015, 5325}, 3, "", "ZIP files"},
        {Command4, ControlKind::PushButton, "Close", {3720, 120, 1215, 375}, 4, "", ""},
        {Picture1,
         ControlKind::PictureBox,
         "",
         {360, 6000, 5580, 960},
         5,
         "banner.bmp",
         WebLink::Hint()},
    };
    return window;
}
