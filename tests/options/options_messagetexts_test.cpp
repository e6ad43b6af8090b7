// The warnings of Apply read as the program's own French texts: each refused entry shows
// its message from the real text table (never the internal-error box of a missing number,
// never an empty box). The fixed-date checks are built by a table of fields, the other
// checks are listed one per row.
#include "optionsfixture.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::options;
using core::IntKey;
using core::SngKey;
using test::OptionsFixture;

namespace {

struct MessageCase {
    std::string name;
    std::function<void(OptionsFixture &)> prepare; // settings before the fill
    std::function<void(OptionsValues &)> edit;     // the user's edits
    std::vector<int> numbers;                      // UI texts shown, in order
};

std::vector<MessageCase> messageCases()
{
    std::vector<MessageCase> cases;
    // The fixed date: per field, an empty box, a text that is no whole number and a value
    // out of its range; the fields before it hold valid values.
    const struct {
        const char *field;
        int index; // in DateTab::fixed (day, month, year, hours, minutes, seconds)
        int first; // UI text of the empty field; +1 not a number, +2 out of range
        const char *outOfRange;
    } fields[] = {{"Year", 2, 360, "9999"},  {"Month", 1, 363, "13"},   {"Day", 0, 366, "31"},
                  {"Hours", 3, 369, "24"},  {"Minutes", 4, 372, "60"}, {"Seconds", 5, 375, "60"}};
    for (const auto &f : fields) {
        const struct {
            const char *kind;
            QString text;
            int offset;
        } kinds[] = {{"Empty", QString(), 0}, {"NotANumber", QStringLiteral("x1"), 1},
                     {"OutOfRange", QString::fromLatin1(f.outOfRange), 2}};
        for (const auto &k : kinds) {
            // With SLP98 the year's range message is 5821; the day's is tested in February.
            const int number = f.first == 360 && k.offset == 2 ? 5821 : f.first + k.offset;
            cases.push_back({std::string("FixedDate") + f.field + k.kind, nullptr,
                             [f, text = k.text](OptionsValues &v) {
                                 v.date.source = 1;
                                 v.date.fixed = {QStringLiteral("28"), QStringLiteral("2"), QStringLiteral("2023"),
                                                 QStringLiteral("21"), QStringLiteral("0"), QStringLiteral("0")};
                                 v.date.fixed[std::size_t(f.index)] = text;
                             },
                             {number}});
        }
    }
    cases.push_back({"FixedYearOutsideBdl82",
                     [](OptionsFixture &f) { f.context.theoryYears = [] { return std::pair<int, int>(1987, 2009); }; },
                     [](OptionsValues &v) {
                         v.solarSystem.planetaryTheory = 0;
                         v.date.source = 1;
                         v.date.fixed[2] = QStringLiteral("2015");
                     },
                     {8909, 362}});
    cases.push_back({"FieldRotationEmpty", nullptr, [](OptionsValues &v) { v.map.rotation = QString(); }, {467}});
    cases.push_back({"FieldRotationNotANumber", nullptr, [](OptionsValues &v) { v.map.rotation = QStringLiteral("abc"); }, {468}});
    cases.push_back({"FieldRotationOutOfRange", nullptr, [](OptionsValues &v) { v.map.rotation = QStringLiteral("400"); }, {469}});
    cases.push_back({"HorizonAzimuthEmpty", [](OptionsFixture &f) { f.params.set(IntKey::Map_field, 0); },
                     [](OptionsValues &v) { v.map.horizonAzimuth = QString(); }, {470}});
    cases.push_back({"HorizonAzimuthNotANumber", [](OptionsFixture &f) { f.params.set(IntKey::Map_field, 0); },
                     [](OptionsValues &v) { v.map.horizonAzimuth = QStringLiteral("est"); }, {471}});
    cases.push_back({"HorizonAzimuthOutOfRange", [](OptionsFixture &f) { f.params.set(IntKey::Map_field, 0); },
                     [](OptionsValues &v) { v.map.horizonAzimuth = QStringLiteral("360"); }, {472}});
    cases.push_back({"TrajectoryStepsEmpty", nullptr, [](OptionsValues &v) { v.solarSystem.trajectorySteps = QString(); }, {5025}});
    cases.push_back({"TrajectoryStepsNotANumber", nullptr,
                     [](OptionsValues &v) { v.solarSystem.trajectorySteps = QStringLiteral("dix"); }, {5026}});
    cases.push_back({"TrajectoryStepsOutOfRange", nullptr,
                     [](OptionsValues &v) { v.solarSystem.trajectorySteps = QStringLiteral("101"); }, {5027}});
    cases.push_back({"LatitudeDegrees", nullptr, [](OptionsValues &v) { v.location.latD = QStringLiteral("91"); }, {7396}});
    cases.push_back({"LatitudeMinutes", nullptr, [](OptionsValues &v) { v.location.latM = QStringLiteral("60"); }, {7397}});
    cases.push_back({"LatitudeSeconds", nullptr, [](OptionsValues &v) { v.location.latS = QStringLiteral("60"); }, {7398}});
    cases.push_back({"UtcOffset", nullptr, [](OptionsValues &v) { v.location.offsetUtc = QStringLiteral("13"); }, {5190}});
    cases.push_back({"TimeIncrementEmpty", nullptr, [](OptionsValues &v) { v.date.timeIncrementValue = QString(); }, {8847}});
    cases.push_back({"TimeIncrementNotANumber", nullptr,
                     [](OptionsValues &v) { v.date.timeIncrementValue = QStringLiteral("1,5"); }, {8848}});
    cases.push_back({"TimeIncrementOutOfRange", nullptr,
                     [](OptionsValues &v) { v.date.timeIncrementValue = QStringLiteral("0"); }, {8849}});
    cases.push_back({"TimeZoneEmpty", nullptr,
                     [](OptionsValues &v) {
                         v.date.clockScale = 2;
                         v.date.timeZone = QString();
                     },
                     {8908}});
    cases.push_back({"TimeZoneNotANumber", nullptr,
                     [](OptionsValues &v) {
                         v.date.clockScale = 2;
                         v.date.timeZone = QStringLiteral("UTC");
                     },
                     {8906}});
    cases.push_back({"TimeZoneOutOfRange", nullptr,
                     [](OptionsValues &v) {
                         v.date.clockScale = 2;
                         v.date.timeZone = QStringLiteral("13");
                     },
                     {8907}});
    cases.push_back({"Bdl82Chosen", nullptr, [](OptionsValues &v) { v.solarSystem.planetaryTheory = 0; }, {8909}});
    cases.push_back({"ObjectFilterBoundRemovesTheManualFilter",
                     [](OptionsFixture &f) { f.params.set(SngKey::DSOF_mag_max, 12.0f); },
                     [](OptionsValues &v) {
                         v.deepSky.autoFilter = 0;
                         v.deepSky.magFilter = QStringLiteral("11");
                     },
                     {6286}});
    return cases;
}

void PrintTo(const MessageCase &c, std::ostream *os)
{
    *os << c.name;
}

class ApplyMessageTexts : public ::testing::TestWithParam<MessageCase> {};

} // namespace

TEST_P(ApplyMessageTexts, ShowTheirOwnText)
{
    const MessageCase &c = GetParam();
    OptionsFixture f;
    // The program's own table instead of the fixture's numbers.
    f.texts = core::UiTexts();
    if (c.prepare)
        c.prepare(f);
    f.fill();
    if (c.edit)
        c.edit(f.state.values);
    ApplyOptions(f.state, f.context);
    std::vector<QString> expected;
    for (int n : c.numbers) {
        ASSERT_TRUE(f.texts.has(n)) << "UI text " << n;
        expected.push_back(f.texts.text(n));
    }
    std::vector<QString> shown;
    for (const auto &b : f.sink.boxes())
        shown.push_back(b.text);
    EXPECT_EQ(shown, expected);
}

INSTANTIATE_TEST_SUITE_P(French, ApplyMessageTexts, ::testing::ValuesIn(messageCases()),
                         [](const auto &info) { return info.param.name; });
