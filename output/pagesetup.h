#pragma once
// The page set-up's rules, apart from its window: what the dialog shows when it opens, what
// OK stores, and the page texts' store. Every print command of the program reads the print
// settings it needs from the settings store after the dialog's OK, never its controls.
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

namespace qor::core {
class ParamStore;
}

namespace qor::output {

// The controls' values of the page set-up.
struct PageSetupValues {
    int paperIndex = 8;            // entry of the paper list, -1 when none is selected
    bool colourPrinting = false;   // Color_printing
    bool autoColour = true;        // Color_autocolor
    bool maxContrast = false;      // Color_max_contrast
    bool transparentText = false;  // Print_transparent_text
    bool gridLabelsForeground = true; // Print_grid_labels_foreground
    bool dateTime = true;          // Print_datetime
    bool mapPortrait = false;      // Orientation_map_portrait
    bool ephemerisPortrait = true; // Orientation_ephemeris_portrait
    int printerIndex = -1;         // entry of the printer list, -1 when none
};

// What the dialog shows: the paper of Paper_size (none for 0 or a code outside the list), the
// six boxes, both orientations and the printer named Printer_default (exact comparison),
// else the first printer of the list.
PageSetupValues PageSetupFromSettings(const core::ParamStore &store, const QStringList &printers);
// OK: the values into the settings; Paper_size 0 when no paper is selected, Printer_default
// empty when no printer is. Returns the printer's name to make current (maybe empty).
QString StorePageSetup(core::ParamStore &store, const PageSetupValues &values, const QStringList &printers);

// The page texts: three lines of at most 80 characters and their corner (0 lower left, 1
// upper left, 2 upper right; a stored value above 2 shows as 0).
inline constexpr int PageTextMaxLength = 80;
struct PageTexts {
    std::array<QString, 3> lines;
    int corner = 0;
};
PageTexts PageTextsFromSettings(const core::ParamStore &store);
void StorePageTexts(core::ParamStore &store, const PageTexts &texts);

} // namespace qor::output
