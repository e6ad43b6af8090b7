#pragma once
// The print of the rendered picture: the printer set as the page set-up left it (colour,
// paper, orientation, best quality), the picture at its own size at the top-left corner of
// the printable area, no scaling and no margins.
#include <QImage>

namespace qor::output {
class PrintTarget;
}

namespace qor::images {

struct PicturePrintSettings {
    bool colour = false;  // Color_printing = 1
    int paperSize = 9;    // Paper_size (Windows paper code)
    bool portrait = false; // Orientation_map_portrait = 1
};

// 0 when the page was sent; else the UI text to show: 303 for a paper size the printer
// refuses, 302 for any other failure. Nothing is sent after a failure.
int PrintPicture(output::PrintTarget &target, const QImage &picture, const PicturePrintSettings &settings);

} // namespace qor::images
