#pragma once
// The planner window's criteria as values: the checks of typed numbers on their way into the
// "Plnr_" settings, and the enabled, visible and colour states of the criteria controls as a
// pure function of the choices (applied by the window after every change).
#include <QColor>
#include <QLocale>
#include <QString>
#include <cstdint>
#include <optional>

namespace qor::planner {

// An integer box: its value when it holds a signed integer (digits after at most one "+" or
// "-") within lo..hi, else 0 (the box keeps its text).
std::int16_t CheckedInteger(const QString &text, int lo, int hi);
// A decimal box: the value when it is a number in the locale's form within lo..hi; nothing
// for an empty or rejected box (the caller stores the sentinel and empties a rejected box).
struct DecimalCheck {
    std::optional<float> value;
    bool rejected = false; // not empty but not accepted: the box is emptied
};
DecimalCheck CheckedDecimal(const QString &text, float lo, float hi, const QLocale &locale = QLocale());
// The text a single shows in a box (empty for the sentinel side).
QString DecimalBoxText(float value, bool noBound, const QLocale &locale = QLocale());

// The choices the control states depend on.
struct CriteriaChoice {
    int source = 1;             // optPlnrObjectType
    bool galaxies = true;       // chkPlnrDeepsky(0)
    int separationCompare = 0;  // cmbPlnrStarSeparation
    bool everywhere = false;    // chkPlnrSearchEverywhere
    int centre = 0;             // optPlnrSearchZoneCenter
    int diameter = 0;           // optPlnrSearchZoneDiam
};

enum class Background { Window, ButtonFace };

struct CriteriaStates {
    bool solarSystem = false, deepSky = false, galaxyClasses = false, magType = false, size = false;
    Background sizeBoxes = Background::ButtonFace;
    bool planFiles = false;                   // cmdPlnrSave, cmdPlnrLoad
    bool spectral = false;
    Background spectralBox = Background::ButtonFace;
    bool separation = false;
    Background separationBoxes = Background::ButtonFace;
    bool separation2 = false;
    Background separation2Box = Background::ButtonFace;
    bool secondaryMagnitudes = false;
    Background secondaryBoxes = Background::ButtonFace;
    bool allNone = false;
    // Search zone.
    bool zoneFrames = true;                   // the two frames and their seven options
    bool centreValues = false;
    Background centreBoxes = Background::ButtonFace;
    bool diameterValues = false;
    Background diameterBoxes = Background::ButtonFace;
    bool extentVisible = false;
};

CriteriaStates ComputeCriteriaStates(const CriteriaChoice &c);

// The colours of the "without a value" pairs and of the logbook box.
inline QColor LightRed() { return QColor(255, 192, 192); }
inline QColor LightGreen() { return QColor(192, 255, 192); }

} // namespace qor::planner
