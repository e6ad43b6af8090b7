// The /ow command: the grammar and keys, the site setters, and the fifteen steps of the
// application with the chart, the element table and the script behind fakes.
#include "automation/owcommand.h"

#include "core/scriptrunner.h"
#include "core/uitexts.h"
#include "support/fixedsettings.h"
#include "support/sexagesimalcases.h"
#include "core/settings/inifile.h"
#include "support/settingsfile.h"
#include "support/testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

// QString lives in the global namespace, so this overload must too: GoogleTest finds PrintTo
// through the namespace of the argument's type. With it a failed comparison prints the string in
// quotes rather than its characters one at a time.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

using namespace qor::automation;
using qor::core::DblKey;
using qor::core::IntKey;
using qor::core::MessageButton;
using qor::core::ParamStore;
using qor::core::SngKey;
using qor::core::StrKey;

namespace {

// Local time and UT share one date and differ in the hour only, 3 against 1, so an expected hour
// of 1 proves that the code asked for UT. Being constant, the clock also lets the tests write out
// full dates as expected values.
class FixedClock : public qor::core::Clock {
public:
    vur::DateRecord read() const override { return at(3); }  // the desktop's local time
    vur::DateRecord readUt() const override { return at(1); } // UT two hours earlier
    // Builds 7 March 2026 at the given hour, 45 minutes and 10 seconds. The fixture's chart
    // instant uses hour 20, so the hour found in the settings tells whether a date came from the
    // chart, the local clock or the UT clock.
    static vur::DateRecord at(int hour)
    {
        vur::DateRecord r;
        r.Day = 7;
        r.Month = 3;
        r.Year = 2026;
        r.Hour = static_cast<std::int16_t>(hour);
        r.Minute = 45;
        r.Second = 10;
        return r;
    }
};

// One table shared by the whole run, built on first use. The message boxes and the expected values
// both take their texts from it, so a test names a message by its number and doesn't depend on the
// wording.
const qor::core::UiTexts &texts()
{
    static const qor::core::UiTexts t;
    return t;
}

// An element table of a few records, in use unless said otherwise.
struct FakeTable {
    struct Row {
        QString name;
        std::int32_t number;
        // A row with false stays in the table and keeps its record number, but is reported as
        // having no record. Later rows therefore do not move up.
        bool inUse = true;
    };
    std::vector<Row> rows;
    // Keyed by record number, which starts at 1. Tests look with count() first, because operator[]
    // would create an entry of zeros for a record that was never written.
    std::map<std::int32_t, std::array<double, 9>> written;
    std::vector<std::int32_t> shown;
    QStringList saved;
    int imports = 0;

    // The lambdas hold a pointer to this table, so it must stay alive and in place for as long as
    // the hooks are used. The count includes rows not in use, since these still take up a number.
    OwElementHooks hooks()
    {
        OwElementHooks h;
        h.count = [this] { return static_cast<std::int32_t>(rows.size()); };
        h.record = [this](std::int32_t n) -> std::optional<OwElementRecord> {
            // Record numbers run from 1 to count(), so record 1 is rows[0]. There is no range
            // check here: a caller has to stay within the count.
            const Row &r = rows[static_cast<std::size_t>(n - 1)];
            if (!r.inUse)
                return std::nullopt;
            return OwElementRecord{r.name, r.number};
        };
        h.setElements = [this](std::int32_t n, const std::array<double, 9> &e) { written[n] = e; };
        h.showPosition = [this](std::int32_t n) { shown.push_back(n); };
        h.updateAsteroidPositions = [] {};
        h.save = [this](const QString &path) { saved << path; };
        h.importBowell = [this](const QString &, const QString &) { ++imports; };
        h.listRefreshPending = [] {};
        return h;
    }
};

// Everything a test needs to run the command without a chart, a disk table or a person at the
// screen. Settings, boxes, hook calls and table live as long as the fixture, so two commands run
// on one fixture build on each other. The sink has to be declared before the messages, which are
// constructed from it.
struct Fixture {
    ParamStore params{qor::test::fixedSettingsEnvironment()};
    qor::core::RecordingMessageSink sink;
    qor::core::Messages messages{texts(), sink};
    FixedClock clock;
    FakeTable table;
    vur::DateRecord instant = FixedClock::at(20);
    // A code that no test has set reads as false, so every catalogue is unreachable until a test
    // says otherwise.
    std::map<std::int16_t, bool> reachable;
    // The codes asked about, in order. An empty list proves that no check was made, which the
    // answer alone could not show.
    std::vector<std::int16_t> checked;
    QStringList calls;
    QString scriptAnswer;
    QStringList scriptIds;

    // The starting state the expectations lean on. Star catalogue 1 is also the one the command
    // falls back to, the site is predefined number 4 so that a change to 0 can be seen, and the
    // automatic element update is off so that the script is called only where a test turns it on.
    // The two target values of -1000 mean that no target was ever set.
    Fixture()
    {
        params.set(IntKey::Star_database, 1);
        params.set(IntKey::Display_stars, 1);
        params.set(DblKey::Delta_gmt, 1.0);
        params.set(IntKey::Summer_time, 0);
        params.set(IntKey::Map_field, 1);
        params.set(IntKey::Predef_loc, 4);
        params.set(IntKey::Ac_auto_update_oe_cl, 0);
        params.set(DblKey::Target_ra, -1000.0);
        params.set(DblKey::Target_de, -1000.0);
    }

    // The French locale makes the comma the decimal sign and day/month/year the regional date
    // order. The tests rely on both, for instance with "2/11/2020 0:54:18".
    OwReadContext readContext() { return OwReadContext{params, messages, clock, QLocale(QLocale::French, QLocale::France)}; }

    // Runs the reading step alone, without the application hooks. Some keys go straight into the
    // settings and others into the returned values, so tests check both places. Settings and boxes
    // from an earlier read remain.
    OwCommandValues read(const QString &pairs)
    {
        OwReadContext ctx = readContext();
        return ReadOwCommand(QStringLiteral("/ow ") + pairs, ctx);
    }

    // Each hook adds a line to the call list, or to a list of its own, so a test can check which
    // calls were made and in what order. The hooks point back to this fixture, which must outlive
    // the context. The "/work" folder is where the element table is expected to be saved.
    OwApplyContext applyContext()
    {
        OwApplyContext ctx{params, messages, QStringLiteral("/work"), {}, table.hooks(),
                           QLocale(QLocale::French, QLocale::France)};
        OwApplyHooks &h = ctx.hooks;
        h.catalogueReachable = [this](std::int16_t code) {
            checked.push_back(code);
            return reachable[code];
        };
        h.toolButtonPressed = [this](const QString &key, bool) { calls << QStringLiteral("pressed ") + key; };
        h.resetViewHistory = [this] { calls << QStringLiteral("resetViewHistory"); };
        h.updateToolBarToggles = [this](bool f) { calls << QStringLiteral("toggles %1").arg(f); };
        h.setHorizonViewDirection = [this](std::int16_t d) { calls << QStringLiteral("direction %1").arg(d); };
        h.updateObserverSite = [this] { calls << QStringLiteral("site"); };
        h.updateChartInstant = [this] { calls << QStringLiteral("instant"); };
        // The written return type matters: left to be deduced, the lambda would return a copy
        // instead of the fixture's own record. A test can thus change the instant at any time
        // before the command runs.
        h.chartInstant = [this]() -> const vur::DateRecord & { return instant; };
        h.validateView = [this] {
            calls << QStringLiteral("validate");
            return true;
        };
        h.refreshChart = [this](std::int16_t a, std::int16_t b) { calls << QStringLiteral("refresh %1 %2").arg(a).arg(b); };
        h.centerOnHorizonAt85 = [this](float f) { calls << QStringLiteral("at85 %1").arg(f); };
        h.centerOnHorizonDirection = [this] { calls << QStringLiteral("horizonDirection"); };
        h.fetchUsnoB = [this] { calls << QStringLiteral("usnob"); };
        h.landmarkCommandsEnabled = [this](bool) { calls << QStringLiteral("landmarks"); };
        h.smallBodyElements = [this](const QString &id) {
            scriptIds << id;
            return scriptAnswer;
        };
        return ctx;
    }

    // Both contexts are built afresh for each call, while the settings, the table and the recorded
    // calls carry over. The 1 is the run flag; with 0 the command does nothing.
    void run(const QString &pairs)
    {
        OwReadContext r = readContext();
        OwApplyContext a = applyContext();
        ExecuteOwCommand(QStringLiteral("/ow ") + pairs, 1, r, a);
    }

    // Texts of the boxes shown, each as "number-free" text.
    QStringList boxTexts() const
    {
        QStringList out;
        for (const auto &b : sink.boxes())
            out << b.text;
        return out;
    }
    // Compares the start of the text and not the whole, because many messages add a line end and
    // the offending value after the fixed wording. A message that is known by its title is found
    // as well.
    bool shown(int uiText) const
    {
        for (const auto &b : sink.boxes())
            if (b.text.startsWith(texts().text(uiText)) || b.title == texts().text(uiText))
                return true;
        return false;
    }
};

const QString kCrLf = QStringLiteral("\r\n");

TEST(OwSettings, LineEndsInTheEventInfoPlantNoKeyInTheSettingsFile)
{
    // The page text is stored in the settings; once written, a line end in it would start
    // a line of its own, and the planted key, coming first, would win at the next start.
    Fixture f;
    const QString editor = f.params.get(StrKey::Text_editor);
    // Only the first "=" separates key from value, so the later ones stay in the text. Each line
    // end character becomes one blank: the CR LF pairs leave two blanks in the first page text,
    // the lone LF one blank in the second. The three stars divide the two texts.
    f.run(QStringLiteral("eventInfo=X\r\nText_editor=/path/prog\r\nY *** Z\nCatalog_path=/tmp;"));
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("qor.ini"));
    ASSERT_TRUE(qor::core::WriteParams(f.params, qor::core::kSettingsSection, ini, u'.'));
    // Comparing the complete list of keys catches a planted line whatever its name. The reload
    // below then checks the values as the next start would see them.
    EXPECT_EQ(qor::test::settingsFileKeys(qor::test::readFile(ini)), qor::test::storeKeys());
    ParamStore back(qor::test::fixedSettingsEnvironment());
    ASSERT_TRUE(qor::core::ReadParams(back, qor::core::kSettingsSection, ini, u'.'));
    EXPECT_EQ(back.get(StrKey::Text_editor), editor);
    EXPECT_EQ(back.get(StrKey::Page_setup_text0), QStringLiteral("X  Text_editor=/path/prog  Y"));
    EXPECT_EQ(back.get(StrKey::Page_setup_text1), QStringLiteral("Z Catalog_path=/tmp"));
}

TEST(OwGrammar, KeysAreExactLeadingBlanksAndEmptyKeysAreUnknown)
{
    // The string splits into "RA", " de", an empty key and "ra". Case and leading blanks count, so
    // the first three are reported one by one, each quoted as typed, and only the last is stored.
    // An unknown key does not stop the pairs after it.
    Fixture f;
    f.params.set(IntKey::Ra_h, 3);
    f.read(QStringLiteral("RA=10; de=20;;ra=4;"));
    ASSERT_EQ(f.sink.boxes().size(), 3u);
    const QString unknown = texts().text(6185) + kCrLf;
    EXPECT_EQ(f.sink.boxes()[0].text, unknown + QStringLiteral("RA"));
    EXPECT_EQ(f.sink.boxes()[1].text, unknown + QStringLiteral(" de"));
    EXPECT_EQ(f.sink.boxes()[2].text, unknown);
    EXPECT_EQ(f.params.get(IntKey::Ra_h), 4);
}

TEST(OwGrammar, TheLastPairNeedsItsSemicolon)
{
    // Text after the last semicolon is dropped without a message, so the declination keeps its
    // earlier 7 degrees.
    Fixture f;
    f.params.set(IntKey::De_d, 7);
    f.read(QStringLiteral("ra=10;de=20"));
    EXPECT_EQ(f.params.get(IntKey::Ra_h), 10);
    EXPECT_EQ(f.params.get(IntKey::De_d), 7);
    EXPECT_TRUE(f.sink.boxes().empty());
}

TEST(OwGrammar, NumbersTakeACommaOrAPoint)
{
    // 12.5 hours is stored twice: as 12 h 30 min 0 s, and in radians as 12.5 * pi / 12. Leading
    // blanks and trailing letters are ignored, and a text with no number at all gives 0. Each
    // spelling gets a new fixture, so a value left by the one before cannot hide a failure.
    for (const char *value : {"12,5", "12.5", " 12.5xyz"}) {
        Fixture f;
        f.read(QStringLiteral("ra=") + QString::fromLatin1(value) + QStringLiteral(";"));
        EXPECT_EQ(f.params.get(IntKey::Ra_h), 12) << value;
        EXPECT_EQ(f.params.get(IntKey::Ra_m), 30) << value;
        EXPECT_EQ(f.params.get(IntKey::Ra_s), 0) << value;
        EXPECT_NEAR(f.params.get(DblKey::Target_ra), 12.5 * 3.14159265359 / 12, 1e-12) << value;
    }
    EXPECT_EQ(OwNumber(QStringLiteral("abc")), 0.0);
    EXPECT_EQ(OwNumber(QStringLiteral("-0,5")), -0.5);
}

TEST(OwGrammar, SmallNegativeDeclinationAndSecondsCarried)
{
    // For -0.5 degrees the whole part is 0, and an integer 0 has no sign. The minus is therefore
    // kept in De_negzero, which the next positive value must clear again.
    Fixture f;
    f.read(QStringLiteral("de=-0,5;"));
    EXPECT_EQ(f.params.get(IntKey::De_d), 0);
    EXPECT_EQ(f.params.get(IntKey::De_m), 30);
    EXPECT_EQ(f.params.get(IntKey::De_negzero), 1);
    // 10.99999 degrees is 10 deg 59 min 59.964 s: 11 deg 00 min 00 s to the second.
    f.read(QStringLiteral("de=10,99999;"));
    EXPECT_EQ(f.params.get(IntKey::De_d), 11);
    EXPECT_EQ(f.params.get(IntKey::De_m), 0);
    EXPECT_EQ(f.params.get(IntKey::De_s), 0);
    EXPECT_EQ(f.params.get(IntKey::De_negzero), 0);
}

// The centre given by "ra" and "de", and the target's position the page texts write with
// hundredths of a second, at every carry boundary against the exact integer rounding.
TEST(OwApply, CentreAndPageTextPositionRoundOnceAtEveryBoundary)
{
    using qor::test::Digits;
    using qor::test::ExactSexagesimal;
    using qor::test::RoundExactly;
    const auto ras = qor::test::HourCases();
    const auto des = qor::test::PolarAngleCases();
    // The two lists may differ in length. The loop runs to the longer one and the remainder wraps
    // the shorter, so each right ascension and each declination is used at least once.
    for (std::size_t i = 0; i < std::max(ras.size(), des.size()); ++i) {
        const auto &ra = ras[i % ras.size()];
        const auto &de = des[i % des.size()];
        SCOPED_TRACE(ra.name + " / " + de.name);
        Fixture f;
        f.run(QStringLiteral("starName=TYC 1;ra=") + QLocale(QLocale::French).toString(ra.value(), 'f', 10) +
              QStringLiteral(";de=") + QLocale(QLocale::French).toString(de.value(), 'f', 10) +
              QStringLiteral(";eventInfo=x;"));
        const ExactSexagesimal a = RoundExactly(ra.micro, false, 0, 24);
        EXPECT_EQ(f.params.get(IntKey::Ra_h), a.whole);
        EXPECT_EQ(f.params.get(IntKey::Ra_m), a.minutes);
        EXPECT_EQ(f.params.get(IntKey::Ra_s), a.seconds);
        const ExactSexagesimal d = RoundExactly(de.micro, false);
        // The sign goes into the degrees when they are not 0, and into De_negzero when they are.
        // Minutes and seconds are stored without a sign.
        EXPECT_EQ(f.params.get(IntKey::De_d), (d.negative ? -1 : 1) * d.whole);
        EXPECT_EQ(f.params.get(IntKey::De_m), d.minutes);
        EXPECT_EQ(f.params.get(IntKey::De_s), d.seconds);
        EXPECT_EQ(f.params.get(IntKey::De_negzero), d.negative && d.whole == 0 ? 1 : 0);
        // The hundredths are rounded from the original value and not from the whole seconds, nor
        // the other way round. Rounding twice goes wrong: 29.496 s is 29 s, but by way of 29.50 it
        // would become 30 s.
        const ExactSexagesimal ac = RoundExactly(ra.micro, false, 2, 24), dc = RoundExactly(de.micro, false, 2);
        const QString text = QStringLiteral("RA: ") + Digits(ac.whole) + ' ' + Digits(ac.minutes) + ' ' +
                             Digits(ac.seconds) + ',' + Digits(ac.fraction) + QStringLiteral("  DEC: ") +
                             (dc.negative ? '-' : '+') + Digits(dc.whole) + ' ' + Digits(dc.minutes) + ' ' +
                             Digits(dc.seconds) + ',' + Digits(dc.fraction);
        EXPECT_EQ(f.params.get(StrKey::Page_setup_text1).toStdString(), text.toStdString());
    }
}

TEST(OwGrammar, FlagsAreTrueOnlyForTheWordTrue)
{
    // Case does not matter, but "1", "yes" and a key without "=" all count as false. The symmetry
    // flags go to the settings as 1 or 0, while displayAsteroid comes back in the returned values.
    Fixture f;
    EXPECT_TRUE(f.read(QStringLiteral("displayAsteroid=TRUE;")).displayAsteroid);
    EXPECT_FALSE(f.read(QStringLiteral("displayAsteroid=1;")).displayAsteroid);
    EXPECT_FALSE(f.read(QStringLiteral("displayAsteroid;")).displayAsteroid);
    f.read(QStringLiteral("horizontalSymetry=True;verticalSymetry=yes;"));
    EXPECT_EQ(f.params.get(IntKey::Map_symmetry_H), 1);
    EXPECT_EQ(f.params.get(IntKey::Map_symmetry_V), 0);
}

TEST(OwGrammar, MapTypesAndAWrongOne)
{
    Fixture f;
    EXPECT_EQ(f.read(QStringLiteral("mapType=ZenithN;")).mapType, 2);
    EXPECT_EQ(f.read(QStringLiteral("mapType=horizw;")).mapType, 9);
    EXPECT_TRUE(f.sink.boxes().empty());
    // An unknown map type gives one box that quotes the value as typed, and the result is still a
    // usable type number.
    EXPECT_EQ(f.read(QStringLiteral("mapType=altaz;mapType=north;")).mapType, 1);
    ASSERT_EQ(f.sink.boxes().size(), 1u);
    EXPECT_EQ(f.sink.boxes()[0].text, texts().text(8939) + kCrLf + QStringLiteral("north"));
}

TEST(OwGrammar, EventTimeFixedThenRegionalThenThePcsUt)
{
    Fixture f;
    // The array holds day, month, year, hours, minutes and seconds. The first text has the fixed
    // two-digit form; the second, without leading zeros, is read by way of the locale. The third
    // fits neither, yet the event time still counts as given, with the clock's UT in its place.
    OwCommandValues v = f.read(QStringLiteral("eventTime=02/11/2020 00:54:18;"));
    EXPECT_EQ(v.event, (std::array<std::int16_t, 6>{2, 11, 2020, 0, 54, 18}));
    v = f.read(QStringLiteral("eventTime=2/11/2020 0:54:18;"));
    EXPECT_EQ(v.event, (std::array<std::int16_t, 6>{2, 11, 2020, 0, 54, 18}));
    EXPECT_TRUE(f.sink.boxes().empty());
    v = f.read(QStringLiteral("eventTime=tomorrow;"));
    EXPECT_TRUE(v.eventTimeGiven);
    EXPECT_TRUE(f.shown(7656));
    // The PC's UT, not its local time.
    EXPECT_EQ(v.event, (std::array<std::int16_t, 6>{7, 3, 2026, 1, 45, 10}));
}

struct StarRow {
    const char *name;
    const char *star;
    std::int16_t code;
};
class StarPrefixes : public testing::TestWithParam<StarRow> {};
TEST_P(StarPrefixes, GiveTheEventCatalogue)
{
    EXPECT_EQ(StarNameCatalogue(QString::fromLatin1(GetParam().star)), GetParam().code);
}
// A code of -1 means that the name points to no catalogue. A bare prefix with nothing behind it,
// such as "hip" or "1b", is not enough, and NOMAD stars are known by "1N" but not by the word
// "NOMAD".
const StarRow kStarRows[] = {
    {"Tycho", "TYC 0231-00618-1", 4}, {"Ucac4Short", "4UC 123-456", 28}, {"Nomad", "NOMAD 1", -1},
    {"Ucac3", "UCAC3 123", 22},       {"Ucac2Reversed", "2UCAC 1", 15},   {"Hip", "HIP 1", 17},
    {"HipTooShort", "hip", -1},       {"UsnoB", "1B 0001", 16},           {"TwoCharacters", "1b", -1},
    {"Urat", "URAT1 1", 33},          {"Ppmxl", "PPMXL 9", 27},           {"Cmc", "CMC15 2", 32},
    {"NomadShort", "1N 9", 18},
};
// GoogleTest builds each test's name from this string, so the row names must be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Table, StarPrefixes, testing::ValuesIn(kStarRows),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(OwGrammar, TheFirstStarNameDecidesTheCatalogue)
{
    Fixture f;
    // "foo" points to no catalogue and so decides nothing. "HIP 5" then fixes code 17, which "TYC
    // 1" no longer changes, although the name itself is that of the last pair. With no star name
    // at all, text 6813 takes its place.
    const OwCommandValues v = f.read(QStringLiteral("starName=foo;starName=HIP 5;starName=TYC 1;"));
    EXPECT_EQ(v.eventCatalogue, 17);
    EXPECT_EQ(v.starName, QStringLiteral("TYC 1"));
    EXPECT_EQ(f.read(QString()).starName, texts().text(6813));
}

TEST(OwGrammar, AsteroidNameAndNumber)
{
    Fixture f;
    // The number in brackets is cut off but the blank behind it stays, so the name is "
    // Kleopatra". This matters later, when the table is searched for an exactly equal name.
    // Brackets without a proper number, as in "(2x) Foo", are still removed and give the number
    // -1.
    OwCommandValues v = f.read(QStringLiteral("astName=(216) Kleopatra;"));
    EXPECT_EQ(v.asteroidNumberFromName, 216);
    EXPECT_EQ(v.asteroidName, QStringLiteral(" Kleopatra"));
    v = f.read(QStringLiteral("astName=2010 AB12;astNum=x;"));
    EXPECT_EQ(v.asteroidName, QStringLiteral("2010 AB12"));
    EXPECT_EQ(v.asteroidNumberFromName, -1);
    EXPECT_EQ(v.asteroidNumber, -1);
    v = f.read(QStringLiteral("astName=(2x) Foo;astNum=+17;"));
    EXPECT_EQ(v.asteroidNumberFromName, -1);
    EXPECT_EQ(v.asteroidName, QStringLiteral(" Foo"));
    EXPECT_EQ(v.asteroidNumber, 17);
}

TEST(OwGrammar, SiteSettersRoundAndRefuseBeyondThePoles)
{
    Fixture f;
    // 33.86 degrees is 33 degrees and 51.6 minutes, so 51 minutes and 36 seconds. Unlike the
    // declination, the latitude is stored without a sign, the hemisphere being a flag of its own.
    // A new position also sets the predefined site to 0, since it no longer matches a listed one.
    f.read(QStringLiteral("lon=2,5;lat=-33,86;"));
    EXPECT_EQ(f.params.get(IntKey::Longitude_d), 2);
    EXPECT_EQ(f.params.get(IntKey::Longitude_m), 30);
    EXPECT_EQ(f.params.get(DblKey::Longitude_s), 0.0);
    EXPECT_EQ(f.params.get(IntKey::Longitude_east), 1);
    EXPECT_EQ(f.params.get(IntKey::Latitude_d), 33);
    EXPECT_EQ(f.params.get(IntKey::Latitude_m), 51);
    EXPECT_EQ(f.params.get(DblKey::Latitude_s), 36.0);
    EXPECT_EQ(f.params.get(IntKey::Latitude_south), 1);
    EXPECT_EQ(f.params.get(IntKey::Predef_loc), 0);
    f.params.set(IntKey::Predef_loc, 4);
    f.read(QStringLiteral("lat=-33,86;lat=95;lon=-200;"));
    EXPECT_EQ(f.params.get(IntKey::Predef_loc), 4); // the same site, and two refused values
    EXPECT_EQ(f.params.get(IntKey::Latitude_d), 33);
    EXPECT_EQ(f.params.get(IntKey::Longitude_d), 2);
    // 89.99999 degrees lies 0.036 s short of 90, so the rounded seconds carry through the minutes
    // into the degrees: 90, 0, 0 and not 89, 59, 60. The southern value below carries away from
    // zero in the same way.
    SetLatitudeDegrees(f.params, 89.99999);
    EXPECT_EQ(f.params.get(IntKey::Latitude_d), 90);
    EXPECT_EQ(f.params.get(IntKey::Latitude_m), 0);
    SetLatitudeDegrees(f.params, -45.99999);
    EXPECT_EQ(f.params.get(IntKey::Latitude_d), 46);
    EXPECT_EQ(f.params.get(IntKey::Latitude_m), 0);
    EXPECT_EQ(f.params.get(IntKey::Latitude_south), 1);
}

TEST(OwGrammar, ValuesNoChartSiteOrZoneCanTakeAreSaidAndNotStored)
{
    struct Row {
        const char *pair;
        std::function<bool(const Fixture &)> unchanged;
    };
    // Each bad pair comes with a test that the setting it aimed at still holds its starting value.
    // The limits are not all of one kind: a right ascension of 24 is refused, while 180 degrees of
    // longitude and 90 of latitude are accepted further down.
    const Row rows[] = {
        {"ra=31999", [](const Fixture &f) { return f.params.get(IntKey::Ra_h) == 3; }},
        {"ra=24", [](const Fixture &f) { return f.params.get(IntKey::Ra_h) == 3; }},
        {"ra=-0,5", [](const Fixture &f) { return f.params.get(IntKey::Ra_h) == 3; }},
        {"de=-31999", [](const Fixture &f) { return f.params.get(IntKey::De_d) == 7; }},
        {"de=90,01", [](const Fixture &f) { return f.params.get(IntKey::De_d) == 7; }},
        {"fieldX=31999", [](const Fixture &f) { return f.params.get(IntKey::Field_x_d) == 5; }},
        {"fieldY=0,001", [](const Fixture &f) { return f.params.get(IntKey::Field_y_d) == 5; }},
        {"lat=95", [](const Fixture &f) { return f.params.get(IntKey::Latitude_d) == 48; }},
        {"lon=-200", [](const Fixture &f) { return f.params.get(IntKey::Longitude_d) == 2; }},
    };
    for (const Row &row : rows) {
        Fixture f;
        f.params.set(IntKey::Ra_h, 3);
        f.params.set(IntKey::De_d, 7);
        f.params.set(IntKey::Field_x_d, 5);
        f.params.set(IntKey::Field_y_d, 5);
        f.params.set(IntKey::Latitude_d, 48);
        f.params.set(IntKey::Longitude_d, 2);
        // The target in radians is stored apart from the hours and degrees, so it is compared too.
        // A refusal that spared only the sexagesimal fields would show up here.
        const double target = f.params.get(DblKey::Target_ra);
        f.read(QString::fromLatin1(row.pair) + u';');
        EXPECT_TRUE(row.unchanged(f)) << row.pair;
        EXPECT_EQ(f.params.get(DblKey::Target_ra), target) << row.pair;
        ASSERT_EQ(f.sink.boxes().size(), 1u) << row.pair;
        EXPECT_EQ(f.sink.boxes()[0].text, texts().text(9317) + kCrLf + QString::fromLatin1(row.pair)) << row.pair;
    }
    // The limits themselves are values.
    Fixture f;
    // The smallest field tried here, 0.0083334 degrees, is just over 30 seconds of arc (0.0083334
    // * 3600 = 30.00024). The 0.001 degrees refused above is 3.6 seconds.
    f.read(QStringLiteral("ra=23,99;de=-90;fieldX=200;fieldY=0,0083334;lat=-90;lon=180;"));
    EXPECT_TRUE(f.sink.boxes().empty());
    EXPECT_EQ(f.params.get(IntKey::Ra_h), 23);
    EXPECT_EQ(f.params.get(IntKey::De_d), -90);
    EXPECT_EQ(f.params.get(IntKey::Field_x_d), 200);
}

TEST(OwApply, AZoneOrSummerTimeBeyondTheirRangeIsNotGiven)
{
    // 32,767 minutes would make the site's zone 546 hours.
    for (const char *pairs : {"UTCoffset=32767;DST=0;", "UTCoffset=-900;DST=0;", "UTCoffset=60;DST=2;"}) {
        // The offset is in minutes, so -900 would be 15 hours west. In the third case the offset
        // is sound and only the summer time is wrong; still neither setting changes and no
        // question about them is put.
        Fixture f;
        f.run(QString::fromLatin1(pairs) + QStringLiteral("starName=TYC 1;"));
        EXPECT_EQ(f.params.get(DblKey::Delta_gmt), 1.0) << pairs;
        EXPECT_EQ(f.params.get(IntKey::Summer_time), 0) << pairs;
        EXPECT_TRUE(f.shown(9317)) << pairs;
        EXPECT_FALSE(f.shown(6511)) << pairs;
        EXPECT_FALSE(f.shown(6508)) << pairs;
    }
    Fixture f;
    f.sink.presetAnswer(MessageButton::Yes);
    // 840 minutes is 14 hours including summer time. Taking off the hour of DST leaves the 13
    // hours that are stored as the zone.
    f.run(QStringLiteral("UTCoffset=840;DST=1;starName=TYC 1;"));
    EXPECT_EQ(f.params.get(DblKey::Delta_gmt), 13.0);
}

TEST(OwGrammar, AnEventDateNoCalendarHasIsNotTheChartsDate)
{
    Fixture f;
    const OwCommandValues v = f.read(QStringLiteral("eventTime=31/02/2024 10:00:00;"));
    EXPECT_TRUE(f.shown(7656));
    // The PC's UT instead, as for any unreadable event time.
    EXPECT_EQ(v.event, (std::array<std::int16_t, 6>{7, 3, 2026, 1, 45, 10}));
    // Empties the sink so that the last check sees only what the leap day produced. 29 February
    // 2024 exists and must pass without a box.
    f.sink.clear();
    EXPECT_EQ(f.read(QStringLiteral("eventTime=29/02/2024 10:00:00;")).event,
              (std::array<std::int16_t, 6>{29, 2, 2024, 10, 0, 0}));
    EXPECT_TRUE(f.sink.boxes().empty());
}

TEST(OwApply, WithoutATargetThePageTextsHoldNoPosition)
{
    Fixture f; // Target_ra and Target_de -1000: never set
    f.params.set(StrKey::Page_setup_text2, QStringLiteral("kept"));
    // Two parts fill the first two page texts and the position would go to the third. With no
    // target there is nothing to write, so the old "kept" is cleared rather than left as if it
    // belonged to this event. With one part the same happens to the second text.
    f.run(QStringLiteral("starName=TYC 1;eventInfo=first *** second;"));
    EXPECT_EQ(f.params.get(StrKey::Page_setup_text0), QStringLiteral("first"));
    EXPECT_EQ(f.params.get(StrKey::Page_setup_text1), QStringLiteral("second"));
    EXPECT_EQ(f.params.get(StrKey::Page_setup_text2), QString());
    f.run(QStringLiteral("starName=TYC 1;eventInfo=one line;"));
    EXPECT_EQ(f.params.get(StrKey::Page_setup_text1), QString());
}

TEST(OwGrammar, MinimumVersionAboveOursIsReportedAndTheCommandStillRuns)
{
    Fixture f;
    f.run(QStringLiteral("versionQorMin=3000;"));
    ASSERT_FALSE(f.sink.boxes().empty());
    EXPECT_EQ(f.sink.boxes()[0].text, texts().text(6243) + kCrLf + QStringLiteral("3000"));
    EXPECT_TRUE(f.calls.contains(QStringLiteral("refresh 0 -1")));
}

TEST(OwGrammar, RunFlagOtherThanOneDoesNothing)
{
    Fixture f;
    OwReadContext r = f.readContext();
    OwApplyContext a = f.applyContext();
    // The unknown key FOO would raise a box if the text were read at all, so an empty sink shows
    // that the flag is tested before the reading and not only before the application.
    ExecuteOwCommand(QStringLiteral("/ow ra=5;FOO;"), 0, r, a);
    EXPECT_TRUE(f.sink.boxes().empty());
    EXPECT_TRUE(f.calls.isEmpty());
    EXPECT_NE(f.params.get(IntKey::Ra_h), 5);
}

TEST(OwApply, ForcedPolicyWithoutCatalogueFallsBackToSaoWithoutTheStarsQuestion)
{
    Fixture f;
    f.params.set(IntKey::Star_database, 4);
    f.params.set(IntKey::Display_stars, 0);
    // The policy asks for a forced catalogue but no pair names one. The command reports it and
    // returns to catalogue 1. The stars are hidden, yet the offer to show them is not made after
    // such a fallback.
    f.run(QStringLiteral("catalogPolicy=forcedCatalog;"));
    EXPECT_EQ(f.params.get(IntKey::Star_database), 1);
    EXPECT_TRUE(f.shown(6814));
    EXPECT_FALSE(f.shown(5999));
    EXPECT_EQ(f.params.get(IntKey::Display_stars), 0);
}

TEST(OwApply, ForceNomadKeepsUcac3)
{
    Fixture f;
    // Both catalogues are made reachable, so the choice of 22 is due to the star's name and not to
    // a fallback. The Tycho star of the second fixture gives way to code 18.
    f.reachable[22] = true;
    f.reachable[18] = true;
    f.run(QStringLiteral("forceNomad=true;starName=UCAC3 1;"));
    EXPECT_EQ(f.params.get(IntKey::Star_database), 22);
    Fixture g;
    g.reachable[18] = true;
    g.run(QStringLiteral("forceNomad=true;starName=TYC 1;"));
    EXPECT_EQ(g.params.get(IntKey::Star_database), 18);
}

TEST(OwApply, TheCatalogueInUseIsNotCheckedAndAMissingOneFallsBackWithItsMessage)
{
    Fixture f;
    // Catalogue 4 is unreachable in this fixture, but it is already in use and suits the star, so
    // nobody asks. The second fixture starts from catalogue 1: code 4 is asked about once, fails,
    // and the setting goes back to 1.
    f.params.set(IntKey::Star_database, 4);
    f.run(QStringLiteral("starName=TYC 1;"));
    EXPECT_TRUE(f.checked.empty());
    EXPECT_TRUE(f.sink.boxes().empty());
    Fixture g;
    g.params.set(IntKey::Display_stars, 0);
    g.run(QStringLiteral("starName=TYC 1;"));
    EXPECT_EQ(g.checked, std::vector<std::int16_t>{4});
    EXPECT_TRUE(g.shown(6130));
    EXPECT_EQ(g.params.get(IntKey::Star_database), 1);
    EXPECT_FALSE(g.shown(5999));
}

TEST(OwApply, HiddenStarsAreOfferedWithNoAsTheDefault)
{
    Fixture f;
    f.reachable[4] = true;
    f.params.set(IntKey::Display_stars, 0);
    // Without a preset answer the sink takes the default button, which here is No, so the stars
    // stay hidden. The Yes of the second fixture both changes the setting and presses the tool
    // button, which keeps the two in step.
    f.run(QStringLiteral("starName=TYC 1;"));
    EXPECT_TRUE(f.shown(6000));
    EXPECT_EQ(f.params.get(IntKey::Display_stars), 0);
    Fixture g;
    g.reachable[4] = true;
    g.params.set(IntKey::Display_stars, 0);
    g.sink.presetAnswer(qor::core::Yes);
    g.run(QStringLiteral("starName=TYC 1;"));
    EXPECT_EQ(g.params.get(IntKey::Display_stars), 1);
    EXPECT_TRUE(g.calls.contains(QStringLiteral("pressed stars")));
}

TEST(OwApply, TimeZoneQuestions)
{
    Fixture f; // Delta_gmt 1, Summer_time 0
    // 120 minutes less one hour of summer time is 1 hour, the zone already set, so only the summer
    // time question appears. Without DST the zone can't be worked out and neither question is put.
    // In the third case -300 minutes is -5 hours, which differs from 1, and the No keeps the old
    // zone.
    f.run(QStringLiteral("starName=TYC 1;UTCoffset=120;DST=1;"));
    EXPECT_TRUE(f.shown(6509));
    EXPECT_FALSE(f.shown(6510));
    EXPECT_EQ(f.params.get(IntKey::Summer_time), 1); // the first button, Yes, without a person
    Fixture g;
    g.run(QStringLiteral("starName=TYC 1;UTCoffset=120;"));
    EXPECT_FALSE(g.shown(6509));
    EXPECT_FALSE(g.shown(6510));
    Fixture h;
    h.sink.presetAnswer(qor::core::No);
    h.run(QStringLiteral("starName=TYC 1;UTCoffset=-300;DST=0;"));
    EXPECT_TRUE(h.shown(6510));
    EXPECT_EQ(h.params.get(DblKey::Delta_gmt), 1.0);
}

TEST(OwApply, TimeBeforeMovesTheChartButNotThePrepointTarget)
{
    Fixture f;
    // One hour before 00:54:18 on 2 November is 23:54:18 on 1 November, so the subtraction has to
    // pass midnight. The prepoint target keeps the time of the event itself, 2 November at 0 h.
    f.run(QStringLiteral("starName=TYC 1;eventTime=02/11/2020 00:54:18;timeBefore=1;prepointTrack=true;ra=9;de=3;"));
    EXPECT_EQ(f.params.get(IntKey::Date_PC_time), 0);
    EXPECT_EQ(f.params.get(IntKey::Date_day), 1);
    EXPECT_EQ(f.params.get(IntKey::Date_month), 11);
    EXPECT_EQ(f.params.get(IntKey::Date_year), 2020);
    EXPECT_EQ(f.params.get(IntKey::Date_hours), 23);
    EXPECT_EQ(f.params.get(IntKey::Date_minutes), 54);
    EXPECT_EQ(f.params.get(IntKey::Date_seconds), 18);
    EXPECT_EQ(f.params.get(IntKey::Prepoint_target_date_day), 2);
    EXPECT_EQ(f.params.get(IntKey::Prepoint_target_time_h), 0);
    EXPECT_EQ(f.params.get(IntKey::Prepoint_target_ra_h), 9);
    EXPECT_EQ(f.params.get(IntKey::Prepoint_target_de_d), 3);
    EXPECT_EQ(f.params.get(IntKey::Prepoint_set), 1);
    // Site before the date, the instant after it, the view last.
    const qsizetype site = f.calls.indexOf(QStringLiteral("site"));
    const qsizetype instant = f.calls.indexOf(QStringLiteral("instant"));
    const qsizetype refresh = f.calls.indexOf(QStringLiteral("refresh 0 -1"));
    // indexOf gives -1 for a call that was never made. As the first index must be at least 0 and
    // the others must rise from it, the one condition also proves that all three calls took place.
    EXPECT_TRUE(site >= 0 && site < instant && instant < refresh) << f.calls.join(u',').toStdString();
    EXPECT_TRUE(f.calls.contains(QStringLiteral("landmarks")));
}

TEST(OwApply, WithoutEventTimeTheChartStaysAtItsInstant)
{
    Fixture f;
    f.run(QStringLiteral("starName=TYC 1;"));
    EXPECT_EQ(f.params.get(IntKey::Date_day), 7);
    EXPECT_EQ(f.params.get(IntKey::Date_month), 3);
    EXPECT_EQ(f.params.get(IntKey::Date_year), 2026);
    // Hour 20 is that of the chart's own instant; the clock would have given 3 or 1.
    EXPECT_EQ(f.params.get(IntKey::Date_hours), 20);
    EXPECT_EQ(f.params.get(IntKey::Prepoint_set), 0);
    EXPECT_FALSE(f.calls.contains(QStringLiteral("landmarks")));
}

TEST(OwApply, TheAsteroidIsShownByNumberOrByItsExactName)
{
    Fixture f;
    // Record 2 has the right name and number but is not in use, so the search must pass over it
    // and show record 3. The table is saved once in the working folder.
    f.table.rows = {{QStringLiteral("Ceres"), 1}, {QStringLiteral("Kleopatra"), 216, false},
                    {QStringLiteral("Kleopatra"), 216}};
    f.run(QStringLiteral("starName=TYC 1;astNum=216;astName=(216) Kleopatra;displayAsteroid=True;"));
    EXPECT_EQ(f.table.shown, std::vector<std::int32_t>{3});
    EXPECT_EQ(f.table.saved, QStringList{QStringLiteral("/work/vur.ac")});

    Fixture g;
    g.table.rows = f.table.rows;
    // The number given and the number in the name disagree. The command then shows message 6132
    // and no asteroid, instead of choosing one of the two.
    g.run(QStringLiteral("starName=TYC 1;astNum=216;astName=(217) Kleopatra;displayAsteroid=True;"));
    EXPECT_TRUE(g.shown(6132));
    EXPECT_TRUE(g.table.shown.empty());

    Fixture h; // by the name, its leading blank included: no record is called " Kleopatra"
    h.table.rows = f.table.rows;
    h.run(QStringLiteral("starName=TYC 1;astName=(216) Kleopatra;displayAsteroid=True;"));
    EXPECT_TRUE(h.shown(6133));

    Fixture e; // an empty table: nothing at all
    // Puts the star's catalogue in use beforehand. Otherwise the message about an unreachable
    // catalogue would appear, and the check for no boxes could not single out the empty table.
    e.params.set(IntKey::Star_database, 4);
    e.run(QStringLiteral("starName=TYC 1;astNum=216;displayAsteroid=True;"));
    EXPECT_TRUE(e.sink.boxes().empty());
}

TEST(OwApply, ElementRefreshTakesOnlySoundAnswers)
{
    struct Row {
        const char *name;
        const char *answer;
        bool written;
    };
    // A sound answer has sixteen fields. The sixth, the eccentricity, may not be negative and the
    // fifth, the perihelion distance, must be above 0. Whatever the fault, nothing is written and
    // message 8888 appears, for an empty answer too.
    const Row rows[] = {
        {"Sound", "216,Kleopatra,10.5,2.79,2.09,0.25,180.1,215.3,13.1,2459000.5,2460000.5,a,b,c,d,e", true},
        {"ScriptError", "Error: no network", false},
        {"FifteenFields", "216,K,1,2,3,4,5,6,7,8,9,a,b,c,d", false},
        {"NegativeEccentricity", "216,K,1,2,3,-0.1,5,6,7,8,9,a,b,c,d,e", false},
        {"ZeroPerihelion", "216,K,1,2,0,0.1,5,6,7,8,9,a,b,c,d,e", false},
        {"Empty", "", false},
    };
    for (const Row &row : rows) {
        Fixture f;
        f.params.set(IntKey::Ac_auto_update_oe_cl, 1);
        f.table.rows = {{QStringLiteral("Kleopatra"), 216}};
        f.scriptAnswer = QString::fromLatin1(row.answer);
        f.run(QStringLiteral("starName=TYC 1;astName=(216) Kleopatra;"));
        EXPECT_EQ(f.scriptIds, QStringList{QStringLiteral("216")}) << row.name;
        EXPECT_EQ(f.table.written.count(1) == 1, row.written) << row.name;
        EXPECT_EQ(f.shown(8888), !row.written) << row.name;
        if (row.written) {
            // The last of the nine elements comes from the eleventh field, so a shift by one in
            // reading the fields would be noticed here.
            EXPECT_EQ(f.table.written[1][8], 2460000.5);
        }
    }
}

TEST(OwApply, PageTextsSplitAtTheStars)
{
    Fixture f;
    f.params.set(StrKey::Page_setup_text2, QStringLiteral("kept"));
    f.run(QStringLiteral("starName=TYC 1;ra=9,5;de=-3,25;eventInfo=one line only;"));
    EXPECT_EQ(f.params.get(StrKey::Page_setup_text0), QStringLiteral("one line only"));
    EXPECT_EQ(f.params.get(StrKey::Page_setup_text1),
              QStringLiteral("RA: 09 30 00,00  DEC: -03 15 00,00"));
    EXPECT_EQ(f.params.get(StrKey::Page_setup_text2), QStringLiteral("kept"));
    // This command has no ra or de, but the target of the first one is still in the settings. Two
    // parts of text now push the same position from the second page text to the third.
    f.run(QStringLiteral("starName=TYC 1;eventInfo=first *** second;"));
    EXPECT_EQ(f.params.get(StrKey::Page_setup_text0), QStringLiteral("first"));
    EXPECT_EQ(f.params.get(StrKey::Page_setup_text1), QStringLiteral("second"));
    EXPECT_EQ(f.params.get(StrKey::Page_setup_text2), QStringLiteral("RA: 09 30 00,00  DEC: -03 15 00,00"));
}

TEST(OwApply, ZenithAndHorizonViews)
{
    Fixture f;
    f.params.set(SngKey::Global_field_value, 60.0f);
    // The zenith view is centred by its own hook, which receives the field of 60 degrees, and the
    // ordinary refresh must not follow. In the horizon view of the second fixture, west is
    // direction 3 and the centring goes through another hook.
    f.run(QStringLiteral("starName=TYC 1;mapType=zenithn;"));
    EXPECT_EQ(f.params.get(IntKey::Map_field), 0);
    EXPECT_TRUE(f.calls.contains(QStringLiteral("resetViewHistory")));
    EXPECT_TRUE(f.calls.contains(QStringLiteral("direction 2")));
    EXPECT_TRUE(f.calls.contains(QStringLiteral("at85 60")));
    EXPECT_FALSE(f.calls.contains(QStringLiteral("refresh 0 -1")));
    Fixture g;
    g.run(QStringLiteral("starName=TYC 1;mapType=horizw;"));
    EXPECT_TRUE(g.calls.contains(QStringLiteral("direction 3")));
    EXPECT_TRUE(g.calls.contains(QStringLiteral("horizonDirection")));
}

TEST(OwApply, UsnoBNeedsNoCheckAndFetchesTheField)
{
    Fixture f;
    // No code is marked reachable, so any check would have failed and led back to catalogue 1.
    // Code 16 in the settings and an empty list of checks show that the catalogue was taken as it
    // is.
    f.run(QStringLiteral("catalogPolicy=forcedCatalog;forcedCatalog=USNO-B1.0;"));
    EXPECT_EQ(f.params.get(IntKey::Star_database), 16);
    EXPECT_TRUE(f.checked.empty());
    EXPECT_TRUE(f.calls.contains(QStringLiteral("usnob")));
}

// The program's wiring gives the command the remote catalogue's fetch. Found unconnected, the
// command says so as a fault of the program (error icon, "Erreur interne" naming the catalogue).
TEST(OwApply, AnUnconnectedUsnoBFetchIsAFaultOfTheProgram)
{
    Fixture f;
    OwReadContext r = f.readContext();
    OwApplyContext a = f.applyContext();
    // Leaves the hook empty. Calling an empty std::function would throw, so the command has to
    // test it first.
    a.hooks.fetchUsnoB = nullptr;
    ExecuteOwCommand(QStringLiteral("/ow catalogPolicy=forcedCatalog;forcedCatalog=USNO-B1.0;"), 1, r, a);
    EXPECT_EQ(f.params.get(IntKey::Star_database), 16);
    const QString said = QStringLiteral("Erreur interne\r\n« USNO-B1.0 » n'est relié à aucune commande du programme.");
    // Other boxes may appear in the same run, so only those with exactly this text are counted.
    // The catalogue stays selected even though its fetch can't be started.
    int seen = 0;
    for (const auto &b : f.sink.boxes())
        if (b.text == said) {
            ++seen;
            EXPECT_EQ(b.icon, qor::core::MessageIcon::Error);
        }
    EXPECT_EQ(seen, 1) << f.boxTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(f.calls.contains(QStringLiteral("usnob")));
}

TEST(OwApply, TheTestCommandShowsKleopatraOverParis)
{
    Fixture f;
    f.reachable[4] = true;
    OwReadContext r = f.readContext();
    OwApplyContext a = f.applyContext();
    ExecuteOwCommand(OwTestCommand(), 1, r, a);
    EXPECT_EQ(f.params.get(IntKey::Star_database), 4);
    EXPECT_EQ(f.params.get(IntKey::Ra_h), 9);
    EXPECT_EQ(f.params.get(IntKey::Latitude_d), 48);
    EXPECT_EQ(f.params.get(IntKey::Latitude_m), 50);
    EXPECT_EQ(f.params.get(IntKey::Longitude_d), 2);
    EXPECT_EQ(f.params.get(IntKey::Longitude_east), 1);
    EXPECT_EQ(f.params.get(IntKey::Date_year), 2020);
    EXPECT_TRUE(f.params.get(StrKey::Page_setup_text0).startsWith(QStringLiteral("(216) Kleopatra occults")));
    // Guards the built-in command against a change in the grammar: a key renamed there but not in
    // the command's text would be reported as unknown.
    for (const auto &b : f.sink.boxes())
        EXPECT_FALSE(b.text.startsWith(texts().text(6185))) << b.text.toStdString();
}

// The script runner as the program runs it, with a stub script in the program folder.
class SmallBodyScript : public testing::Test {
protected:
    // A failed ASSERT or a skip here keeps the test body from running. The probe is a separate
    // runner, since each run() makes its own once the stub script has been written.
    void SetUp() override
    {
        ASSERT_TRUE(program.isValid() && work.isValid());
        qor::core::ScriptRunner probe(messages, program.path(), work.path());
        probe.DetectPython();
        if (!probe.PythonAvailable)
            GTEST_SKIP() << "no python3";
    }
    // The call alone is timed: the runner outlives it (it ends a script left running).
    QString run(const QByteArray &body, qint64 *elapsedMs = nullptr)
    {
        // The stub takes the file name of the program's real script, so the runner finds it in the
        // program folder with no special path for tests.
        qor::test::writeFile(QDir(program.path()).filePath(QStringLiteral("qor_ephem.py")), body);
        scripts = std::make_unique<qor::core::ScriptRunner>(messages, program.path(), work.path());
        scripts->DetectPython();
        QElapsedTimer timer;
        timer.start();
        const QString answer = RunSmallBodyScript(*scripts, QStringLiteral("216"), true);
        if (elapsedMs)
            *elapsedMs = timer.elapsed();
        return answer;
    }
    QTemporaryDir program;
    QTemporaryDir work;
    qor::core::RecordingMessageSink sink;
    qor::core::Messages messages{texts(), sink};
    // Declared last and so destroyed first, while the messages and both folders it was given still
    // exist. Being a member, it also outlives run(), which keeps its shutdown out of the measured
    // time.
    std::unique_ptr<qor::core::ScriptRunner> scripts;
};

TEST_F(SmallBodyScript, SixteenFieldsComeBackAsTheFirstLine)
{
    // The stub checks its own arguments. A wrong one ends the script before it prints anything,
    // and the empty answer would then split into a single field instead of sixteen.
    const QString answer = run("import sys\nassert sys.argv[1:] == ['jpl_sbdb_single', '216']\n"
                               "print(','.join(['216', 'K'] + ['1.5'] * 14))\n");
    EXPECT_EQ(answer.split(u',').size(), 16);
}

TEST_F(SmallBodyScript, AnErrorLineGivesNothing)
{
    // The script ends normally here, so it is the text of the line, not a failed exit, that makes
    // the answer empty.
    EXPECT_TRUE(run("print('Error: no such body')\n").isEmpty());
}

TEST_F(SmallBodyScript, AScriptThatHangsIsLeftAfterFifteenSeconds)
{
    // The stub sleeps for 20 seconds. Less than 18 shows that the call did not wait for its end,
    // and at least 14 that it really waited and did not fail at the start. The margins allow for a
    // slow machine.
    qint64 elapsed = 0;
    EXPECT_TRUE(run("import time\ntime.sleep(20)\nprint('late')\n", &elapsed).isEmpty());
    EXPECT_LT(elapsed, 18000);
    EXPECT_GE(elapsed, 14000);
}

} // namespace

// Without an event time the chart keeps the instant it showed, its seconds rounded once and
// carried into the minute, the hour and the calendar (never held at 59).
TEST(OwApply, ChartInstantSecondsCarryIntoTheDate)
{
    struct Row {
        const char *name;
        double seconds;
        std::vector<int> stored; // day, month, year, hours, minutes, seconds
    };
    // 59.4 rounds to 59 and changes nothing else. 59.7 rounds to 60, which is stored as 0 seconds
    // of the next minute; from 23:59 on 31 December that carries through each field up to the
    // year.
    const Row rows[] = {
        {"59.4 s stays", 59.4, {31, 12, 2024, 23, 59, 59}},
        {"59.7 s carries into the next year", 59.7, {1, 1, 2025, 0, 0, 0}},
    };
    for (const Row &r : rows) {
        Fixture f;
        f.instant.Day = 31;
        f.instant.Month = 12;
        f.instant.Year = 2024;
        f.instant.Hour = 23;
        f.instant.Minute = 59;
        f.instant.Second = r.seconds;
        f.run(QStringLiteral("starName=TYC 1;eventInfo=x;"));
        const std::vector<int> stored = {f.params.get(IntKey::Date_day),   f.params.get(IntKey::Date_month),
                                         f.params.get(IntKey::Date_year),  f.params.get(IntKey::Date_hours),
                                         f.params.get(IntKey::Date_minutes), f.params.get(IntKey::Date_seconds)};
        EXPECT_EQ(stored, r.stored) << r.name;
    }
}
