#pragma once
// The time table of a program: when each light and focus sequence should run and for how
// long, estimated from fixed overheads, as entries for the observation list, closed by an
// "End" entry. Pure: the caller empties the list, appends the entries, sets the night date
// and shows the information notices and the warning.
#include "observatory/programs/observationprogram.h"

#include <QString>

#include <vector>

namespace qor::observatory {

struct TimeTableEntry {
    QString name;           // "Sequence n" (n its number in the program), or "End"
    double ra = 0, dec = 0; // J2000, radians
    int start = 0;          // seconds of the day, UT (0..86,399)
    int duration = 0;       // seconds
    QString comment;        // "root (num x lens)", "Focus" or "Observation Program End"
    bool operator==(const TimeTableEntry &) const = default;
};

struct TimeTableInput {
    // The chart's instant in UT: its calendar fields and its Julian day.
    int year = 2000, month = 1, day = 1, hour = 0, minute = 0;
    double second = 0;
    double chartJulianDay = 2451544.5;
    double zoneHours = 0;            // the site's zone: legal time = UT + zone
    bool chartFollowsPcClock = true; // the setting Date_PC_time is not 0
};

struct TimeTable {
    std::vector<TimeTableEntry> entries;
    int nightDay = 0, nightMonth = 0, nightYear = 0; // the observation list's fixed date
    // Information boxes to show, in order (8618, 8619, 8620, 8621, 8622); the table goes on
    // after each.
    std::vector<int> notices;
    // 0, or the warning that stopped the table at errorSequence (8482 a light sequence without
    // filter, 8483 filter, number and length lists of different lengths, 8484 a light sequence
    // without position): the entries before it stay, no "End" entry is written and the list
    // is neither refreshed nor shown.
    int errorText = 0;
    int errorSequence = 0;
};

// Overheads (s): a light sequence 30, its calibration exposure + 25, autoguiding 135, each
// exposure its length + 15, the rounded delay between exposures × (exposures − 1), each focusing
// 240 (+ 20 with autoguiding) + 10; a focus sequence 30 + 240 per exposure and the delay
// (with several filters every filter's number counts, and the entry stands at the first
// filter's focus position).
// The clock starts at the program start (the chart's instant for an immediate start) and moves
// on by each entry's duration and the pause between sequences, wrapping at midnight; a
// start-after instant later than the clock moves it on, one more than 12 hours earlier moves
// it back. Numbers that do not read count as 0; a specified start that does not read counts
// as an immediate start; a focus sequence without its own position takes the last entry's.
TimeTable ProduceTimeTable(const ObservationProgram &program, const TimeTableInput &input);

} // namespace qor::observatory
