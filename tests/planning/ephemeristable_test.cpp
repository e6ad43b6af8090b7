// Cell texts of the ephemeris table and the fixed-column text file written from it.
#include "planning/ephemeris/ephemeristable.h"
#include "planning/ephemeris/daterange.h"

#include "core/textcodec.h"
#include "vur/vur.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace qor::planning;

namespace {

// The decimal separator passed to the formatters below, so the expected texts don't depend on the
// machine's locale. One comma case further down checks that the argument is really used.
const QChar dot = QLatin1Char('.');

// Hours, minutes and seconds turned into the angle in radians the formatters take. vur wants
// 16-bit hours and minutes, hence the casts.
double hms(int h, int m, double s) { return vur::Hms2R(std::int16_t(h), std::int16_t(m), s); }
// The sign travels as its own argument because the degrees are an integer: in -0°30' they are 0
// and could not hold a minus.
double dms(bool negative, int d, int m, double s)
{
    return vur::Dms2R(negative ? 1 : 0, std::int16_t(d), std::int16_t(m), s);
}
// UT Julian day of 2024-03-05 at h:m:s.
double jdAt(int h, int m, double s)
{
    vur::DateRecord d;
    d.Day = 5;
    d.Month = 3;
    d.Year = 2024;
    d.Hour = std::int16_t(h);
    d.Minute = std::int16_t(m);
    d.Second = s;
    return vur::Date2JulianDay(d);
}

// One data row built with the same formatters the cell tests check. Only cells 1 and 2 depend on
// decimalsCode, so any shift between the codes comes from these two columns.
EphemerisRow dataRow(int decimalsCode)
{
    EphemerisRow r;
    vur::DateRecord d;
    d.Day = 5;
    d.Month = 3;
    d.Year = 2024;
    d.Hour = 6;
    r.cells[0] = FormatEphemerisDateTime(d);
    r.cells[1] = FormatEphemerisRA(hms(5, 34, 31.94), decimalsCode, dot);
    r.cells[2] = FormatEphemerisDE(dms(false, 22, 0, 52.14), decimalsCode, dot);
    r.cells[3] = FormatEphemerisMagnitude(4, 0.46, dot);
    r.cells[4] = FormatEphemerisPhase(4, 0.99, dot);
    // 206264.806 arc seconds make one radian, so this is a disc of 40 arc seconds given in
    // radians.
    r.cells[5] = FormatEphemerisDiameter(4, 40.0 / 206264.806, dot);
    // The rise at 05:59:31 becomes 06h00m and the transit at 12:34:59.7 becomes 12h35m00s, so the
    // row also carries rounded times. Rise and set fill 6 characters, the transit 9.
    const EventTexts e = FormatSampledEvents(0, jdAt(5, 59, 31), jdAt(12, 34, 59.7), jdAt(19, 2, 0), false, 0);
    r.cells[6] = e.rise;
    r.cells[7] = e.transit;
    r.cells[8] = e.set;
    return r;
}

// Two bodies in one table: Mars with two data rows, then Vénus with one. spareRow adds a row with
// empty cells at the end, to see what the text writer makes of a row that was never filled.
EphemerisTable twoBlocks(int decimalsCode, bool spareRow)
{
    EphemerisTable t;
    t.decimalsCode = decimalsCode;
    t.heading = {QStringLiteral("Date et heure loc."), QStringLiteral("Asc. Droite"), QStringLiteral("Déclinaison"),
                 QStringLiteral("Mag."),               QStringLiteral("Phase"),       QStringLiteral("Diam."),
                 QStringLiteral("Lever"),              QStringLiteral("Méridien"),    QStringLiteral("Coucher")};
    EphemerisRow h1;
    // A heading row carries just the body's name. The column titles are held once in t.heading,
    // and the writer repeats them under each name.
    h1.blockHeading = true;
    h1.name = QStringLiteral("Mars");
    EphemerisRow h2 = h1;
    h2.name = QStringLiteral("Vénus");
    // Headings and data share one list, and a heading opens a block that runs to the next heading.
    // The order of this list is therefore the order of the text.
    t.rows = {h1, dataRow(decimalsCode), dataRow(decimalsCode), h2, dataRow(decimalsCode)};
    if (spareRow)
        t.rows.push_back(EphemerisRow{});
    return t;
}

} // namespace

TEST(EphemerisCells, RightAscensionAndDeclinationByDecimals)
{
    struct Case {
        const char *name;
        int code;
        QString ra, de;
    };
    // A higher code means fewer decimals: 31.94 s is written 31.94, 31.9 and 32 for the codes 0, 1
    // and 2. The last one is rounded, not cut.
    const Case cases[] = {
        {"two decimals", 0, "05h34m31.94s", "+22°00'52.14\""},
        {"one decimal", 1, "05h34m31.9s", "+22°00'52.1\""},
        {"no decimal", 2, "05h34m32s", "+22°00'52\""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(FormatEphemerisRA(hms(5, 34, 31.94), c.code, dot), c.ra) << c.name;
        EXPECT_EQ(FormatEphemerisDE(dms(false, 22, 0, 52.14), c.code, dot), c.de) << c.name;
    }
    // The sign of -0°30' comes from the flag; the locale's separator is used.
    EXPECT_EQ(FormatEphemerisDE(dms(true, 0, 30, 0), 0, QLatin1Char(',')), QStringLiteral("-00°30'00,00\""));
    // Seconds that round to 60 carry into the minutes (and hours).
    EXPECT_EQ(FormatEphemerisRA(hms(5, 59, 59.97), 1, dot), QStringLiteral("06h00m00.0s"));
    // The carry runs through all the fields: 59.8 s rounds to 60, the minute and the hour follow,
    // and 24 h is written as 00h.
    EXPECT_EQ(FormatEphemerisRA(hms(23, 59, 59.8), 2, dot), QStringLiteral("00h00m00s"));
    // At one decimal 59.97 rounds to 60.0, so 10°59' moves on to 11°00' and the text never shows
    // 60 seconds.
    EXPECT_EQ(FormatEphemerisDE(dms(false, 10, 59, 59.97), 1, dot), QStringLiteral("+11°00'00.0\""));
}

TEST(EphemerisCells, MagnitudePhaseDiameterPlaceholders)
{
    struct Case {
        const char *name;
        QString got, expected;
    };
    // The first argument is the body's number: 0 is the Sun, 9 the Moon, 10 an asteroid and 11 a
    // comet. A value that doesn't apply becomes a dash padded with blanks, so the columns after it
    // hold their place. 7.25 gives 7.3: a half rounds up here. Diameters go in as radians: 10800
    // arc minutes or 648000 arc seconds make pi.
    const Case cases[] = {
        {"planet magnitude 0.46", FormatEphemerisMagnitude(4, 0.46, dot), " +0.5"},
        {"Moon magnitude -12.6", FormatEphemerisMagnitude(9, -12.6, dot), "-12.6"},
        {"Sun magnitude", FormatEphemerisMagnitude(0, -26.7, dot), "-    "},
        {"asteroid magnitude unknown", FormatEphemerisMagnitude(10, -1000, dot), "-    "},
        {"asteroid magnitude", FormatEphemerisMagnitude(10, 7.25, dot), " +7.3"},
        {"Sun phase", FormatEphemerisPhase(0, 1.0, dot), "-   "},
        {"asteroid phase", FormatEphemerisPhase(10, 1.0, dot), "-    "},
        {"Venus phase", FormatEphemerisPhase(2, 0.5, dot), "0.50"},
        {"Sun diameter", FormatEphemerisDiameter(0, 32.0 / 10800.0 * 3.14159265359, dot), "32.0'"},
        {"Mars diameter", FormatEphemerisDiameter(3, 5.2 / 648000.0 * 3.14159265359, dot), " 5.2\""},
        {"comet diameter", FormatEphemerisDiameter(11, 0.001, dot), "-    "},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.got, c.expected) << c.name;
}

TEST(EphemerisCells, RiseTransitSetTexts)
{
    struct Case {
        const char *name;
        EventTexts got;
        QString rise, transit, set;
    };
    // Stands for an event that doesn't take place. In the 23:59:45 case the status is 0, yet the
    // missing transit and set still come out as dashes, so the value counts as well as the status.
    const double none = -1;
    // Status 0 has a rise and a set, 1 stays up and keeps only its transit, -1 stays down and
    // shows three dashes. Sampled events are Julian days, angle events are times of day in
    // radians. The two differ in the last minute of the day: a rise at 23:59:45 is 00h00m when
    // sampled but 23h59m from an angle, while transits at 23:59:59.7 wrap to 0 h in both. Legal
    // time adds the zone and wraps: 23 h + 2 h gives 01h00m.
    const Case cases[] = {
        {"rise 05:59:31 rounds up", FormatSampledEvents(0, jdAt(5, 59, 31), jdAt(12, 34, 59.7), jdAt(18, 0, 29), false, 0),
         "06h00m", "12h35m00s", "18h00m"},
        {"transit 12:59:59.7 carries into the hour", FormatSampledEvents(1, none, jdAt(12, 59, 59.7), none, false, 0),
         "-     ", "13h00m00s", "-     "},
        {"transit 23:59:59.7 carries to 0 h", FormatSampledEvents(1, none, jdAt(23, 59, 59.7), none, false, 0), "-     ",
         "00h00m00s", "-     "},
        {"transit 12:34:59.3 stays", FormatSampledEvents(1, none, jdAt(12, 34, 59.3), none, false, 0), "-     ",
         "12h34m59s", "-     "},
        {"23:59:45 wraps the hour", FormatSampledEvents(0, jdAt(23, 59, 45), none, none, false, 0), "00h00m",
         "-        ", "-     "},
        {"legal time", FormatSampledEvents(0, jdAt(6, 0, 0), jdAt(12, 0, 0), jdAt(18, 0, 0), true, 2.0), "08h00m",
         "14h00m00s", "20h00m"},
        {"never rises", FormatSampledEvents(-1, none, none, none, false, 0), "-     ", "-        ", "-     "},
        {"never sets", FormatSampledEvents(1, none, jdAt(3, 4, 5), none, false, 0), "-     ", "03h04m05s", "-     "},
        {"asteroid 23:59:45 stays", FormatAngleEvents(0, hms(23, 59, 45), hms(12, 34, 59.7), hms(5, 59, 31), false, 0),
         "23h59m", "12h35m00s", "06h00m"},
        {"asteroid transit 23:59:59.7 carries to 0 h", FormatAngleEvents(1, 0, hms(23, 59, 59.7), 0, false, 0), "-     ",
         "00h00m00s", "-     "},
        {"asteroid transit 12:34:59.3 stays", FormatAngleEvents(1, 0, hms(12, 34, 59.3), 0, false, 0), "-     ",
         "12h34m59s", "-     "},
        {"asteroid circumpolar", FormatAngleEvents(1, 0, hms(1, 0, 0), 0, false, 0), "-     ", "01h00m00s", "-     "},
        {"asteroid never rises", FormatAngleEvents(-1, 0, 0, 0, false, 0), "-     ", "-        ", "-     "},
        {"asteroid legal time wraps", FormatAngleEvents(0, hms(23, 0, 0), hms(1, 0, 0), hms(2, 0, 0), true, 2.0),
         "01h00m", "03h00m00s", "04h00m"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.got.rise, c.rise) << c.name;
        EXPECT_EQ(c.got.transit, c.transit) << c.name;
        EXPECT_EQ(c.got.set, c.set) << c.name;
    }
    vur::DateRecord d;
    d.Day = 5;
    d.Month = 3;
    d.Year = 2024;
    d.Hour = 6;
    d.Minute = 59;
    // 59.8 s rounds to 60, which fills minute 59 and moves the hour from 6 to 7. With 59.4 s
    // below, nothing moves.
    d.Second = 59.8;
    EXPECT_EQ(FormatEphemerisDateTime(d), QStringLiteral("2024-03-05 / 07:00:00"));
    d.Second = 59.4;
    EXPECT_EQ(FormatEphemerisDateTime(d), QStringLiteral("2024-03-05 / 06:59:59"));
    // The last second of a year carries into the next one.
    d.Year = 2024;
    // Minute is still 59 from the lines above, so the instant is 2024-12-31 23:59:59.6.
    d.Month = 12;
    d.Day = 31;
    d.Hour = 23;
    d.Second = 59.6;
    EXPECT_EQ(FormatEphemerisDateTime(d), QStringLiteral("2025-01-01 / 00:00:00"));
}

// Every column starts at the same character whatever the decimals: 24, 38, 53, 60, 66, 73,
// 81 and 92 (from 1); a spare row is its joining spaces alone.
TEST(EphemerisText, ColumnsStayInPlaceForEveryDecimalsCode)
{
    // Counted from 1, as a reader of the text would; the checks below subtract 1 to index the
    // string.
    const int starts[] = {24, 38, 53, 60, 66, 73, 81, 92};
    // The eight gaps between nine cells, added up: 8 x 2 = 16 for code 0, 6 x 2 + 2 x 3 = 18 for
    // code 1 and 6 x 2 + 2 x 5 = 22 for code 2.
    const int spare[] = {16, 18, 22};
    for (int code = 0; code < 3; ++code) {
        const QString text = qor::core::decodeWindows1252(EphemerisText(twoBlocks(code, true)));
        ASSERT_TRUE(text.endsWith(QStringLiteral("\r\n")));
        // The closing line end is taken off first, otherwise split would return one more, empty,
        // line and the count below would be 12.
        const QStringList lines = text.left(text.size() - 2).split(QStringLiteral("\r\n"));
        // Name, titles, rule and two data rows for Mars, an empty line, then name, titles, rule
        // and one data row for Vénus, and the spare row: 5 + 1 + 4 + 1 = 11.
        ASSERT_EQ(lines.size(), 11) << code;
        EXPECT_EQ(lines[0], QStringLiteral("Mars"));
        // The rule is 98 dashes, one more than the 97 characters of a data line.
        EXPECT_EQ(lines[2], QString(98, QLatin1Char('-')));
        EXPECT_EQ(lines[5], QString());
        EXPECT_EQ(lines[6], QStringLiteral("Vénus"));
        EXPECT_EQ(lines[10], QString(spare[code], QLatin1Char(' '))) << code;
        const QString &data = lines[3];
        EXPECT_EQ(data.size(), 97) << code;
        const QString heading = lines[1];
        // Cell 0 starts the line, so the loop covers cells 1 to 8. Each must start at its column
        // with a blank just before it, and the title above must start at that same column.
        for (int c = 0; c < 8; ++c) {
            const QString cell = dataRow(code).cells[std::size_t(c + 1)];
            EXPECT_EQ(data.mid(starts[c] - 1, cell.size()), cell) << "code " << code << " column " << c + 1;
            EXPECT_EQ(data.at(starts[c] - 2), QLatin1Char(' ')) << "code " << code << " column " << c + 1;
            EXPECT_NE(heading.at(starts[c] - 1), QLatin1Char(' ')) << "heading column " << c + 1;
        }
        // The gaps make up for the digits dropped. Right ascension takes 12, 11 or 9 characters
        // and is followed by 2, 3 or 5 blanks, 14 in all; declination takes 13, 12 or 10 with the
        // same gaps, 15 in all.
        EXPECT_EQ(data, dataRow(code).cells[0] + "  " + dataRow(code).cells[1]
                            + QString(code == 0 ? 2 : code == 1 ? 3 : 5, ' ') + dataRow(code).cells[2]
                            + QString(code == 0 ? 2 : code == 1 ? 3 : 5, ' ') + dataRow(code).cells[3] + "  "
                            + dataRow(code).cells[4] + "  " + dataRow(code).cells[5] + "  " + dataRow(code).cells[6]
                            + "  " + dataRow(code).cells[7] + "  " + dataRow(code).cells[8]);
    }
}

TEST(EphemerisText, WrittenInWindows1252ThroughATemporaryFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("table.txt"));
    {
        // An existing file is put at the path first, so the write has to replace it. The inner
        // block closes the file before the table is written over it.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old content");
    }
    ASSERT_TRUE(WriteEphemerisText(path, twoBlocks(1, false)));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // In Windows-1252 é is the single byte E9; UTF-8 would give two bytes and fail here. The
    // escape ends at the n, which is not a hexadecimal digit.
    EXPECT_TRUE(bytes.contains("V\xe9nus\r\n"));
    EXPECT_FALSE(bytes.contains("old content"));
    // A folder that does not exist: reported, nothing written.
    EXPECT_FALSE(WriteEphemerisText(dir.filePath(QStringLiteral("missing/table.txt")), twoBlocks(1, false)));
}

// The label under a date box: the seconds of the Julian day typed round once and carry
// into the minute, the hour and the calendar.
TEST(EphemerisDates, RangeLabelCarriesTheSeconds)
{
    struct Row {
        const char *name;
        double seconds; // after 2024-03-05 0 h UT (JD 2460374.5)
        const char *label;
    };
    const Row rows[] = {
        {"06:59:59.4 stays", 6 * 3600 + 59 * 60 + 59.4, "05/03/2024 06:59:59"},
        {"06:59:59.8 carries into the hour", 6 * 3600 + 59 * 60 + 59.8, "05/03/2024 07:00:00"},
        {"23:59:59.7 carries into the next day", 23 * 3600 + 59 * 60 + 59.7, "06/03/2024 00:00:00"},
    };
    const QLocale c = QLocale::c();
    for (const Row &r : rows) {
        // Nine decimals of a day are about 0.0001 s, far finer than the tenths of a second that
        // decide the rounding, so the text in the box doesn't change the outcome.
        const QString box = QString::number(2460374.5 + r.seconds / 86400.0, 'f', 9);
        EXPECT_EQ(RangeDateLabel(box, 0, c, false).toStdString(), r.label) << r.name;
    }
}
