#pragma once
// BuildObjectInformation: a pure function of the chart object and the services that
// returns everything the information window and the side panel show.
#include "info/infoservices.h"
#include "info/objectinfo.h"
#include "vur/chartrecords.h"

namespace qor::info {

// What a detail section or a catalogue builder works with.
struct BuildContext {
    const vur::ChartObject &object;
    const InfoServices &services;
    ObjectInfo &info;
    QString text(int number) const { return services.texts->text(number); }
};

// The cleared state (ClearObjectInformation with ResetInfoPanelCaptions): every field
// empty, default captions, buttons disabled.
ObjectInfo ClearedObjectInformation(const core::UiTexts &texts);

// The common section, the detail section of the object's catalogue and the closing
// section, on a cleared ObjectInfo.
ObjectInfo BuildObjectInformation(const vur::ChartObject &object, const InfoServices &services);

// Equatorial coordinates into the window fields and cells 3 and 4; returns the RA hours.
std::int16_t ShowObjectEquatorialCoordinates(const vur::ChartObject &object, ObjectInfo &info);
// Azimuth, altitude and hour angle for the services' instant (run every second too).
void UpdateObjectHorizontalCoordinates(const vur::ChartObject &object, const InfoServices &services,
                                       ObjectInfo &info);
// The closing section's colours of the 34 cells (also after a timer update).
void ColourPanelCells(ObjectInfo &info, bool greenOnBlack);

// "-" for 20 or more, else the number's text.
QString FormatMagnitudeOrDash(float magnitude);
// "-" for -1000 or less, else the number's text.
QString FormatValueOrDash(float value);

// The designation text of a chart object (its 24 bytes up to the first NUL, Windows-1252).
QString designationOf(const vur::ChartObject &object);

} // namespace qor::info
