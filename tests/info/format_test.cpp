// The coordinate and time formatter, the deep-sky name table, the catalogue-number
// parser, and one build on the real data folder.
#include <gtest/gtest.h>

#include "info/buildobjectinfo.h"
#include "info/coordinateformat.h"
#include "info/deepskynames.h"
#include "support/fixedsettings.h"
#include "support/specialfiles.h"
#include "support/testsupport.h"
#include "vur/computeobjects.h"
#include "vur/catalogstore.h"
#include "vur/vur.h"

#include <QDir>
#include <QLocale>
#include <QTemporaryDir>

#include <cmath>
#include <cstring>

using namespace qor;
using namespace qor::info;

namespace {

// Checks how the info code turns angles, times and magnitudes into text, finds deep-sky names,
// splits catalogue designations and fills the cells for a real star. Deg and Hour convert degrees
// and hours to the radians that the formatters take. The formatters and the designation parser run
// from tables, while the name table is loaded from a string or from temporary files. The last test
// needs the data folder: the catalogue store is pointed at it first, then the services are wired
// up, and only then is the information built.
constexpr double Deg = M_PI / 180.0;
constexpr double Hour = M_PI / 12.0;

// The locale is a member, so it is in force before the test body starts and is released after it.
// The expected texts with a decimal comma depend on that.
struct French : ::testing::Test {
    test::ScopedLocale french{QLocale(QLocale::French, QLocale::France)};
};

TEST_F(French, PrecisionByCatalogue)
{
    struct Row {
        const char *name;
        int catalogue;
        // Matters for the GSC rows: with flag 1 they get 2 and 1 decimals of seconds and 7 of a
        // degree, without it whole seconds and 5.
        std::uint8_t flags;
        // For ra and de, -1 means whole seconds, the same value formatRightAscension() and
        // formatDeclination() take as their precision.
        int ra, de, degrees;
    } rows[] = {
        {"SAO", 1, 0, -1, -1, 5},        {"Hipparcos", 17, 0, 2, 2, 9},  {"GSC with flag", 2, 1, 2, 1, 7},
        {"GSC without", 2, 0, -1, -1, 5}, {"GCVS", 19, 0, 1, 1, 7},      {"Gaia", 36, 0, 7, 7, 11},
        {"planet", 7, 0, 2, 2, 9},        {"NGC", 6, 0, -1, -1, 5},
    };
    for (const Row &r : rows) {
        const SecondsPrecision p = secondsPrecisionFor(r.catalogue, r.flags);
        EXPECT_EQ(p.ra, r.ra) << r.name;
        EXPECT_EQ(p.de, r.de) << r.name;
        EXPECT_EQ(degreeDecimalsFor(r.catalogue, r.flags), r.degrees) << r.name;
    }
}

// Signs are the delicate part. Half a degree south has 0 whole degrees, so its minus must come
// from the angle, not from the integer part. An hour angle of -0.1 s rounds to zero and takes a
// plus. On the 24-hour form, -1 h becomes 23 h.
TEST_F(French, AnglesAndSigns)
{
    struct Row {
        const char *name;
        // The text is already formatted while the table is being built, so a failing row can be
        // traced to the call written in it.
        QString got, expected;
    } rows[] = {
        {"RA whole", formatRightAscension((5 + 55 / 60.0 + 10.3 / 3600) * Hour, -1), "05h 55m 10s"},
        {"RA two decimals", formatRightAscension((5 + 55 / 60.0 + 10.304 / 3600) * Hour, 2), "05h 55m 10,30s"},
        {"RA seven", formatRightAscension((5 + 55 / 60.0 + 1.2345678 / 3600) * Hour, 7), "05h 55m 01,2345678s"},
        {"30' north, plus", formatDeclination(0.5 * Deg, -1), "+00° 30' 00\""},
        {"30' south", formatDeclination(-0.5 * Deg, 1), "-00° 30' 00,0\""},
        {"1 deg 30' north", formatDeclination(1.5 * Deg, -1), "+01° 30' 00\""},
        {"decimal degrees below 1", formatDecimalDegrees(0.5, 5), ",50000"},
        {"negative decimal degrees", formatDecimalDegrees(-0.2, 5), "-,20000"},
        {"decimal degrees", formatDecimalDegrees(88.79, 9), "88,790000000"},
        {"azimuth decimal", formatHorizontal(123.456 * Deg, false, true), "+123,46°"},
        {"azimuth dms", formatHorizontal(123.456 * Deg, true, true), "+123° 27' 22\""},
        {"altitude -0 deg 10'", formatHorizontal(-10 / 60.0 * Deg, true, false), "-00° 10' 00\""},
        {"12 h cap", formatHourAngle((11 + 59 / 60.0 + 59.7 / 3600) * Hour, true), "+12h 00m 00s"},
        {"negative hour angle", formatHourAngle(-(3 + 20 / 60.0 + 15.2 / 3600) * Hour, true), "-03h 20m 15s"},
        {"24 h form east", formatHourAngle(-1.0 * Hour, false), "23h 00m 00s"},
        {"zero is +", formatHourAngle(-0.1 / 3600 * Hour, true), "+00h 00m 00s"},
        {"rise 05:07:31", formatRiseSetAngle((5 + 7 / 60.0 + 31 / 3600.0) * Hour), "05h08m"},
        {"set 23:59:50 no carry", formatRiseSetAngle((23 + 59 / 60.0 + 50 / 3600.0) * Hour), "23h59m"},
        {"sampled 23:59:50 carries", formatRoundedTime(23, 59, 50), "00h00m"},
        {"magnitude dash", FormatMagnitudeOrDash(20.0f), "-"},
        {"magnitude", FormatMagnitudeOrDash(19.99f), "19,99"},
        {"value dash", FormatValueOrDash(-1000.0f), "-"},
        {"value", FormatValueOrDash(-999.9f), "-999,9"},
    };
    // The last rows fix the limits: magnitude 20.0 and value -1000 give a dash, while 19.99 and
    // -999.9 are printed. Rise and set times round to the minute but stay at 23h59m at the day's
    // end, where formatRoundedTime() wraps to 00h00m.
    for (const Row &r : rows)
        EXPECT_EQ(r.got, r.expected) << r.name;
}

TEST(DeepSkyNameTable, FileRules)
{
    DeepSkyNames n;
    n.loadText(QStringLiteral("# comment\r\n"
                              "NGC 224,  x,  Galaxie d'Andromède\r\n"
                              "NGC 1 ,a,b,c\r\n"
                              "ab\r\n"
                              "IC 434,x,Tête de Cheval\r\n"
                              "NGC 1976,x,grande nébuleuse\r\n"
                              "Messier 42,x,Grande Nébuleuse\r\n"
                              "NGC 2,x,\r\n"));
    // Of the eight lines, the comment, the one with four fields and "ab" are dropped. "NGC 2,x,"
    // stays, with an empty name.
    ASSERT_EQ(n.DeepSkyNameTable().size(), 5u);
    EXPECT_EQ(n.DeepSkyNameTable()[0].Name, QStringLiteral("Galaxie d'Andromède"));
    EXPECT_EQ(n.GetDeepSkyName(QStringLiteral("NGC 224")), QStringLiteral("Galaxie d'Andromède"));
    // Lookup by identifier is exact: a change of case or a trailing blank finds nothing.
    EXPECT_EQ(n.GetDeepSkyName(QStringLiteral("ngc 224")), QString());
    EXPECT_EQ(n.GetDeepSkyName(QStringLiteral("NGC 224 ")), QString());
    // Lookup by name ignores case, accented letters included. With -1 a part of the name is enough
    // and the first entry in file order wins, so NGC 1976 comes before Messier 42. An empty text
    // is part of any name and gives the first entry; with 0 the whole name must match, which
    // leaves NGC 2.
    EXPECT_EQ(n.FindDeepSkyIdByName(QStringLiteral("NÉBULEUSE"), -1), QStringLiteral("NGC 1976"));
    EXPECT_EQ(n.FindDeepSkyIdByName(QString(), -1), QStringLiteral("NGC 224"));
    EXPECT_EQ(n.FindDeepSkyIdByName(QString(), 0), QStringLiteral("NGC 2"));
    ASSERT_EQ(n.DeepSkyCommonNameList().size(), 4u) << "case-insensitive duplicates merged";
    EXPECT_EQ(n.DeepSkyCommonNameList()[0].Name, QString()) << "sorted";
    // Of two names that differ only in case, the first one in the file keeps its spelling and its
    // identifier.
    EXPECT_EQ(n.DeepSkyCommonNameList()[2].Name, QStringLiteral("grande nébuleuse"));
    EXPECT_EQ(n.DeepSkyCommonNameList()[2].Id, QStringLiteral("NGC 1976"));
    QString many;
    for (int i = 0; i < 600; ++i)
        many += QStringLiteral("NGC %1,x,N%1\r\n").arg(i);
    n.loadText(many);
    // The table holds at most 512 entries; the rest of the 600 are dropped.
    EXPECT_EQ(n.DeepSkyNameTable().size(), 512u);
}

// A damaged dsonames.txt is said once, with the file and its unreadable lines (the good
// names are loaded); a file that cannot be read for what stands there says so; a clean file
// or a missing one says nothing.
TEST(DeepSkyNameTable, ADamagedFileIsSaidWithItsLines)
{
    const core::UiTexts texts;
    struct Row {
        const char *name;
        // The file is in Latin-1, where \xe8 is è. That literal is split because a hex escape
        // would otherwise swallow the "de" after it. The binary row gives its length of 28, since
        // it starts with a zero byte that would end a C string.
        QByteArray bytes;
        std::size_t names;    // loaded
        // Line numbers count from 1 and include the good lines. The clean row shows that "ab" and
        // a blank line are skipped without being reported.
        const char *lines;    // the lines named, empty: no message
    } rows[] = {
        {"clean", "# comment\r\nNGC 224,x,Androm\xe8" "de\r\nab\r\n\r\n", 1, ""},
        {"fourFields", "NGC 224,x,A\r\nNGC 1 ,a,b,c\r\nIC 434,x,T\r\n", 2, "2"},
        {"cutShort", "NGC 224,x,A\r\nIC 434,x,T\r\nNGC 19", 2, "3"},
        {"binary", QByteArray("\x00\x01garbage\xff\x7f\r\nNGC 1,x,y\r\n\x01\x02\x03\x04", 28), 1, "1, 3"},
    };
    for (const Row &row : rows) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("dsonames.txt"));
        test::writeFile(path, row.bytes);
        DeepSkyNames n;
        const DeepSkyNamesReport report = n.LoadDeepSkyNames(path);
        EXPECT_EQ(n.DeepSkyNameTable().size(), row.names) << row.name;
        const QString text = DeepSkyNamesReportText(texts, path, report);
        if (!*row.lines) {
            EXPECT_TRUE(text.isEmpty()) << row.name << ": " << text.toStdString();
            continue;
        }
        EXPECT_TRUE(text.startsWith(texts.text(9344))) << row.name << ": " << text.toStdString();
        EXPECT_TRUE(text.contains(QDir::toNativeSeparators(path))) << row.name;
        EXPECT_TRUE(text.endsWith(QString::fromLatin1(row.lines))) << row.name << ": " << text.toStdString();
    }
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("dsonames.txt"));
    DeepSkyNames n;
    // This has to come before makeSpecial(), while nothing exists at the path yet.
    EXPECT_TRUE(DeepSkyNamesReportText(texts, fifo, n.LoadDeepSkyNames(fifo)).isEmpty()) << "missing: nothing said";
    // A plain open of a FIFO for reading waits for a writer, and none comes here, so a loader that
    // did that would hang the test.
    ASSERT_TRUE(test::makeSpecial(test::Special::Fifo, fifo));
    const QString text = DeepSkyNamesReportText(texts, fifo, n.LoadDeepSkyNames(fifo));
    EXPECT_TRUE(text.contains(QDir::toNativeSeparators(fifo))) << text.toStdString();
    EXPECT_TRUE(text.contains(texts.text(9340))) << text.toStdString();
    EXPECT_TRUE(n.DeepSkyNameTable().empty());
}

TEST(DeepSkyNameTable, ParseCatalogueDesignation)
{
    struct Row {
        const char *text;
        bool ok;
        // A number of five digits is accepted but comes back as -1, so ok alone does not mean the
        // number is usable. Leading zeros are dropped: "0224" gives 224.
        int number;
        // No suffix is reported as a string holding one zero character, not as an empty string, so
        // a caller can't test it with isEmpty().
        QString suffix;
        // The single digit after the dash, or 0 without a dash. Two digits, or a dash with nothing
        // after it, make the whole text invalid.
        int component;
    } rows[] = {
        {"224", true, 224, QString(QChar(0)), 0}, {"224A", true, 224, "A", 0},
        {"224A-2", true, 224, "A", 2},            {"224-2", true, 224, QString(QChar(0)), 2},
        {"12345", true, -1, QString(QChar(0)), 0}, {"0224", true, 224, QString(QChar(0)), 0},
        {"224AB", false, 0, {}, 0}, {"224-12", false, 0, {}, 0}, {"224A-", false, 0, {}, 0},
        {"A224", false, 0, {}, 0},  {"", false, 0, {}, 0},
    };
    for (const Row &r : rows) {
        std::int16_t number = 0, component = 0;
        QString suffix;
        EXPECT_EQ(ParseCatalogueDesignation(QString::fromLatin1(r.text), number, suffix, component), r.ok) << r.text;
        // In the refused rows the remaining columns are only fillers and are not compared.
        if (r.ok) {
            EXPECT_EQ(number, r.number) << r.text;
            EXPECT_EQ(suffix, r.suffix) << r.text;
            EXPECT_EQ(component, r.component) << r.text;
        }
    }
}

TEST_F(French, RealDataBetelgeuseAndHip27989)
{
    const QString data = test::dataDir();
    ASSERT_FALSE(data.isEmpty());
    // The store is shared by the whole library, so its folder is set before anything here reads a
    // catalogue.
    vur::catalog::libraryStore().setFolder(QDir(data).absolutePath().toStdString());
    core::UiTexts texts;
    core::ParamStore settings{test::fixedSettingsEnvironment()};
    InfoLibrary library;
    InfoServices s;
    // The services keep the addresses of these locals, which must live until the last build below.
    s.settings = &settings;
    s.texts = &texts;
    s.library = &library;
    s.instant.Date.Year = 2025;
    s.site.Latitude = 48.85 * Deg;
    // Comes after the date and the latitude are set, because the sidereal time is computed from
    // both records.
    s.instant.SiderealTime = vur::SideralTime(s.instant.Date, s.site);
    vur::ChartObject o;
    o.Kind = 0;
    o.Catalogue = 1;
    o.RightAscension = (5 + 55 / 60.0 + 10.3 / 3600) * Hour;
    o.Declination = (7 + 24 / 60.0 + 25 / 3600.0) * Deg;
    std::strcpy(o.Designation, "SAO 113271");
    ObjectInfo info = BuildObjectInformation(o, s);
    EXPECT_EQ(info.cells[15].text, QStringLiteral("Bételgeuse"));
    EXPECT_EQ(info.cells[16].text, QStringLiteral("alpha Orionis"));
    EXPECT_EQ(info.cells[17].text, QStringLiteral("58 Orionis"));
    EXPECT_EQ(info.cells[29].text, QStringLiteral("39801"));
    EXPECT_EQ(info.cells[30].text, QStringLiteral("2061"));
    EXPECT_FALSE(info.cells[20].text.isEmpty()) << "luminosity class";
    EXPECT_TRUE(info.errors.empty());
    // The same star is now looked up by its Hipparcos number; the position set above is kept.
    o.Catalogue = 17;
    // Clears the whole field first: copying the shorter "27989" over "SAO 113271" alone would
    // leave "3271" behind its terminator.
    std::memset(o.Designation, 0, sizeof o.Designation);
    std::strcpy(o.Designation, "27989");
    info = BuildObjectInformation(o, s);
    EXPECT_TRUE(info.errors.empty());
    // 1 / 6.55 mas = 498 light-years (the parallax of the public file, within 10 %).
    const double ly = QLocale().toDouble(info.cells[21].text.section(QLatin1Char(' '), 0, 0));
    // The cell holds a number, a blank and more text, so only the part before the first blank is
    // read, with the French decimal comma. The expected value follows from 1000 / 6.55 = 152.7
    // parsecs, times 3.26.
    EXPECT_NEAR(ly, 498.0, 50.0) << info.cells[21].text.toStdString();
}

} // namespace
