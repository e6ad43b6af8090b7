/*
 * Drives a ChartEngine through its settings and checks what it asks of the sky library, which
 * message boxes it shows and what state it leaves behind. The fixture joins one engine to a
 * temporary data folder, a settings store, a recording message sink and a stub library that keeps
 * each request and can fail on demand. A typical test writes settings, calls setField so that
 * ValidateView accepts the new view, runs ComputeChart and then reads library.lastRequest,
 * engine.results() and sink.boxes(). Later tests cover refreshing, legend texts, re-centring and
 * the target marker. Engine, sink and stub remember things between computations, so tests that
 * loop over cases reset what would carry over.
 */
#include "chart/compute/chartengine.h"
#include "chart/view/vurskytransforms.h"
#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "support/ordinaryrights.h"
#include "support/specialfiles.h"
#include "vur/atomicfile.h"
#include "vur/vur.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <optional>
#include <vector>

using namespace qor;
using namespace qor::chart;
using core::DblKey;
using core::IntKey;
using core::StrKey;

namespace {

// Radians per degree. Site coordinates, view centres and the arguments of EnsureVisible are in
// radians, while the case tables are written in degrees: 75° becomes about 1.309.
constexpr double kDeg = 3.141592653589793 / 180.0;

// A library that reports the errors it is given, one per call, then succeeds.
struct StubLibrary : ChartLibrary {
    // The buffer capacities offered in one call. The growth tests compare successive entries to
    // see which buffer was enlarged between two attempts.
    struct Call {
        int objects, grid, lines, horizon, milkyWay;
    };
    std::vector<std::int16_t> errors; // reported by the successive calls
    bool repeatLastError = false;     // keep reporting the last error
    std::int16_t errorDetailNumber = 0;
    std::string errorDetailText;
    std::int32_t starCount = 2;
    std::int16_t nomadType = 1;
    std::int16_t beStarsError = 0;
    std::int16_t meteorShowersError = 0;
    std::vector<Call> calls;
    // A copy taken after the stub has written its outputs. When a computation retries, each
    // attempt overwrites it, so it shows the last attempt; the history of the capacities is in
    // calls.
    vur::ChartRequest lastRequest;
    double lastEpoch = 0.0;
    int namePositionCalls = 0;
    double namePositionField = 0.0;
    // Points to a vector owned by the test, which the engine's hooks can also append to, so that
    // library calls and hooks land in one sequence. Null means nothing is recorded.
    std::vector<std::string> *order = nullptr;
    // With a full object buffer (109): the catalogue code of each record written, the buffer
    // filled; unset, no record is written.
    std::function<std::int16_t(std::int32_t)> fullBufferCatalogue;

    std::int16_t ComputeObjectsPositions(vur::ChartRequest &r, double, double epoch, const vur::ObserverSite &,
                                         vur::ChartObject *objects, double *grid, double *, double *,
                                         double *) override
    {
        // Recorded before anything else, so the size of calls, less one, is the zero-based number
        // of the current attempt and selects its error below.
        calls.push_back({r.ObjectCapacity, r.GridCapacity, r.ConstellationLineCapacity, r.HorizonCapacity,
                         r.MilkyWayCapacity});
        lastEpoch = epoch;
        // Set ahead of the error branch, so a list's error reaches the engine even when the
        // computation itself fails; FailedComputationStillRunsTheFollowUps depends on this.
        r.BeStarsError = beStarsError;
        r.MeteorShowersError = meteorShowersError;
        const std::size_t i = calls.size() - 1;
        // The attempt number counts from the last clearing of calls, not from the start of a
        // computation. With errors = {110} and repeatLastError, attempts 0, 1, 2 and so on all
        // report 110, because min() holds the index at the last entry. Without the repeat, attempt
        // 1 already succeeds.
        if (i < errors.size() || (repeatLastError && !errors.empty())) {
            r.ErrorNumber = errors[std::min(i, errors.size() - 1)];
            if (r.ErrorNumber == 109 && fullBufferCatalogue) {
                // Fills the buffer to its offered capacity, as a full buffer would be, so after
                // two growths the count is 192,000. The catalogue code is chosen by record index,
                // which lets a test decide what was written first.
                for (std::int32_t k = 0; k < r.ObjectCapacity; ++k)
                    objects[k].Catalogue = fullBufferCatalogue(k);
                r.ObjectCount = r.ObjectCapacity;
            }
            r.ErrorDetailNumber = errorDetailNumber;
            r.ErrorDetailText = errorDetailText;
            lastRequest = r;
            return -1;
        }
        // The success path writes two objects and two grid values, enough for a test to see that
        // the counts and the contents reach the engine's buffers.
        objects[0].Kind = 0;
        objects[1].Kind = 8;
        grid[0] = 0.5;
        grid[1] = 0.25;
        r.ObjectCount = 2;
        r.GridCount = 2;
        r.StarCount = starCount;
        lastRequest = r;
        return 0;
    }
    std::int16_t ConstellationNamesPosition(double, double, double field, double, std::int16_t, float *x,
                                            float *y) override
    {
        ++namePositionCalls;
        namePositionField = field;
        // Slot 59 is also the index that RequestCarriesViewLimitsPathsAndEpoch expects to be named
        // Orion, so labels and boundary names share one numbering.
        x[59] = 0.1f; // Orion
        y[59] = -0.2f;
        if (order)
            order->push_back("names");
        return 0;
    }
    // The type decides how wide a field NOMAD may serve: in the star table, type 2 is accepted at
    // 2°, while type 1 is refused at 2° and accepted at 1°.
    std::int16_t NOMADcatalogType(const char *) override { return nomadType; }
    // Unset: every catalogue is read.
    std::function<bool(std::int16_t, const vur::ChartRequest &)> reads;
    bool ReadsStarCatalogue(std::int16_t code, const vur::ChartRequest &r) override
    {
        return reads ? reads(code, r) : true;
    }
};

// Members are built in declaration order and destroyed in reverse, so everything handed to the
// engine (settings, messages, instant, site, library, sky) must stay declared before it. The
// counters after it are touched by hooks, which run once a test is under way.
struct EngineFixture : ::testing::Test {
    EngineFixture()
    {
        instant.Date.Day = 15;
        instant.Date.Month = 1;
        instant.Date.Year = 2024;
        instant.Date.Hour = 21;
        site.Latitude = 48.8566 * kDeg;
        site.Longitude = -2.3522 * kDeg;
        // Derived from the date and the site, so both must be filled first. Tests that advance the
        // clock for a horizon chart recompute it the same way.
        instant.SiderealTime = vur::SideralTime(instant.Date, site);
        // Error texts the table does not hold yet.
        texts.set(71, QStringLiteral("Fichier de données introuvable"));
        // These texts are registered because expected boxes are built by looking up the same
        // numbers; the tests therefore compare against the table and not against literal wording.
        texts.set(5224, QStringLiteral("Erreur de format du catalogue utilisateur"));
        texts.set(5232, QStringLiteral("Les catalogues utilisateur sont désactivés."));
        texts.set(6560, QStringLiteral("Erreur dans l'horizon utilisateur, ligne"));
        texts.set(6900, QStringLiteral("Catalogue des étoiles Be indisponible"));
        // 1 selects a chart anchored among the stars; the horizon-chart test sets 0, where the
        // centre follows an azimuth and an altitude.
        params.set(IntKey::Map_field, 1);
        params.set(StrKey::Catalog_path, dir.path());
        // Stands in for the drawing surface. Its size lets a refresh fit the projection, which
        // RefreshOfAFieldChartNeverReAnchors sees as a scale above 1.
        engine.hooks.pictureSize = [] { return QSizeF(12000.0, 9000.0); };
        engine.hooks.redrawRequested = [this] { ++redraws; };
        engine.hooks.legendTextsChanged = [this](const LegendTexts &t) { legend = t; };
        engine.hooks.userCataloguesSwitchedOff = [this] { ++userCataloguesOff; };
    }

    // Sets a square field centred by default on 5 h, that is 75°, at declination 0, and has the
    // view validated. The final ASSERT leaves this helper alone on failure: the calling test is
    // marked as failed but runs on.
    void setField(double degrees, int raH = 5, int deD = 0)
    {
        params.set(IntKey::Ra_h, static_cast<std::int16_t>(raH));
        params.set(IntKey::De_d, static_cast<std::int16_t>(deD));
        params.set(IntKey::Field_square, 1);
        // Rounded to whole seconds before splitting, so a binary fraction cannot lose a second.
        // 0.5° gives 1800 seconds, stored as 0 degrees, 30 minutes, 0 seconds.
        const int total = static_cast<int>(std::lround(degrees * 3600));
        for (auto [d, m, s] : {std::tuple{IntKey::Field_x_d, IntKey::Field_x_m, IntKey::Field_x_s},
                               std::tuple{IntKey::Field_y_d, IntKey::Field_y_m, IntKey::Field_y_s}}) {
            params.set(d, static_cast<std::int16_t>(total / 3600));
            params.set(m, static_cast<std::int16_t>(total / 60 % 60));
            params.set(s, static_cast<std::int16_t>(total % 60));
        }
        ASSERT_TRUE(engine.ValidateView());
    }

    // Makes a folder holding one small file, which the engine's folder check accepts as present.
    // An existing folder is reused, so the same name may be asked for several times; the file is
    // flushed and closed when the function returns.
    QString folderWithFile(const QString &name)
    {
        const QString sub = dir.path() + QLatin1Char('/') + name;
        QDir().mkpath(sub);
        QFile f(sub + QStringLiteral("/z001.dat"));
        f.open(QIODevice::WriteOnly);
        f.write("x");
        return sub;
    }

    QTemporaryDir dir;
    core::ParamStore params;
    core::UiTexts texts;
    core::RecordingMessageSink sink;
    core::Messages messages{texts, sink};
    VurSkyTransforms sky;
    vur::ChartInstant instant;
    vur::ObserverSite site;
    // Shared with the engine by address, so a test can switch the library's messages between
    // computations: -1 shows them, 0 silences a data file error such as 71.
    std::int16_t libraryMessagesOn = -1;
    StubLibrary library;
    // The temporary directory serves as the engine's data folder as well as the catalogue path
    // setting, so files the tests write there, such as vur.met or vur.ty2, are the ones the engine
    // examines.
    ChartEngine engine{ChartEngineContext{params, messages, nullptr, instant, site, QStringLiteral("/opt/qor"),
                                          dir.path(), &libraryMessagesOn},
                       library, sky};
    int redraws = 0;
    int userCataloguesOff = 0;
    LegendTexts legend;
};

using Flag = std::int16_t vur::ChartRequest::*;

// Tests walk this whole list and expect 1 for the chosen catalogue and 0 elsewhere, which catches
// a second catalogue requested by mistake. A new star catalogue needs its flag here, or a stray
// request for it would pass unnoticed.
const Flag kStarFlags[] = {
    &vur::ChartRequest::SaoDisplayed,      &vur::ChartRequest::GscDisplayed,    &vur::ChartRequest::UsnoaDisplayed,
    &vur::ChartRequest::UsnobDisplayed,    &vur::ChartRequest::Tycho2Displayed, &vur::ChartRequest::GcvsDisplayed,
    &vur::ChartRequest::WdsDisplayed,      &vur::ChartRequest::GlieseDisplayed, &vur::ChartRequest::LoneosDisplayed,
    &vur::ChartRequest::HipparcosDisplayed, &vur::ChartRequest::Ucac1Displayed, &vur::ChartRequest::Ucac2Displayed,
    &vur::ChartRequest::Ucac3Displayed,    &vur::ChartRequest::Ucac4Displayed,  &vur::ChartRequest::Urat1Displayed,
    &vur::ChartRequest::GaiaDisplayed,     &vur::ChartRequest::NomadDisplayed,  &vur::ChartRequest::PpmxlDisplayed,
    &vur::ChartRequest::Cmc15Displayed,
};

// What the catalogue's path setting holds: nothing, a folder with a file in it, or a path that
// does not exist.
enum class Folder { None, Present, Missing };

// One row of the star catalogue choice. A null expected flag equals no entry of kStarFlags, so the
// same comparison then demands 0 everywhere. The fallback value is -1 when SAO replaces the chosen
// catalogue and 0 otherwise.
struct StarCase {
    const char *name;
    int database;
    double fieldDegrees;
    Folder folder;
    std::int16_t nomadType;
    Flag expected; // nullptr: no star catalogue
    std::int16_t fallback;
    int warnings; // folder messages shown
};

// Pairs of rows bracket the field limits: GSC is kept at 12° and replaced at 13°, Tycho-2 at 15°
// and 16°, UCAC2 at 3° and 4°, Gaia at 2° and 3°. UCAC3 at 5° with an absent folder shows no
// message, because the field already rules it out. Code 99 selects nothing and is not counted as a
// fallback.
const StarCase kStarCases[] = {
    {"sao_whole_sky", 1, 180, Folder::None, 1, &vur::ChartRequest::SaoDisplayed, 0, 0},
    {"gsc_12", 2, 12, Folder::None, 1, &vur::ChartRequest::GscDisplayed, 0, 0},
    {"gsc_13", 2, 13, Folder::None, 1, &vur::ChartRequest::SaoDisplayed, -1, 0},
    {"tycho2_15", 4, 15, Folder::None, 1, &vur::ChartRequest::Tycho2Displayed, 0, 0},
    {"tycho2_16", 4, 16, Folder::None, 1, &vur::ChartRequest::SaoDisplayed, -1, 0},
    {"hipparcos_any", 17, 120, Folder::None, 1, &vur::ChartRequest::HipparcosDisplayed, 0, 0},
    {"ucac1_3_present", 12, 3, Folder::Present, 1, &vur::ChartRequest::Ucac1Displayed, 0, 0},
    {"ucac1_3_missing", 12, 3, Folder::Missing, 1, &vur::ChartRequest::SaoDisplayed, -1, 1},
    {"ucac2_3", 15, 3, Folder::None, 1, &vur::ChartRequest::Ucac2Displayed, 0, 0},
    {"ucac2_4", 15, 4, Folder::None, 1, &vur::ChartRequest::SaoDisplayed, -1, 0},
    {"ucac3_3_exactly", 22, 3, Folder::Present, 1, &vur::ChartRequest::Ucac3Displayed, 0, 0},
    {"ucac3_5_folder_not_checked", 22, 5, Folder::Missing, 1, &vur::ChartRequest::SaoDisplayed, -1, 0},
    {"ucac3_3_missing", 22, 3, Folder::Missing, 1, &vur::ChartRequest::SaoDisplayed, -1, 1},
    {"ucac4_3", 28, 3, Folder::Present, 1, &vur::ChartRequest::Ucac4Displayed, 0, 0},
    {"urat1_3", 33, 3, Folder::Present, 1, &vur::ChartRequest::Urat1Displayed, 0, 0},
    {"urat1_3_missing", 33, 3, Folder::Missing, 1, &vur::ChartRequest::SaoDisplayed, -1, 1},
    {"gaia_2", 36, 2, Folder::Present, 1, &vur::ChartRequest::GaiaDisplayed, 0, 0},
    {"gaia_3", 36, 3, Folder::Present, 1, &vur::ChartRequest::SaoDisplayed, -1, 0},
    {"usnoa_2", 3, 2, Folder::None, 1, &vur::ChartRequest::UsnoaDisplayed, 0, 0},
    {"usnoa_3", 3, 3, Folder::None, 1, &vur::ChartRequest::SaoDisplayed, -1, 0},
    {"usnob_2", 16, 2, Folder::None, 1, &vur::ChartRequest::UsnobDisplayed, 0, 0},
    {"nomad_short_2", 18, 2, Folder::None, 2, &vur::ChartRequest::NomadDisplayed, 0, 0},
    {"nomad_full_2", 18, 2, Folder::None, 1, &vur::ChartRequest::SaoDisplayed, -1, 0},
    {"nomad_full_1", 18, 1, Folder::None, 1, &vur::ChartRequest::NomadDisplayed, 0, 0},
    {"ppmxl_2", 27, 2, Folder::Present, 1, &vur::ChartRequest::PpmxlDisplayed, 0, 0},
    {"ppmxl_2_missing", 27, 2, Folder::Missing, 1, &vur::ChartRequest::SaoDisplayed, -1, 1},
    {"cmc15_2", 32, 2, Folder::Present, 1, &vur::ChartRequest::Cmc15Displayed, 0, 0},
    {"gcvs_any", 19, 90, Folder::None, 1, &vur::ChartRequest::GcvsDisplayed, 0, 0},
    {"wds_any", 23, 90, Folder::None, 1, &vur::ChartRequest::WdsDisplayed, 0, 0},
    {"gliese_any", 31, 90, Folder::None, 1, &vur::ChartRequest::GlieseDisplayed, 0, 0},
    {"loneos_any", 20, 90, Folder::None, 1, &vur::ChartRequest::LoneosDisplayed, 0, 0},
    {"unknown_code", 99, 10, Folder::None, 1, nullptr, 0, 0},
};

// Writes the path into the setting that belongs to the database code. Codes not listed drop the
// path silently, so a new row using Folder::Present or Folder::Missing needs its case here, or it
// would run without the folder it describes.
void setCataloguePath(core::ParamStore &params, int database, const QString &path)
{
    switch (database) {
    case 12: params.set(StrKey::Ucac1_path, path); break;
    case 22: params.set(StrKey::Ucac3_path, path); break;
    case 28: params.set(StrKey::Ucac4_path, path); break;
    case 33: params.set(StrKey::Urat1_path, path); break;
    case 36: params.set(StrKey::Gaia_path, path); break;
    case 27: params.set(StrKey::Ppmxl_path, path); break;
    case 32: params.set(StrKey::Cmc15_path, path); break;
    default: break;
    }
}

} // namespace

TEST_F(EngineFixture, StarCatalogueChoiceFollowsDatabaseAndField)
{
    params.set(IntKey::Display_stars, 1);
    for (const StarCase &c : kStarCases) {
        SCOPED_TRACE(c.name);
        sink.clear();
        // Folder warnings are remembered across computations and several rows share the same
        // absent path; without forgetting them, a later row could find no box where it expects
        // one.
        engine.folderChecks().forgetWarnings();
        library.nomadType = c.nomadType;
        params.set(IntKey::Star_database, static_cast<std::int16_t>(c.database));
        QString path;
        // UCAC1's setting names a file inside its folder, whereas the other catalogues' settings
        // name the folder itself, hence the suffix for code 12.
        if (c.folder == Folder::Present)
            path = c.database == 12 ? folderWithFile(QStringLiteral("ucac1")) + QStringLiteral("/z001.dat")
                                    : folderWithFile(QString::number(c.database));
        else if (c.folder == Folder::Missing)
            path = dir.path() + QStringLiteral("/absent");
        setCataloguePath(params, c.database, path);
        setField(c.fieldDegrees);
        engine.ComputeChart(0, 1);

        const vur::ChartRequest &r = library.lastRequest;
        // Checks the full set and not just the expected flag. For gsc_13 that means SaoDisplayed
        // is 1 and GscDisplayed is 0.
        for (Flag f : kStarFlags)
            EXPECT_EQ(r.*f, f == c.expected ? 1 : 0);
        EXPECT_EQ(engine.results().StarCatalogueFallback, c.fallback);
        EXPECT_EQ(static_cast<int>(sink.boxes().size()), c.warnings);
    }
}

// With the program's own library: the catalogues whose data are not distributed fall back
// to SAO, with the catalogue's message once in the run; Tycho-2 is read once its tier is
// built in the data folder.
TEST_F(EngineFixture, CataloguesTheLibraryCannotReadFallBackToSao)
{
    // Answers only the question whether a catalogue can be read; the computation stays with the
    // stub. The lambda holds it by reference, so computations that use the lambda must happen
    // within this test body.
    VurChartLibrary real;
    library.reads = [&real](std::int16_t code, const vur::ChartRequest &r) {
        return real.ReadsStarCatalogue(code, r);
    };
    struct Row {
        const char *name;
        int database;
        double fieldDegrees;
        bool tycho2Built;
        Flag expected;
        int message; // 0: none
    };
    // Two refusals are told apart here. GSC at 5° is within its field but unreadable, so SAO
    // replaces it with message 164; at 20° the field limit alone replaces it, without a box. The
    // Tycho-2 rows differ only in whether the tier file exists.
    const Row rows[] = {
        {"sao", 1, 30, false, &vur::ChartRequest::SaoDisplayed, 0},
        {"hipparcos", 17, 30, false, &vur::ChartRequest::HipparcosDisplayed, 0},
        {"gcvs", 19, 30, false, &vur::ChartRequest::GcvsDisplayed, 0},
        {"wds", 23, 30, false, &vur::ChartRequest::WdsDisplayed, 0},
        {"gsc", 2, 5, false, &vur::ChartRequest::SaoDisplayed, 164},
        {"usno_a", 3, 1, false, &vur::ChartRequest::SaoDisplayed, 329},
        {"usno_b", 16, 1, false, &vur::ChartRequest::SaoDisplayed, 329},
        {"ucac2", 15, 1, false, &vur::ChartRequest::SaoDisplayed, 5679},
        {"nomad", 18, 0.5, false, &vur::ChartRequest::SaoDisplayed, 6144},
        {"gliese", 31, 30, false, &vur::ChartRequest::SaoDisplayed, 7929},
        {"loneos", 20, 30, false, &vur::ChartRequest::SaoDisplayed, 6429},
        {"ucac3_folder_with_files", 22, 1, false, &vur::ChartRequest::SaoDisplayed, 6729},
        {"tycho2_tier_missing", 4, 10, false, &vur::ChartRequest::SaoDisplayed, 702},
        {"tycho2_tier_built", 4, 10, true, &vur::ChartRequest::Tycho2Displayed, 0},
        {"gsc_beyond_its_field", 2, 20, false, &vur::ChartRequest::SaoDisplayed, 0},
    };
    params.set(IntKey::Display_stars, 1);
    // The folder exists and holds a file, so the UCAC3 row passes the missing-folder check and its
    // message comes from the library being unable to read the catalogue.
    params.set(StrKey::Ucac3_path, folderWithFile(QStringLiteral("ucac3")));
    const QString tier = dir.path() + QStringLiteral("/vur.ty2");
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        sink.clear();
        engine.folderChecks().forgetWarnings();
        // Removed for each row, so a tier built by one row cannot make Tycho-2 readable in the
        // next and the rows do not depend on their order.
        QFile::remove(tier);
        if (row.tycho2Built) {
            // Creates an empty file: its presence is enough for the library's answer here, as the
            // stub never reads stars from it.
            QFile f(tier);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        params.set(IntKey::Star_database, static_cast<std::int16_t>(row.database));
        setField(row.fieldDegrees);
        // Repeated so that the single box expected below also proves the message is not shown
        // again at each computation.
        for (int i = 0; i < 3; ++i)
            engine.ComputeChart(0, 1);
        for (Flag f : kStarFlags)
            EXPECT_EQ(library.lastRequest.*f, f == row.expected ? 1 : 0);
        // SAO counts as a replacement only when something else was asked for: database 2 ending on
        // SAO gives -1, database 1 gives 0.
        const bool replaced = row.expected == &vur::ChartRequest::SaoDisplayed && row.database != 1;
        EXPECT_EQ(engine.results().StarCatalogueFallback, replaced ? -1 : 0);
        if (row.message == 0) {
            EXPECT_TRUE(sink.boxes().empty());
        } else {
            ASSERT_EQ(sink.boxes().size(), 1u);
            EXPECT_EQ(sink.boxes()[0].text, texts.text(row.message));
        }
    }
}

// UCAC4 in its published layout (zones in "u4b", the index in "u4i") is the chart's
// catalogue, read by the program's own library, without a message.
TEST_F(EngineFixture, Ucac4InItsPublishedLayoutIsTheChartsCatalogue)
{
    VurChartLibrary real;
    library.reads = [&real](std::int16_t code, const vur::ChartRequest &r) {
        return real.ReadsStarCatalogue(code, r);
    };
    const QString folder = dir.path() + QStringLiteral("/UCAC4");
    // Empty files are enough, since only the layout is examined. Creating each file's parent first
    // makes both the u4b and the u4i folders.
    for (const QString &file : {QStringLiteral("/u4b/z001"), QStringLiteral("/u4b/z450"), QStringLiteral("/u4i/u4index.unf")}) {
        QDir().mkpath(QFileInfo(folder + file).absolutePath());
        QFile f(folder + file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    params.set(IntKey::Display_stars, 1);
    params.set(IntKey::Star_database, 28);
    params.set(StrKey::Ucac4_path, folder);
    setField(3);
    engine.ComputeChart(0, 1);
    for (Flag f : kStarFlags)
        EXPECT_EQ(library.lastRequest.*f, f == &vur::ChartRequest::Ucac4Displayed ? 1 : 0);
    // The folder goes to the library exactly as set, without a subfolder added; the library finds
    // u4b and u4i below it.
    EXPECT_EQ(library.lastRequest.Ucac4_path, folder.toStdString());
    EXPECT_EQ(engine.results().StarCatalogueFallback, 0);
    EXPECT_TRUE(sink.boxes().empty()) << (sink.boxes().empty() ? "" : sink.boxes()[0].text.toStdString());
}

TEST_F(EngineFixture, HiddenStarsRequestNoStarCatalogue)
{
    // The database and field are chosen so that visible stars would fall back: Tycho-2 is already
    // refused at 16°, and this view is 60° wide. A fallback of 0 therefore shows that no choice
    // was made for hidden stars.
    params.set(IntKey::Display_stars, 0);
    params.set(IntKey::Star_database, 4);
    setField(60);
    engine.ComputeChart(0, 1);
    for (Flag f : kStarFlags)
        EXPECT_EQ(library.lastRequest.*f, 0);
    EXPECT_EQ(engine.results().StarCatalogueFallback, 0);
}

TEST_F(EngineFixture, MissingFolderIsReportedOncePerFolderNotOnEveryComputation)
{
    params.set(IntKey::Star_database, 22);
    params.set(StrKey::Ucac3_path, dir.path() + QStringLiteral("/absent"));
    setField(2);
    for (int i = 0; i < 5; ++i)
        engine.ComputeChart(0, 1);
    // An ASSERT, because the next line reads the first box and must not run on an empty list.
    ASSERT_EQ(sink.boxes().size(), 1u);
    EXPECT_EQ(sink.boxes()[0].text, texts.text(6729));
    // Another missing folder is a new report.
    params.set(StrKey::Ucac3_path, dir.path() + QStringLiteral("/other"));
    engine.ComputeChart(0, 1);
    EXPECT_EQ(sink.boxes().size(), 2u);
}

TEST_F(EngineFixture, DeepSkyChoiceWithPgcFallback)
{
    struct Case {
        const char *name;
        int database;
        double field;
        Flag expected;
        std::int16_t fallback;
    };
    // The PGC serves a 10° field but not a 12° one, where RNGC/IC takes over and PgcFallback
    // becomes -1. Code 6 has no flag of its own and ends on the general deep-sky flag.
    const Case cases[] = {
        {"atlas", 5, 30, &vur::ChartRequest::ImageAtlasDisplayed, 0},
        {"rngcic", 11, 30, &vur::ChartRequest::RngcIcDisplayed, 0},
        {"sac", 34, 30, &vur::ChartRequest::SacDisplayed, 0},
        {"pgc_10", 21, 10, &vur::ChartRequest::PgcDisplayed, 0},
        {"pgc_12", 21, 12, &vur::ChartRequest::RngcIcDisplayed, -1},
        {"other", 6, 30, &vur::ChartRequest::DeepSkyDisplayed, 0},
    };
    const Flag all[] = {&vur::ChartRequest::ImageAtlasDisplayed, &vur::ChartRequest::RngcIcDisplayed,
                        &vur::ChartRequest::SacDisplayed, &vur::ChartRequest::PgcDisplayed,
                        &vur::ChartRequest::DeepSkyDisplayed};
    params.set(IntKey::Display_deepsky, 1);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        params.set(IntKey::Deepsky_database, static_cast<std::int16_t>(c.database));
        setField(c.field);
        engine.ComputeChart(0, 1);
        for (Flag f : all)
            EXPECT_EQ(library.lastRequest.*f, f == c.expected ? 1 : 0);
        EXPECT_EQ(engine.results().PgcFallback, c.fallback);
    }
}

TEST_F(EngineFixture, RequestCarriesViewLimitsPathsAndEpoch)
{
    params.set(IntKey::Star_database, 1);
    params.set(IntKey::Constellation_boundaries_name_index, 59);
    params.set(IntKey::User_horizon, 1);
    params.set(StrKey::User_horizon_path, dir.path() + QStringLiteral("/none.hzn"));
    engine.LoadReferenceLists();
    setField(100);
    engine.ComputeChart(0, 1);
    const vur::ChartRequest &r = library.lastRequest;
    EXPECT_FLOAT_EQ(r.Field, engine.view().LargerField);
    EXPECT_FLOAT_EQ(r.CentreRA, engine.view().CentreRA);
    EXPECT_FLOAT_EQ(r.StarMagnitudeLimit, 6.5f); // 100° with the default list
    EXPECT_FLOAT_EQ(engine.results().CurrentStarMagnitudeLimit, 6.5f);
    EXPECT_EQ(r.BoundaryConstellationName, "Orion");
    EXPECT_TRUE(r.User_horizon_path.empty()) << "the horizon file does not exist";
    EXPECT_EQ(r.MilkyWayPath, (dir.path() + QStringLiteral("/vur.mkw")).toStdString());
    EXPECT_EQ(r.UserCatalogueListPath, (dir.path() + QStringLiteral("/vur.ucl")).toStdString());
    EXPECT_EQ(r.ProgramFolder, "/opt/qor");
    EXPECT_EQ(r.FieldOnly, 1);
    // 15 January 2024: 2024 + 0/12 + 15/366.
    EXPECT_NEAR(library.lastEpoch, 2024.0 + 15.0 / 366.0, 1e-12);

    params.set(IntKey::Constellation_boundaries_name_index, -1);
    // The second argument arrives in the request as FieldOnly: 1 restricts the computation to the
    // view, 0 covers the whole sky.
    engine.ComputeChart(0, 0);
    EXPECT_TRUE(library.lastRequest.BoundaryConstellationName.empty());
    EXPECT_EQ(library.lastRequest.FieldOnly, 0);
}

// The listing of one user catalogue ("all its objects") asks the library for that catalogue
// whole: no magnitude limit in any field (the view's automatic ones, 5.5 to 9 for the stars
// and 10 to 13 for the deep sky in wide fields, are the chart's), and nothing else, whatever
// the chart shows. The chart's limits in force stay the view's; the view's own computation
// after it, the other side, keeps them.
struct ListingRow {
    const char *name;
    double field;          // degrees
    float viewStarLimit;   // the automatic table's defaults, SAO
    float viewDeepLimit;
};

// Found by GoogleTest through argument lookup, so a failing row is printed by name and not as raw
// bytes.
void PrintTo(const ListingRow &r, std::ostream *os) { *os << r.name; }

class ListingRows : public EngineFixture, public ::testing::WithParamInterface<ListingRow> {};

TEST_P(ListingRows, AUserCataloguesListingAsksForTheWholeCatalogueAlone)
{
    const ListingRow &row = GetParam();
    params.set(IntKey::Star_database, 1);
    params.set(IntKey::Deepsky_database, 11);
    params.set(IntKey::Display_user_catalogues, 1);
    setField(row.field);
    // The view is computed first so that its limits are in force; the checks after the listing
    // then show whether the listing disturbed them.
    engine.ComputeChart(0, 1);
    EXPECT_FLOAT_EQ(library.lastRequest.StarMagnitudeLimit, row.viewStarLimit);
    EXPECT_FLOAT_EQ(library.lastRequest.DeepSkyMagnitudeLimit, row.viewDeepLimit);

    // The catalogue number given here returns as OnlyUserCatalogue. An ordinary computation sends
    // -1 there, as the last check of this test confirms.
    engine.ComputeUserCatalogueListing(1, true);
    const vur::ChartRequest &r = library.lastRequest;
    EXPECT_EQ(r.FieldOnly, 0);
    EXPECT_EQ(r.UserCataloguesDisplayed, 1);
    EXPECT_EQ(r.OnlyUserCatalogue, 1);
    // A limit of 1000 is fainter than any star or deep-sky object, so it works as no limit at all.
    EXPECT_GE(r.StarMagnitudeLimit, 1000.0f) << "the listing's star limit";
    EXPECT_GE(r.DeepSkyMagnitudeLimit, 1000.0f) << "the listing's deep-sky limit";
    for (const Flag flag : kStarFlags)
        EXPECT_EQ(r.*flag, 0);
    EXPECT_EQ(r.DeepSkyDisplayed + r.RngcIcDisplayed + r.PgcDisplayed + r.SacDisplayed + r.ImageAtlasDisplayed, 0);
    // The results must still describe the view. In the 60° row they stay at 7.5 and 13 although
    // the request just sent carried at least 1000 for both.
    EXPECT_FLOAT_EQ(engine.results().CurrentStarMagnitudeLimit, row.viewStarLimit);
    EXPECT_FLOAT_EQ(engine.results().CurrentDeepSkyMagnitudeLimit, row.viewDeepLimit);

    engine.ComputeChart(0, 1);
    EXPECT_FLOAT_EQ(library.lastRequest.StarMagnitudeLimit, row.viewStarLimit);
    EXPECT_FLOAT_EQ(library.lastRequest.DeepSkyMagnitudeLimit, row.viewDeepLimit);
    EXPECT_EQ(library.lastRequest.SaoDisplayed, 1);
    EXPECT_EQ(library.lastRequest.RngcIcDisplayed, 1);
    EXPECT_EQ(library.lastRequest.OnlyUserCatalogue, -1);
}

// The two limits set in at different widths: at 30° the stars stop at 8.5 while the deep sky is
// still unlimited, and at 60° both are limited. GoogleTest requires the generated names to be
// unique and free of spaces, so Field1 and its like must stay plain identifiers.
INSTANTIATE_TEST_SUITE_P(
    Fields, ListingRows,
    ::testing::Values(ListingRow{"Field1", 1, 1000.0f, 1000.0f}, ListingRow{"Field10", 10, 1000.0f, 1000.0f},
                      ListingRow{"Field30", 30, 8.5f, 1000.0f}, ListingRow{"Field60", 60, 7.5f, 13.0f},
                      ListingRow{"Field120", 120, 6.5f, 12.0f}, ListingRow{"Field180", 180, 5.5f, 10.0f}),
    [](const ::testing::TestParamInfo<ListingRow> &i) { return std::string(i.param.name); });

// The user's horizon ticked, whatever stands where its setting points: a file that cannot be
// read is said once (not at every computation: every key and tick computes the chart), with
// box 6556, the file and the system's reason, and the library is not handed it; a good
// profile goes to the library without a word, and a profile that breaks again is news.
TEST_F(EngineFixture, AHorizonThatCannotBeReadIsSaidOnceWithTheReason)
{
    const QString base = dir.path();
    // One obstacle in the place of the horizon file: make creates it at path, and reason is the
    // number of the text explaining it. Rows marked ordinary need an unprivileged user, since root
    // can open a file whatever its mode.
    struct Row {
        const char *name;
        QString path;
        std::function<void(const QString &)> make;
        int reason; // the UI text of the reason
        bool ordinary = false;
    };
    const std::vector<Row> rows = {
        {"missing", base + QStringLiteral("/none.hzn"), [](const QString &) {}, 9341},
        {"a folder", base + QStringLiteral("/folder.hzn"), [](const QString &p) { QDir().mkpath(p); }, 9340},
        {"a FIFO", base + QStringLiteral("/fifo.hzn"),
         [](const QString &p) { test::makeSpecial(test::Special::Fifo, p); }, 9340},
        {"a link to /dev/zero", base + QStringLiteral("/zero.hzn"),
         [](const QString &p) { test::makeSpecial(test::Special::DevZero, p); }, 9340},
        {"a loop of links", base + QStringLiteral("/loop.hzn"), [](const QString &p) { QFile::link(p, p); }, 9384},
        {"a file in its path", base + QStringLiteral("/plain/h.hzn"),
         [&](const QString &) {
             // A plain file takes the place of a folder in the path, so reaching h.hzn below it
             // fails because its parent is not a directory.
             QFile f(base + QStringLiteral("/plain"));
             f.open(QIODevice::WriteOnly);
             f.write("0 5\n");
         },
         9385},
        {"no access", base + QStringLiteral("/locked.hzn"),
         [](const QString &p) {
             QFile f(p);
             f.open(QIODevice::WriteOnly);
             f.write("0 5\n90 10\n");
             f.close();
             ::chmod(QFile::encodeName(p).constData(), 0);
         },
         9303, true},
    };
    setField(60);
    params.set(IntKey::User_horizon, 1);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        row.make(row.path);
        params.set(StrKey::User_horizon_path, row.path);
        std::optional<test::OrdinaryRights> rights;
        if (row.ordinary) {
            // Gives up elevated rights for this row. If that does not succeed, the row is skipped,
            // because mode 0 would not stop a privileged process from reading the file and no box
            // would be due.
            rights.emplace(base);
            if (!rights->held())
                continue;
        }
        sink.clear();
        {
            // Opening a FIFO for reading normally blocks until a writer appears. The watchdog
            // turns such a wait into a failed expectation, so the test run does not hang, and it
            // is gone before the rights are restored.
            const test::FifoWatchdog watchdog(row.path, 5000);
            for (int key = 0; key < 3; ++key)
                engine.ComputeChart(0, 1);
            EXPECT_FALSE(watchdog.released()) << "waited on the FIFO";
        }
        // Restored before the next row, which may have to create files of its own.
        rights.reset();
        EXPECT_TRUE(library.lastRequest.User_horizon_path.empty());
        ASSERT_EQ(sink.boxes().size(), 1u);
        const QString said = sink.boxes()[0].text;
        EXPECT_TRUE(said.startsWith(texts.text(6556))) << said.toStdString();
        EXPECT_TRUE(said.contains(QDir::toNativeSeparators(row.path))) << said.toStdString();
        EXPECT_TRUE(said.contains(texts.text(row.reason))) << "the box does not say why: " << said.toStdString();
    }

    // A good profile: handed to the library, without a word; the same name broken again is said.
    const QString good = base + QStringLiteral("/good.hzn");
    {
        QFile f(good);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("0 5\n90 10\n");
    }
    params.set(StrKey::User_horizon_path, good);
    sink.clear();
    for (int key = 0; key < 3; ++key)
        engine.ComputeChart(0, 1);
    EXPECT_TRUE(sink.boxes().empty());
    EXPECT_EQ(library.lastRequest.User_horizon_path, good.toStdString());
    // The name was accepted a moment ago, so its disappearance is a new event: two computations
    // follow and one box is expected.
    QFile::remove(good);
    engine.ComputeChart(0, 1);
    engine.ComputeChart(0, 1);
    ASSERT_EQ(sink.boxes().size(), 1u);
    EXPECT_TRUE(sink.boxes()[0].text.contains(texts.text(9341))) << sink.boxes()[0].text.toStdString();
    // Unticked, the horizon file is not looked at.
    params.set(IntKey::User_horizon, 0);
    sink.clear();
    engine.ComputeChart(0, 1);
    EXPECT_TRUE(sink.boxes().empty());
    EXPECT_TRUE(library.lastRequest.User_horizon_path.empty());
}

// What the library itself meets in the profile (a read that fails after the open, a bad line):
// said once for the file as it stands, the system's reason with a failed read; a new version
// of the file is news.
TEST_F(EngineFixture, TheLibrarysHorizonErrorsAreSaidOnceForTheFileAsItStands)
{
    const QString path = dir.path() + QStringLiteral("/h.hzn");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The stub does not parse this content. The file has to exist and be readable, or the
        // engine would report it by itself and the library's error would not be the one under
        // test.
        f.write("0 5\n90 ten\n");
    }
    setField(60);
    params.set(IntKey::User_horizon, 1);
    params.set(StrKey::User_horizon_path, path);
    // The calls are not cleared between the cases, so the attempt number soon passes the single
    // entry of errors; repeating the last one keeps each case failing with its own number.
    library.repeatLastError = true;
    struct Case {
        const char *name;
        std::int16_t error, number;
        std::string detail;
        QString expected;
    };
    // In the first case the detail number is a system error, so its reason is added on a line of
    // its own. In the second it is 0, and the box ends with the detail text, which already holds
    // the line.
    const Case cases[] = {
        {"a failed read", 6556, EIO, path.toStdString(),
         texts.text(6556) + core::kCrLf + path + core::kCrLf + texts.text(9306)},
        {"a bad line", 6557, 0, path.toStdString() + " (ligne 2)",
         texts.text(6557) + core::kCrLf + path + QStringLiteral(" (ligne 2)")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        library.errors = {c.error};
        library.errorDetailNumber = c.number;
        library.errorDetailText = c.detail;
        sink.clear();
        for (int key = 0; key < 3; ++key)
            engine.ComputeChart(0, 1);
        ASSERT_EQ(sink.boxes().size(), 1u);
        EXPECT_EQ(sink.boxes()[0].text, c.expected);
        // The user mends the file (it changes): what the library says of it is news.
        {
            QFile f(path);
            // Appending changes the file's size, which makes it a new version. Two more
            // computations then add one box, giving 2 and not 3.
            ASSERT_TRUE(f.open(QIODevice::Append));
            f.write("180 20\n");
        }
        engine.ComputeChart(0, 1);
        engine.ComputeChart(0, 1);
        EXPECT_EQ(sink.boxes().size(), 2u);
    }
}

TEST_F(EngineFixture, ObjectBufferGrowsTwiceThenReportsTheThirdFullBuffer)
{
    // The object buffer starts at 64,000 and grows by 64,000 a time, at most twice. The third full
    // buffer, at 192,000, is therefore reported and not retried.
    library.errors = {109, 109, 109};
    setField(60);
    engine.ComputeChart(0, 1);
    ASSERT_EQ(library.calls.size(), 3u);
    EXPECT_EQ(library.calls[0].objects, 64000);
    EXPECT_EQ(library.calls[1].objects, 128000);
    EXPECT_EQ(library.calls[2].objects, 192000);
    EXPECT_EQ(engine.buffers().ChartObjects.capacity(), 192000);
    ASSERT_EQ(sink.boxes().size(), 1u);
    EXPECT_EQ(sink.boxes()[0].text, texts.text(43) + core::kCrLf + texts.text(109));
    EXPECT_EQ(sink.boxes()[0].icon, core::MessageIcon::Error);

    // Capacities never shrink: the next computation starts at 192,000.
    library.errors.clear();
    // Cleared so that calls[0] is the first attempt of the next computation.
    library.calls.clear();
    engine.ComputeChart(0, 1);
    EXPECT_EQ(library.calls[0].objects, 192000);
}

// A whole-sky computation serves the listing of the user catalogues, which the library writes
// first: a buffer that the other catalogues filled after them has lost nothing asked for and
// shows no box; one that the user catalogues filled themselves, or a view's, shows 109.
struct FullBufferRow {
    // fieldOnly 0 is a whole-sky computation and 1 a view. userObjects counts the leading records
    // that carry the user catalogue code.
    const char *name;
    std::int16_t fieldOnly;
    std::int32_t userObjects; // written first, code 14
    bool box;
};

void PrintTo(const FullBufferRow &r, std::ostream *os) { *os << r.name; }

class FullBufferRows : public EngineFixture, public ::testing::WithParamInterface<FullBufferRow> {};

TEST_P(FullBufferRows, AFullBufferIsReportedUnlessTheWholeSkyListedTheUserCataloguesWhole)
{
    const FullBufferRow &row = GetParam();
    library.errors = {109, 109, 109};
    // The count is captured by value, so the function does not depend on the row. With 2000,
    // records 0 to 1999 are user objects and the rest up to 191,999 belong to Hipparcos.
    library.fullBufferCatalogue = [n = row.userObjects](std::int32_t k) {
        return k < n ? vur::CatalogueCode::UserCatalogue : vur::CatalogueCode::Hipparcos;
    };
    setField(60);
    engine.ComputeChart(0, row.fieldOnly);
    EXPECT_EQ(engine.buffers().ChartObjects.count, 192000);
    ASSERT_EQ(sink.boxes().size(), row.box ? 1u : 0u);
    if (row.box) {
        EXPECT_EQ(sink.boxes()[0].text, texts.text(43) + core::kCrLf + texts.text(109));
    }
}

// 1 << 30 is far above the final capacity of 192,000, so each record is a user object and the
// listing may have been cut short: a box is due. With 0 or 2000 user objects the overflow came
// from other catalogues. The last row has the same content as the first but is a view, where a
// loss always counts.
INSTANTIATE_TEST_SUITE_P(Rows, FullBufferRows,
                         ::testing::Values(FullBufferRow{"WholeSkyFilledAfterTheUserObjects", 0, 2000, false},
                                           FullBufferRow{"WholeSkyFilledByTheUserCatalogues", 0, 1 << 30, true},
                                           FullBufferRow{"WholeSkyFilledWithNoUserCatalogue", 0, 0, false},
                                           FullBufferRow{"ViewFilledAfterUserObjects", 1, 2000, true}),
                         [](const ::testing::TestParamInfo<FullBufferRow> &i) { return std::string(i.param.name); });

TEST_F(EngineFixture, EachFullPointListGrowsByItsOwnStep)
{
    // Each error names one full list, and the next call shows that list enlarged: 110 the grid,
    // 111 the constellation lines, 425 the horizon, 5831 the Milky Way, 109 the objects. Five
    // errors and the final success make six calls.
    library.errors = {110, 111, 425, 5831, 109};
    setField(60);
    engine.ComputeChart(0, 1);
    ASSERT_EQ(library.calls.size(), 6u);
    const StubLibrary::Call &last = library.calls.back();
    EXPECT_EQ(library.calls[1].grid, 4500);
    EXPECT_EQ(library.calls[2].lines, 3000);
    EXPECT_EQ(library.calls[3].horizon, 1000);
    EXPECT_EQ(library.calls[4].milkyWay, 1600);
    EXPECT_EQ(last.objects, 128000);
    EXPECT_EQ(last.grid, 4500);
    EXPECT_EQ(last.lines, 3000);
    EXPECT_EQ(last.horizon, 1000);
    EXPECT_EQ(last.milkyWay, 1600);
    // Buffers that were enlarged in time are not worth a message; the user hears of a full buffer
    // only when the attempts run out.
    EXPECT_TRUE(sink.boxes().empty());
    EXPECT_EQ(engine.buffers().ChartObjects.count, 2);
    EXPECT_EQ(engine.buffers().GridPoints.count, 2);
    EXPECT_DOUBLE_EQ(engine.buffers().GridPoints.values[0], 0.5);
}

TEST_F(EngineFixture, AtMostElevenCallsWhenABufferStaysFull)
{
    library.errors = {110};
    library.repeatLastError = true;
    setField(60);
    engine.ComputeChart(0, 1);
    EXPECT_EQ(library.calls.size(), 11u);
    // One first call and ten retries, each adding 1000 grid points to the initial 3500, end at
    // 13,500. The error still standing after the last retry is the one shown.
    EXPECT_EQ(library.calls.back().grid, 3500 + 10 * 1000);
    ASSERT_EQ(sink.boxes().size(), 1u);
    EXPECT_EQ(sink.boxes()[0].text, texts.text(43) + core::kCrLf + texts.text(110));
}

TEST_F(EngineFixture, LibraryErrorsAreReportedByTheirRoad)
{
    struct Case {
        const char *name;
        std::int16_t error;
        std::int16_t libraryMessages;
        QString expectedText; // empty: no box
        bool userCataloguesOff;
    };
    const QString crlf = core::kCrLf;
    // The same detail, number 12 and perso.txt, is supplied to each row, but the error decides
    // what is shown: 5224 prints both and switches the user catalogues off, 6560 prints the number
    // alone, 71 neither. Error 71 also obeys the library's message switch.
    const Case cases[] = {
        {"internal", -1, -1, texts.text(7843), false},
        {"user_catalogue_line", 5224, -1,
         texts.text(43) + crlf + texts.text(5224) + crlf + QStringLiteral("perso.txt (ligne 12)") + crlf + texts.text(5232),
         true},
        {"user_horizon_line", 6560, -1, texts.text(6560) + crlf + QStringLiteral("12"), false},
        {"data_file_shown", 71, -1, texts.text(43) + crlf + texts.text(71), false},
        {"data_file_silenced", 71, 0, QString(), false},
        {"other", 5831 + 1, -1, QString(), false},
    };
    setField(60);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sink.clear();
        userCataloguesOff = 0;
        // Set again for each row, because the 5224 row makes the engine switch it off.
        params.set(IntKey::Display_user_catalogues, 1);
        libraryMessagesOn = c.libraryMessages;
        // Errors are indexed by the number of recorded calls. Without this, the second row's only
        // error would already be past and its computation would succeed.
        library.calls.clear();
        library.errors = {c.error};
        library.errorDetailNumber = 12;
        library.errorDetailText = "perso.txt";
        engine.ComputeChart(0, 1);
        // Handled before the general checks, since an empty expected text means no box in the
        // other rows, whereas this number does produce one.
        if (c.error == 5832) {
            // A number without a text: the message family's internal-error box.
            ASSERT_EQ(sink.boxes().size(), 1u);
            continue;
        }
        if (c.expectedText.isEmpty()) {
            EXPECT_TRUE(sink.boxes().empty());
        } else {
            ASSERT_EQ(sink.boxes().size(), 1u);
            EXPECT_EQ(sink.boxes()[0].text, c.expectedText);
        }
        EXPECT_EQ(userCataloguesOff, c.userCataloguesOff ? 1 : 0);
        EXPECT_EQ(params.get(IntKey::Display_user_catalogues), c.userCataloguesOff ? 0 : 1);
    }
}

// A user catalogue that cannot be opened: the box names it and says why (the library's detail
// number), then that the user catalogues are switched off; one not found says no more than
// that.
TEST_F(EngineFixture, AUserCatalogueThatCannotBeOpenedIsSaidWithWhy)
{
    setField(60);
    const struct {
        const char *name;
        // The number is what turns into the reason line: ELOOP gives text 9384, the
        // not-regular-file code gives 9340, and 0 adds no line, as the last row shows.
        std::int16_t error, number;
        QString expected;
    } rows[] = {
        {"a loop of links", 5223, ELOOP,
         texts.text(43) + core::kCrLf + texts.text(5223) + core::kCrLf + QStringLiteral("/u/perso.qor") + core::kCrLf
             + texts.text(9384) + core::kCrLf + texts.text(5232)},
        {"a folder", 5223, std::int16_t(vur::files::NotRegularError),
         texts.text(43) + core::kCrLf + texts.text(5223) + core::kCrLf + QStringLiteral("/u/perso.qor") + core::kCrLf
             + texts.text(9340) + core::kCrLf + texts.text(5232)},
        {"not found", 5222, 0,
         texts.text(43) + core::kCrLf + texts.text(5222) + core::kCrLf + QStringLiteral("/u/perso.qor") + core::kCrLf
             + texts.text(5232)},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        sink.clear();
        params.set(IntKey::Display_user_catalogues, 1);
        library.calls.clear();
        library.errors = {row.error};
        library.errorDetailNumber = row.number;
        library.errorDetailText = "/u/perso.qor";
        engine.ComputeChart(0, 1);
        ASSERT_EQ(sink.boxes().size(), 1u);
        EXPECT_EQ(sink.boxes()[0].text, row.expected);
        EXPECT_EQ(params.get(IntKey::Display_user_catalogues), 0);
    }
}

TEST_F(EngineFixture, ADamagedDataFileIsNamedOncePerRun)
{
    setField(60);
    library.errors = {106};
    library.repeatLastError = true;
    library.errorDetailText = "/data/vur.ngc : fichier vide";
    for (int zoom = 0; zoom < 3; ++zoom)
        engine.ComputeChart(0, 1);
    ASSERT_EQ(sink.boxes().size(), 1u);
    // The detail is printed as the last line, and it is also what makes two reports different:
    // changing it below brings a second box although the error number stays 106.
    EXPECT_EQ(sink.boxes()[0].text, texts.text(43) + core::kCrLf + texts.text(106) + core::kCrLf +
                                        QStringLiteral("/data/vur.ngc : fichier vide"));
    // Another file (or another reason) is news.
    library.errorDetailText = "/data/vur.cst : fichier tronqué";
    engine.ComputeChart(0, 1);
    engine.ComputeChart(0, 1);
    ASSERT_EQ(sink.boxes().size(), 2u);
    EXPECT_TRUE(sink.boxes()[1].text.endsWith(QStringLiteral("vur.cst : fichier tronqué")));
}

TEST_F(EngineFixture, FailedComputationStillRunsTheFollowUps)
{
    // Filled by the stub's constellation names call and by the hooks, so the expected list checks
    // the order across both.
    std::vector<std::string> order;
    library.order = &order;
    engine.hooks.clearNaturalSatellites = [&] { order.push_back("natsat"); };
    engine.hooks.computeSolarSystemPositions = [&] { order.push_back("solsys"); };
    engine.hooks.updateAsteroidCometPositions = [&] { order.push_back("ac"); };
    engine.hooks.computeSatellitePositions = [&] { order.push_back("artsat"); };
    engine.hooks.computePrepointTrack = [&] { order.push_back("prepoint"); };
    // Each of these settings allows one follow-up: asteroids and comets, artificial satellites,
    // and the prepoint track. Turning them off at the end of the test leaves only names, natsat
    // and solsys.
    params.set(IntKey::Solsys_ac, 1);
    params.set(IntKey::Display_artificial_satellites, 1);
    params.set(IntKey::Prepoint_set, 1);
    params.set(IntKey::Display_dynamic_catalogues, 1);
    engine.dynamicCatalogues().beStars.displayed = -1;
    // The Be-star list is there but damaged (the library refuses it).
    {
        // The file has to be there: for a list that does not exist the engine shows text 9343 in
        // place of the library's own error, as AShownListThatCannotBeReadSaysWhy shows.
        QFile damaged(dir.path() + QStringLiteral("/vur.arb"));
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write("not a list\n");
    }
    library.beStarsError = 6900;
    library.errors = {-1};
    library.starCount = 0;
    setField(60);
    engine.ComputeChart(0, 1);
    EXPECT_EQ(order, (std::vector<std::string>{"names", "natsat", "solsys", "ac", "artsat", "prepoint"}));
    // The first box is for the failed computation, error -1; the second is the Be-star list's, a
    // warning and not an error.
    ASSERT_EQ(sink.boxes().size(), 2u);
    EXPECT_EQ(sink.boxes()[1].text,
              texts.text(6900) + core::kCrLf + QDir::toNativeSeparators(dir.path() + QStringLiteral("/vur.arb")));
    EXPECT_EQ(sink.boxes()[1].icon, core::MessageIcon::Warning);
    // A failing stub returns before it writes StarCount, so this 1 comes from the engine and not
    // from the library.
    EXPECT_EQ(engine.results().ChartStarCount, 1);
    EXPECT_FLOAT_EQ(engine.results().ConstellationLabelX[59], 0.1f);

    order.clear();
    params.set(IntKey::Solsys_ac, 0);
    params.set(IntKey::Display_artificial_satellites, 0);
    params.set(IntKey::Prepoint_set, 0);
    engine.ComputeChart(0, 1);
    EXPECT_EQ(order, (std::vector<std::string>{"names", "natsat", "solsys"}));
}

// A damaged downloaded list: one message naming the file, not one at every computation; the
// file rewritten (another size or time) is news again, and a list that reads again is
// forgotten.
TEST_F(EngineFixture, ADamagedDownloadedListIsSaidOncePerFileAndChange)
{
    const QString met = dir.path() + QStringLiteral("/vur.met");
    const auto write = [&met](const QByteArray &bytes) {
        QFile f(met);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };
    write(":=========== but no column header\n");
    params.set(IntKey::Display_dynamic_catalogues, 1);
    engine.dynamicCatalogues().meteorShowers.displayed = -1;
    library.meteorShowersError = 6890;
    setField(60);
    for (int key = 0; key < 6; ++key)
        engine.ComputeChart(0, 1);
    ASSERT_EQ(sink.boxes().size(), 1u);
    EXPECT_EQ(sink.boxes()[0].text, texts.text(6890) + core::kCrLf + QDir::toNativeSeparators(met));
    EXPECT_EQ(sink.boxes()[0].icon, core::MessageIcon::Warning);

    // Longer than the first version, so the change is visible in the size even if both writes
    // carry the same time.
    write(":=========== damaged again, longer\n");
    engine.ComputeChart(0, 1);
    engine.ComputeChart(0, 1);
    EXPECT_EQ(sink.boxes().size(), 2u);

    library.meteorShowersError = 0;
    engine.ComputeChart(0, 1);
    // The file is unchanged since the second box. The third is due because the successful
    // computation in between made the engine forget the earlier report.
    library.meteorShowersError = 6890;
    engine.ComputeChart(0, 1);
    EXPECT_EQ(sink.boxes().size(), 3u);
}

// A shown list that cannot be read says why: never downloaded (the file is missing), or a
// FIFO, a device or a folder in its place.
TEST_F(EngineFixture, AShownListThatCannotBeReadSaysWhy)
{
    const QString met = dir.path() + QStringLiteral("/vur.met");
    params.set(IntKey::Display_dynamic_catalogues, 1);
    engine.dynamicCatalogues().meteorShowers.displayed = -1;
    library.meteorShowersError = 6890;
    setField(60);
    engine.ComputeChart(0, 1);
    ASSERT_EQ(sink.boxes().size(), 1u);
    EXPECT_EQ(sink.boxes()[0].text, texts.text(9343) + core::kCrLf + QDir::toNativeSeparators(met));

    for (test::Special kind : test::kSpecialKinds) {
        SCOPED_TRACE(test::specialName(kind));
        QFile::remove(met);
        // QFile::remove deletes a file, a link or a FIFO but not a folder, so the folder kind
        // needs this second removal before the next kind can take the name.
        QDir(met).removeRecursively();
        ASSERT_TRUE(test::makeSpecial(kind, met));
        sink.clear();
        engine.ComputeChart(0, 1);
        ASSERT_EQ(sink.boxes().size(), 1u);
        EXPECT_EQ(sink.boxes()[0].text, texts.text(6890) + core::kCrLf + QDir::toNativeSeparators(met) + core::kCrLf
                                            + texts.text(9340));
    }
}

TEST_F(EngineFixture, LibraryThatThrowsEndsWithTheFatalMessage)
{
    // Throws where other tests return an error number, to show that the engine catches the
    // exception itself and ends with message 306 and the libraryUnavailable hook.
    struct ThrowingLibrary : StubLibrary {
        std::int16_t ComputeObjectsPositions(vur::ChartRequest &, double, double, const vur::ObserverSite &,
                                             vur::ChartObject *, double *, double *, double *, double *) override
        {
            throw std::runtime_error("no library");
        }
    } throwing;
    // A separate engine, since the fixture's is tied to the stub. It shares the settings and the
    // sink, but its view and hooks are its own, hence the ValidateView call and the new hook.
    ChartEngine e{ChartEngineContext{params, messages, nullptr, instant, site, QString(), dir.path(), &libraryMessagesOn},
                  throwing, sky};
    int fatal = 0;
    e.hooks.libraryUnavailable = [&] { ++fatal; };
    ASSERT_TRUE(e.ValidateView());
    e.ComputeChart(0, 1);
    EXPECT_EQ(fatal, 1);
    ASSERT_EQ(sink.boxes().size(), 1u);
    EXPECT_EQ(sink.boxes()[0].text, texts.text(306));
}

TEST_F(EngineFixture, RefreshOfAFieldChartNeverReAnchors)
{
    params.set(IntKey::Map_field, 1);
    params.set(IntKey::Date_PC_time, 1);
    setField(30);
    const float ra = engine.view().CentreRA;
    // Time moves on while re-centring is asked for with -1. A horizon chart would follow the sky
    // here; a field chart must keep its right ascension.
    instant.SiderealTime += 0.5;
    instant.Date.Hour += 2;
    engine.RefreshChart(-1, 0);
    EXPECT_FLOAT_EQ(engine.view().CentreRA, ra);
    EXPECT_EQ(redraws, 1);
    // The refresh only asks for a drawing. The flag stays at -1 until the paint handler clears it,
    // as the later marker tests do.
    EXPECT_EQ(engine.ChartRedrawPending, -1);
    EXPECT_EQ(engine.SecondsSinceRefresh, 0);
    EXPECT_GT(engine.view().Scale, 1.0f) << "the projection is fitted to the picture";
}

TEST_F(EngineFixture, RefreshOfAHorizonChartKeepsItsHorizontalDirection)
{
    params.set(IntKey::Map_field, 0);
    params.set(IntKey::Date_PC_time, 1);
    setField(60);
    engine.RefreshChart(-1, 0);
    // The first refresh has stored the horizontal direction of the centre in the settings; the
    // second must bring the same values back within 2e-4.
    const double az = params.get(DblKey::Az), alt = params.get(DblKey::Alt);
    const float ra = engine.view().CentreRA;
    // One hour later the same direction shows stars 15° further east.
    instant.Date.Hour += 1;
    instant.SiderealTime = vur::SideralTime(instant.Date, site);
    engine.RefreshChart(-1, 0);
    EXPECT_NEAR(params.get(DblKey::Az), az, 2e-4);
    EXPECT_NEAR(params.get(DblKey::Alt), alt, 2e-4);
    // The sky turns by about 15.04° in an hour of clock time, slightly more than 15° because a
    // sidereal day is shorter than a solar one. The margin of 0.2° allows for rounding in the
    // stored direction.
    EXPECT_NEAR(engine.view().CentreRA - ra, 15.04 * kDeg, 0.2 * kDeg);

    // Without re-centring the centre stays among the stars.
    const float ra2 = engine.view().CentreRA;
    instant.Date.Hour += 1;
    instant.SiderealTime = vur::SideralTime(instant.Date, site);
    engine.RefreshChart(0, 0);
    EXPECT_FLOAT_EQ(engine.view().CentreRA, ra2);
}

TEST_F(EngineFixture, RefreshRecordsHistoryOnlyWhenAsked)
{
    setField(30);
    // Starts from a reset history so that entry 1 can be filled only by the refreshes below; the
    // second argument, -1, is what records a view.
    engine.viewController().ResetViewHistory();
    engine.RefreshChart(0, 0);
    EXPECT_TRUE(engine.viewController().history().entries[1].empty());
    engine.RefreshChart(0, -1);
    EXPECT_FALSE(engine.viewController().history().entries[1].empty());
}

TEST_F(EngineFixture, LegendTextsFormatTheView)
{
    struct Case {
        const char *name;
        // An integer cannot hold a negative zero, so a declination between 0° and -1° needs a
        // separate sign flag: degrees 0 with the flag at 1 print as -00.
        int deD, negzero;
        const char *expected;
    };
    const Case cases[] = {
        {"negative_zero", 0, 1, "-00"},
        {"positive_zero", 0, 0, "+00"},
        {"negative_five", -5, 0, "-05"},
        {"positive_45", 45, 0, "+45"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        params.set(IntKey::De_d, static_cast<std::int16_t>(c.deD));
        params.set(IntKey::De_negzero, static_cast<std::int16_t>(c.negzero));
        EXPECT_EQ(engine.UpdateLegendTexts().equatorialPosition[3], QString::fromUtf8(c.expected));
    }
    params.set(IntKey::Ra_h, 5);
    params.set(IntKey::Field_square, 0);
    params.set(IntKey::Field_x_d, 2);
    params.set(IntKey::Field_x_m, 59);
    params.set(IntKey::Field_x_s, 40);
    params.set(IntKey::Field_y_d, 1);
    params.set(IntKey::Field_y_m, 30);
    params.set(IntKey::Field_y_s, 29);
    const LegendTexts t = engine.UpdateLegendTexts();
    EXPECT_EQ(t.equatorialPosition[0], QStringLiteral("05"));
    EXPECT_FALSE(t.fieldSquare);
    // Seconds are rounded into the minutes and carried on: 2°59'40" becomes 3°0', not 2°60', while
    // 1°30'29" stays at 1°30'.
    EXPECT_EQ(t.field, QStringLiteral("3°0' x 1°30'"));
}

TEST_F(EngineFixture, EnsureVisibleRecentresByPictureAndMarksTheObject)
{
    struct Case {
        const char *name;
        std::int16_t picture;
        int alwaysCentre;
        double raDeg; // the view is centred at 75°, 30° wide
        bool recentred;
    };
    // At 75° and 30° wide the view spans about 60° to 90° along the equator, so 80° is inside and
    // 150° outside. Always-centre affects picture 0 alone: with picture 3 an object already inside
    // leaves the chart where it is, and picture 1 does not move it even for an object outside.
    const Case cases[] = {
        {"find_inside_always_centre", 0, 1, 80, true},
        {"find_inside", 0, 0, 80, false},
        {"find_outside", 0, 0, 150, true},
        {"focus_inside", 3, 1, 80, false},
        {"focus_outside", 3, 0, 150, true},
        {"identified_outside_never", 1, 1, 150, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The paint handler draws the chart only when a redraw was asked for.
        auto paint = [&] {
            if (engine.ChartRedrawPending == -1) {
                // The request is cleared before ChartDrawn is called, so a redraw asked for from
                // there would not be lost.
                engine.ChartRedrawPending = 0;
                engine.ChartDrawn();
            }
        };
        setField(30, 5, 0);
        engine.RefreshChart(0, 0);
        paint();
        // Counted after the refresh has been painted, so any increase comes from EnsureVisible.
        const int before = redraws;
        params.set(IntKey::Find_always_center, static_cast<std::int16_t>(c.alwaysCentre));
        engine.EnsureVisible(c.raDeg * kDeg, 0.0, c.picture);
        paint();
        EXPECT_EQ(redraws > before, c.recentred);
        if (c.recentred) {
            EXPECT_NEAR(engine.view().CentreRA, c.raDeg * kDeg, 1e-4);
        }
        // The target is remembered even when the object lies outside and the chart did not move.
        EXPECT_EQ(engine.markers().TargetMarkerPicture, c.picture);
        EXPECT_EQ(engine.IdentificationTargetShown, -1);
        if (c.recentred) {
            // The marker stands at the picture's centre after re-centring.
            EXPECT_NEAR(engine.markers().TargetMarkerX, engine.view().ScreenCentreX, 1.0);
            EXPECT_NEAR(engine.markers().TargetMarkerY, engine.view().ScreenCentreY, 1.0);
        }
    }
}

// The drawing re-marks the current object with picture 1. When the chart was moved by a search
// and drawn before the search made its star current (a status text repainted mid-search draws
// the chart at once), the re-mark would put the marker on the previous object, off the new
// chart: the found star's marker, asked for after the redraw request, stays. A plain redraw
// still re-marks the current object.
TEST_F(EngineFixture, RedrawKeepsTheTargetMarkerAskedForSinceTheRequest)
{
    struct Case {
        const char *name;
        bool searched; // a search re-centred the chart on 150° before the drawing
        std::int16_t picture;
        // The right ascension where the marker must stand at the end: the found star at 150° after
        // a search, the current object at 80° after a plain redraw.
        double markedRaDeg;
    };
    const Case cases[] = {{"search_then_drawing", true, 0, 150}, {"plain_redraw", false, 1, 80}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setField(30, 5, 0); // centred at 75°
        engine.RefreshChart(0, 0);
        // Completes the drawing left pending by the refresh, so the next request is the only one
        // outstanding.
        engine.ChartRedrawPending = 0;
        engine.ChartDrawn();
        params.set(IntKey::Find_always_center, 0);
        if (c.searched)
            engine.EnsureVisible(150.0 * kDeg, 0.0, 0);
        else
            engine.RequestChartRedraw();
        // The paint handler: the markers forget the wiped chart, the drawing re-marks the
        // current object (still the one at 80°), the chart is drawn.
        ASSERT_EQ(engine.ChartRedrawPending, -1);
        engine.ChartRedrawPending = 0;
        // The order matters: the markers drop the old chart first, then the current object is
        // offered as picture 1, and ChartDrawn closes the cycle. The offer must give way to a
        // target asked for since the redraw request.
        engine.markers().beginRedraw();
        engine.MarkCurrentObjectAfterRedraw(80.0 * kDeg, 0.0);
        engine.ChartDrawn();
        const ChartView &v = engine.view();
        // The expected position is projected independently through the view in force after the
        // drawing. After the search that view is centred on 150°, so the marker falls at its
        // centre; in the plain case 80° lies 5° from the centre.
        const PlanePoint xy = sky.equatorialToPlane({c.markedRaDeg * kDeg, 0.0}, v.CentreRA, v.CentreDE,
                                                    v.LargerField, v.Rotation, v.MirrorBits);
        EXPECT_EQ(engine.markers().TargetMarkerPicture, c.picture);
        EXPECT_NEAR(engine.markers().TargetMarkerX, v.pictureX(xy.x), 1.0);
        EXPECT_NEAR(engine.markers().TargetMarkerY, v.pictureY(xy.y), 1.0);
    }
}
