#pragma once
// The pre-pointing dialog's boxes as texts: filled from the Prepoint_ settings (UT or local
// time), checked in order (the UI text of the first failing check), and stored back.
#include "core/settings/paramstore.h"
#include "vur/vurtypes.h"

#include <QString>
#include <cstdint>

namespace qor::observing {

struct PrepointForm {
    QString day, month, year, hour, minute, second;
    QString raH, raM, raS, deD, deM, deS;
    QString durationH, durationM;
    bool allMinuteMarks = false;
    bool currentTimeTarget = true;
    bool localTime = false; // optTimeUTLoc element 1
};

// The boxes as the window shows them on activation. The date is shown when valid for the
// theory's years, in local time when Prepoint_use_local_time is 1; else 1/1/2009 00:00:00.
PrepointForm FillPrepointForm(const core::ParamStore &p, double zoneHours, std::int16_t firstYear,
                              std::int16_t lastYear);

// The 29 checks in order: 0 when all pass, else the UI text of the first failing one. A box
// that passes the integer test but does not fit 16 bits fails with that box's range text.
int ValidatePrepointForm(const PrepointForm &f, std::int16_t firstYear, std::int16_t lastYear);

// Stores a validated form (Prepoint_set 1 only for complete coordinates and a duration).
void StorePrepointForm(const PrepointForm &f, core::ParamStore &p, double zoneHours);

// The date and time boxes from an instant (UT, shown in legal time when `local`).
void SetPrepointFormInstant(PrepointForm &f, const vur::DateRecord &ut, double zoneHours, bool local);

// The coordinate boxes from a J2000 position (radians).
void SetPrepointFormObject(PrepointForm &f, double ra, double de);

} // namespace qor::observing
