#pragma once
// The fill of the options dialog: every value from the settings, the snapshot Apply
// compares against, the edited chart colours and the four opening panel settings.
#include "options/optionscontext.h"

namespace qor::options {

// Activation of the dialog. Reloads the boundary list when the constellation list changed
// and disarms the azimuth box; when the dialog is already filled (OptionsDialogFilled -1)
// nothing else changes, so unapplied edits survive. Otherwise fills every value, takes
// the snapshot, clears the horizon direction and the three pending flags. The store is
// changed only where Time_increment or Date_format was out of range. Returns true when it
// filled.
bool FillOptions(OptionsState &state, OptionsContext &context);

// The values of every tab from the settings (no flag, snapshot or colour is touched).
OptionsValues ValuesFromSettings(OptionsContext &context, const QString &currentUtcText = {});

// The date tab's fields that say when the chart is (the clock or the fixed date, the scales
// of the clock and of the date typed, the time zone) from the settings.
void FillChartDate(DateTab &tab, const OptionsContext &context);
// The location tab's fields that say where the observer is (longitude, latitude, altitude,
// offset from UTC, the place chosen in the list) from the settings.
void FillObserverPlace(LocationTab &tab, const OptionsContext &context);

// The snapshot of the settings, the site, the instant and the given texts.
OptionsSnapshot TakeOptionsSnapshot(const OptionsContext &context, const QString &utcOffsetTextBefore,
                                    int userHorizonTick);

// The location fields from entry k (1-based) of the list; k below 1 or beyond the list
// leaves them as they are.
void FillFromPredefinedLocation(LocationTab &tab, const core::LocationList &list, int k, const QLocale &locale);

// The constellation name at a code in naming type 0 (Latin), 1 (abbreviation) or
// 2 (French); empty for another type or code.
QString ConstellationNameOf(const chart::ConstellationNameTable &table, int nameType, int code);

// The azimuth shown in the box: stored from the North, shown from the South when
// southOrigin is 1.
int AzimuthShown(int stored, int southOrigin);

} // namespace qor::options
