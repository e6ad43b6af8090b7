#pragma once
// Night vision (dim reds for dark-adapted eyes), window icons and the interface font.
// Night vision changes the application's palette only: the desktop and the other
// programs keep their colours.
#include "options/optionsvalues.h"

#include <QPalette>
#include <QString>
#include <cstdint>

class QWidget;

namespace qor::options {

// The application palette while night vision is on, built from `base` (the day
// palette) with the night system colours.
QPalette nightPalette(const QPalette &base);

// Night vision state and the day values it keeps while on.
class NightVision {
public:
    bool isOn() const { return m_on; }

    // Turns night vision on or off: swaps the chart colours and the coloured-star
    // setting, and returns the palette the application must take.
    QPalette toggle(ChartColourArray &colourPreferences, const ChartColourArray &nightColours,
                    std::int16_t &coloredSaoStars, const QPalette &current);

private:
    bool m_on = false;
    QPalette m_savedPalette;
    ChartColourArray m_savedColourPreferences{};
    std::int16_t m_savedColoredSaoStars = 1;
};

// Colours of the main window's labels after a night-vision switch.
struct NightLabelColours {
    // Red in the lowest byte, green in the next, blue in the third.
    std::uint32_t equaPosText = 0;    // txtLgdEquaPos(0..8)
    std::uint32_t posText = 0;        // txtLgdPos
    std::uint32_t locText = 0;        // lblLoc
    std::uint32_t jdStBackground = 0; // lblJD, lblST
    std::uint32_t jdStText = 0;
    bool textIsWindowText = false;    // equaPos, pos and loc take the palette's window text
};
NightLabelColours nightLabelColours(bool nightOn);

// The interface font that replaces an old bitmap font ("" when the font stays).
QString substitutedInterfaceFont(const QString &family, bool bold);

// Registers Linux families for the Windows interface font names, so that a form
// designed with them renders with a close, installed font.
void registerInterfaceFontSubstitutes();

// Replaces the old bitmap fonts of a form's labels, edits, boxes, buttons, frames,
// tabs, lists and grids when the setting asks for TrueType fonts.
void ApplyInterfaceFont(QWidget *form, int fontInterfaceTruetype);

// Gives a window the product icon; with alsoOwner the whole application shows it.
void SetWindowIcon(QWidget *window, bool alsoOwner);

} // namespace qor::options
