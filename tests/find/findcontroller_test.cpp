// The Find window's groups through the controller, with the program around them faked:
// each input against the message it shows or the search it ends in; the window itself
// offscreen, never shown, running the quick search.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

#include "chart/compute/referencelists.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include <QTemporaryDir>

#include "find/findcontroller.h"
#include "find/nametables.h"
#include "find/windows/findwindow.h"
#include "support/testsupport.h"
#include "../vur/starsearchfolders.h"
#include "vur/catalogstore.h"

namespace {

using namespace qor::find;
using qor::core::IntKey;
// Exercises the search groups of the Find window by calling the controller's click and enter
// handlers directly and reading back what it asked its surroundings to do. A Group owns the
// settings, the name tables and a Fake whose callbacks record messages, centred places and focus
// requests instead of acting on a chart. A test sets a selection or a text, fires the handler,
// then inspects those records, which pile up until the test clears them. The last tests put a real
// FindWindow on the same Group and send it key and mouse events. Searches run on the catalogue
// data folder set in Group's constructor.
constexpr double Deg = M_PI / 180.0;

// Mixes outputs with inputs: infoShown and selects are answers the test prepares for the
// controller, while the other members record calls. Nothing resets the records here, so a test
// clears what an earlier step left.
struct Fake {
    std::vector<int> messages;
    std::vector<std::pair<double, double>> centred;
    bool infoShown = false, selects = false, notFound = false;
    int shownObject = 0, shownFound = 0;
    std::vector<FindControl> focus;

    // The callbacks capture this, so the Fake has to stay at its address for as long as a
    // controller holds them.
    FindServices services()
    {
        FindServices s;
        s.message = [this](int n) { messages.push_back(n); };
        // Goes into the same list as message, with the second number dropped, so a test compares
        // one text number whichever of the two the controller used.
        s.errorMessage2 = [this](int a, int) { messages.push_back(a); };
        s.quickSearchNotFound = [this] { notFound = true; };
        s.ensureVisible = [this](double r, double d) { centred.emplace_back(r, d); };
        s.informationShown = [this] { return infoShown; };
        s.selectObjectByCoordinates = [this](float, float) { return selects; };
        s.showCurrentObjectInformation = [this] { ++shownObject; };
        s.showFoundPosition = [this](float, float) { ++shownFound; };
        s.findVisible = [] { return true; };
        s.focus = [this](FindControl c) { focus.push_back(c); };
        // The right ascension encodes the index asked for, so a test can tell which body reached
        // the service: index 9 gives 0.9.
        s.solarSystemPosition = [](int body, double &ra, double &dec) {
            ra = body * 0.1;
            dec = 0.2;
            return true;
        };
        return s;
    }
};

// Declaration order matters: c is built from params and fake, and members are initialised in the
// order they are declared. The callbacks also point into fake, so a Group is not to be copied.
struct Group {
    qor::core::ParamStore params;
    qor::core::UiTexts texts;
    qor::chart::ConstellationNameTable names;
    Fake fake;
    FindController c{params, fake.services()};

    Group()
    {
        vur::catalog::libraryStore().setFolder(QDir(qor::test::dataDir()).absolutePath().toStdString());
        // The path names no existing file, so the constellation names cannot depend on a file of
        // the user's; texts is the other source handed over.
        qor::chart::LoadConstellationNames(names, QStringLiteral("/nonexistent/x.txt"), texts);
        qor::chart::BuildConstellationNameList(names, 2);
        QStringList active;
        // Starts at entry 2, leaving out entry 1 of the one-based table; the bound
        // kConstellationCount + 1 is still included.
        for (int i = 2; i <= qor::chart::kConstellationCount + 1; ++i)
            active << names.ActiveNames[std::size_t(i)];
        QStringList bodies;
        // Ten consecutive texts fill positions 0 to 9, the indices that solsysIndex uses later.
        for (int n = 385; n <= 394; ++n)
            bodies << texts.text(n);
        // Fixes the starting deep-sky database; a test that needs another one changes the setting
        // on the same controller afterwards.
        params.set(IntKey::Deepsky_database, 0);
        c.quickTables.constellations = &names;
        c.Load(bodies, active, {}, texts.text(203));
    }
    // Goes through the list click, the text change and the button in the user's order, and folds
    // the result into one number. The last message wins; without a message, 0 means the chart was
    // centred and -1 that nothing happened, so a silent failure cannot pass for a find.
    int starSearch(const QString &catalogue, const QString &id)
    {
        fake.messages.clear();
        fake.centred.clear();
        c.lstFindStar_Click(int(c.starChoices.indexOf(catalogue)));
        c.txtStarData_Change(id);
        c.cmdFindStar_Click();
        return fake.messages.empty() ? (fake.centred.empty() ? -1 : 0) : fake.messages.back();
    }
};

TEST(FindController, StarGroupMessagesByCatalogue)
{
    // One Group serves all rows, so each search also starts from the catalogue and text left by
    // the row before it.
    Group g;
    // The expected numbers separate the kinds of failure. For SAO, an empty text gives 82, letters
    // give 81, and 1e20, which is a number but too large for 32 bits, gives 83. The input 113270.5
    // is accepted because the half rounds to the even 113270.
    struct Row {
        const char *name, *catalogue, *id;
        int expected; // UI text, 0 found
    } rows[] = {
        {"SAO missing", "SAO", "", 82},
        {"SAO letters", "SAO", "abc", 81},
        {"SAO 1e20", "SAO", "1e20", 83},
        {"SAO found", "SAO", "113271", 0},
        {"SAO half to even", "SAO", "113270.5", 0},
        {"HD malformed", "HD", "x1", 6821},
        {"HD found", "HD", "39801", 0},
        {"Tycho-2 four parts", "Tycho-2", "1-2-3-", 755},
        {"Tycho-2 blank", "Tycho-2", "1 -2-3", 755},
        {"Hipparcos letters", "Hipparcos", "12a", 6179},
        {"Hipparcos found", "Hipparcos", "27989", 0},
        {"Hipparcos beyond 32 bits", "Hipparcos", "99999999999", 6180},
        {"UCAC3 empty left", "UCAC3", "-12-3", 6811},
        {"UCAC4 eleven digits", "UCAC4", "12345678901", 7274},
        {"URAT1 bare", "URAT1", "123", 8533},
        {"NOMAD eight", "NOMAD", "1-12345678", 6216},
        {"NOMAD wide zone", "NOMAD", "99999-1", 6217},
        {"WDS blank", "WDS", "00014 3937", 6872},
        {"WDS short", "WDS", "0014+3937", 6872},
        {"GCVS missing", "GCVS", "", 6401},
        {"GCVS found", "GCVS", "alf Ori", 0},
        {"Gliese missing", "Gliese", "", 7961},
        {"Gliese found", "Gliese", "144", 0},
        {"Gliese component", "Gliese", "559 A", 0},
        {"Gliese absent", "Gliese", "99999", 7962},
        {"Loneos", "Loneos", "x", 6436},
        {"name missing", "Nom", "", 86},
        {"name typed", "Nom", "Rigel", 0},
        {"name unknown", "Nom", "Nowhere", 87},
    };
    for (const Row &r : rows)
        EXPECT_EQ(g.starSearch(r.catalogue, r.id), r.expected) << r.name;
}

// The star group on the published catalogues' folders, as the last chart's request gave them
// to the library (epoch 2026.0): a good identifier centres the chart on the star where ERFA
// carries it, between the busy status and "Prêt"; a number the files do not hold gives the
// catalogue's not-found text. The quick search reads the catalogue in use, and for USNO-B1.0
// the work folder's cache.
TEST(FindController, PublishedCatalogueStarsByIdentifier)
{
    Group g;
    published_fixture::StarSearchFolders f;
    vur::ChartRequest r = published_fixture::smallField(published_fixture::dataFolder(), 84.0, 0.0, 1.0);
    f.nameIn(r);
    published_fixture::ChartRun chart;
    // The run has to succeed before any search, since it is the chart request that hands the
    // catalogue folders to the library.
    ASSERT_GE(chart.run(r), 0);
    ASSERT_EQ(f.cacheResult, 0);
    std::vector<int> statuses;
    // Replaces one service on the finished controller, so the codes of each search arrive here in
    // the order they are sent.
    g.c.services().status = [&statuses](int code) { statuses.push_back(code); };
    g.c.workFolder = QString::fromStdString(f.work);
    struct Row {
        const char *catalogue, *id;
        int expected; // UI text, 0 found
        // Null marks an identifier expected to be absent; otherwise it is the fixture star whose
        // place the chart must be centred on.
        const published_fixture::SearchStar *star;
    } rows[] = {
        {"UCAC3", "5", 0, &f.star("UCAC3")},
        {"UCAC3", "181-2", 0, &f.star("UCAC3", 1)},
        {"UCAC3", "181-9", 6812, nullptr},
        {"UCAC3", "6", 6812, nullptr},
        {"UCAC4", "3", 0, &f.star("UCAC4")},
        {"UCAC4", "451-000002", 0, &f.star("UCAC4", 1)},
        {"UCAC4", "451-9", 7274, nullptr},
        {"URAT1", "451-1", 0, &f.star("URAT1")},
        {"URAT1", "451-5", 8534, nullptr},
        {"NOMAD", "900-2", 0, &f.star("NOMAD")},
        {"NOMAD", "900-9", 6217, nullptr},
    };
    for (const Row &row : rows) {
        statuses.clear();
        const std::string name = std::string(row.catalogue) + " " + row.id;
        EXPECT_EQ(g.starSearch(row.catalogue, row.id), row.expected) << name;
        // Code 10 must come first and code 1 last, for failed searches too. With fewer than two
        // codes the comparison uses 0 and fails, without reading past the end of the vector.
        EXPECT_EQ(statuses.size() >= 2 ? statuses[0] : 0, 10) << name;
        EXPECT_EQ(statuses.empty() ? 0 : statuses.back(), 1) << name;
        // Without a star, or without exactly one centred place, there is nothing to compare, and
        // centred[0] might not exist.
        if (!row.star || g.fake.centred.size() != 1)
            continue;
        double ra = 0, dec = 0;
        row.star->placeAt(2026.0, ra, dec);
        const double tolerance = row.star->carriedToleranceMas();
        // The remainder folds the difference into -π to π, so places on either side of 0h compare
        // as close. Multiplying by cos(dec) turns it into an arc on the sky, and 3.6e6 converts
        // degrees to milliarcseconds.
        EXPECT_NEAR(std::remainder(g.fake.centred[0].first - ra, 2 * M_PI) * std::cos(dec) / Deg * 3.6e6, 0.0,
                    tolerance)
            << name;
        EXPECT_NEAR((g.fake.centred[0].second - dec) / Deg * 3.6e6, 0.0, tolerance) << name;
    }

    // The database number decides how the typed text is read: 28 takes 451-2 as a UCAC4 number, 16
    // takes 900-7 as a USNO-B1.0 number. A null star means the not-found report is expected.
    struct Quick {
        std::int16_t database;
        const char *typed;
        const published_fixture::SearchStar *star;
    } quick[] = {{28, "451-2", &f.star("UCAC4", 1)}, {16, "900-7", &f.star("USNO-B")}, {16, "900-2", nullptr}};
    for (const Quick &q : quick) {
        g.params.set(IntKey::Star_database, q.database);
        g.fake.centred.clear();
        // The fake only ever raises this flag, so without the reset one failed search would make
        // the following ones look failed too.
        g.fake.notFound = false;
        g.c.quickSearchText = QString::fromLatin1(q.typed);
        g.c.txtQuickSearch_Enter();
        EXPECT_EQ(g.fake.notFound, q.star == nullptr) << q.typed;
        if (!q.star)
            continue;
        ASSERT_EQ(g.fake.centred.size(), 1u) << q.typed;
        double ra = 0, dec = 0;
        q.star->placeAt(2026.0, ra, dec);
        EXPECT_NEAR((g.fake.centred[0].second - dec) / Deg * 3.6e6, 0.0, q.star->carriedToleranceMas()) << q.typed;
    }

    // The folders gone (the next chart names empty ones, the work folder has no cache): the
    // catalogue's not-found text, the chart left where it was.
    QTemporaryDir empty;
    // Running the chart again with these paths is what replaces the folders in the library;
    // changing the request alone would not reach the searches.
    r.Ucac3_path = r.Ucac4_path = r.Urat1_path = r.Nomad_path = empty.path().toStdString();
    ASSERT_GE(chart.run(r), 0);
    g.c.workFolder = empty.path();
    // Reuses the rows that were found before, so a miss now comes from the missing files and not
    // from a malformed identifier.
    for (const Row &row : rows) {
        if (!row.star)
            continue;
        g.fake.centred.clear();
        const std::string name = std::string(row.catalogue) + " " + row.id + " without files";
        EXPECT_EQ(g.starSearch(row.catalogue, row.id),
                  std::string(row.catalogue) == "UCAC3"   ? 6812
                  : std::string(row.catalogue) == "UCAC4" ? 7274
                  : std::string(row.catalogue) == "URAT1" ? 8534
                                                          : 6217)
            << name;
        // Checked separately because starSearch lets a message outrank a centred place, so its
        // result alone would not show that the chart moved.
        EXPECT_TRUE(g.fake.centred.empty()) << name;
    }
    g.params.set(IntKey::Star_database, 16);
    g.fake.centred.clear();
    g.fake.notFound = false;
    g.c.quickSearchText = QStringLiteral("900-7");
    g.c.txtQuickSearch_Enter();
    EXPECT_TRUE(g.fake.notFound);
    EXPECT_TRUE(g.fake.centred.empty());
}

TEST(FindController, HalvesRoundToEven)
{
    std::int32_t v = 0;
    ASSERT_TRUE(DecimalToInt32("2.5", v));
    // This is the telling case: rounding halves up would give 3 here, whereas 3.5 becomes 4 under
    // either rule.
    EXPECT_EQ(v, 2);
    ASSERT_TRUE(DecimalToInt32("3.5", v));
    EXPECT_EQ(v, 4);
    EXPECT_FALSE(DecimalToInt32("1e20", v));
}

TEST(FindController, UrAt1BareNumberKeepsTheFocus)
{
    Group g;
    g.starSearch("URAT1", "123");
    // Has to be checked before the Hipparcos search, because starSearch clears messages and places
    // but leaves the focus list alone.
    EXPECT_TRUE(g.fake.focus.empty());
    g.starSearch("Hipparcos", "x");
    ASSERT_FALSE(g.fake.focus.empty());
    EXPECT_EQ(int(g.fake.focus.back()), int(FindControl::StarData));
}

TEST(FindController, NamePickAndTypingClearEachOther)
{
    Group g;
    g.c.lstFindStar_Click(0);
    g.c.txtStarData_Change("Rigel");
    // Picking a name empties the typed text, and typing afterwards drops the pick to -1, so the
    // two inputs never compete when the search starts.
    g.c.cbStarName_Click(int(g.c.starNames.indexOf("Vega")));
    EXPECT_TRUE(g.c.starData.isEmpty());
    g.c.txtStarData_Change("Deneb");
    EXPECT_EQ(g.c.starNameIndex, -1);
}

TEST(FindController, DeepSkyMessagesByStatus)
{
    Group g;
    // Writes the selection and number straight into the controller and then presses the button.
    // The result 0 means that no message was shown.
    auto run = [&](const char *catalogue, const char *number) {
        g.fake.messages.clear();
        g.fake.centred.clear();
        g.c.deepSkyIndex = int(g.c.deepSkyNames.indexOf(catalogue));
        g.c.deepSkyNumber = number;
        g.c.cmdFindDeepSky_Click();
        return g.fake.messages.empty() ? 0 : g.fake.messages.back();
    };
    EXPECT_EQ(run("Messier", "x"), 254);
    EXPECT_EQ(run("NGC", ""), 254);
    EXPECT_EQ(run("NGC", "99999"), 255);
    EXPECT_EQ(run("PGC", "1e20"), 6717);
    EXPECT_EQ(run("PGC", "6249"), 0);
    EXPECT_EQ(run("Messier", "42"), 0);
    // The setting is read again at the next search, so the same controller now answers from
    // another database; a malformed NGC number gives 979 here.
    g.params.set(IntKey::Deepsky_database, 11);
    EXPECT_EQ(run("NGC", "317B-1x"), 979);
    EXPECT_EQ(run("NGC", "1976"), 0);
}

TEST(FindController, ConstellationsAndSolarSystem)
{
    Group g;
    g.c.cbConstellationName_Click(0);
    g.c.cmdFindConstellation_Click();
    EXPECT_EQ(g.fake.messages.back(), 84);
    g.c.cbConstellationName_Click(int(g.c.constellationEntries.indexOf("Orion")));
    ASSERT_TRUE(g.c.bayerFlamsEnabled);
    ASSERT_FALSE(g.c.bayerFlams.isEmpty());
    EXPECT_EQ(g.c.bayerFlams.first(), "alpha");
    g.c.optConstellBF_Click(true);
    EXPECT_TRUE(g.c.bayerFlams.contains("58"));
    // The position is looked up after the switch to Flamsteed numbers, since the list held Bayer
    // letters until then and its positions meant other stars.
    g.c.cbConstellationBayerFlams_Click(int(g.c.bayerFlams.indexOf("58")));
    EXPECT_EQ(g.params.get(qor::core::StrKey::Constellation_find_flamsteed), "58");
    g.fake.centred.clear();
    g.c.cmdFindConstellation_Click();
    ASSERT_EQ(g.fake.centred.size(), 1u);
    // 58 Orionis is Betelgeuse, at right ascension 88.79 degrees, so the place proves that the
    // number was resolved and not just the constellation.
    EXPECT_NEAR(g.fake.centred[0].first / Deg, 88.79, 0.1);
    g.c.solsysIndex = -1;
    g.c.cmdFindSolsys_Click();
    EXPECT_EQ(g.fake.messages.back(), 426);
    g.c.solsysIndex = 9;
    g.c.cmdFindSolsys_Click();
    // Index 9 reaches the fake unchanged and returns as 9 * 0.1. The last entry is read because
    // the Orion search above also left a place.
    EXPECT_DOUBLE_EQ(g.fake.centred.back().first, 0.9);
}

TEST(FindController, ShowSearchResultSelectsOrKeepsTheFoundPosition)
{
    Group g;
    g.c.ShowSearchResult(1.0, 0.5);
    EXPECT_EQ(g.fake.shownObject + g.fake.shownFound, 0); // information not on screen
    g.fake.infoShown = true;
    g.c.ShowSearchResult(1.0, 0.5);
    // With the information on screen but no object at the coordinates, the found position is
    // shown; once selects is true, the object's own information is shown instead.
    EXPECT_EQ(g.fake.shownFound, 1);
    g.fake.selects = true;
    g.c.ShowSearchResult(1.0, 0.5);
    EXPECT_EQ(g.fake.shownObject, 1);
}

TEST(FindController, QuickSearchHandsOverAndReportsNotFound)
{
    Group g;
    g.c.quickSearchText = "Bételgeuse";
    g.c.txtQuickSearch_Enter();
    ASSERT_EQ(g.fake.centred.size(), 1u);
    EXPECT_NEAR(g.fake.centred[0].first / Deg, 88.79, 0.1);
    // The quick search leaves its choice in the star group: the name entry, at position 0, stays
    // selected after the hand-over.
    EXPECT_EQ(g.c.starChoice, 0);
    g.c.quickSearchText = "no such object at all";
    g.c.txtQuickSearch_Enter();
    EXPECT_TRUE(g.fake.notFound);
    g.c.quickSearchText = "orion";
    g.fake.centred.clear();
    g.c.txtQuickSearch_Enter();
    EXPECT_EQ(g.fake.centred.size(), 1u);
    g.c.quickSearchText = "m42";
    g.fake.centred.clear();
    g.c.txtQuickSearch_Enter();
    ASSERT_EQ(g.fake.centred.size(), 1u);
    EXPECT_NEAR(g.fake.centred[0].first / Deg, 83.82, 0.1);
}

TEST(FindWindow, HiddenWindowRunsTheQuickSearchAndEscapeHides)
{
    Group g;
    FindWindow w(g.c, g.params, g.texts);
    w.runQuickSearch("Betelgeuse");
    EXPECT_FALSE(w.isVisible());
    ASSERT_EQ(g.fake.centred.size(), 1u);
    EXPECT_NEAR(g.fake.centred[0].second / Deg, 7.41, 0.1);
    // The text stays selected after the search, so the next typing replaces it.
    EXPECT_EQ(w.quickSearchBox()->selectedText(), "Betelgeuse");
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QTest::keyClick(w.quickSearchBox(), Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    // Closing with Escape also writes the setting, so the window does not count as displayed at
    // the next launch.
    EXPECT_EQ(g.params.get(IntKey::Find_displayed_at_launch), 0);
    // A stored position off the screen is reset to 0.
    g.params.set(qor::core::SngKey::Find_left, 1.0e7f);
    // Positions are stored at 15 units per pixel: 1500 comes back as y = 100, while 1.0e7 would be
    // about 666,667 pixels and is reset. Each axis is judged on its own, so the valid top
    // survives.
    g.params.set(qor::core::SngKey::Find_top, 100.0f * 15);
    w.placeFromSettings();
    EXPECT_EQ(w.x(), 0);
    EXPECT_EQ(w.y(), 100);
}

// The star group driven as the user does: "Gliese" picked in the list, a designation typed
// and Enter; the star is centred, an absent number gives its message.
TEST(FindWindow, GlieseNumbersTypedInTheStarGroup)
{
    Group g;
    FindWindow w(g.c, g.params, g.texts);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    auto *list = w.findChild<QListWidget *>();
    ASSERT_NE(list, nullptr);
    const QList<QListWidgetItem *> items = list->findItems(QStringLiteral("Gliese"), Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1);
    // The click below is sent to viewport coordinates, so the item has to be scrolled into view or
    // its centre could lie outside the visible area.
    list->scrollToItem(items[0]);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items[0]).center());
    ASSERT_EQ(list->currentItem(), items[0]);
    QLineEdit *box = nullptr;
    // An editable combo box contains a line edit of its own, which findChildren returns as well;
    // those are skipped to reach the box for the designation.
    for (QLineEdit *e : list->parentWidget()->findChildren<QLineEdit *>())
        if (!qobject_cast<QComboBox *>(e->parentWidget()))
            box = e;
    ASSERT_NE(box, nullptr);
    struct Row {
        const char *typed;
        int message; // 0: found and centred
    } const rows[] = {{"559 A", 0}, {"99999", 7962}, {"", 7961}};
    for (const Row &r : rows) {
        g.fake.messages.clear();
        g.fake.centred.clear();
        // Select all and Delete empty the box through key events. The row with an empty text then
        // types nothing, so Return meets an empty box and gives 7961.
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, QString::fromLatin1(r.typed));
        QTest::keyClick(box, Qt::Key_Return);
        if (r.message == 0) {
            EXPECT_TRUE(g.fake.messages.empty()) << r.typed;
            ASSERT_EQ(g.fake.centred.size(), 1u) << r.typed;
            EXPECT_NEAR(g.fake.centred[0].second / Deg, -60.8, 0.1) << r.typed; // alpha Centauri A
            // A picture of the window is written only when the environment variable names a
            // folder; the checks do not depend on it.
            if (const QByteArray shots = qgetenv("QOR_SHOT_DIR"); !shots.isEmpty())
                w.grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/find-gliese.png"));
        } else {
            EXPECT_EQ(g.fake.messages, std::vector<int>{r.message}) << r.typed;
            EXPECT_TRUE(g.fake.centred.empty()) << r.typed;
        }
    }
}

} // namespace
