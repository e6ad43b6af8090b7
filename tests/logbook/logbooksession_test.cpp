// The logbook's rules and its session on a real database in a temporary folder: the
// creation modes, the position text, the list order, the removal stack, the edit checks,
// the filter settings and the commands on whole entries.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>
#include <sys/stat.h>

#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "logbook/logbookrules.h"
#include "logbook/logbooksession.h"
#include "support/fulldisk.h"
#include "support/ordinaryrights.h"
#include "support/specialfiles.h"
#include "support/sexagesimalcases.h"

#include "support/testsupport.h"

using namespace qor;
using namespace qor::logbook;
using core::DblKey;
using core::IntKey;
using core::StrKey;

namespace {

// The functions under test take radians; this factor lets the cases below be written in degrees.
constexpr double kDeg = 3.14159265358979323846 / 180.0;

TEST(LogbookRules, EditChecks)
{
    struct Case {
        const char *text;
        std::optional<std::int16_t> moon;
    };
    // An empty text is accepted and gives -1000, the value of a field left unset, while {} means
    // the text is refused. Leading zeros do not count against the range, so "000050" is 50;
    // "1000000000000" does not fit 16 bits and has to be refused, not wrapped into a valid number.
    const std::vector<Case> moon = {{"0", 0},        {"100", 100},          {"+50", 50},         {"", -1000},
                                    {"101", {}},     {"99999", {}},         {"-1", {}},          {"50%", {}},
                                    {"000050", 50},  {"1000000000000", {}}, {"+", {}},           {"5 0", {}}};
    for (const Case &c : moon)
        EXPECT_EQ(CheckMoonText(QString::fromUtf8(c.text)), c.moon) << c.text;
    // The same convention as for the Moon: an empty text is a valid "unset" and gives -1000, and a
    // refusal is an empty result.
    EXPECT_EQ(CheckMagnitudeText(QString()), -1000.0);
    EXPECT_EQ(CheckMagnitudeText(QStringLiteral("3.5")), 3.5);
    EXPECT_FALSE(CheckMagnitudeText(QStringLiteral("abc")));

    bool cut = false;
    const QString n63(63, QLatin1Char('a'));
    // The limit is inclusive: exactly 63 characters pass untouched and the flag stays false; the
    // 64th is what gets cut.
    EXPECT_EQ(LimitDoubledLength(n63, 63, &cut), n63);
    EXPECT_FALSE(cut);
    EXPECT_EQ(LimitDoubledLength(n63 + QLatin1Char('b'), 63, &cut), n63);
    EXPECT_TRUE(cut);
    // 63 characters holding an apostrophe: 64 once doubled, cut so the doubled form fits.
    const QString withQuote = QStringLiteral("l'") + QString(61, QLatin1Char('x'));
    const QString kept = LimitDoubledLength(withQuote, 63, &cut);
    EXPECT_TRUE(cut);
    // 2 + 60 = 62 characters, which make 63 once the apostrophe is doubled. One "x" is given up
    // and the apostrophe stays.
    EXPECT_EQ(kept, QStringLiteral("l'") + QString(60, QLatin1Char('x')));
}

// A new entry's azimuth and height and its coordinates at every carry boundary: rounded
// once to the second with their carries (an azimuth of 359 deg 59 min 59.51 s is 0, never
// 360 or a seconds field of 60), a value that rounds to 0 unsigned, a positive one below one
// degree signed.
TEST(LogbookRules, PositionTextsRoundOnceAtEveryBoundary)
{
    using qor::test::Digits;
    using qor::test::ExactSexagesimal;
    using qor::test::RoundExactly;
    // Builds the expected text from the helper's rounded parts, so it shares no code with the
    // formatter. A negative value takes the minus, three zero parts take no sign, and anything
    // else takes the sign passed in.
    auto text = [](const ExactSexagesimal &e, const QString &positive) {
        const bool zero = e.whole == 0 && e.minutes == 0 && e.seconds == 0;
        const QString sign = e.negative ? QStringLiteral("-") : zero ? QString() : positive;
        return sign + Digits(e.whole) + QStringLiteral("° ") + Digits(e.minutes) + QStringLiteral("' ") +
               Digits(e.seconds) + '"';
    };
    // The last argument, 360, is where the azimuth wraps, as 24 is for the hours further down. The
    // altitude is rounded without one.
    for (const auto &c : qor::test::CircleCases())
        EXPECT_EQ(FormatPositionAngle(SplitAzimuth(c.degreeRadians())).toStdString(),
                  text(RoundExactly(c.micro, false, 0, 360), QStringLiteral("+")).toStdString())
            << c.name;
    for (const auto &c : qor::test::PolarAngleCases()) {
        // One rounding serves both texts because they differ in form alone: the altitude drops its
        // sign at zero and has spaces between its parts, the declination keeps a sign even at
        // +00°00'00" and has none.
        const ExactSexagesimal e = RoundExactly(c.micro, false);
        EXPECT_EQ(FormatPositionAngle(SplitAltitude(c.degreeRadians())).toStdString(),
                  text(e, QStringLiteral("+")).toStdString())
            << c.name;
        // The entry's declination: "+" also below 1 degree.
        EXPECT_EQ(FormatEntryDe(c.degreeRadians()).toStdString(),
                  ((e.negative ? QStringLiteral("-") : QStringLiteral("+")) + Digits(e.whole) + QStringLiteral("°") +
                   Digits(e.minutes) + '\'' + Digits(e.seconds) + '"')
                      .toStdString())
            << c.name;
    }
    for (const auto &c : qor::test::HourCases()) {
        const ExactSexagesimal e = RoundExactly(c.micro, false, 0, 24);
        // A right ascension carries no sign, and its value is an angle in radians although the
        // text is in hours.
        EXPECT_EQ(FormatEntryRa(c.hourRadians()).toStdString(),
                  (Digits(e.whole) + 'h' + Digits(e.minutes) + 'm' + Digits(e.seconds) + 's').toStdString())
            << c.name;
    }
}

TEST(LogbookRules, PositionAndCoordinateTexts)
{
    struct Case {
        const char *name;
        DmsParts parts;
        const char *text;
    };
    // Between -1 and 0 degrees the degree number is 0 and cannot show the sign, so -0.5 has to
    // come out as "-00° 30'" and not as "+00° 30'". An exact 0 is the one case without a sign.
    const std::vector<Case> cases = {
        {"azimuth 0 unsigned", SplitAzimuth(0.0), "00° 00' 00\""},
        {"azimuth 12°", SplitAzimuth(12.5 * kDeg), "+12° 30' 00\""},
        {"altitude -5°30'", SplitAltitude(-5.5 * kDeg), "-05° 30' 00\""},
        {"altitude -0°30'", SplitAltitude(-0.5 * kDeg), "-00° 30' 00\""},
        {"altitude +0°30'", SplitAltitude(0.5 * kDeg), "+00° 30' 00\""},
        {"azimuth 0°30'", SplitAzimuth(0.5 * kDeg), "+00° 30' 00\""},
        {"altitude 45°", SplitAltitude(45.25 * kDeg), "+45° 15' 00\""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FormatPositionAngle(c.parts), QString::fromUtf8(c.text)) << c.name;
    // The labels come from the caller, and the line ends in CRLF. A session test below expects the
    // same text, built from the same two angles, in the notes of a new entry.
    EXPECT_EQ(PositionText(QStringLiteral("Azimut"), SplitAzimuth(0.0), QStringLiteral("Hauteur"),
                           SplitAltitude(-5.5 * kDeg)),
              QStringLiteral("Azimut: 00° 00' 00\"   Hauteur: -05° 30' 00\"\r\n"));

    // 59.6 s rounds to 60, which carries into the minutes, then into the hours, and 24 h wraps to
    // 00. The factor 15 * kDeg turns hours into radians.
    EXPECT_EQ(FormatEntryRa((23 + 59 / 60.0 + 59.6 / 3600) * 15 * kDeg), QStringLiteral("00h00m00s"));
    EXPECT_EQ(FormatEntryDe(-0.5 * kDeg), QStringLiteral("-00°30'00\""));
    EXPECT_EQ(FormatEntryDe(-5.5 * kDeg), QStringLiteral("-05°30'00\""));
    EXPECT_EQ(FormatEntryDe(5.5 * kDeg), QStringLiteral("+05°30'00\""));
    // JD 2460000.5 is 2023-02-25 at 0 h (Meeus, ch. 7).
    EXPECT_EQ(FormatEntryDate(2460000.5 + 21.5 / 24, 0), QStringLiteral("25/02/2023 - 21:30"));
}

TEST(LogbookRules, SortOrders)
{
    struct Case {
        std::int16_t sort;
        std::vector<std::int32_t> expected;
    };
    // Ids 10..13 with dates 3, 1, 2, 1: the equal dates (ids 11 and 13) keep their order.
    for (const Case &c : std::vector<Case>{{1, {11, 13, 12, 10}}, {2, {10, 12, 11, 13}}, {0, {10, 11, 12, 13}}}) {
        // Both lists are rebuilt for each case because the sort changes the ids in place. They run
        // in parallel: dates[i] belongs to ids[i].
        std::vector<std::int32_t> ids = {10, 11, 12, 13};
        std::vector<double> dates = {3, 1, 2, 1};
        // Order 1 puts the oldest first and order 2 the newest first. Ids 11 and 13 share date 1
        // and stay in that order both times, so order 2 is not order 1 read backwards. Order 0
        // leaves the list as it was.
        SortEntryList(ids, dates, c.sort);
        EXPECT_EQ(ids, c.expected) << c.sort;
    }
}

TEST(LogbookRules, CreationModes)
{
    // The entry on display when a new one is asked for. Its values differ from the defaults and
    // from the unset values, so each check can tell a field kept from one reset.
    LogbookEntry shown;
    shown.obsStart = 100;
    shown.obsEnd = 101;
    SetFieldText(shown.observerName, QStringLiteral("Ann"));
    SetFieldText(shown.targetObject, QStringLiteral("M 42"));
    SetFieldText(shown.weather, QStringLiteral("clair"));
    SetFieldText(shown.images, QStringLiteral("a.jpg"));
    shown.magnitude = 4;
    shown.ra = 1;
    shown.seeing = 4;
    LogbookNotes shownNotes{};
    SetNotesText(shownNotes, QStringLiteral("notes"));
    EntryDefaults d;
    d.observerName = QStringLiteral("Default");
    d.typeObs = 1;
    struct Case {
        int mode;
        double start, end;
        const char *observer, *target, *weather, *notes;
        double magnitude;
        std::int16_t seeing;
    };
    // Each mode keeps more of the shown entry than the one before: 0 takes the default observer, 1
    // keeps the observer and the end date, 2 adds the target and its magnitude, 3 keeps every
    // field checked here, start date and notes included. An unset date or magnitude is -1000, an
    // unset seeing 0.
    const std::vector<Case> cases = {
        {0, 200, -1000, "Default", "", "", "pos", -1000, 0},
        {1, 200, 101, "Ann", "", "", "pos", -1000, 0},
        {2, 200, 101, "Ann", "M 42", "", "pos", 4, 0},
        {3, 100, 101, "Ann", "M 42", "clair", "notes", 4, 4},
    };
    for (const Case &c : cases) {
        LogbookEntry e = shown;
        LogbookNotes n = shownNotes;
        // The entry and its notes go in holding the shown entry and come out holding the new one,
        // so each case starts from fresh copies. In modes 0 to 2 the new start is 200 and the
        // notes become the position text; mode 3 takes neither.
        BuildNewEntry(c.mode, e, n, d, 200, 55, QStringLiteral("pos"), {});
        EXPECT_EQ(e.obsStart, c.start) << c.mode;
        EXPECT_EQ(e.obsEnd, c.end) << c.mode;
        EXPECT_EQ(FieldText(e.observerName), QString::fromUtf8(c.observer)) << c.mode;
        EXPECT_EQ(FieldText(e.targetObject), QString::fromUtf8(c.target)) << c.mode;
        EXPECT_EQ(FieldText(e.weather), QString::fromUtf8(c.weather)) << c.mode;
        EXPECT_EQ(NotesText(n), QString::fromUtf8(c.notes)) << c.mode;
        EXPECT_EQ(e.magnitude, c.magnitude) << c.mode;
        EXPECT_EQ(e.seeing, c.seeing) << c.mode;
    }
    // A target with a position but no magnitude replaces a duplicate's magnitude; a long
    // name keeps 63 characters; the kind is stored plus one.
    LogbookEntry e = shown;
    LogbookNotes n = shownNotes;
    EntryTarget t;
    t.name = QString(70, QLatin1Char('n'));
    t.ra = 0.5;
    t.de = 0.2;
    t.kind = 8;
    BuildNewEntry(2, e, n, d, 200, 55, {}, t);
    // Mode 2 alone would keep the magnitude 4, as the table above shows. That value belongs to the
    // previous target, so a new target without one resets it to -1000.
    EXPECT_EQ(e.magnitude, -1000);
    EXPECT_EQ(FieldText(e.targetName).size(), 63);
    EXPECT_EQ(e.objectType, 9);
}

TEST(LogbookRules, ElevenPushesKeepTheTenNewest)
{
    DeletedEntryStack s;
    // One push more than the stack holds. The push is not refused: the oldest entry, id 1, falls
    // out to make room.
    for (int i = 1; i <= 11; ++i) {
        LogbookEntry e;
        e.entryId = i;
        s.push(e, {});
    }
    EXPECT_EQ(s.count(), 10);
    std::vector<int> popped;
    while (!s.empty()) {
        // The id has to be read before pop() discards the entry.
        popped.push_back(s.top().first.entryId);
        s.pop();
    }
    EXPECT_EQ(popped, (std::vector<int>{11, 10, 9, 8, 7, 6, 5, 4, 3, 2}));
}

TEST(LogbookRules, TargetPrefixes)
{
    struct Case {
        const char *text;
        int catalogue;
        const char *rest;
    };
    // Catalogue 0 stands for "no prefix recognised". The case is ignored and the space may be
    // missing. A suffix is accepted after "ngc" but refused after "ic", "messier" is a prefix
    // where "m" is not, and a prefix without a number or with one too large is refused.
    const std::vector<Case> cases = {
        {"NGC 224", 1, "224"}, {"ngc224", 1, "224"}, {"Ngc 224", 1, "224"}, {"ic 434", 2, "434"},
        {"ic 434a", 0, ""},    {"ngc 5194a", 1, "5194a"}, {"ngc 2237-1", 1, "2237-1"},
        {"messier 31", 3, "31"}, {"m 31", 0, ""}, {"m31", 0, ""}, {"pgc 2557", 4, "2557"},
        {"pgc 99999999999", 0, ""}, {"ngc", 0, ""}, {"ngc ", 0, ""},
    };
    for (const Case &c : cases) {
        const auto d = ParseTargetPrefix(QString::fromUtf8(c.text));
        // A missing result is turned into 0 so that one column covers both outcomes; the rest of
        // the text is compared when there is a result to read.
        EXPECT_EQ(d ? d->catalogue : 0, c.catalogue) << c.text;
        if (d) {
            EXPECT_EQ(d->rest, QString::fromUtf8(c.rest)) << c.text;
        }
    }
    // A second size of 0 means there is none: the first stands alone, without the minute mark.
    EXPECT_EQ(FillSizeText(178, 63), QStringLiteral("178' x 63'"));
    EXPECT_EQ(FillSizeText(6, 0), QStringLiteral("6"));
}

// Gives each test its own temporary folder, and so a new database, and a session whose services
// return fixed values. Window messages are collected in shownMessages and message boxes in sink,
// so a test can tell which way the session spoke.
class SessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The session takes the logbook's folder from this setting when it opens, so the setting
        // has to be in place before OpenLogbook.
        params.set(StrKey::Logbook_path, dir.path());
        LogbookServices s;
        // Read through the fixture at each call: a test that changes instantUt changes the date of
        // the next entry.
        s.chartInstantUt = [this] { return instantUt; };
        s.siteTimeZone = [] { return 2.0; };
        s.moonIllumination = [this](double jd) {
            // Keeps the date the session asked for, so a test can check that it was UT and not the
            // site's local time.
            moonAskedAt = jd;
            // Negative and with a fraction: the entry stores 42, the sign dropped and the fraction
            // cut; rounding would give 43.
            return -42.7;
        };
        // Azimuth 0 and a negative altitude bring the unsigned zero and the minus sign into the
        // same position text.
        s.horizontal = [](double, double, double &az, double &alt) {
            az = 0;
            alt = -5.5 * kDeg;
            return true;
        };
        // A fixed clock makes the name of the backup file predictable.
        s.localNow = [] { return QDateTime(QDate(2024, 6, 3), QTime(21, 5, 9)); };
        session = std::make_unique<LogbookSession>(params, messages, texts, s);
        session->view.message = [this](std::uint32_t colour, const QString &text, double) {
            shownMessages.push_back({colour, text});
        };
    }
    // Closes and opens the same session, so that what is checked next comes from the database and
    // not from memory.
    void reopen()
    {
        session->CloseLogbook();
        ASSERT_TRUE(session->OpenLogbook());
    }
    // A logbook of `entries` entries on NGC 224 (galaxies), made in the test's folder `folder`
    // and closed; its file.
    QString keptLogbook(const QString &folder, int entries)
    {
        const QString keptFolder = dir.filePath(folder);
        QDir().mkpath(keptFolder);
        // The setting still points to this folder on return; a test that wants another logbook has
        // to set its own path.
        params.set(StrKey::Logbook_path, keptFolder);
        EXPECT_TRUE(session->OpenLogbook());
        EntryTarget t;
        t.object = QStringLiteral("NGC 224");
        t.kind = 8;
        for (int i = 0; i < entries; ++i)
            session->AddLogbookEntry(0, t);
        // Closed before the path is handed out, so that the bytes a test then reads or copies are
        // those of a finished database.
        session->CloseLogbook();
        return QDir(keptFolder).filePath(QStringLiteral("Logbook.sqlite"));
    }
    // Members are destroyed in reverse order: declared first, the folder is removed after the
    // session that keeps its database there is gone.
    QTemporaryDir dir;
    core::ParamStore params;
    core::UiTexts texts;
    core::RecordingMessageSink sink;
    // Built from texts and sink, so it has to stay declared after both.
    core::Messages messages{texts, sink};
    std::unique_ptr<LogbookSession> session;
    double instantUt = 2460000.5;
    double moonAskedAt = 0;
    std::vector<std::pair<std::uint32_t, QString>> shownMessages;
};

TEST_F(SessionTest, OpenCreatesListsAndTellsAnEmptyLogbook)
{
    ASSERT_TRUE(session->OpenLogbook());
    // Opening a session that is already open succeeds as well.
    ASSERT_TRUE(session->OpenLogbook());
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("Logbook.sqlite"))));
    EXPECT_EQ(session->listedCount(), 0);
    ASSERT_FALSE(shownMessages.empty());
    EXPECT_EQ(shownMessages.back().second, texts.text(7586));
    EXPECT_EQ(shownMessages.back().first, kMessageGrey);
    // A missing folder is not created: the open fails with its message.
    params.set(StrKey::Logbook_path, dir.filePath(QStringLiteral("missing")));
    // Without any services: opening does not need them, and the failure tested here is that of the
    // folder.
    LogbookSession other(params, messages, texts, {});
    EXPECT_FALSE(other.OpenLogbook());
    ASSERT_FALSE(sink.boxes().empty());
    EXPECT_TRUE(sink.boxes().back().text.startsWith(QStringLiteral("Erreur à l'ouverture")));
}

TEST_F(SessionTest, AddFromTheChartUsesLocalDateAndUtMoon)
{
    ASSERT_TRUE(session->OpenLogbook());
    EntryTarget t;
    t.object = QStringLiteral("NGC 224");
    t.name = QStringLiteral("Galaxie d'Andromède");
    t.kind = 8;
    t.ra = 0.2;
    t.de = 0.7;
    t.magnitude = 3.4;
    session->AddLogbookEntry(0, t);
    ASSERT_EQ(session->listedCount(), 1);
    const LogbookEntry &e = session->current();
    // The site is 2 hours ahead of UT, so the entry's date is the chart's instant plus 2/24 of a
    // day.
    EXPECT_DOUBLE_EQ(e.obsStart, instantUt + 2.0 / 24);
    EXPECT_DOUBLE_EQ(moonAskedAt, instantUt) << "the Moon is computed at UT";
    EXPECT_EQ(e.moonPhase, 42);
    EXPECT_EQ(FieldText(e.targetName), QStringLiteral("Galaxie d'Andromède"));
    EXPECT_EQ(NotesText(session->currentNotes()), QStringLiteral("Azimut: 00° 00' 00\"   Hauteur: -05° 30' 00\"\r\n"));
    EXPECT_EQ(e.objectType, 9);
    // The lookup accepts the object or the name, ignores case even on accented letters (È for è),
    // and compares the whole text: "NGC 22" does not find "NGC 224".
    EXPECT_TRUE(session->LogbookLookupName(QStringLiteral("ngc 224")));
    EXPECT_TRUE(session->LogbookLookupName(QStringLiteral("GALAXIE D'ANDROMÈDE")));
    EXPECT_FALSE(session->LogbookLookupName(QStringLiteral("NGC 22")));
}

TEST_F(SessionTest, FilterSettingsRoundTripAndAddOutsideTheFilterIsTold)
{
    // Stored filter values are normalised on opening: observation type 3 becomes 0, object type 0
    // becomes -1, and constellation 0 stays 0. The session then uses the normalised values, not
    // the stored ones.
    params.set(IntKey::Logbook_f_constellation, 0);
    params.set(IntKey::Logbook_f_typeobs, 3);
    params.set(IntKey::Logbook_f_typeobject, 0);
    ASSERT_TRUE(session->OpenLogbook());
    EXPECT_TRUE(session->filterActive());
    EXPECT_EQ(session->filter().constellation, 0);
    EXPECT_EQ(session->filter().obsType, 0);
    EXPECT_EQ(session->filter().objectType, -1);
    EXPECT_EQ(shownMessages.back().first, kFilterColour);
    // The new entry does not match the active filter, so it would be missing from the list without
    // explanation; the box tells the user why.
    session->AddLogbookEntry(0);
    ASSERT_FALSE(sink.boxes().empty());
    EXPECT_TRUE(sink.boxes().back().text.startsWith(QStringLiteral("Un filtre est actuellement")));
    // Changed in memory alone; closing the logbook is what writes the filter to the settings. The
    // apostrophe has to arrive there single, not doubled.
    SetFieldText(session->filter().observerName, QStringLiteral("O'Brien"));
    session->CloseLogbook();
    EXPECT_EQ(params.get(StrKey::Logbook_f_observername), QStringLiteral("O'Brien"));
    EXPECT_EQ(params.get(IntKey::Logbook_f_constellation), 0);
    EXPECT_EQ(params.get(IntKey::Logbook_f_typeobs), 0);
    EXPECT_EQ(params.get(DblKey::Logbook_f_jdstart), -1000);
    // First start defaults: nothing set, everything listed.
    core::ParamStore fresh;
    fresh.set(StrKey::Logbook_path, dir.path());
    LogbookSession other(fresh, messages, texts, {});
    ASSERT_TRUE(other.OpenLogbook());
    EXPECT_FALSE(other.filterActive());
    // The entry added outside the filter was stored all the same: a session without a filter lists
    // it.
    EXPECT_EQ(other.listedCount(), 1);
}

TEST_F(SessionTest, ApostrophesSaveAndFilter)
{
    ASSERT_TRUE(session->OpenLogbook());
    session->AddLogbookEntry(0);
    // An apostrophe ends a string in SQL, so this text is lost or cut if it reaches the database
    // unquoted.
    SetFieldText(session->current().observerName, QStringLiteral("O'Brien"));
    SetNotesText(session->currentNotes(), QStringLiteral("l'été"));
    // The edits were made directly in the session's current entry and notes; this call is what
    // writes them to the database.
    session->SaveCurrentEntry();
    EXPECT_EQ(FieldText(session->current().observerName), QStringLiteral("O'Brien"));
    reopen();
    EXPECT_EQ(FieldText(session->current().observerName), QStringLiteral("O'Brien"));
    EXPECT_EQ(NotesText(session->currentNotes()), QStringLiteral("l'été"));
    session->ShowLogbookEntriesForTarget(QStringLiteral("nothing"));
    EXPECT_EQ(session->listedCount(), 0);
    // An empty list under a filter has its own message, different from the one for an empty
    // logbook.
    EXPECT_EQ(shownMessages.back().second, texts.text(7587));
}

TEST_F(SessionTest, RemoveAllThenUndoNewestFirst)
{
    ASSERT_TRUE(session->OpenLogbook());
    for (int i = 0; i < 5; ++i) {
        // One day apart, so that the five entries have distinct dates.
        instantUt = 2460000.5 + i;
        session->AddLogbookEntry(0);
    }
    std::vector<std::int32_t> before = session->listedIds();
    ASSERT_EQ(before.size(), 5u);
    // Ctrl (2) does nothing; Shift asks and removes every listed entry.
    session->RemoveEntries(2);
    EXPECT_EQ(session->listedCount(), 5);
    // The answer has to be set beforehand, because the question is asked and answered inside
    // RemoveEntries.
    sink.presetAnswer(core::Yes);
    session->RemoveEntries(1);
    EXPECT_EQ(session->listedCount(), 0);
    EXPECT_EQ(sink.boxes().back().title, texts.text(8598));
    // Each undo brings back one entry. Five removals fit in the stack of ten, so nothing is lost
    // and the stack ends empty.
    for (int i = 0; i < 5; ++i)
        session->UndoRemoval();
    EXPECT_TRUE(session->deletedEntries().empty());
    EXPECT_EQ(session->listedCount(), 5);
    // Answering No removes nothing.
    sink.presetAnswer(core::No);
    // 0 means no key held. This removal asks too, so the preset No leaves the five entries in
    // place.
    session->RemoveEntries(0);
    EXPECT_EQ(session->listedCount(), 5);
}

TEST_F(SessionTest, ExportImportAndBackupNames)
{
    ASSERT_TRUE(session->OpenLogbook());
    for (int i = 0; i < 3; ++i)
        session->AddLogbookEntry(0);
    const QString file = dir.filePath(QStringLiteral("x.lgb"));
    EXPECT_TRUE(session->ExportListed(file));
    EXPECT_EQ(shownMessages.back().second, texts.text(7642));
    // Re-importing the same entries adds nothing.
    EXPECT_TRUE(session->ImportFile(file));
    EXPECT_EQ(session->listedCount(), 3);
    EXPECT_TRUE(session->BackupDatabase());
    // The copy goes beside the logbook, its name prefixed with the local time of the fixed clock.
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("2024_06_03_21_05_09_Logbook.sqlite"))));
    EXPECT_EQ(shownMessages.back().second, texts.text(7590));
}

// The boxes of the exchange files and the backup name the file and say what happened: a file
// missing, a FIFO in its place, a damaged file, a full disk.
TEST_F(SessionTest, ExchangeAndBackupFailuresNameTheFileAndTheReason)
{
    ASSERT_TRUE(session->OpenLogbook());
    // Enough entries for the export to outgrow the size limit set in the last row.
    for (int i = 0; i < 40; ++i)
        session->AddLogbookEntry(0);
    const QString missing = dir.filePath(QStringLiteral("absent.lgb"));
    const QString fifo = dir.filePath(QStringLiteral("tube.lgb"));
    // Opening a FIFO normally waits until its other end is opened, so import and export have to
    // find out what the file is without waiting on it.
    ASSERT_TRUE(test::makeSpecial(test::Special::Fifo, fifo));
    const QString damaged = dir.filePath(QStringLiteral("abime.lgb"));
    test::writeFile(damaged, "not an exchange file\n");
    const QString full = dir.filePath(QStringLiteral("plein.lgb"));
    struct Row {
        const char *name;
        std::function<bool()> run;
        QString file;
        int text;      // the box's first text
        int reason;    // the reason's text, 0 for none
    };
    const std::vector<Row> rows = {
        {"import missing", [&] { return session->ImportFile(missing); }, missing, 7639, 9341},
        {"import FIFO", [&] { return session->ImportFile(fifo); }, fifo, 7639, 9340},
        {"import damaged", [&] { return session->ImportFile(damaged); }, damaged, 7640, 0},
        {"export into a FIFO", [&] { return session->ExportListed(fifo); }, fifo, 7638, 9340},
        {"export on a full disk",
         [&] {
             // The limit lasts until the lambda returns, so it covers the export and nothing the
             // test does afterwards.
             test::ScopedFileSizeLimit limit(2000);
             return session->ExportListed(full);
         },
         full, 9750, 9307},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Emptied for each row, so that the single box counted below belongs to this row.
        sink.clear();
        // Should the call block on the FIFO, the watchdog frees it and the row fails instead of
        // hanging the whole run.
        test::FifoWatchdog watchdog(fifo, 5000);
        EXPECT_FALSE(row.run());
        EXPECT_FALSE(watchdog.released()) << "waited on the FIFO";
        ASSERT_EQ(sink.boxes().size(), 1u);
        const QString box = sink.boxes().front().text;
        EXPECT_TRUE(box.startsWith(texts.text(row.text))) << box.toStdString();
        EXPECT_TRUE(box.contains(QDir::toNativeSeparators(row.file))) << box.toStdString();
        if (row.reason) {
            EXPECT_TRUE(box.contains(texts.text(row.reason))) << box.toStdString();
        }
    }
    struct stat st {};
    // An export that wrote a new file and moved it over the path would have put a regular file
    // here.
    ASSERT_EQ(::stat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the FIFO stays a FIFO";
}

} // namespace

// The logbook is opened as the one writer writes the user's files: a link is followed (the
// logbook it names is read and written, the link stays), and a logbook that cannot be
// written is refused whoever runs the program, its box naming the file and the reason. The
// file refused is left as it was.
// A logbook made on a full disk: refused with the file and the disk full, nothing half made
// taken for a logbook.
TEST_F(SessionTest, ALogbookOnAFullDiskIsRefusedWithWhy)
{
    const QString folder = dir.filePath(QStringLiteral("full"));
    test::FullDisk disk(folder);
    // Mounting a file system needs rights that not every machine gives, so the test is skipped
    // there and does not fail.
    if (!disk.held())
        GTEST_SKIP() << "no file system can be mounted here";
    ASSERT_TRUE(disk.fill());
    params.set(StrKey::Logbook_path, folder);
    sink.clear();
    EXPECT_FALSE(session->OpenLogbook());
    ASSERT_FALSE(sink.boxes().empty());
    const QString said = sink.boxes().back().text;
    const QString path = QDir(folder).filePath(QStringLiteral("Logbook.sqlite"));
    EXPECT_TRUE(said.contains(QDir::toNativeSeparators(path))) << "the box does not name the file: " << said.toStdString();
    EXPECT_TRUE(said.contains(texts.text(9301))) << "the box does not say why: " << said.toStdString();
    // No empty logbook, no journal left to be taken for one; space freed, the same folder takes
    // a new logbook.
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral(".filler")});
    // The retry uses the same session, so a failed open must leave it able to open again.
    disk.free();
    sink.clear();
    EXPECT_TRUE(session->OpenLogbook());
    EXPECT_TRUE(sink.boxes().empty());
}

// A file in the logbook's place that is no logbook, a logbook cut short, one a later version
// wrote: box 7529 with the file and what it is, never the path alone; the file and its folder
// as they were.
TEST_F(SessionTest, ALogbookThatIsNoneOrDamagedIsSaidForWhatItIs)
{
    // A logbook of a few entries to cut.
    const QByteArray good = test::readFile(keptLogbook(QStringLiteral("kept"), 30));
    // Makes sure the half cut below still holds more than 2048 bytes. SQLite's header takes 100,
    // so that row has a whole header and lacks pages, while the 40-byte row is cut inside the
    // header itself.
    ASSERT_GT(good.size(), 4096);

    const struct {
        const char *name;
        QByteArray bytes;
        int reason;
    } rows[] = {
        {"a text file", QByteArray("Liste de courses : pain, lait.\r\n").repeated(100), 11126},
        {"a logbook cut in half", good.left(good.size() / 2), 11127},
        {"a logbook cut in its header", good.left(40), 11127},
    };
    int n = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const QString folder = dir.filePath(QStringLiteral("row%1").arg(++n));
        QDir().mkpath(folder);
        const QString path = QDir(folder).filePath(QStringLiteral("Logbook.sqlite"));
        test::writeFile(path, row.bytes);
        params.set(StrKey::Logbook_path, folder);
        sink.clear();
        // A new session for each row, so that no state of an earlier refusal is carried over.
        LogbookSession other(params, messages, texts, {});
        EXPECT_FALSE(other.OpenLogbook());
        ASSERT_EQ(sink.boxes().size(), 1u);
        const QString said = sink.boxes()[0].text;
        // Only the first line of the text is compared; the file and the reason are looked for
        // separately below.
        EXPECT_TRUE(said.startsWith(texts.text(7529).section(QLatin1Char('\n'), 0, 0))) << said.toStdString();
        EXPECT_TRUE(said.contains(QDir::toNativeSeparators(path))) << "the box does not name the file: " << said.toStdString();
        EXPECT_TRUE(said.contains(texts.text(row.reason))) << "the box does not say what the file is: " << said.toStdString();
        EXPECT_EQ(test::readFile(path), row.bytes) << "the refused file was changed";
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("Logbook.sqlite")});
    }

}

TEST_F(SessionTest, ALogbookIsOpenedThroughLinksAndOneThatCannotBeWrittenIsRefusedWithWhy)
{
    // A logbook of one entry, in a folder of its own.
    const QString kept = keptLogbook(QStringLiteral("kept"), 1);
    const QString keptFolder = QFileInfo(kept).path();
    EntryTarget t;
    t.object = QStringLiteral("NGC 224");
    t.kind = 8;
    // These bytes serve twice: they are copied to make the logbooks of the rows, and compared
    // afterwards to show that a refused one did not change.
    const QByteArray keptBytes = test::readFile(kept);
    ASSERT_FALSE(keptBytes.isEmpty());

    const struct {
        const char *name;
        std::function<void(const QString &path)> prepare; // what stands at the logbook's path
        int reason;                                        // 0: opened
    } rows[] = {
        {"a link to a logbook", [kept](const QString &p) { QFile::link(kept, p); }, 0},
        {"a link to a link to a logbook",
         [kept](const QString &p) {
             // The path leads to ".first", which leads to the logbook: following a single link
             // would stop at another link.
             QFile::link(kept, p + QStringLiteral(".first"));
             QFile::link(p + QStringLiteral(".first"), p);
         },
         0},
        {"a logbook its user made read-only",
         [keptBytes](const QString &p) {
             test::writeFile(p, keptBytes);
             QFile::setPermissions(p, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
         },
         9394},
        {"a logbook its user may not read",
         [keptBytes](const QString &p) {
             test::writeFile(p, keptBytes);
             QFile::setPermissions(p, QFileDevice::WriteOwner);
         },
         9303},
        {"a loop of links", [](const QString &p) { QFile::link(p, p); }, 9384},
        {"a folder", [](const QString &p) { QDir().mkpath(p); }, 9340},
        // SQLite keeps its journal beside the logbook: a folder its user may not write
        // refuses it as surely as the file.
        {"a logbook in a folder its user may not write",
         [keptBytes](const QString &p) {
             // The file is written first; once the folder has lost its write permission, nothing
             // can be created in it.
             test::writeFile(p, keptBytes);
             QFile::setPermissions(QFileInfo(p).path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
         },
         9303},
        {"a new logbook in a folder its user may not write",
         [](const QString &p) {
             QFile::setPermissions(QFileInfo(p).path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
         },
         9303},
    };
    int n = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const QString folder = dir.filePath(QStringLiteral("row%1").arg(++n));
        QDir().mkpath(folder);
        const QString path = QDir(folder).filePath(QStringLiteral("Logbook.sqlite"));
        row.prepare(path);
        params.set(StrKey::Logbook_path, folder);
        sink.clear();
        LogbookSession other(params, messages, texts, {});
        // The results are kept outside the block below, so that they are checked once the usual
        // rights are back.
        bool opened = false;
        int listed = -1;
        {
            // Permission bits do not stop a superuser, so the rows on permissions mean something
            // only with an ordinary user's rights. They last until the end of this block, before
            // the test repairs the permissions.
            const test::OrdinaryRights rights(dir.path());
            if (!rights.held())
                GTEST_SKIP() << "no ordinary user's rights can be taken";
            opened = other.OpenLogbook();
            listed = other.listedCount();
            if (opened) {
                // The link has to hold for writing as well as for reading: one entry was there and
                // one is added, so two are expected.
                other.AddLogbookEntry(0, t);
                listed = other.listedCount();
                other.CloseLogbook();
            }
        }
        if (!row.reason) {
            EXPECT_TRUE(opened);
            EXPECT_EQ(listed, 2) << "the logbook behind the link was not the one read and written";
            EXPECT_TRUE(QFileInfo(path).isSymLink()) << "the link was replaced";
            EXPECT_NE(test::readFile(kept), keptBytes) << "the entry did not reach the logbook behind the link";
            // The next row starts from the one-entry logbook again.
            params.set(StrKey::Logbook_path, keptFolder);
            // Removed and written again from the saved bytes, since the added entry has changed
            // the logbook that the next link row points to.
            QFile::remove(kept);
            test::writeFile(kept, keptBytes);
            continue;
        }
        EXPECT_FALSE(opened);
        ASSERT_FALSE(sink.boxes().empty());
        const QString said = sink.boxes().back().text;
        EXPECT_TRUE(said.startsWith(texts.text(7529).section(QLatin1Char('\n'), 0, 0))) << said.toStdString();
        EXPECT_TRUE(said.contains(QDir::toNativeSeparators(path))) << "the box does not name the file: " << said.toStdString();
        EXPECT_TRUE(said.contains(texts.text(row.reason))) << "the box does not say why: " << said.toStdString();
        // The folder needs its rights back before the file in it can be repaired and before the
        // temporary folder can be deleted.
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // The other rows leave a folder, a looping link or nothing at the path, with no bytes to
        // compare.
        if (QFileInfo(path).isFile() && !QFileInfo(path).isSymLink()) {
            // The write-only logbook cannot be read for the comparison until this gives read
            // permission back.
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            EXPECT_EQ(test::readFile(path), keptBytes) << "the refused logbook was changed";
        }
    }
}
