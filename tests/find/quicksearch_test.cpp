// The quick search's order of sources and its forms, on the real data folder: each typed
// line against the group it hands over to (with the selections and texts set) or the
// step that finds its place.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>

#include "chart/compute/referencelists.h"
#include "core/textcodec.h"
#include "core/uitexts.h"
#include "find/findgroups.h"
#include "find/nametables.h"
#include "find/quicksearch.h"
#include "info/deepskynames.h"
#include "support/testsupport.h"
#include "vur/catalogstore.h"
#include "vur/findsearch.h"
#include "vur/gscfiles.h"
#include "vur/gscstars.h"
#include "vur/vur.h"

namespace {

using namespace qor::find;
using Kind = QuickSearchOutcome::Kind;
// Checks how one typed line is resolved, and the parsers and name tables that this rests on.
// ResolveQuickSearch takes the text with settings, tables and hooks from a Fixture and returns an
// outcome: a group to hand over to with its list positions and text, a place, or nothing found,
// along with the step that decided. Tests change a setting or replace a hook before the run to
// steer the text past earlier sources. Further tests parse catalogue identifiers, look them up,
// and match the proper star names against the star data.
constexpr double Deg = M_PI / 180.0;

// The deepSkyIdByName hook captures this and reads dsoNames, so a Fixture has to stay where it was
// built and cannot be copied usefully.
struct Fixture {
    qor::core::UiTexts texts;
    qor::chart::ConstellationNameTable constellations;
    qor::info::DeepSkyNames dsoNames;
    QuickSearchTables tables;
    QuickSearchHooks hooks;
    QuickSearchSettings settings;

    Fixture()
    {
        const QString data = qor::test::dataDir();
        vur::catalog::libraryStore().setFolder(QDir(data).absolutePath().toStdString());
        qor::chart::LoadConstellationNames(constellations, QStringLiteral("/nonexistent/constellations_fr.txt"), texts);
        qor::chart::BuildConstellationNameList(constellations, 2);
        // Starts at entry 1 of the one-based table, so list position 0 holds entry 1 and a
        // constellation's position is one less than its entry number.
        for (int i = 1; i <= qor::chart::kConstellationCount + 1; ++i)
            tables.constellationEntries << constellations.ActiveNames[std::size_t(i)];
        tables.constellations = &constellations;
        // The order counts, since the outcome reports a position in this list: "Lune" is the tenth
        // name, hence listIndex 9.
        tables.solsysNames = {"Soleil", "Mercure", "Vénus", "Mars", "Jupiter", "Saturne", "Uranus", "Neptune", "Pluton", "Lune"};
        tables.starNames = ProperStarNames();
        tables.deepSkyNames = DeepSkyCatalogueChoices();
        // The empty first entry shifts the atlas catalogues, so the first real name sits at
        // position 1.
        tables.ostraNames = QStringList{QString()} + AtlasCatalogueNames();
        tables.meteorWord = QStringLiteral("météore");
        // Two lines given as text keep the common-name rows independent of the names file in the
        // data folder.
        dsoNames.loadText(QStringLiteral("NGC 1976, x, Grande Nébuleuse d'Orion\nNGC 224, x, Galaxie d'Andromède\n"));
        // Translates the hook's flag to the convention of the name table, where -1 accepts a part
        // of the name and 0 demands the whole name.
        hooks.deepSkyIdByName = [this](const QString &n, int contained) {
            return dsoNames.FindDeepSkyIdByName(n, contained ? -1 : 0);
        };
        hooks.bayerFlamsList = [](const QString &entry, bool flamsteed) {
            return ConstellationDesignations(entry, flamsteed);
        };
    }
    // Reads settings, tables and hooks at the moment of the call, so a test may change them
    // between two runs of the same Fixture.
    QuickSearchOutcome run(const QString &text) { return ResolveQuickSearch(text, settings, tables, hooks); }
};

// An expectation of -2 means "do not compare" because -1 is a value an outcome can carry, for an
// empty selection.
struct Row {
    const char *name;
    const char *typed;
    std::int16_t starDatabase;
    Kind kind;
    FindGroup group;
    int listIndex;      // -2: not checked
    const char *text;   // nullptr: not checked
};

TEST(QuickSearch, TableOfTypedLines)
{
    Fixture f;
    const int betelgeuse = int(ProperStarNames().indexOf("Betelgeuse"));
    const int orion = int(f.tables.constellationEntries.indexOf("Orion"));
    // Stops here if the list lacks Orion; the -1 from indexOf would otherwise go into the rows as
    // an expected position.
    ASSERT_GE(orion, 1);
    // Neighbouring rows mark the limits of a form. One blank after the prefix is swallowed, so "m
    // 42" keeps " 42"; a trailing blank spoils the match; n1976 is an NGC number but n5 is not.
    // The bare 27989 becomes a place under database 17, while a bare number under database 1 goes
    // to the SAO choice.
    const Row rows[] = {
        {"name", "Betelgeuse", 1, Kind::HandOver, FindGroup::Star, StarChoiceName, nullptr},
        {"name upper", "BETELGEUSE", 1, Kind::HandOver, FindGroup::Star, StarChoiceName, nullptr},
        {"French name", "Bételgeuse", 1, Kind::HandOver, FindGroup::Star, StarChoiceName, nullptr},
        {"M 42", "M 42", 1, Kind::HandOver, FindGroup::DeepSky, 2, "42"},
        {"m42", "m42", 1, Kind::HandOver, FindGroup::DeepSky, 2, "42"},
        {"messier 42", "messier 42", 1, Kind::HandOver, FindGroup::DeepSky, 2, "42"},
        {"messier42", "messier42", 1, Kind::HandOver, FindGroup::DeepSky, 2, "42"},
        {"two blanks", "m  42", 1, Kind::HandOver, FindGroup::DeepSky, 2, " 42"},
        {"NGC 1976", "NGC 1976", 1, Kind::HandOver, FindGroup::DeepSky, 0, "1976"},
        {"ngc1976", "ngc1976", 1, Kind::HandOver, FindGroup::DeepSky, 0, "1976"},
        {"n1976", "n1976", 1, Kind::HandOver, FindGroup::DeepSky, 0, "1976"},
        {"ic434", "ic434", 1, Kind::HandOver, FindGroup::DeepSky, 1, "434"},
        {"pgc 6249", "pgc 6249", 1, Kind::HandOver, FindGroup::DeepSky, 3, "6249"},
        {"n5 no designation", "n5", 1, Kind::NotFound, FindGroup::None, -2, nullptr},
        {"trailing blank", "m42 ", 1, Kind::NotFound, FindGroup::None, -2, nullptr},
        {"sao 113271", "sao 113271", 1, Kind::HandOver, FindGroup::Star, StarChoiceSao, "113271"},
        {"s113271", "s113271", 1, Kind::HandOver, FindGroup::Star, StarChoiceSao, "113271"},
        {"bare number", "113271", 1, Kind::HandOver, FindGroup::Star, StarChoiceSao, "113271"},
        {"sao letter digit", "saox1", 1, Kind::NotFound, FindGroup::None, -2, nullptr},
        {"hd 39801", "hd 39801", 1, Kind::HandOver, FindGroup::Star, StarChoiceHd, "39801"},
        {"hd39801", "hd39801", 1, Kind::HandOver, FindGroup::Star, StarChoiceHd, "39801"},
        {"27989 under Hipparcos", "27989", 17, Kind::Position, FindGroup::None, -2, nullptr},
        {"HIP 27989", "HIP 27989", 1, Kind::NotFound, FindGroup::None, -2, nullptr},
        {"lune", "lune", 1, Kind::HandOver, FindGroup::SolarSystem, 9, nullptr},
        {"LUNE", "LUNE", 1, Kind::HandOver, FindGroup::SolarSystem, 9, nullptr},
        {"alpha Ori", "alpha Ori", 1, Kind::HandOver, FindGroup::Constellation, orion, nullptr},
        {"58 ori", "58 ori", 1, Kind::HandOver, FindGroup::Constellation, orion, nullptr},
        {"058 ori", "058 ori", 1, Kind::NotFound, FindGroup::None, -2, nullptr},
        {"orion", "orion", 1, Kind::HandOver, FindGroup::Constellation, orion, nullptr},
        {"Orionis", "Orionis", 1, Kind::HandOver, FindGroup::Constellation, orion, nullptr},
        {"common name exact", "grande nébuleuse d'orion", 1, Kind::Position, FindGroup::None, -2, nullptr},
        {"common name contained", "nébuleuse d'orion", 1, Kind::Position, FindGroup::None, -2, nullptr},
        {"empty", "", 1, Kind::Nothing, FindGroup::None, -2, nullptr},
    };
    for (const Row &r : rows) {
        // Set for every row, since the Fixture is shared and the previous row's database would
        // otherwise remain in force.
        f.settings.Star_database = r.starDatabase;
        // The rows hold UTF-8, and accented names such as "Bételgeuse" would not survive a Latin-1
        // conversion.
        const QuickSearchOutcome o = f.run(QString::fromUtf8(r.typed));
        EXPECT_EQ(int(o.kind), int(r.kind)) << r.name << " (step " << o.step << ")";
        EXPECT_EQ(int(o.group), int(r.group)) << r.name;
        if (r.listIndex != -2) {
            EXPECT_EQ(o.listIndex, r.listIndex) << r.name;
        }
        if (r.text) {
            EXPECT_EQ(o.text, QString::fromUtf8(r.text)) << r.name;
        }
        // The name rows are all spellings of one star, so capitals and the French accent must lead
        // to the same position in the name list.
        if (r.group == FindGroup::Star && r.listIndex == StarChoiceName) {
            EXPECT_EQ(o.secondIndex, betelgeuse) << r.name;
        }
    }
}

TEST(QuickSearch, ConstellationLettersAndNumbers)
{
    Fixture f;
    // The expected positions are looked up in the same lists the hook returns, so the test holds
    // if entries are added or moved.
    const QStringList bayer = ConstellationDesignations("Orion", false);
    const QStringList flams = ConstellationDesignations("Orion", true);
    ASSERT_FALSE(bayer.isEmpty());
    QuickSearchOutcome o = f.run("orion");
    // A bare constellation name selects the first entry of the letter list, as if its leading star
    // had been asked for.
    EXPECT_EQ(o.secondIndex, 0);
    EXPECT_FALSE(o.flamsteed);
    o = f.run("beta ori");
    EXPECT_EQ(o.secondIndex, int(bayer.indexOf("beta")));
    o = f.run("58 ori");
    EXPECT_TRUE(o.flamsteed);
    EXPECT_EQ(o.secondIndex, int(flams.indexOf("58")));
    // alpha Lib: the letter entry; the constellation search gives the lowest component.
    o = f.run("alpha lib");
    ASSERT_EQ(int(o.group), int(FindGroup::Constellation));
    EXPECT_EQ(o.secondIndex, 0);
}

TEST(QuickSearch, EmptyLetterListSearchesTheConstellationItself)
{
    Fixture f;
    f.hooks.bayerFlamsList = [](const QString &, bool) { return QStringList(); };
    const QuickSearchOutcome o = f.run("orion");
    ASSERT_EQ(int(o.group), int(FindGroup::Constellation));
    // With no letters to select, the position is -1 and not 0, which would point at an entry the
    // list does not have.
    EXPECT_EQ(o.secondIndex, -1);
}

TEST(QuickSearch, SwitchedOffSourcesPassOn)
{
    Fixture f;
    // The switches stay off as the test goes on. Each text matches the source just disabled, and
    // must then fall through the remaining ones to not found.
    f.settings.Solsys_display = 0;
    EXPECT_EQ(int(f.run("lune").kind), int(Kind::NotFound));
    f.settings.Display_stars = 0;
    EXPECT_EQ(int(f.run("betelgeuse").kind), int(Kind::NotFound));
    f.settings.Display_deepsky = 0;
    EXPECT_EQ(int(f.run("m42").kind), int(Kind::NotFound));
}

// Star_database 36: the archive script's answer decides; every failure passes on silently
// (with the Gaia catalogue in use, a number is no SAO number and reaches step 6).
TEST(QuickSearch, GaiaSourceThroughTheArchiveScript)
{
    struct GaiaRow {
        const char *name;
        const char *typed;
        const char *answer; // nullptr: no script (scripts switched off)
        // Step 6 is the lookup in the catalogue in use; 17 is reached when no source answers. The
        // place 7.5;0.1 is well formed but refused, since a right ascension in radians stays below
        // 2π, about 6.283.
        int step;
    } rows[] = {
        {"place answered", "3334144935046720896", "1.372437;-0.143146", 6},
        {"scripts off", "3334144935046720896", nullptr, 17},
        {"script error line", "3334144935046720896", "Error: no such source", 17},
        {"three fields", "3334144935046720896", "1.3;-0.1;5", 17},
        {"a field that is no decimal", "3334144935046720896", "1.3;abc", 17},
        {"decimal comma", "3334144935046720896", "1,3;-0,1", 17},
        {"place off the sphere", "3334144935046720896", "7.5;0.1", 17},
        {"not a source identifier: no script run", "gaia 12", "1.0;0.5", 17},
    };
    for (const GaiaRow &row : rows) {
        // A new Fixture for each row keeps the script hook of one row from serving the next, which
        // matters for the row that has no script.
        Fixture f;
        f.settings.Star_database = 36;
        f.settings.Display_deepsky = 0;
        QStringList asked;
        // A null answer leaves the hook unset, which is how the search sees scripts switched off.
        if (row.answer)
            f.hooks.gaiaScript = [&](const QString &id) {
                asked << id;
                return QString::fromLatin1(row.answer);
            };
        const QuickSearchOutcome o = f.run(QString::fromLatin1(row.typed));
        EXPECT_EQ(o.step, row.step) << row.name;
        if (row.step == 6) {
            // The script must be run once, with the identifier exactly as typed.
            EXPECT_EQ(asked, QStringList{QString::fromLatin1(row.typed)}) << row.name;
            EXPECT_DOUBLE_EQ(o.ra, 1.372437) << row.name;
            EXPECT_DOUBLE_EQ(o.dec, -0.143146) << row.name;
        }
        // A valid answer lies ready for this row, so step 17 alone would not tell whether the
        // script ran; the empty list shows that it did not.
        if (QByteArray(row.typed).startsWith("gaia")) {
            EXPECT_TRUE(asked.isEmpty()) << row.name;
        }
    }
}

// Star_database 31: a Gliese designation typed in the quick search (a bare integer is an SAO
// number there) is found in the nearby-star list (step 6, the place of the Find window's own
// search); a number the list lacks passes on.
TEST(QuickSearch, GlieseNumbersWithTheNearbyStarList)
{
    struct Row {
        const char *typed;
        int step;
    } const rows[] = {{"gj 144", 6}, {"559 A", 6}, {"Gl 820 B", 6}, {"gl 99999", 17}};
    for (const Row &row : rows) {
        Fixture f;
        f.settings.Star_database = 31;
        // With the deep-sky sources off, they cannot claim the typed designation before the star
        // lookup.
        f.settings.Display_deepsky = 0;
        const QuickSearchOutcome o = f.run(QString::fromLatin1(row.typed));
        EXPECT_EQ(o.step, row.step) << row.typed;
        if (row.step != 6)
            continue;
        double ra = 0, dec = 0;
        std::int32_t error = 0;
        // The prefix is added even where the text has one, giving "gl gj 144" for the first row;
        // the assertion requires the search to accept that form too.
        ASSERT_EQ(vur::SearchGliese((std::string("gl ") + row.typed).c_str(), ra, dec, error), 0) << row.typed;
        // Compared as equal doubles without a tolerance, because both sides come from the same
        // list entry.
        EXPECT_DOUBLE_EQ(o.ra, ra) << row.typed;
        EXPECT_DOUBLE_EQ(o.dec, dec) << row.typed;
    }
}

TEST(QuickSearch, MeteorWordShortensTheText)
{
    Fixture f;
    QString seen;
    // Returning false lets the search go on to the asterisms, which shows that the later steps
    // also receive the shortened, lower-case text.
    f.hooks.meteorShowers = [&](const QString &t, double &, double &) {
        seen = t;
        return false;
    };
    f.settings.Display_asterisms = 1;
    f.tables.asterisms = {{"perséides", 1.0, 0.5}};
    const QuickSearchOutcome o = f.run("Météore Perséides");
    EXPECT_EQ(seen, "perséides");
    // The asterism list holds "perséides" alone, so this step can match only if the meteor word
    // has been removed.
    EXPECT_EQ(o.step, 13);
    EXPECT_DOUBLE_EQ(o.ra, 1.0);
}

TEST(QuickSearch, AsteroidsEqualPassBeforeContainedPass)
{
    Fixture f;
    std::vector<int> passes;
    f.hooks.asteroidComet = [&](const QString &, int pass, double &ra, double &) {
        passes.push_back(pass);
        ra = 2.0;
        // Refuses pass 0 and accepts pass 1, so both calls take place and their order can be read
        // from passes. The right ascension is written on both, but counts once the hook returns
        // true.
        return pass == 1;
    };
    const QuickSearchOutcome o = f.run("zzzz");
    EXPECT_EQ(o.step, 15);
    EXPECT_EQ(passes, (std::vector<int>{0, 1}));
}

TEST(QuickSearch, HipparcosNumberUnder17FindsBetelgeusePlace)
{
    Fixture f;
    f.settings.Star_database = 17;
    // Database 17 makes a bare number a Hipparcos number; under database 1 the same digits would
    // go to the SAO choice of the star group.
    const QuickSearchOutcome o = f.run("27989");
    ASSERT_EQ(int(o.kind), int(Kind::Position));
    EXPECT_NEAR(o.ra / Deg, 88.79, 0.1);
    EXPECT_NEAR(o.dec / Deg, 7.41, 0.1);
}

// Separates the form from the range: catalogue tells whose form the text has, and inRange whether
// its numbers fit. The two parts are compared for rows that are in range.
struct IdRow {
    const char *name;
    const char *text;
    std::int16_t database;
    StarIdentifierCall::Catalogue catalogue;
    bool inRange;
    std::int32_t p0, p1;
};

TEST(StarIdentifiers, FormsPerCatalogue)
{
    using C = StarIdentifierCall::Catalogue;
    // A number too large can keep its form: 70000-2-3 is still Tycho-2 but out of range, as is
    // region 40000, beyond the 32767 of 16 bits. USNO-B zones end at 1799, and 1800-5 has no form
    // at all. A bare UCAC3 number leaves the first part 0 and goes into the second. For UCAC4,
    // eleven digits stay in range with both parts 0.
    const IdRow rows[] = {
        {"tycho three parts", "1-2-3", 4, C::Tycho2, true, 1, 2},
        {"tycho trailing dash", "1-2-3-", 4, C::None, true, 0, 0},
        {"tycho blank", "1 -2-3", 4, C::None, true, 0, 0},
        {"tycho 70000", "70000-2-3", 4, C::Tycho2, false, 0, 0},
        {"tycho under hipparcos", "1-2-3", 17, C::None, true, 0, 0},
        {"ucac3 bare", "123", 22, C::Ucac3, true, 0, 123},
        {"ucac3 two sides", "123-4567", 22, C::Ucac3, true, 123, 4567},
        {"ucac3 empty left", "-12-4567", 22, C::None, true, 0, 0},
        {"ucac3 signed bare", "-4567", 22, C::Ucac3, true, 0, -4567},
        {"ucac4 eleven digits", "12345678901", 28, C::Ucac4, true, 0, 0},
        {"urat1 bare", "123", 33, C::None, true, 0, 0},
        {"nomad eight chars", "1-12345678", 18, C::None, true, 0, 0},
        {"nomad zone too wide", "99999-1", 18, C::Nomad, false, 0, 0},
        {"wds", "00014+3937", 23, C::Wds, true, 0, 0},
        {"wds blank", "00014 3937", 23, C::None, true, 0, 0},
        {"wds short", "00014+393", 23, C::None, true, 0, 0},
        {"usnob 1800", "1800-5", 16, C::None, true, 0, 0},
        {"usnob", "1799-5", 16, C::UsnoB, true, 1799, 5},
        {"gsc region and number", "4774-1024", 2, C::Gsc, true, 4774, 1024},
        {"gsc three parts", "4774-1024-1", 2, C::None, true, 0, 0},
        {"gsc region beyond 16 bits", "40000-1", 2, C::Gsc, false, 0, 0},
        {"gsc under tycho-2", "4774-1024", 4, C::None, true, 0, 0},
        {"hipparcos beyond 32 bits", "99999999999", 17, C::Hipparcos, false, 0, 0},
        {"gaia", "3334564857464838400", 36, C::Gaia, true, 0, 0},
        {"sao has no form", "308", 1, C::None, true, 0, 0},
    };
    for (const IdRow &r : rows) {
        const StarIdentifierCall c = ParseStarIdentifier(r.text, r.database);
        EXPECT_EQ(int(c.catalogue), int(r.catalogue)) << r.name;
        // Without a recognised form there is no range or part to compare.
        if (c.catalogue == C::None)
            continue;
        EXPECT_EQ(c.inRange, r.inRange) << r.name;
        // These two are not compared by parts: a Gaia identifier such as 3334564857464838400 does
        // not fit a 32-bit number, and a WDS designation is a coordinate text.
        if (r.inRange && c.catalogue != C::Wds && c.catalogue != C::Gaia) {
            EXPECT_EQ(c.parts[0], r.p0) << r.name;
            EXPECT_EQ(c.parts[1], r.p1) << r.name;
        }
    }
}

TEST(StarIdentifiers, UnavailableCataloguesAreNotFound)
{
    double ra = 0, dec = 0;
    // Each text has the form its catalogue expects, so the false result comes from the lookup and
    // not from a text refused by the parser.
    for (std::int16_t db : {std::int16_t(22), std::int16_t(28), std::int16_t(18), std::int16_t(16)})
        EXPECT_FALSE(SearchStarIdentifier(db == 18 ? "1-2" : db == 16 ? "1-2" : "123-4", db, {}, ra, dec)) << db;
}

// A Guide Star number typed while the Guide Star is the chart's catalogue: the object of the
// folder the last chart named, at its place; an absent object, or the same text under
// another catalogue, is not found.
TEST(StarIdentifiers, GuideStarNumbersFindTheirObject)
{
    QTemporaryDir dir;
    const std::vector<gsc_files::Bounds> bounds = gsc_files::partition();
    // The region is computed from the star's position, so the number typed below always names the
    // region the file is written for.
    const int region = gsc_files::regionAt(bounds, 201.2983, -11.1614);
    gsc_files::Row spica;
    spica.id = 1024;
    spica.ra = 201.2983;
    spica.dec = -11.1614;
    gsc_files::writeCatalogue(dir.path().toStdString(), {{region, {spica}}});
    // Names the folder for the library as a whole, not for one call, which is why the test sets it
    // back to empty at the end.
    vur::UseGscFolder(dir.path().toStdString());
    double ra = 0, dec = 0;
    const QString typed = QStringLiteral("%1-1024").arg(region);
    ASSERT_TRUE(SearchStarIdentifier(typed, 2, {}, ra, dec));
    EXPECT_NEAR(ra / Deg, 201.2983, 1e-9);
    EXPECT_NEAR(dec / Deg, -11.1614, 1e-9);
    // Number 1025 is not in the written region, so the file is found but the object is not.
    EXPECT_FALSE(SearchStarIdentifier(QStringLiteral("%1-1025").arg(region), 2, {}, ra, dec));
    EXPECT_FALSE(SearchStarIdentifier(typed, 1, {}, ra, dec));
    vur::UseGscFolder(std::string());
}

TEST(NameTables, ListsInTheirOrder)
{
    EXPECT_EQ(ProperStarNames().size(), 319);
    // The list has 319 entries but 302 distinct names, so a name can appear more than once;
    // indexOf then gives its first position.
    EXPECT_EQ(QSet<QString>(ProperStarNames().begin(), ProperStarNames().end()).size(), 302);
    EXPECT_EQ(ProperStarNames().count("Muscida"), 3);
    EXPECT_EQ(AtlasCatalogueNames().size(), 51);
    EXPECT_EQ(GreekLetterNames().size(), 24);
    // The label for names is passed in by the caller, and the position of HD is counted in the
    // full list of choices.
    EXPECT_EQ(StarCatalogueChoices("Nom").at(11), "HD");
}

} // namespace

namespace {

TEST(NameTables, EveryProperNameResolvesToAStar)
{
    vur::catalog::libraryStore().setFolder(QDir(qor::test::dataDir()).absolutePath().toStdString());
    QStringList missing;
    for (const QString &name : ProperStarNames()) {
        double ra = 0, dec = 0;
        std::int32_t sao = 0;
        // The search takes bytes, so accented names are encoded as Windows-1252 first. The array
        // is kept in a variable so that the pointer from constData stays valid during the call.
        const QByteArray b = qor::core::encodeWindows1252(name);
        // Collects the failures instead of stopping, so one run shows every name that does not
        // resolve.
        if (vur::SearchSaoName(b.constData(), ra, dec, sao) != 0)
            missing << name;
    }
    // A repeated name would be reported repeatedly. The first occurrence is kept, so the expected
    // list has to follow the order of the name table.
    missing.removeDuplicates();
    // Three names of the list name no star of any public source at hand (no star list,
    // designation or sky culture of the data packages carries them); every other name,
    // double stars and Latin-letter designations included, resolves.
    EXPECT_EQ(missing, QStringList({"Tete De L'Hydre", "Y Argus", "Zz Carinae"}))
        << missing.join(", ").toStdString();
    // Names that missed through the data (a double star's second component line erasing
    // the first one's SAO number, no SAO number at all, Latin letters): each finds its
    // star's place (J2000 positions of the Bright Star Catalogue, 0.2 degree).
    struct Place {
        const char *name;
        double raHours, decDegrees;
    } places[] = {{"Rigel Kentaurus", 14.660, -60.83}, {"Acrux", 12.443, -63.10}, {"Alnitak", 5.679, -1.94},
                  {"Castor", 7.577, 31.89},           {"Porrima", 12.694, -1.45}, {"Alrescha", 2.034, 2.76},
                  {"A Car", 9.183, -58.97},          {"G Sco", 17.831, -37.04}};
    for (const Place &p : places) {
        double ra = 0, dec = 0;
        std::int32_t sao = 0;
        ASSERT_EQ(vur::SearchSaoName(p.name, ra, dec, sao), 0) << p.name;
        // The 0.2 degree becomes hours by dividing by 15, then widens by 1/cos(dec) because hour
        // circles converge towards the poles: at -60.83 degrees, 0.0133 hours becomes about 0.027.
        EXPECT_NEAR(ra * 12 / M_PI, p.raHours, 0.2 / 15 / std::cos(dec)) << p.name;
        EXPECT_NEAR(dec * 180 / M_PI, p.decDegrees, 0.2) << p.name;
    }
}

} // namespace
