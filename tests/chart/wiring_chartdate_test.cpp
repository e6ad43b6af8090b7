// The chart date commands: a Julian day typed under either decimal mark, and the day
// number in the year of the chart date; the ephemeris script they and the chart call.
#include "../vur/pyephem.h"
#include "chart/wiring/chartcommands.h"
#include "chart/compute/vurchartengine.h"
#include "core/messages.h"
#include "core/scriptrunner.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "support/testsupport.h"
#include "vur/vur.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qor;
using namespace qor::chart;
using core::IntKey;

namespace {

class FixedClock : public core::Clock {
public:
    vur::DateRecord read() const override { return {}; }
};

struct Commands {
    core::ParamStore params;
    core::UiTexts texts;
    core::RecordingMessageSink sink;
    core::Messages messages{texts, sink};
    vur::ChartInstant instant;
    vur::ObserverSite site;
    FixedClock clock;
    std::int16_t messagesOn = -1;
    chart::VurChartEngine chart{chart::ChartEngineContext{params, messages, nullptr, instant, site, QString(),
                                                          QDir::tempPath(), &messagesOn}};
    chart::FieldMarkerSizes sizes;
    ChartCommands commands{params, chart.engine, sizes, site, clock};
    int refreshes = 0;
    Commands()
    {
        params.set(IntKey::Date_PC_time, 1);
        params.set(IntKey::Map_field, 1);
        commands.hooks.updateChartInstant = [this] { ++refreshes; };
        commands.hooks.text = [this](int n) { return texts.text(n); };
    }
};

} // namespace

TEST(ChartDate, JulianDayTextUnderEitherDecimalMark)
{
    struct Row {
        const char *name;
        const char *text;
        const char *separator;
        bool accepted;
        double value;
    } rows[] = {
        {"comma under a point locale", "2451545,25", ".", true, 2451545.25},
        {"point under a comma locale", "2451545.25", ",", true, 2451545.25},
        {"point under a point locale", "2451545.25", ".", true, 2451545.25},
        {"zero", "0", ".", true, 0.0},
        {"negative", "-1", ".", false, 0.0},
        {"not a number", "demain", ",", false, 0.0},
        {"group separators", "2,451,545.25", ".", false, 0.0},
        // A double keeps the fraction of a day that a single would lose (0.25 day = 6 h
        // needs 24 bits above the point).
        {"full precision", "2460325.3750116", ".", true, 2460325.3750116},
    };
    for (const Row &r : rows) {
        double jd = -5;
        EXPECT_EQ(ReadJulianDayText(QString::fromLatin1(r.text), QString::fromLatin1(r.separator), jd), r.accepted)
            << r.name;
        if (r.accepted) {
            EXPECT_DOUBLE_EQ(jd, r.value) << r.name;
        }
    }
}

TEST(ChartDate, TypedJulianDayFixesTheChartDate)
{
    struct Row {
        const char *name;
        const char *answer;
        const char *separator;
        bool changed;
        std::int16_t year, month, day, hour, minute, second;
    } rows[] = {
        {"J2000 + 6 h, comma typed, point locale", "2451545,25", ".", true, 2000, 1, 1, 18, 0, 0},
        {"J2000 + 6 h, point typed, comma locale", "2451545.25", ",", true, 2000, 1, 1, 18, 0, 0},
        // Whole seconds, halves to even, 60 carried into the minute, the hour and the calendar.
        {"59.5 s is the next minute", "2451545.0006886574", ".", true, 2000, 1, 1, 12, 1, 0},
        {"59.6 s below an hour", "2460374.95832870", ".", true, 2024, 3, 5, 11, 0, 0},
        {"59.6 s below midnight", "2460375.49999537", ".", true, 2024, 3, 6, 0, 0, 0},
        {"59.6 s at a month's end", "2460370.49999537", ".", true, 2024, 3, 1, 0, 0, 0},
        {"59.6 s at the year's end", "2460676.49999537", ".", true, 2025, 1, 1, 0, 0, 0},
        {"59.4 s stays", "2460676.49999306", ".", true, 2024, 12, 31, 23, 59, 59},
        {"negative: ignored", "-1", ".", false, 0, 0, 0, 0, 0, 0},
        {"Cancel: ignored", "", ".", false, 0, 0, 0, 0, 0, 0},
    };
    for (const Row &r : rows) {
        Commands c;
        c.commands.hooks.askText = [&](const QString &, const QString &) { return QString::fromLatin1(r.answer); };
        c.commands.SetChartDateFromJulianDay(QString::fromLatin1(r.separator));
        EXPECT_EQ(c.params.get(IntKey::Date_PC_time), r.changed ? 0 : 1) << r.name;
        EXPECT_EQ(c.refreshes, r.changed ? 1 : 0) << r.name;
        if (!r.changed)
            continue;
        EXPECT_EQ(c.params.get(IntKey::Date_year), r.year) << r.name;
        EXPECT_EQ(c.params.get(IntKey::Date_month), r.month) << r.name;
        EXPECT_EQ(c.params.get(IntKey::Date_day), r.day) << r.name;
        EXPECT_EQ(c.params.get(IntKey::Date_hours), r.hour) << r.name;
        EXPECT_EQ(c.params.get(IntKey::Date_minutes), r.minute) << r.name;
        EXPECT_EQ(c.params.get(IntKey::Date_seconds), r.second) << r.name;
    }
}

TEST(ChartDate, DayOfYearAsksTheScriptForTheLocalDate)
{
    Commands c;
    c.site.TimeZone = 1.0;
    QString asked, shown;
    c.commands.hooks.dayNumberInYear = [&](const QString &date) {
        asked = date;
        return QStringLiteral("15");
    };
    c.commands.hooks.showInformation = [&](const QString &text) { shown = text; };
    vur::DateRecord ut;
    ut.Day = 15;
    ut.Month = 1;
    ut.Year = 2024;
    ut.Hour = 23;
    ut.Minute = 30;
    ut.Second = 59.5;
    c.commands.ShowDayOfYear(ut);
    EXPECT_EQ(asked, QStringLiteral("2024/01/16 00:31:00")) << "local time, 59.5 s carried into the minute";
    EXPECT_EQ(shown, c.texts.text(8921) + QStringLiteral("15"));

    // The script failed: the text with nothing after it.
    c.commands.hooks.dayNumberInYear = [](const QString &) { return QString(); };
    c.commands.ShowDayOfYear(ut);
    EXPECT_EQ(shown, c.texts.text(8921));
}

// The ephemeris script as the program runs it: the interpreter with an argument vector,
// the answer read from the first line of its output file.
TEST(EphemerisScript, AnswersDayNumbersAndSatellites)
{
    if (!qor::test::pythonWithEphem())
        GTEST_SKIP() << "python3-ephem is not installed";
    QTemporaryDir work;
    core::UiTexts texts;
    core::RecordingMessageSink sink;
    core::Messages messages{texts, sink};
    core::ScriptRunner runner(messages, qor::test::sourceDir() + QStringLiteral("/tools/ephem"), work.path(),
                              QString::fromLatin1(qor::test::pythonWithEphem()));
    auto run = [&](const QStringList &arguments) {
        return runner.RunPythonHelper(core::PythonDayNumber, QStringLiteral("qor_ephem.py"), arguments, 10.0f, false,
                                      true);
    };
    struct Row {
        const char *date;
        const char *day;
    } days[] = {{"2024/12/31 23:00:00", "366"}, {"2023/12/31 12:00:00", "365"}, {"2024/03/01 00:00:00", "61"}};
    for (const Row &r : days)
        EXPECT_EQ(run({QStringLiteral("day_num_in_year"), QString::fromLatin1(r.date)}), QString::fromLatin1(r.day))
            << r.date;

    // Saturn's eight satellites, each "name;ra;dec#", within a few arcminutes of Saturn.
    const QString answer = run({QStringLiteral("natsat"), QStringLiteral("5"), QStringLiteral("2024/01/15 21:00:00"),
                                QStringLiteral("1")});
    const QStringList parts = answer.split(QLatin1Char('#'));
    ASSERT_EQ(parts.size(), 9) << answer.toStdString();
    for (int i = 0; i < 8; ++i) {
        const QStringList f = parts[i].split(QLatin1Char(';'));
        ASSERT_EQ(f.size(), 3) << parts[i].toStdString();
        // Saturn at 22h27m, -11.4 degrees (J2000).
        EXPECT_NEAR(f[1].toDouble(), 5.8787, 0.01) << f[0].toStdString();
        EXPECT_NEAR(f[2].toDouble(), -0.1994, 0.01) << f[0].toStdString();
    }
    EXPECT_TRUE(run({QStringLiteral("natsat"), QStringLiteral("7"), QStringLiteral("2024/01/15 21:00:00"),
                     QStringLiteral("1")})
                    .isEmpty())
        << "the script's error line is no answer";
}
