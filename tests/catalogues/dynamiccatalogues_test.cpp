// The dynamic catalogues: their table from the settings, the schedule's due test, the
// addresses in use, the transit database's pages, and the refreshes against a loopback HTTP
// server (a failed or wrong download always leaves the old file byte for byte).
#include <gtest/gtest.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QThread>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <cmath>
#include <functional>
#include <sys/stat.h>

#include "catalogues/dynamiccatalogues.h"
#include "catalogues/transitpages.h"
#include "cataloguepeers.h"
#include "core/settings/paramstore.h"
#include "elements/elementtransfer.h"
#include "support/testsupport.h"

using namespace qor;
using namespace qor::catalogues;
using core::StrKey;

namespace {

// One row of the settings table: the five strings as they stand in the settings, then what each of
// the three catalogues must read from them, by index. The 16-bit flags hold -1 for on and 0 for
// off, so a reader that stored 1 for on would fail here.
struct TableCase {
    const char *name;
    const char *display, *highlight, *ignore, *hours, *last;
    std::array<std::int16_t, 3> displayed, highlighted, ignored, interval;
    std::array<double, 3> lastUpdate;
};

class DynamicTable : public ::testing::TestWithParam<TableCase> {};

TEST_P(DynamicTable, ReadsTheSettingsAsTheDialogLoads)
{
    const TableCase &c = GetParam();
    core::ParamStore p;
    p.set(StrKey::Dc_display, QString::fromLatin1(c.display));
    p.set(StrKey::Dc_highlight, QString::fromLatin1(c.highlight));
    p.set(StrKey::Dc_ignoremag, QString::fromLatin1(c.ignore));
    p.set(StrKey::Dc_autoupdate, QString::fromLatin1(c.hours));
    p.set(StrKey::Dc_lastupdate, QString::fromLatin1(c.last));
    const DynamicCatalogueTable t = ReadDynamicCatalogueTable(p);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(t[i].Displayed, c.displayed[i]);
        EXPECT_EQ(t[i].Highlighted, c.highlighted[i]);
        EXPECT_EQ(t[i].IgnoreMagnitudeFilter, c.ignored[i]);
        EXPECT_EQ(t[i].AutoUpdateHours, c.interval[i]);
        EXPECT_DOUBLE_EQ(t[i].LastUpdate, c.lastUpdate[i]);
    }
}

// The rows fix the reading of absent or bad parts. Display, highlight and interval fall to 0, but
// the ignore-magnitude flag falls to -1: "1,0,x" gives -1, 0, -1. An interval above 99 reads as 0,
// so 168 and 100 become 0 while 99 stays. A last update that is negative or no number becomes 0,
// so "2460000.25,-3,abc" keeps just its first part.
INSTANTIATE_TEST_SUITE_P(
    Settings, DynamicTable,
    ::testing::Values(
        TableCase{"firstStart", "", "", "", "", "", {0, 0, 0}, {0, 0, 0}, {-1, -1, -1}, {0, 0, 0}, {0, 0, 0}},
        TableCase{"singleValue", "1", "0,1", "0", "24", "2460000.5", {-1, 0, 0}, {0, -1, 0}, {0, -1, -1}, {24, 0, 0},
                  {2460000.5, 0, 0}},
        TableCase{"threeValues", "1,0,1", "1,1,1", "1,0,x", "24,0,168", "2460000.25,-3,abc", {-1, 0, -1},
                  {-1, -1, -1}, {-1, 0, -1}, {24, 0, 0}, {2460000.25, 0, 0}},
        TableCase{"hundredReadsAsNone", "1,1,1", "", "", "100,99,1", "", {-1, -1, -1}, {0, 0, 0}, {-1, -1, -1},
                  {0, 99, 1}, {0, 0, 0}}),
    [](const auto &info) { return std::string(info.param.name); });

// Entry 1 keeps its defaults and shows them in the written text: not displayed, filter ignored, no
// interval, last update 0. Flags are written as 1 and 0 and come back as -1 and 0.
TEST(DynamicTableSettings, WriteThenReadGivesTheSameTable)
{
    core::ParamStore p;
    DynamicCatalogueTable t;
    t[0] = {-1, 0, 100, 2460294.123456789, -1};
    t[2] = {-1, -1, 6, 0.0, 0};
    WriteDynamicCatalogueTable(p, t);
    EXPECT_EQ(p.get(StrKey::Dc_display), QStringLiteral("1,0,1"));
    EXPECT_EQ(p.get(StrKey::Dc_ignoremag), QStringLiteral("1,1,0"));
    EXPECT_EQ(p.get(StrKey::Dc_autoupdate), QStringLiteral("100,0,6"));
    // The day is written with 15 significant digits, so 2460294.123456789 loses its last decimal
    // and becomes 2460294.12345679. The read-back check below therefore allows 1e-8 day, about a
    // millisecond.
    EXPECT_EQ(p.get(StrKey::Dc_lastupdate), QStringLiteral("2460294.12345679,0,0"));
    const DynamicCatalogueTable back = ReadDynamicCatalogueTable(p);
    EXPECT_EQ(back[0].AutoUpdateHours, 0) << "an interval of 100 is kept for the run only";
    EXPECT_NEAR(back[0].LastUpdate, 2460294.123456789, 1e-8);
    EXPECT_EQ(back[2].Highlighted, -1);
}

// A refresh is due when the entry is displayed, has an interval and the time since its last update
// exceeds it. The one-hour limit is probed a minute to either side, 59/1440 and 61/1440 of a day,
// far from any rounding of the day number.
TEST(DynamicSchedule, DueStrictlyAfterTheInterval)
{
    const double last = 2460294.5;
    struct Case {
        const char *name;
        // Fields in order: displayed, highlighted, interval in hours, last update as a Julian day,
        // ignore-magnitude flag. A last update of 0 stands for never, so a displayed entry with a
        // 24-hour interval is due at once, while a cleared display flag or a zero interval holds
        // it back.
        DynamicCatalogueEntry e;
        double now;
        bool due;
    } cases[] = {
        {"59 minutes", {-1, 0, 1, last, -1}, last + 59.0 / 1440.0, false},
        {"61 minutes", {-1, 0, 1, last, -1}, last + 61.0 / 1440.0, true},
        {"never updated", {-1, 0, 24, 0.0, -1}, last, true},
        {"not displayed", {0, 0, 1, 0.0, -1}, last, false},
        {"no interval", {-1, 0, 0, 0.0, -1}, last, false},
        {"clock set back", {-1, 0, 1, last, -1}, last - 1.0, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsRefreshDue(c.e, c.now), c.due) << c.name;
    // The local clock's Julian day: 2024-01-01 12:00 local is JD 2460311.0.
    EXPECT_DOUBLE_EQ(LocalJulianDay(QDateTime(QDate(2024, 1, 1), QTime(12, 0))), 2460311.0);
    // 3725 seconds are 1 h 2 min 5 s and a Julian day starts at noon, so the line must show
    // 13:02:05. The day fraction carries a small rounding error, so the time has to be rounded to
    // the nearest second and not cut off.
    EXPECT_EQ(LastUpdateLine(2460311.0 + 1.0 / 86400.0 * 3725.0, 0),
              QStringLiteral("Dernière mise à jour : 01/01/2024 13:02:05"));
    EXPECT_TRUE(LastUpdateLine(0.0, 0).isEmpty());
    // 23:59:59.6 carries into the next day.
    EXPECT_EQ(LastUpdateLine(2460311.0 + (11 * 3600 + 59 * 60 + 59.6) / 86400.0, 0),
              QStringLiteral("Dernière mise à jour : 02/01/2024 00:00:00"));
}

// The choice is passed by reference and can be corrected by the call: an index with nothing behind
// it gives item 0 and is set back to 0, so the caller can store the value it gets back.
TEST(DynamicAddresses, ChoiceFallsBackToTheFirstItem)
{
    DynamicCatalogueHosts p;
    p.beStars = QStringLiteral("http://be.example");
    p.beStarsSecond = QStringLiteral("http://be2.example");
    p.exoplanetTransits = QStringLiteral("http://etd.example");
    const DynamicCatalogueAddresses none = BuildDynamicCatalogueAddresses(p, {});
    int choice = 3;
    EXPECT_EQ(DynamicCatalogueAddressInUse(none, 0, choice), QStringLiteral("http://be.example/robot/ObsQorFull.txt"));
    EXPECT_EQ(choice, 0) << "no user address: the setting returns to 0";
    choice = 2;
    EXPECT_EQ(DynamicCatalogueAddressInUse(none, 0, choice), QStringLiteral("http://be2.example/robot/ObsQor.txt"));
    EXPECT_EQ(none.lists[1].value(0), QStringLiteral("http://etd.example/ETD"));

    // A user address equal to a built-in one adds no item but is still chosen by 3 / 1.
    const DynamicCatalogueAddresses same = BuildDynamicCatalogueAddresses(
        p, {QStringLiteral("http://be.example/robot/ObsQor.txt"), QStringLiteral("http://mine/ETD"), QString()});
    EXPECT_EQ(same.lists[0].size(), 3);
    EXPECT_EQ(same.lists[1].size(), 2);
    choice = 3;
    // Choice 3 lies past the last index, 2, yet it is valid here because a user address was given.
    // It resolves to that address and must stay 3, unlike in the first part of the test.
    EXPECT_EQ(DynamicCatalogueAddressInUse(same, 0, choice), QStringLiteral("http://be.example/robot/ObsQor.txt"));
    EXPECT_EQ(choice, 3);
    choice = 1;
    EXPECT_EQ(DynamicCatalogueAddressInUse(same, 1, choice), QStringLiteral("http://mine/ETD"));
}

TEST(DynamicAddresses, HostsAndServerComeFromTheSettings)
{
    core::ParamStore p;
    // The defaults: the public servers, no Be-star host.
    DynamicCatalogueAddresses a = BuildDynamicCatalogueAddresses(DynamicCatalogueHostsFromSettings(p), {});
    // A host left empty still gives an item, an empty one. The list keeps its three places, so a
    // stored choice goes on meaning the same address once a host is set.
    EXPECT_EQ(a.lists[0], QStringList({QString(), QString(), QString()}));
    EXPECT_EQ(a.lists[1], QStringList({QStringLiteral("http://var2.astro.cz/ETD")}));
    EXPECT_EQ(a.lists[2], QStringList({QStringLiteral("https://www.ta3.sk/IAUC22DB/MDC2007/Etc/streamfulldata.txt")}));
    EXPECT_EQ(VizierServerFromSettings(p), QStringLiteral("https://vizier.cds.unistra.fr"));

    // Hosts set by the user (blanks and a final "/" dropped); an emptied host gives no address.
    p.set(core::StrKey::Dc_host_arasbeam, QStringLiteral(" http://be.example/ "));
    p.set(core::StrKey::Dc_host_arasbeam2, QStringLiteral("http://be2.example"));
    // Setting an empty text differs from never setting this host: its default server is used only
    // while the setting is absent, so emptying it switches the address off.
    p.set(core::StrKey::Dc_host_exoplanet, QString());
    p.set(core::StrKey::Dc_host_meteor, QStringLiteral("http://127.0.0.1:8080/"));
    p.set(core::StrKey::Vizier_server_url, QStringLiteral("http://127.0.0.1:9000/"));
    a = BuildDynamicCatalogueAddresses(DynamicCatalogueHostsFromSettings(p), {});
    EXPECT_EQ(a.lists[0], QStringList({QStringLiteral("http://be.example/robot/ObsQorFull.txt"),
                                       QStringLiteral("http://be.example/robot/ObsQor.txt"),
                                       QStringLiteral("http://be2.example/robot/ObsQor.txt")}));
    EXPECT_EQ(a.lists[1], QStringList({QString()}));
    EXPECT_EQ(a.lists[2],
              QStringList({QStringLiteral("http://127.0.0.1:8080/IAUC22DB/MDC2007/Etc/streamfulldata.txt")}));
    EXPECT_EQ(VizierServerFromSettings(p), QStringLiteral("http://127.0.0.1:9000"));
    // The query server has the opposite rule: a text of blanks counts as empty and brings back the
    // default server.
    p.set(core::StrKey::Vizier_server_url, QStringLiteral("  "));
    EXPECT_EQ(VizierServerFromSettings(p), QStringLiteral("https://vizier.cds.unistra.fr"));
}

// The index page as the database serves it: the title, the star rows with their links,
// a star link before the title and one after the credits (both ignored).
const char *kIndexPage = R"(<html><head><title>ETD</title></head><body>
<table><tr><td>0</td><td><a href='etd.php?STARNAME=Before'>Before</a></td></tr></table>
<h1>ETD - Exoplanet Transit Database</h1>
<table>
<tr><td>1</td><td><a href='etd.php?STARNAME=TrES-2'>TrES-2</a></td><td>b</td></tr>
<tr><td>2</td><td><a href="etd.php?STARNAME=HAT-P 7 &amp; co">HAT-P 7 &amp; co</a></td><td>b</td></tr>
<tr><td>3</td><td><a href='etd.php?STARNAME=NoTable'>NoTable</a></td></tr>
</table>
<p>Credit &amp; Contact</p>
<table><tr><td>9</td><td><a href='etd.php?STARNAME=After'>After</a></td></tr></table>
</body></html>)";

// A star page: the header and its data row on one line, as the database writes it.
QByteArray starPage(const char *constellation, const char *count, const char *declination, const char *lastChange)
{
    // The arguments go in without escaping, so a case can pass entities or tags, such as
    // non-breaking blanks in the declination or an emphasis tag in the last change. The other
    // values are fixed, and the star-page test relies on them: right ascension 19 07 14.04, inputs
    // 2.47063 and 2453957.63479, then 11.41, 0.0154 and 110.
    return QByteArray("<html><body><table>\n<tr><td><b>OBJECT</b></td><td><b>CONST</b></td><td><b>N</b></td>"
                      "<td><b>FROM</b></td><td><b>TO</b></td><td><b>LAST</b></td></tr><tr><td>x</td><td>TrES-2</td><td>")
           + constellation + "</td><td><b>" + count + "</b></td><td>2006-09-11</td><td><b>2024-05-01</b></td><td>"
           + lastChange
           + "</td></tr><tr><td><b>RA</b></td><td><b>DE</b></td><td><b>DURATION (min)</b></td></tr><tr>"
             "<td>19&nbsp;07&nbsp;14.04</td><td>"
           + declination
           + "</td><td><input value='2.47063' /><input value='2453957.63479' /></td><td>11.41</td>"
             "<td><b>0.0154</b></td><td>110</td></tr></table>\n</body></html>\n";
}

TEST(TransitPages, IndexLinesKeepOnlyTheStarsBetweenTitleAndCredits)
{
    const QStringList lines = TransitIndexLines(QByteArray(kIndexPage));
    std::vector<TransitStarRecord> stars;
    ASSERT_TRUE(ReadTransitIndex(lines, stars)) << lines.join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(stars.size(), 3u) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(stars[0].number, 1);
    EXPECT_EQ(stars[0].name, QStringLiteral("TrES-2"));
    EXPECT_EQ(stars[0].page, QStringLiteral("etd.php?STARNAME=TrES-2"));
    // The entity in the link is decoded to a plain ampersand, and the record keeps this readable
    // form; the encoding for a request is done separately by TransitPageRequest.
    EXPECT_EQ(stars[1].page, QStringLiteral("etd.php?STARNAME=HAT-P 7 & co"));
    EXPECT_EQ(TransitPageRequest(stars[1].page), QStringLiteral("etd.php?STARNAME=HAT-P%207%20%26%20co"))
        << "a blank or & in a name cannot change the request";
    // A name that already holds %20 passes unchanged. Encoding it again would turn the percent
    // sign into %25 and ask for another star.
    EXPECT_EQ(TransitPageRequest(QStringLiteral("etd.php?STARNAME=A%20B")), QStringLiteral("etd.php?STARNAME=A%20B"));

    // A line of fewer than three parts, and the 1,025th star, end the reading.
    EXPECT_FALSE(ReadTransitIndex({QStringLiteral("ETD - Exoplanet Transit Database"),
                                   QStringLiteral("1\thref='etd.php?STARNAME=X'")},
                                  stars));
    QStringList many{QStringLiteral("ETD - Exoplanet Transit Database")};
    // The numbers run from 0 to 1024, which makes 1,025 stars, one above the limit of 1,024. Each
    // %1 in the pattern is replaced by the same number, and the tabs give the three parts a line
    // needs.
    for (int i = 0; i < 1025; ++i)
        many << QStringLiteral("%1\thref='etd.php?STARNAME=S%1'\tS%1").arg(i);
    EXPECT_FALSE(ReadTransitIndex(many, stars));
    // Damaged HTML reads without a crash.
    EXPECT_TRUE(TransitIndexLines(QByteArray("<<<<tr><td>\x01\xff</a")).size() < 5);
}

// A record whose page can't be read is marked by a count of -1. An empty constellation, a zero or
// unreadable count, a declination of two parts and a page with no header lead there.
TEST(TransitPages, StarPageValuesAndMissingData)
{
    struct Case {
        const char *name;
        QByteArray page;
        int count;
        // The sign must come from the text: the degrees of "-00 30 00" are zero, and an integer
        // zero carries no sign, so the result would be +0.5 if the sign were taken from the
        // number.
        double declinationDeg;
        // The text of the last-change cell loses its tags, its non-breaking blanks become plain
        // ones and a part in brackets is dropped: "2024-05-01 (new)" gives "2024-05-01".
        const char *lastChange;
    } cases[] = {
        {"south", starPage("dra", "120", "-00&nbsp;30&nbsp;00", "2024-05-01 (new)"), 120, -0.5, "2024-05-01"},
        {"plus", starPage("dra", "5", "+00&nbsp;30&nbsp;00", "<em class='red'>2024-05-01</em>&nbsp;x"), 5, 0.5,
         "2024-05-01 x"},
        {"unsigned", starPage("dra", "5", "00&nbsp;30&nbsp;00", "d"), 5, 0.5, "d"},
        {"emptyConstellation", starPage("", "5", "+1&nbsp;0&nbsp;0", "d"), -1, 0, ""},
        {"zeroCount", starPage("dra", "0", "+1&nbsp;0&nbsp;0", "d"), -1, 0, ""},
        {"countNotANumber", starPage("dra", "many", "+1&nbsp;0&nbsp;0", "d"), -1, 0, ""},
        {"twoPartDeclination", starPage("dra", "5", "+1&nbsp;0", "d"), -1, 0, ""},
        {"noHeader", QByteArray("<html>nothing</html>"), -1, 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TransitStarRecord s;
        s.number = 1;
        s.name = QStringLiteral("TrES-2");
        ReadTransitStarPage(c.page, s);
        EXPECT_EQ(s.dataCount, c.count);
        if (c.count < 0)
            continue;
        EXPECT_EQ(s.constellation, QStringLiteral("dra"));
        EXPECT_EQ(s.lastChange, QString::fromLatin1(c.lastChange));
        EXPECT_NEAR(s.rightAscension, (19 + 7 / 60.0 + 14.04 / 3600.0) * M_PI / 12.0, 1e-12);
        EXPECT_NEAR(s.declination, c.declinationDeg * M_PI / 180.0, 1e-12);
        EXPECT_DOUBLE_EQ(s.firstInputValue, 2.47063);
        EXPECT_DOUBLE_EQ(s.epoch, 2453957.63479);
        EXPECT_FLOAT_EQ(s.firstValueAfterInputs, 11.41f);
        EXPECT_FLOAT_EQ(s.secondValueAfterInputs, 0.0154f);
        EXPECT_DOUBLE_EQ(s.durationMinutes, 110.0);
    }
}

// French writes a decimal comma, so number formatting that followed the locale would give 11,4.
// The list separates fields by semicolons and records by line ends, so a name holding either would
// shift or split the record; both become blanks.
TEST(TransitPages, ListLinesUsePointsAndBlankOutSeparators)
{
    test::ScopedLocale french(QLocale(QLocale::French, QLocale::France));
    std::vector<TransitStarRecord> stars(2);
    stars[0].number = 7;
    stars[0].name = QStringLiteral("A;B\nC");
    stars[0].page = QStringLiteral("etd.php?STARNAME=A");
    stars[0].constellation = QStringLiteral("dra");
    stars[0].dataCount = 3;
    stars[0].rightAscension = 1.25;
    stars[0].declination = -0.5;
    stars[0].firstInputValue = 2.5;
    stars[0].firstValueAfterInputs = 11.4f;
    // A count of -1 marks a star with no readable page: it is counted in missing and gets no line.
    stars[1].dataCount = -1;
    int missing = 0;
    const QByteArray text = TransitCatalogueText(stars, missing);
    EXPECT_EQ(missing, 1);
    // The two angles are written with 15 significant digits and the other numbers in short form.
    // The three empty fields are the two observation dates and the last change, which stay in
    // place so that the later columns keep their position.
    EXPECT_EQ(text, QByteArray("7;A B C;etd.php?STARNAME=A;dra;3;;;;1.25000000000000;-0.500000000000000;2.5;0;11.4;0;0\r\n"));
}

// The refreshes against a loopback server.
class Refresh : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(work.isValid() && served.isValid());
        peer = std::make_unique<test::CataloguePeer>(served.path());
        ASSERT_GT(peer->port, 0);
        // The real transfer code runs, on a copy of the request with the proxy cleared so that the
        // loopback server is reached directly. The cancel flag is never set, so a transfer ends by
        // itself or by its limits.
        hooks.transfer = [](const core::TransferRequest &r) {
            std::atomic<bool> cancel{false};
            core::TransferRequest direct = r;
            direct.proxy = QString();
            return elements::RunTransferWhileEventsRun(direct, cancel);
        };
        hooks.log = [this](const QString &line) { log << line; };
        hooks.status = [this](int name, int code) { statuses.push_back({name, code}); };
        hooks.refreshChart = [this] { ++refreshes; };
        hooks.text = [](int n) {
            return n == 6885 ? QStringLiteral("ArasBeAM") : n == 6937 ? QStringLiteral("ETD") : QStringLiteral("Meteor Showers");
        };
    }
    void serve(const QString &name, const QByteArray &bytes)
    {
        QDir(served.path()).mkpath(QFileInfo(served.path() + QLatin1Char('/') + name).path());
        test::writeFile(served.path() + QLatin1Char('/') + name, bytes);
    }
    QString workFile(const char *name) const { return work.path() + QLatin1Char('/') + QLatin1String(name); }
    int lastStatus() const { return statuses.empty() ? 0 : statuses.back().second; }

    // The updater writes in work and the server reads from served. Both are declared before the
    // peer, so the peer is destroyed first, while its folder still exists.
    QTemporaryDir work, served;
    std::unique_ptr<test::CataloguePeer> peer;
    DynamicCatalogueHooks hooks;
    QStringList log;
    std::vector<std::pair<int, int>> statuses;
    int refreshes = 0;
};

// A stream file as the Meteor Data Center serves it: a longer rule, the column header and one
// shower.
const QByteArray kMeteorList = ":===============\r\n:LP|IAUNo|AdNo|Code|shower name|activity|s|LaSun|Ra|De|dRa|dDe|Vg|"
                               "Parent body|\r\n\"00001\"|\"00010\"|\"00001\"|\"QUA\"|\"Quadrantids\"|\"annual\"|\"1\"|"
                               "283.15|230.1|48.5|0|0|40.2|\"2003 EH1\"|\r\n";

TEST_F(Refresh, BeStarsAndMeteorsReplaceTheFileOnlyWhenChecked)
{
    const QByteArray old = "File created 2020\r\nold list\r\n";
    test::writeFile(workFile("vur.arb"), old);
    test::writeFile(workFile("vur.met"), ":=========== old\n");
    DynamicCatalogueUpdater u(work.path(), hooks);
    struct Case {
        const char *name;
        int number;
        // The request asks for be.txt or met.txt in every case. An ending such as .1.500 or .1.cut
        // on the served file makes the server answer with an error or break off the reply.
        const char *path;   // served reply file; empty: nothing served (404)
        // Replies with a zero byte are built with an explicit length, since a text taken from a
        // plain literal would end at that byte and the garbage after it would go unserved.
        QByteArray reply;
        bool replaced;
        // 23 means the download failed, 25 that a reply arrived but was refused or could not be
        // put in place, 24 that the list was replaced.
        int status;
    } cases[] = {
        {"wrongCase", 1, "be.txt", "file created 2024\r\n", false, 25},
        {"leadingBlank", 1, "be.txt", " File created 2024\r\n", false, 25},
        {"tooShort", 1, "be.txt", "File creat", false, 25},
        {"notFound", 1, "", "", false, 23},
        {"serverError", 1, "be.txt.1.500", "File created but an error page", false, 23},
        {"cutShort", 1, "be.txt.1.cut", "File created 2024 cut", false, 23},
        {"good", 1, "be.txt", "File created 2024\r\nHD 1\r\n", true, 24},
        // A valid start, then what no list holds: the whole reply is checked.
        {"beStarsGarbageAfterAValidStart", 1, "be.txt", QByteArray("File created 2024\r\nHD 1\r\n\0\x01\x02\xff", 28),
         false, 25},
        {"meteorsLonger", 3, "met.txt", kMeteorList, true, 24},
        {"meteorsWrong", 3, "met.txt", ":==== too few\n", false, 25},
        {"meteorsWithoutColumns", 3, "met.txt", ":=============== more equals\n", false, 25},
        {"meteorsGarbageAfterAValidStart", 3, "met.txt", QByteArray(":===========\n\x89PNG\r\n\x1a\n\0\0\0garbage", 32),
         false, 25},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the served folder so that a reply from the case before cannot answer this one;
        // with an empty path this is what produces the 404.
        QDir(served.path()).removeRecursively();
        QDir().mkpath(served.path());
        if (*c.path)
            serve(QString::fromLatin1(c.path), c.reply);
        const char *file = c.number == 1 ? "vur.arb" : "vur.met";
        const QByteArray before = test::readFile(workFile(file));
        const int refreshesBefore = refreshes;
        const QString stem = c.number == 1 ? QStringLiteral("/be.txt") : QStringLiteral("/met.txt");
        // The return value says that the refresh was started, not that it worked: it is true for
        // the refused cases too. The outcome is in the status.
        ASSERT_TRUE(u.UpdateDynamicCatalogue(c.number, peer->url() + stem));
        EXPECT_EQ(lastStatus(), c.status);
        EXPECT_EQ(test::readFile(workFile(file)), c.replaced ? c.reply : before);
        EXPECT_EQ(refreshes - refreshesBefore, c.replaced ? 1 : 0);
        EXPECT_FALSE(QFile::exists(workFile(file) + QStringLiteral(".download")));
    }
    EXPECT_TRUE(log.contains(QStringLiteral("Erreur dans fichier ArasBeAM")));
    EXPECT_TRUE(log.contains(QStringLiteral("Accès impossible à ArasBeAM [1]")));
    EXPECT_TRUE(log.contains(QStringLiteral("Meteor Showers téléchargé")));
}

// What stands at the list's name is replaced by the rules of the program's one writer: a
// FIFO or a folder is left as it is (the refresh fails and says why), a file the user made
// read-only too; a link is followed, the file it names replaced and the link kept.
TEST_F(Refresh, AListReplacesOnlyARegularFileThroughTheWriter)
{
    serve(QStringLiteral("met.txt"), kMeteorList);
    serve(QStringLiteral("be.txt"), "File created 2024\r\nHD 1\r\n");
    const QString met = workFile("vur.met");
    struct Case {
        const char *name;
        std::function<void()> make;
        std::function<void()> check;
    } cases[] = {
        {"fifo", [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(met).constData(), 0600), 0); },
         [&] {
             struct stat st {};
             ASSERT_EQ(::lstat(QFile::encodeName(met).constData(), &st), 0);
             EXPECT_TRUE(S_ISFIFO(st.st_mode));
         }},
        {"folder", [&] { ASSERT_TRUE(QDir().mkpath(met)); }, [&] { EXPECT_TRUE(QFileInfo(met).isDir()); }},
        {"read-only file",
         [&] {
             test::writeFile(met, ":=========== the user's\n");
             ASSERT_EQ(::chmod(QFile::encodeName(met).constData(), 0444), 0);
         },
         [&] { EXPECT_EQ(test::readFile(met), QByteArray(":=========== the user's\n")); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(met);
        QDir(met).removeRecursively();
        c.make();
        log.clear();
        DynamicCatalogueUpdater u(work.path(), hooks);
        ASSERT_TRUE(u.UpdateDynamicCatalogue(3, peer->url() + QStringLiteral("/met.txt")));
        // The download works in these cases; the status is 25 because the list cannot be put in
        // place.
        EXPECT_EQ(lastStatus(), 25);
        c.check();
        EXPECT_EQ(refreshes, 0);
        EXPECT_FALSE(log.filter(QStringLiteral("Erreur dans fichier Meteor Showers : ")).isEmpty())
            << log.join(u'\n').toStdString();
        // The list's own name, vur.met, has no dot after "met", so the filter passes it over and a
        // match is a leftover work file.
        EXPECT_TRUE(QDir(work.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("met.")).isEmpty());
        ::chmod(QFile::encodeName(met).constData(), 0644);
    }
    QFile::remove(met);
    QDir(met).removeRecursively();

    // A link to a list kept elsewhere: that file is replaced, the link stays.
    QTemporaryDir elsewhere;
    const QString real = elsewhere.filePath(QStringLiteral("be-stars.txt"));
    test::writeFile(real, "File created 2020\r\nold\r\n");
    ASSERT_TRUE(QFile::link(real, workFile("vur.arb")));
    DynamicCatalogueUpdater u(work.path(), hooks);
    ASSERT_TRUE(u.UpdateDynamicCatalogue(1, peer->url() + QStringLiteral("/be.txt")));
    EXPECT_EQ(lastStatus(), 24);
    EXPECT_TRUE(QFileInfo(workFile("vur.arb")).isSymLink());
    EXPECT_EQ(test::readFile(real), QByteArray("File created 2024\r\nHD 1\r\n"));
}

TEST_F(Refresh, TransitBuildRequestsEncodedPagesAndWritesAtTheEnd)
{
    const QByteArray old = "1;old;p;c;1;a;b;c;0;0;0;0;0;0;0\r\n";
    test::writeFile(workFile("vur.etd"), old);
    serve(QStringLiteral("ETD/index.php"), kIndexPage);
    // One file answers for the three stars, since the query part does not select a file. The rows
    // thus carry the same data, while number, name and page come from the index.
    serve(QStringLiteral("ETD/etd.php"), starPage("dra", "120", "+49&nbsp;18&nbsp;59", "2024-05-01"));
    DynamicCatalogueUpdater u(work.path(), hooks);
    ASSERT_TRUE(u.UpdateDynamicCatalogue(2, peer->url() + QStringLiteral("/ETD")));
    EXPECT_EQ(lastStatus(), 24) << log.join(QLatin1Char('\n')).toStdString();
    const QStringList requests = peer->requests();
    ASSERT_EQ(requests.size(), 4);
    EXPECT_EQ(requests[0], QStringLiteral("/ETD/index.php"));
    EXPECT_EQ(requests[2], QStringLiteral("/ETD/etd.php?STARNAME=HAT-P%207%20%26%20co"));
    const QList<QByteArray> lines = test::readFile(workFile("vur.etd")).split('\n');
    EXPECT_EQ(lines.size(), 4) << "three stars, all with data, and the final empty piece";
    EXPECT_TRUE(lines[0].startsWith("1;TrES-2;etd.php?STARNAME=TrES-2;dra;120;2006-09-11;2024-05-01;2024-05-01;"));
    EXPECT_TRUE(log.contains(QStringLiteral("3 étoiles avec des transits d'exoplanètes")));
    EXPECT_EQ(refreshes, 1);
    EXPECT_FALSE(QFile::exists(workFile("vur.et1")));

    // A star page the server no longer gives: three attempts, then status 23; the list stays.
    const QByteArray built = test::readFile(workFile("vur.etd"));
    QFile::remove(served.path() + QStringLiteral("/ETD/etd.php"));
    ASSERT_TRUE(u.UpdateDynamicCatalogue(2, peer->url() + QStringLiteral("/ETD")));
    EXPECT_EQ(lastStatus(), 23);
    EXPECT_EQ(test::readFile(workFile("vur.etd")), built);
    // The second run adds one index request and three attempts at the first star's page. The total
    // of 8 shows that the build gives up there and does not ask for the other two stars.
    EXPECT_EQ(peer->requests().size(), 4 + 1 + 3);
}

// A host that streams without end: the transfer stops at the list's cap (16 MB), the
// partial reply is not kept and the old list stays.
TEST_F(Refresh, AListDownloadStopsAtItsCap)
{
    const QByteArray old = kMeteorList;
    test::writeFile(workFile("vur.met"), old);
    serve(QStringLiteral("met.txt.1.endless"), ":===========\n");
    core::TransferResult last;
    DynamicCatalogueHooks h = hooks;
    h.transfer = [&](const core::TransferRequest &r) {
        last = hooks.transfer(r);
        return last;
    };
    DynamicCatalogueUpdater u(work.path(), h);
    ASSERT_TRUE(u.UpdateDynamicCatalogue(3, peer->url() + QStringLiteral("/met.txt")));
    EXPECT_NE(last.state, core::TransferState::Complete);
    EXPECT_LE(last.bytes, kMaxCatalogueBytes);
    EXPECT_EQ(test::readFile(workFile("vur.met")), old);
    EXPECT_TRUE(QDir(work.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("met.")).isEmpty())
        << QDir(work.path()).entryList(QDir::Files | QDir::Hidden).join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(refreshes, 0);
    // The host could send no more than the cap and what the sockets' buffers held.
    const QString sentLog = served.path() + QStringLiteral("/sent.log");
    QElapsedTimer waited;
    waited.start();
    // The server may note its total a little after the client has hung up, so the test polls for
    // the log, for at most 10 seconds.
    while (!QFile::exists(sentLog) && waited.elapsed() < 10000)
        QThread::msleep(10);
    ASSERT_TRUE(QFile::exists(sentLog));
    const qint64 sent = test::readFile(sentLog).trimmed().toLongLong();
    // The margin of 16 << 20 bytes, 16 MiB, covers data sent but never read by the client.
    EXPECT_LT(sent, kMaxCatalogueBytes + (16 << 20)) << "the host sent " << sent << " bytes";
}

// A transit index that does not read: the work page vur.et1 is removed, the list stays.
TEST_F(Refresh, AFailedTransitIndexLeavesNoWorkFile)
{
    const QByteArray old = "1;old;p;c;1;a;b;c;0;0;0;0;0;0;0\r\n";
    test::writeFile(workFile("vur.etd"), old);
    // The transfer succeeds and the page holds no title line, so the refusal comes from reading
    // it: the status is 25 and not 23.
    serve(QStringLiteral("ETD/index.php"), QByteArray("<html><body>maintenance</body></html>") + QByteArray(200000, ' '));
    DynamicCatalogueUpdater u(work.path(), hooks);
    ASSERT_TRUE(u.UpdateDynamicCatalogue(2, peer->url() + QStringLiteral("/ETD")));
    EXPECT_EQ(lastStatus(), 25);
    EXPECT_FALSE(QFile::exists(workFile("vur.et1")));
    EXPECT_EQ(test::readFile(workFile("vur.etd")), old);
}

TEST_F(Refresh, OneRefreshAtATime)
{
    serve(QStringLiteral("be.txt.1.trickle"), "File created");
    // The hook needs the updater, and the updater is built from the hooks. The pointer breaks this
    // circle: it is set after construction and before the first transfer.
    DynamicCatalogueUpdater *updater = nullptr;
    bool nestedStarted = true;
    int ticks = 0;
    DynamicCatalogueHooks h = hooks;
    // While the slow transfer runs, the window's events go on: a tick and an immediate update
    // arrive inside it and are skipped.
    h.transfer = [&](const core::TransferRequest &r) {
        std::atomic<bool> cancel{false};
        return elements::RunTransferWhileEventsRun(r, cancel, [&](std::int64_t) {
            if (ticks++ == 0) {
                nestedStarted = updater->UpdateDynamicCatalogue(3, peer->url() + QStringLiteral("/met.txt"));
                DynamicCatalogueTable t;
                // This entry is due by the schedule's rule: displayed, one-hour interval, never
                // updated. If it is skipped, that is because a refresh is already running.
                t[2] = {-1, 0, 1, 0.0, -1};
                updater->Tick(t, 2460311.0, {});
                EXPECT_DOUBLE_EQ(t[2].LastUpdate, 0.0) << "a skipped tick does not move the last update";
            }
        });
    };
    DynamicCatalogueUpdater u(work.path(), h);
    updater = &u;
    ASSERT_TRUE(u.UpdateDynamicCatalogue(1, peer->url() + QStringLiteral("/be.txt")));
    EXPECT_FALSE(nestedStarted);
    // The twelve characters of the required start are enough for a list to be accepted, where the
    // ten of "File creat" were refused.
    EXPECT_EQ(test::readFile(workFile("vur.arb")), QByteArray("File created"));
    EXPECT_EQ(peer->requests(), QStringList{QStringLiteral("/be.txt")});
}

} // namespace
