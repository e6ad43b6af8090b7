// The time table of a program: the overheads of light and focus sequences, the clock across
// midnight and the start-after rule, the night date, the notices and the warnings that stop it.
#include "observatory/programs/timetable.h"

#include "libraries/vur/vur.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace qor::observatory;

namespace {

constexpr double kPi = 3.14159265358979323846;

// A light sequence: 10 exposures of 300 s through L4, autoguiding on, no calibration, no
// delay, no focusing, at 05h34m32s +22°00'52".
ObservationSequence light()
{
    ObservationSequence s;
    // The strings fill s.texts by index, so their order must match the order of the sequence field
    // enum. One string too many fails to compile, but one too few or two swapped compiles quietly
    // and shifts fields. Entries left out at the end would be null pointers, which fromUtf8 turns
    // into null strings.
    const char *fields[SequenceFieldCount] = {"", "light", "#", "#", "o", "05h34m32s+22d00'52\"", "0", "0", "0", "#",
                                              "L4", "10", "300", "0", "0", "100", "2", "#", "0", "#", "#", "@", "1",
                                              "M1", "1", "0", "0"};
    for (int i = 0; i < SequenceFieldCount; ++i)
        s.texts[std::size_t(i)] = QString::fromUtf8(fields[i]);
    return s;
}

// Changes the type alone, so a dark, bias or flat made here still carries the filter, exposures
// and position of light(). When the table leaves such a sequence out, the type is what decides it.
ObservationSequence ofType(const char *type)
{
    ObservationSequence s = light();
    s[SeqType] = QString::fromUtf8(type);
    return s;
}

// number and delay are field texts, not numbers, so that a test can pass a list such as "(3,2,1)",
// an empty list "()" or an empty delay. The default position has a southern declination, which the
// position test relies on.
ObservationSequence focus(const char *number, const char *delay)
{
    ObservationSequence s = ofType("focus");
    s[SeqExpNum] = QString::fromUtf8(number);
    s[SeqExpDelay] = QString::fromUtf8(delay);
    s[SeqFocusPos] = QStringLiteral("10h00m00s-05d30'00\"");
    return s;
}

// Builds a program from sequences in the order given. Sequence numbers in the results count from 1
// in this order. All choices except the pause keep their defaults, and the pause is a text in
// seconds.
ObservationProgram programOf(std::vector<ObservationSequence> sequences, const QString &pause = QStringLiteral("0"))
{
    ObservationProgram p;
    p.choices.delaySequence = pause;
    p.sequences = std::move(sequences);
    return p;
}

// The chart at 2026-03-01 hh:mm:ss UT, zone +1, following the PC clock.
TimeTableInput chartAt(int hour, int minute = 0, double second = 0)
{
    TimeTableInput in;
    in.year = 2026;
    in.month = 3;
    in.day = 1;
    in.hour = hour;
    in.minute = minute;
    in.second = second;
    // 2461100.5 is 0h UT on 2026-03-01. The Julian day repeats the instant held in the separate
    // date and time fields, so a change to one must be made to the other. Example: 20:00 gives
    // 2461100.5 + 20/24 = 2461101.33333.
    in.chartJulianDay = 2461100.5 + (hour + minute / 60.0 + second / 3600.0) / 24.0;
    in.zoneHours = 1;
    return in;
}

// "@jd" of a legal time on 2026-03-01 (hours may pass 24).
QString legal(double hours)
{
    // The Julian day here is counted in legal time, one hour ahead of UT in these tests, so
    // legal(22.0) means 21:00 UT. Five decimals are steps of 0.864 s, which puts the text at most
    // 0.432 s off. The expected starts are whole seconds all the same, so the table has to round
    // to the nearest second.
    return QStringLiteral("@jd") + QString::number(2461100.5 + hours / 24.0, 'f', 5);
}

} // namespace

TEST(TimeTable, Durations)
{
    // Focusing adds 4125 - 3315 = 810 s to the plain sequence. That is three times the 270 s of a
    // single focusing in the focus rows below, matching one at the start and one after exposures 4
    // and 8 of 10.
    ObservationSequence focusing = light();
    focusing[SeqFocusBeginSequence] = QStringLiteral("1");
    focusing[SeqFocusMode] = QStringLiteral("e4");
    ObservationSequence calibrated = light();
    calibrated[SeqCalibr] = QStringLiteral("1");
    calibrated[SeqCalibrExp] = QStringLiteral("5");
    calibrated[SeqExpDelay] = QStringLiteral("2.5"); // rounds to 2 (halves to even)
    // This value leaves out the 135 s that guiding adds. The plain light is 30 + 135 + 10 x 315 =
    // 3315, with 15 s on top of each 300 s exposure. This row is 5 + 25 for calibration, 30, 10 x
    // 315, and 2 s in each of the 9 gaps between exposures, 3228 in all.
    calibrated[SeqAg] = QStringLiteral("011");
    ObservationSequence several = light();
    // Three filters with 10 exposures each make 30 exposures, while the 30 s and 135 s overheads
    // are counted once for the whole sequence and not per filter. The comment quotes the lists as
    // they were typed.
    several[SeqFilters] = QStringLiteral("@r(R1,G2,B3)");
    several[SeqExpNum] = QStringLiteral("(10,10,10)");
    several[SeqExpLen] = QStringLiteral("(300,300,300)");
    several[SeqFileRoot] = QStringLiteral("M51");
    struct Row {
        const char *name;
        ObservationSequence seq;
        int duration;
        const char *comment;
    } rows[] = {
        {"light", light(), 3315, "M1 (10 x 300s)"},
        {"focus at start and every 4", focusing, 4125, "M1 (10 x 300s)"},
        {"calibration, delay, no guiding", calibrated, 5 + 25 + 30 + 10 * 315 + 2 * 9, "M1 (10 x 300s)"},
        {"three filters", several, 30 + 135 + 30 * 315, "M51 ((10,10,10) x (300,300,300)s)"},
        {"focus 3, delay 20", focus("3", "20"), 790, "Focus"},
        // Several filters: every filter's focusing counts, the delay between all of them.
        {"focus 3+2+1 over three filters, delay 20", focus("(3,2,1)", "20"), 30 + 240 * 6 + 20 * 5, "Focus"},
        {"focus 2+2, delay 2.5", focus("(2,2)", "2.5"), 30 + 240 * 4 + 2 * 3, "Focus"},
        {"focus 1 over one filter of a list", focus("(1)", "20"), 30 + 240, "Focus"},
        {"focus, empty list", focus("()", "20"), 30, "Focus"},
    };
    for (const Row &r : rows) {
        const TimeTable t = ProduceTimeTable(programOf({r.seq}), chartAt(20));
        ASSERT_EQ(t.errorText, 0) << r.name;
        // One entry for the sequence and one for "End". It is an ASSERT because the lines below
        // index both entries; a failure leaves the whole test, so the later rows do not run.
        ASSERT_EQ(t.entries.size(), 2u) << r.name;
        EXPECT_EQ(t.entries[0].duration, r.duration) << r.name;
        EXPECT_EQ(t.entries[0].comment, QString::fromUtf8(r.comment)) << r.name;
        EXPECT_EQ(t.entries[0].start, 72000) << r.name;
        // The pause is 0 here, so "End" starts exactly when the sequence finishes. For the focus
        // row with delay 20 the duration is 30 + 3 x 240 + 2 x 20 = 790, and "End" is at 72790.
        EXPECT_EQ(t.entries[1].start, 72000 + r.duration) << r.name;
    }
}

TEST(TimeTable, NumbersReadAsThePlainConversionReadsThem)
{
    // The table's own reading of the fields' numbers against Qt's C-locale conversion: a text
    // that does not convert, or converts to an infinity, counts as 0.
    const auto reference = [](const QString &text) {
        bool ok = false;
        const double v = QLocale::c().toDouble(text.trimmed(), &ok);
        // The isfinite check is needed because a text such as "inf" can convert successfully and
        // would otherwise reach the expected duration.
        return ok && std::isfinite(v) ? v : 0.0;
    };
    const char *texts[] = {"300", " 2.5 ", "\t60\n", "1e2", "+7", "-3", "0.1", ".5", "5.", "007", "123456789012345",
                           "1234567890123456", "12345678901234567.5", "0.000000000000001", "1.5.2", "abc", "", "  ",
                           "inf", "nan", "1e400", "0x10", "1,5", "12é", "\u0663", "-", "+", "1e-5", "2.5E1"};
    for (const char *t : texts) {
        const QString text = QString::fromUtf8(t);
        ObservationSequence s = light();
        // Without guiding and with one exposure the duration is 30 + (length + 15), so the length
        // read from the text shows directly. "1e2" gives 145, "-3" gives 42, and a text that
        // counts as 0 gives 45.
        s[SeqAg] = QStringLiteral("0");
        s[SeqExpNum] = QStringLiteral("1");
        s[SeqExpLen] = text;
        const TimeTable table = ProduceTimeTable(programOf({s}), chartAt(20));
        ASSERT_EQ(table.entries.size(), 2u) << t;
        // Durations are held within ±10^8 s.
        const double seconds = vur::NearestInt(float(30 + 1 * (reference(text) + 15)));
        // The clamp comes before the cast to int because a length such as 123456789012345 does not
        // fit an int, and converting it would be undefined.
        EXPECT_EQ(table.entries[0].duration, int(std::clamp(seconds, -1e8, 1e8))) << t;
    }
}

TEST(TimeTable, HugeNumbersAreHeldWithinTheClocksRange)
{
    // Lengths and pauses far beyond any night: the sum overflows single precision, yet every
    // entry keeps a bounded duration and a start within the day.
    ObservationSequence huge = light();
    huge[SeqExpLen] = QStringLiteral("1e300");
    ObservationSequence negative = light();
    negative[SeqExpNum] = QStringLiteral("-1e300");
    // The pauses cover none, a huge positive, a huge negative, and 2147483648, which is one more
    // than a 32-bit int can hold. Both signs matter because the clock must wrap into the day from
    // below zero as well as from above 86400.
    for (const QString &pause : {QStringLiteral("0"), QStringLiteral("1e300"), QStringLiteral("-9e99"), QStringLiteral("2147483648")}) {
        const TimeTable t = ProduceTimeTable(programOf({huge, negative, huge}, pause), chartAt(20));
        ASSERT_EQ(t.entries.size(), 4u) << pause.toStdString();
        EXPECT_EQ(t.entries[0].duration, 100000000) << pause.toStdString();
        // A negative exposure count makes the duration negative, and it is held at the lower bound
        // rather than set to 0.
        EXPECT_EQ(t.entries[1].duration, -100000000) << pause.toStdString();
        for (const TimeTableEntry &e : t.entries) {
            EXPECT_GE(e.start, 0) << pause.toStdString();
            EXPECT_LT(e.start, 86400) << pause.toStdString();
        }
    }
}

TEST(TimeTable, EntriesPositionsAndEnd)
{
    ObservationSequence noRoot = light();
    noRoot[SeqFileRoot] = QStringLiteral("#");
    const TimeTable t = ProduceTimeTable(programOf({noRoot, ofType("dark"), light()}, QStringLiteral("60")), chartAt(20));
    ASSERT_EQ(t.entries.size(), 3u);
    EXPECT_EQ(t.entries[0].name, QStringLiteral("Sequence 1"));
    // The dark gets no entry, but it keeps its number, so the third sequence is still "Sequence
    // 3".
    EXPECT_EQ(t.entries[1].name, QStringLiteral("Sequence 3"));
    EXPECT_EQ(t.entries[0].comment, QStringLiteral("# (10 x 300s)"));
    // One pause of 60 s, not two: the skipped dark adds neither time nor a pause. The start is
    // 72000 + 3315 + 60 = 75375, and "End" follows at 78750.
    EXPECT_EQ(t.entries[1].start, 72000 + 3315 + 60);
    // The pause follows the last sequence too, and "End" takes the last position.
    EXPECT_EQ(t.entries[2], (TimeTableEntry{QStringLiteral("End"), t.entries[1].ra, t.entries[1].dec, 72000 + 2 * (3315 + 60), 1,
                                            QStringLiteral("Observation Program End")}));
    // 05h34m32s +22°00'52" in radians, from degrees.
    EXPECT_NEAR(t.entries[0].ra, (5 + 34 / 60.0 + 32 / 3600.0) * 15 * kPi / 180, 1e-12);
    EXPECT_NEAR(t.entries[0].dec, (22 + 0 / 60.0 + 52 / 3600.0) * kPi / 180, 1e-12);
    // A southern focus position.
    const TimeTable f = ProduceTimeTable(programOf({focus("1", "")}), chartAt(20));
    // The minus sign covers the minutes too: -05d30' is -5.5 degrees, not -5 + 0.5 = -4.5.
    EXPECT_NEAR(f.entries[0].dec, -(5.5) * kPi / 180, 1e-12);
    EXPECT_NEAR(f.entries[0].ra, kPi * 10 / 12, 1e-12);
    // Several filters: the focusing starts at the first filter's position; on the spot ("#")
    // it stays where the last entry was.
    ObservationSequence filters = focus("(2,2)", "");
    filters[SeqFocusPos] = QStringLiteral("(01h00m00s+10d00'00\",10h00m00s-05d30'00\")");
    ObservationSequence onTheSpot = focus("(2,2)", "");
    onTheSpot[SeqFocusPos] = QStringLiteral("#");
    const TimeTable g = ProduceTimeTable(programOf({light(), filters, onTheSpot}), chartAt(20));
    ASSERT_EQ(g.entries.size(), 4u);
    EXPECT_NEAR(g.entries[1].ra, kPi / 12, 1e-12);
    EXPECT_NEAR(g.entries[1].dec, 10 * kPi / 180, 1e-12);
    EXPECT_EQ(g.entries[1].duration, 30 + 240 * 4);
    // Compared exactly, without a tolerance, because the position is expected to be carried over
    // unchanged from the entry before.
    EXPECT_EQ(g.entries[2].ra, g.entries[1].ra);
    EXPECT_EQ(g.entries[2].dec, g.entries[1].dec);

    // Only calibration frames: "End" alone at the program start, at 0, 0.
    const TimeTable none = ProduceTimeTable(programOf({ofType("dark"), ofType("bias"), ofType("flat")}), chartAt(21, 15, 30.5));
    // With no earlier entry to take a position from, "End" stands at 0, 0. The half second of
    // 21:15:30.5 is dropped, which gives 76530.
    EXPECT_EQ(none.entries, (std::vector<TimeTableEntry>{{QStringLiteral("End"), 0, 0, 21 * 3600 + 15 * 60 + 30, 1,
                                                          QStringLiteral("Observation Program End")}}));
}

TEST(TimeTable, MidnightAndTheTwelveHourRule)
{
    // 23:30 UT + 3315 s ends at 00:25:15.
    const TimeTable wrap = ProduceTimeTable(programOf({light(), light()}), chartAt(23, 30));
    // 84600 + 3315 = 87915 passes the end of the day, so 86400 is taken off and 1515 is left.
    EXPECT_EQ(wrap.entries[1].start, 84600 + 3315 - 86400);

    // Starts are in UT, one hour less than the legal hours. Legal 16:00 is 15:00 UT, 5 h before
    // the 20:00 chart, and leaves the clock alone. Legal 07:00 is 06:00 UT, 14 h before it, and is
    // taken as the new start. Legal 26.0 is 25:00 UT, which wraps to 01:00.
    struct Row {
        const char *name;
        double legalHours; // start-after in legal time (zone +1)
        int start;
    } rows[] = {
        {"later: the clock moves on", 22.0, 21 * 3600},
        {"earlier by 5 h: ignored", 16.0, 20 * 3600},
        {"earlier by 14 h: the clock moves back", 7.0, 6 * 3600},
        {"tomorrow 02:00 legal", 26.0, 1 * 3600},
    };
    for (const Row &r : rows) {
        ObservationSequence s = light();
        s[SeqStartAfter] = legal(r.legalHours);
        const TimeTable t = ProduceTimeTable(programOf({s}), chartAt(20));
        EXPECT_EQ(t.entries[0].start, r.start) << r.name;
    }
}

TEST(TimeTable, NightDateAndNotices)
{
    // The first two rows sit on either side of the change of night: a start at 13:00 legal, 12:00
    // UT, belongs to 1 March, and one minute earlier belongs to 28 February. The notices do not
    // stop the table, so the start is checked in those rows as well.
    struct Row {
        const char *name;
        int startDate;
        double legalHours; // specified start, legal time on 2026-03-01
        bool pcClock;
        int chartHour;
        int day, month;
        std::vector<int> notices;
        int start;
    } rows[] = {
        {"start at 13:00", 1, 13.0, true, 10, 1, 3, {}, 12 * 3600},
        {"start at 12:59", 1, 12.0 + 59 / 60.0, true, 10, 28, 2, {}, 11 * 3600 + 59 * 60},
        {"start before the present instant", 1, 13.0, true, 20, 1, 3, {8619}, 12 * 3600},
        {"start before the chart's instant", 1, 13.0, false, 20, 1, 3, {8620}, 12 * 3600},
        {"immediate on a fixed chart", 0, 0, false, 20, 1, 3, {8618}, 20 * 3600},
        {"immediate in the morning", 0, 0, true, 3, 28, 2, {}, 3 * 3600},
    };
    for (const Row &r : rows) {
        ObservationProgram p = programOf({light()});
        p.choices.startDate = r.startDate;
        // The decimal point is turned into a comma, so the table must read this date text with a
        // comma. The text is also set for the immediate rows, where startDate 0 means that it is
        // ignored and the chart's time is used.
        p.choices.startDateText = QString::number(2461100.5 + r.legalHours / 24.0, 'f', 5).replace(u'.', u',');
        TimeTableInput in = chartAt(r.chartHour);
        in.chartFollowsPcClock = r.pcClock;
        const TimeTable t = ProduceTimeTable(p, in);
        EXPECT_EQ(t.nightDay, r.day) << r.name;
        EXPECT_EQ(t.nightMonth, r.month) << r.name;
        EXPECT_EQ(t.nightYear, 2026) << r.name;
        EXPECT_EQ(t.notices, r.notices) << r.name;
        EXPECT_EQ(t.entries[0].start, r.start) << r.name;
    }
    // Two light sequences starting after instants before the chart: one notice; focus never.
    ObservationSequence early = light();
    early[SeqStartAfter] = legal(1);
    ObservationSequence earlyFocus = focus("1", "");
    earlyFocus[SeqStartAfter] = legal(1);
    EXPECT_EQ(ProduceTimeTable(programOf({early, early}), chartAt(20)).notices, std::vector<int>{8622});
    TimeTableInput fixed = chartAt(20);
    fixed.chartFollowsPcClock = false;
    // The fixed chart gives its own code for early sequences, 8621 in place of 8622. The program
    // also starts immediately here, so 8618 comes first; the comparison checks the order as well
    // as the codes.
    EXPECT_EQ(ProduceTimeTable(programOf({early, early}), fixed).notices, (std::vector<int>{8618, 8621}));
    EXPECT_TRUE(ProduceTimeTable(programOf({earlyFocus}), chartAt(20)).notices.empty());
}

TEST(TimeTable, WarningsStopTheTable)
{
    ObservationSequence noFilter = light();
    noFilter[SeqFilters] = QStringLiteral("#");
    // Both the filter and the position are missing, and the row expects the filter's code. This
    // pins the order of the checks: filter before position.
    noFilter[SeqPosition] = QStringLiteral("#");
    ObservationSequence noPosition = light();
    noPosition[SeqPosition] = QStringLiteral("#");
    ObservationSequence mismatch = light();
    // Three filters and three lengths but two exposure counts: lists of unequal size are an error,
    // not filled up or cut short.
    mismatch[SeqFilters] = QStringLiteral("@s(R1,G2,B3)");
    mismatch[SeqExpNum] = QStringLiteral("(10,10)");
    mismatch[SeqExpLen] = QStringLiteral("(300,300,300)");
    struct Row {
        const char *name;
        ObservationSequence bad;
        int error;
    } rows[] = {{"no filter (and no position)", noFilter, 8482}, {"no position", noPosition, 8484}, {"lists", mismatch, 8483}};
    for (const Row &r : rows) {
        const TimeTable t = ProduceTimeTable(programOf({light(), ofType("flat"), r.bad, light()}), chartAt(20));
        EXPECT_EQ(t.errorText, r.error) << r.name;
        // The flat in second place is counted although it has no entry of its own, so the bad
        // sequence is reported as number 3. The good light after it is not listed either.
        EXPECT_EQ(t.errorSequence, 3) << r.name;
        ASSERT_EQ(t.entries.size(), 1u) << r.name; // sequence 1 only, no "End"
        EXPECT_EQ(t.entries[0].name, QStringLiteral("Sequence 1"));
    }
}
