/*
 * Turns the settings store, the current view and the instant into one request to the chart
 * library, and the library's answer into object and point buffers, counts, result flags and
 * messages. RefreshChart is the usual path: it follows the horizon centre, sets the projection
 * scale, runs ComputeChart, then renews the legend and asks for a redraw. ComputeChart builds the
 * request, repeats the call with a larger buffer while one is too small, reports faults and lets
 * hooks add the moving bodies. The steps share m_request, m_buffers and m_results, so their order
 * matters. Markers are placed with the refraction of the last answered call.
 */
#include "chart/compute/chartengine.h"
#include "chart/compute/cataloguepaths.h"

#include "core/fileio.h"
#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "vur/computeobjects.h"
#include "vur/vur.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <exception>
#include <tuple>

namespace qor::chart {

using core::DblKey;
using core::IntKey;
using core::SngKey;
using core::StrKey;

namespace {

// Passed as the last argument of the message calls, this marks an error; kWarningFlag marks a
// warning, used here for the downloaded lists.
constexpr int kErrorFlag = -1;
constexpr int kWarningFlag = 0;
// Message number shown by reportListError in place of the library's own error when nothing exists
// at the list's path.
constexpr int kTextListNeverDownloaded = 9343;
// Bounds the loop in ComputeChart: it counts buffer growths after each failed call, so the
// eleventh failed call is the last one even if its buffer was enlarged.
constexpr int kMaxCalls = 11;
// A magnitude limit of the request that keeps every object.
constexpr float kNoMagnitudeLimit = 1000.0f;

// QString::toStdString encodes as UTF-8, so folder names outside ASCII keep their characters in
// the request's std::string fields.
std::string utf8(const QString &s)
{
    return s.toStdString();
}

std::string joined(const QString &folder, const char *name)
{
    // The separator is added unconditionally, so the folder comes without a trailing slash: "data"
    // and "vur.mkw" give "data/vur.mkw".
    return utf8(folder + QLatin1Char('/') + QLatin1String(name));
}

std::int16_t flag(bool on)
{
    // The request's switches are 16-bit numbers where 1 is on, while several settings and results
    // here use -1 for on; tests such as "== -1" are turned into the request's form through this.
    return on ? 1 : 0;
}

// Field limits of the star catalogues, compared in single precision: the catalogue is
// used when the field is at most the limit.
bool within(float field, double limit)
{
    // Narrowing the limit first makes a field set exactly to the limit pass. With a limit of 0.1,
    // the float field 0.1f is about 0.1000000015 and would exceed the double 0.1, but equals the
    // limit once that is a float too.
    return field <= static_cast<float>(limit);
}


// The file at `path` as it stands (size and time of change, links followed), "-" when
// nothing can be found there: a report said for one state is news for the next.
QString fileState(const QString &path)
{
    // A 2048-byte file changed at 1700000000000 ms gives "2048|1700000000000"; rewriting it with
    // the same size still changes the second part.
    const QFileInfo info(path);
    return info.exists() ? QString::number(info.size()) + QLatin1Char('|')
                               + QString::number(info.lastModified().toMSecsSinceEpoch())
                         : QStringLiteral("-");
}

QString twoDigits(int v)
{
    // The sign is put on separately because the zero padding counts characters: -5 gives "-05", 7
    // gives "07", and 123 stays "123" since two is only a minimum width.
    return (v < 0 ? QStringLiteral("-") : QString()) + QStringLiteral("%1").arg(std::abs(v), 2, 10, QLatin1Char('0'));
}

} // namespace

// The time counter is the context's when its pointer is set and the engine's own otherwise. The
// callbacks given to m_view capture this engine's address, so the engine has to stay where it was
// built for as long as the view can call them.
ChartEngine::ChartEngine(ChartEngineContext context, ChartLibrary &library, const SkyTransforms &sky)
    : SecondsSinceRefresh(context.secondsSinceRefresh ? *context.secondsSinceRefresh : m_ownSecondsSinceRefresh),
      m_ctx(context),
      m_library(library),
      m_sky(sky),
      m_view(context.params, context.messages, sky, context.instant, context.site),
      m_autoMagnitude(context.params, m_dynamic),
      m_folderChecks(context.params, context.messages, context.workFolder)
{
    m_results.ConstellationLabelX.fill(-1000.0f);
    m_results.ConstellationLabelY.fill(-1000.0f);
    // The view's axis is its sky centre as the chart about to be computed shows it; a
    // direction of the plane drawn (a point clicked, a rectangle's centre, a step of the
    // plane) is the sky place the last computation drew there.
    m_view.shownPlace = [this](double ra, double de) {
        // Uses the refraction of the present instant through the cache, whereas skyOfPlane below
        // undoes the one saved by callLibrary. The two differ once time or site has moved on since
        // the last computation.
        refraction().refract(ra, de);
        return SkyPoint{ra, de};
    };
    m_view.skyOfPlane = [this](double ra, double de) {
        m_drawnRefraction.unrefract(ra, de);
        return SkyPoint{ra, de};
    };
    // Lets the view start a whole refresh, so a change of view made inside an engine method can
    // re-enter RefreshChart before that method goes on.
    m_view.hooks.refreshChart = [this](std::int16_t recentre, std::int16_t record) {
        RefreshChart(recentre, record);
    };
}

void ChartEngine::LoadReferenceLists()
{
    // The names must be loaded before the list is built from them. buildRequest also takes the
    // Latin name of the boundary constellation from this table. The name type is the setting's
    // value at the time of this call.
    LoadConstellationNames(m_constellations,
                           m_ctx.params.get(StrKey::Catalog_path) + QStringLiteral("/constellations_fr.txt"),
                           m_ctx.messages.texts());
    BuildConstellationNameList(m_constellations, m_ctx.params.get(IntKey::Constellation_name_type));
}

void ChartEngine::ReadColourLookup()
{
    m_colourLookup = LoadColourLookup(m_ctx.params.get(StrKey::Catalog_path) + QStringLiteral("/colorlkp.txt"),
                                      m_ctx.messages.texts());
}

// ---------------------------------------------------------------------------------------
// The request

void ChartEngine::chooseStarCatalogue(float field)
{
    const core::ParamStore &p = m_ctx.params;
    vur::ChartRequest &r = m_request;
    const int db = p.get(IntKey::Star_database);
    std::int16_t *chosen = nullptr;
    bool ok = true;
    switch (db) {
    case 1: chosen = &r.SaoDisplayed; break;
    // The deeper a branch's field limit divides kPi12, the narrower the field it accepts: kPi12 /
    // 15 allows a field four times as wide as kPi12 / 60.
    case 2: chosen = &r.GscDisplayed; ok = within(field, kPi12 / 15); break;
    case 4: chosen = &r.Tycho2Displayed; ok = within(field, kPi12 / 12); break;
    case 17: chosen = &r.HipparcosDisplayed; break;
    case 12:
        chosen = &r.Ucac1Displayed;
        // The field is tested first so that the folder is checked, and a missing one possibly
        // reported, only when the field would allow the catalogue at all. The other branches with
        // a folder check keep the same order.
        ok = within(field, kPi12 / 60) && m_folderChecks.CheckUcac1Path(FolderWarning::OncePerFolder);
        break;
    case 15: chosen = &r.Ucac2Displayed; ok = within(field, kPi12 / 60); break;
    case 22:
        chosen = &r.Ucac3Displayed;
        ok = within(field, kPi12 / 60) && m_folderChecks.CheckUcac3Path(FolderWarning::OncePerFolder);
        break;
    case 28:
        chosen = &r.Ucac4Displayed;
        ok = within(field, kPi12 / 60) && m_folderChecks.CheckUcac4Path(FolderWarning::OncePerFolder);
        break;
    case 33:
        chosen = &r.Urat1Displayed;
        ok = within(field, kPi12 / 60) && m_folderChecks.CheckUrat1Path(FolderWarning::OncePerFolder);
        break;
    case 36:
        chosen = &r.GaiaDisplayed;
        ok = within(field, kPi12 / 90) && m_folderChecks.CheckGaiaPath(FolderWarning::OncePerFolder);
        break;
    case 3: chosen = &r.UsnoaDisplayed; ok = within(field, kPi12 / 90); break;
    case 16: chosen = &r.UsnobDisplayed; ok = within(field, kPi12 / 90); break;
    case 18: {
        chosen = &r.NomadDisplayed;
        // The byte array is a named local because constData points into it and must stay valid
        // during the call that follows.
        const QByteArray folder = p.get(StrKey::Nomad_path).toUtf8();
        // Catalogue type 2 gets a limit twice as wide as the other types: kPi12 / 90 against kPi12
        // / 180.
        const bool shortEdition = m_library.NOMADcatalogType(folder.constData()) == 2;
        ok = within(field, shortEdition ? kPi12 / 90 : kPi12 / 180);
        break;
    }
    case 27:
        chosen = &r.PpmxlDisplayed;
        ok = within(field, kPi12 / 90) && m_folderChecks.CheckPpmxlPath(FolderWarning::OncePerFolder);
        break;
    case 32:
        chosen = &r.Cmc15Displayed;
        ok = within(field, kPi12 / 90) && m_folderChecks.CheckCmc15Path(FolderWarning::OncePerFolder);
        break;
    case 19: chosen = &r.GcvsDisplayed; break;
    case 23: chosen = &r.WdsDisplayed; break;
    case 31: chosen = &r.GlieseDisplayed; break;
    case 20: chosen = &r.LoneosDisplayed; break;
    default: break;
    }
    // A setting that matches no case leaves the chart without a star catalogue and does not count
    // as a fallback.
    if (!chosen)
        return;
    // A catalogue the library cannot read would leave the chart without stars and report
    // the same failure at every computation: it falls back like a missing folder.
    if (ok && !m_library.ReadsStarCatalogue(static_cast<std::int16_t>(db), r))
        ok = m_folderChecks.CatalogueNotRead(static_cast<std::int16_t>(db)) != 0;
    if (ok) {
        *chosen = 1;
    } else {
        // The -1 tells readers of the results that SAO stands in for the catalogue the user
        // selected, whose own switch stays off.
        r.SaoDisplayed = 1;
        m_results.StarCatalogueFallback = -1;
    }
}

// Only catalogue 21 depends on the field: beyond kPi12 / 18 the RNGC/IC switch is set in its place
// and PgcFallback records the exchange. A setting with no case of its own selects the general
// deep-sky catalogue.
void ChartEngine::chooseDeepSkyCatalogue(float field)
{
    vur::ChartRequest &r = m_request;
    switch (m_ctx.params.get(IntKey::Deepsky_database)) {
    case 5: r.ImageAtlasDisplayed = 1; break;
    case 11: r.RngcIcDisplayed = 1; break;
    case 34: r.SacDisplayed = 1; break;
    case 21:
        if (within(field, kPi12 / 18)) {
            r.PgcDisplayed = 1;
        } else {
            r.RngcIcDisplayed = 1;
            m_results.PgcFallback = -1;
        }
        break;
    default: r.DeepSkyDisplayed = 1; break;
    }
}

// Rebuilds the whole request from settings and view for each computation. The order counts: paths
// come before the star catalogue choice, and that choice comes before the magnitude limits.
// fieldOnly is copied through and also decides, by isListing, whether this is the listing of one
// user catalogue.
void ChartEngine::buildRequest(std::int16_t fieldOnly)
{
    const core::ParamStore &p = m_ctx.params;
    const core::UiTexts &texts = m_ctx.messages.texts();
    const ChartView &v = m_view.view();
    // Starting from a fresh request is what switches off the catalogues of the previous
    // computation, because the code below sets switches on and seldom sets them off.
    m_request = vur::ChartRequest{};
    vur::ChartRequest &r = m_request;

    // Numbers first: capacities, FullFieldVisible, Grid_type, error number.
    r.ObjectCapacity = m_buffers.ChartObjects.capacity();
    r.GridCapacity = m_buffers.GridPoints.capacity();
    r.ConstellationLineCapacity = m_buffers.ConstellationLinePoints.capacity();
    r.HorizonCapacity = m_buffers.HorizonPoints.capacity();
    r.MilkyWayCapacity = m_buffers.MilkyWayPoints.capacity();
    r.FullFieldVisible = p.get(IntKey::FullFieldVisible);
    r.Grid_type = p.get(IntKey::Grid_type);
    r.ErrorNumber = -1;

    // Folders and paths.
    const QString catalog = p.get(StrKey::Catalog_path);
    const QString work = m_ctx.workFolder;
    r.ProgramFolder = utf8(m_ctx.programFolder);
    FillCataloguePaths(r, p, work);
    r.UserCatalogueListPath = joined(work, "vur.ucl");
    r.MilkyWayPath = joined(catalog, "vur.mkw");
    r.BeStarsPath = joined(work, "vur.arb");
    r.ExoplanetTransitsPath = joined(work, "vur.etd");
    r.MeteorShowersPath = joined(work, "vur.met");
    r.AdiPath = joined(work, "vur.adi");

    // User horizon, only when its file reads; one that cannot be read is said.
    const QString horizon = p.get(StrKey::User_horizon_path);
    // Without a horizon in use the remembered fault is forgotten, so choosing the same bad file
    // again reports it anew. When the file does not read, the path stays empty and ComputeChart
    // takes that as no horizon drawn.
    if (p.get(IntKey::User_horizon) != 1 || horizon.isEmpty()) {
        m_reportedHorizon.clear();
    } else if (userHorizonReadable(horizon)) {
        r.User_horizon_path = utf8(horizon);
        r.User_horizon_name = utf8(p.get(StrKey::User_horizon_name));
    }

    r.PromptGsc1 = utf8(texts(226));
    r.PromptGsc2 = utf8(texts(227));
    r.PromptUsnoa = utf8(texts(331));
    const int boundary = p.get(IntKey::Constellation_boundaries_name_index);
    // An index outside 0 to kConstellationCount - 1 means no table entry may be read; the name
    // then stays empty.
    if (boundary >= 0 && boundary < kConstellationCount)
        r.BoundaryConstellationName = utf8(m_constellations.LatinNames[boundary]);

    // View: its axis follows the refraction of this instant.
    m_view.RefreshAxis();
    r.CentreRA = v.CentreRA;
    r.CentreDE = v.CentreDE;
    // The longer side rules the catalogue choice and the magnitude limits: a field 2.0 wide and
    // 1.5 high counts as 2.0.
    const float field = v.FieldWidth >= v.FieldHeight ? v.FieldWidth : v.FieldHeight;
    r.Field = field;
    r.AspectX = v.AspectX;
    r.AspectY = v.AspectY;
    r.PictureAspect = v.PictureAspect;
    r.Refraction_used = p.get(IntKey::Refraction_used);
    // The listing of one user catalogue asks for that catalogue whole and for nothing else:
    // the view's catalogues, their fallbacks and its magnitude limits stay the chart's.
    const bool listing = isListing(fieldOnly);
    // Cleared before chooseStarCatalogue, which only ever sets it to -1. Without this a single
    // fallback would stick after the field had narrowed again; a listing leaves the chart's value
    // alone.
    if (!listing)
        m_results.StarCatalogueFallback = 0;

    // Advanced star settings and compound-magnitude texts.
    r.Staradv_gscnso = p.get(IntKey::Staradv_gscnso);
    r.Staradv_gscemo = p.get(IntKey::Staradv_gscemo);
    r.Staradv_usnomagrb = p.get(IntKey::Staradv_usnomagrb);
    r.Staradv_usnoinms = p.get(IntKey::Staradv_usnoinms);
    r.Staradv_tycmagbv = p.get(IntKey::Staradv_tycmagbv);
    r.Staradv_hipmagbv = p.get(IntKey::Staradv_hipmagbv);
    r.Staradv_ucac3mag = p.get(IntKey::Staradv_ucac3mag);
    r.Compoundmag_p_ucac3 = utf8(p.get(StrKey::Compoundmag_p_ucac3));
    r.Compoundmag_i_ucac3 = utf8(p.get(StrKey::Compoundmag_i_ucac3));
    r.Staradv_ucac4mag = p.get(IntKey::Staradv_ucac4mag);
    r.Compoundmag_p_ucac4 = utf8(p.get(StrKey::Compoundmag_p_ucac4));
    r.Compoundmag_i_ucac4 = utf8(p.get(StrKey::Compoundmag_i_ucac4));
    r.Staradv_ucac4inms = p.get(IntKey::Staradv_ucac4inms);
    r.Staradv_urat1mag = p.get(IntKey::Staradv_urat1mag);
    r.Compoundmag_p_urat1 = utf8(p.get(StrKey::Compoundmag_p_urat1));
    r.Compoundmag_i_urat1 = utf8(p.get(StrKey::Compoundmag_i_urat1));
    r.Staradv_urat1inms = p.get(IntKey::Staradv_urat1inms);
    r.Staradv_gaiamag = p.get(IntKey::Staradv_gaiamag);
    r.Staradv_gaiainms = p.get(IntKey::Staradv_gaiainms);
    r.Staradv_nomadmag = p.get(IntKey::Staradv_nomadmag);
    r.Compoundmag_p_nomad = utf8(p.get(StrKey::Compoundmag_p_nomad));
    r.Compoundmag_i_nomad = utf8(p.get(StrKey::Compoundmag_i_nomad));
    r.Staradv_nomadinms = p.get(IntKey::Staradv_nomadinms);
    r.Staradv_nomadex = p.get(IntKey::Staradv_nomadex);
    r.Staradv_ppmxlmag = p.get(IntKey::Staradv_ppmxlmag);
    r.Compoundmag_p_ppmxl = utf8(p.get(StrKey::Compoundmag_p_ppmxl));
    r.Compoundmag_i_ppmxl = utf8(p.get(StrKey::Compoundmag_i_ppmxl));
    r.Staradv_ppmxlinms = p.get(IntKey::Staradv_ppmxlinms);
    r.Staradv_ppmxlex = p.get(IntKey::Staradv_ppmxlex);
    r.Staradv_cmc15mag = p.get(IntKey::Staradv_cmc15mag);
    r.Staradv_cmc15inms = p.get(IntKey::Staradv_cmc15inms);
    r.Staradv_ucacpm = p.get(IntKey::Staradv_ucacpm);
    r.Staradv_ucac3pm = p.get(IntKey::Staradv_ucac3pm);
    r.Staradv_ucac4pm = p.get(IntKey::Staradv_ucac4pm);
    r.Staradv_urat1pm = p.get(IntKey::Staradv_urat1pm);
    r.Staradv_gaiapm = p.get(IntKey::Staradv_gaiapm);
    r.Staradv_tycho2pm = p.get(IntKey::Staradv_tycho2pm);
    r.Staradv_wdspm = p.get(IntKey::Staradv_wdspm);
    r.Staradv_hipparcospm = p.get(IntKey::Staradv_hipparcospm);
    r.Staradv_nomadpm = p.get(IntKey::Staradv_nomadpm);
    r.Staradv_ppmxlpm = p.get(IntKey::Staradv_ppmxlpm);

    // Star catalogue, then the magnitude limits, which depend on the fallback.
    if (listing) {
        r.StarMagnitudeLimit = r.DeepSkyMagnitudeLimit = kNoMagnitudeLimit;
    } else {
        if (p.get(IntKey::Display_stars) != 0)
            chooseStarCatalogue(field);
        r.StarMagnitudeLimit = m_autoMagnitude.AutoStarMagnitudeLimit(field);
        r.DeepSkyMagnitudeLimit = m_autoMagnitude.AutoDeepSkyMagnitudeLimit(field);
        // The limits in use are published for the chart only. A listing skips this, so its
        // wide-open limit does not replace what the drawn chart was computed with.
        m_results.CurrentStarMagnitudeLimit = r.StarMagnitudeLimit;
        m_results.CurrentDeepSkyMagnitudeLimit = r.DeepSkyMagnitudeLimit;
    }
    r.StarLut = p.get(IntKey::StarLut);

    // Deep sky.
    r.Dsadv_visual_magnitude = p.get(IntKey::Dsadv_visual_magnitude);
    r.Dsadv_inmo = p.get(IntKey::Dsadv_inmo);
    if (!listing) {
        // Reset even when deep-sky objects are off, so an old fallback is not reported for a chart
        // that shows none.
        m_results.PgcFallback = 0;
        if (p.get(IntKey::Display_deepsky) != 0)
            chooseDeepSkyCatalogue(field);
    }

    // User and dynamic catalogues.
    r.UserCataloguesDisplayed = flag(listing ? m_listingDisplayed : p.get(IntKey::Display_user_catalogues) != 0);
    // A value of -1 asks for no particular row, which is the ordinary chart; a listing passes the
    // row stored by ComputeUserCatalogueListing.
    r.OnlyUserCatalogue = listing ? m_onlyUserCatalogue : std::int16_t(-1);
    r.DynamicCataloguesDisplayed = flag(!listing && p.get(IntKey::Display_dynamic_catalogues) != 0);
    if (!listing) {
        // The entries' own switches use -1 for on. They are copied without looking at the general
        // dynamic-catalogue setting, which travels separately in DynamicCataloguesDisplayed.
        if (m_dynamic.beStars.displayed == -1) {
            r.BeStarsDisplayed = 1;
            r.BeStarsIgnoreMagnitude = flag(m_dynamic.beStars.ignoreMagnitudeFilter == -1);
        }
        if (m_dynamic.exoplanetTransits.displayed == -1) {
            r.ExoplanetTransitsDisplayed = 1;
            r.ExoplanetTransitsIgnoreMagnitude = flag(m_dynamic.exoplanetTransits.ignoreMagnitudeFilter == -1);
        }
        if (m_dynamic.meteorShowers.displayed == -1)
            r.MeteorShowersDisplayed = 1;
    }
    r.MeteorShowerStatusFilter = flag(p.get(IntKey::Dc_filter_ms_status) != 0);
    r.MeteorShowerDateFilter = flag(p.get(IntKey::Dc_filter_ms_date) != 0);
    r.Dc_filter_ms_start = p.get(DblKey::Dc_filter_ms_start);
    r.Dc_filter_ms_end = p.get(DblKey::Dc_filter_ms_end);

    r.Rotation = v.Rotation;
    r.MirrorBits = v.MirrorBits;
    r.FieldOnly = fieldOnly;
}

// ---------------------------------------------------------------------------------------
// The computation

bool ChartEngine::callLibrary(std::int16_t &status)
{
    const vur::DateRecord &date = m_ctx.instant.Date;
    const double epoch = vur::ChartEpoch(date);
    ChartObjectBuffers &b = m_buffers;
    try {
        // Reset before each call of the growth loop, or a failure that sets no number would be
        // taken for the previous call's full buffer.
        m_request.ErrorNumber = -1;
        status = m_library.ComputeObjectsPositions(m_request, m_ctx.instant.SiderealTime, epoch, m_ctx.site,
                                                   b.ChartObjects.records.data(), b.GridPoints.data(),
                                                   b.ConstellationLinePoints.data(), b.HorizonPoints.data(),
                                                   b.MilkyWayPoints.data());
    } catch (const std::exception &) {
        // Leaving here keeps m_drawnRefraction and the call count as they were, so positions are
        // still converted with the refraction of the last call that answered.
        return false;
    }
    ++lastCallCount;
    // The computation's own refraction (the library builds its frame's the same way).
    m_drawnRefraction =
        vur::ChartSkyRefraction(m_ctx.instant.SiderealTime, epoch, m_ctx.site, m_request.Refraction_used != 0);
    return true;
}

void ChartEngine::reportListError(const QString &path, std::int16_t error)
{
    if (error == 0) {
        // A list that reads again is forgotten, so the same error coming back later is told once
        // more.
        m_reportedLists.remove(path);
        return;
    }
    // Said once for the file as it stands (its error, what stands there, size and time): a
    // damaged list would otherwise raise a box at every key and tick; a new download of it is
    // news.
    int openError = 0;
    const core::FileReadStatus found = core::RegularFileStatus(path, &openError);
    const QString stamp = QString::number(error) + QLatin1Char('|') + QString::number(int(found)) + QLatin1Char('|')
                          + fileState(path);
    // The stamp joins error, file status, size and time. If only the error number changes the
    // stamp differs and the message is shown; an unchanged damaged file stays silent at later
    // computations.
    if (m_reportedLists.value(path) == stamp)
        return;
    m_reportedLists.insert(path, stamp);
    // A list never downloaded is missing, not damaged; a FIFO or a folder in its place, or a
    // file that cannot be opened, is named for what it is.
    const core::UiTexts &texts = m_ctx.messages.texts();
    if (found == core::FileReadStatus::Missing)
        m_ctx.messages.MsgResText(kTextListNeverDownloaded, QDir::toNativeSeparators(path), kWarningFlag);
    else if (found == core::FileReadStatus::NotRegular || found == core::FileReadStatus::CannotOpen)
        m_ctx.messages.MsgText(texts.text(error) + core::kCrLf + QDir::toNativeSeparators(path) + core::kCrLf
                                   + core::FileReadStatusText(texts, found, openError),
                               kWarningFlag);
    else
        m_ctx.messages.MsgResText(error, QDir::toNativeSeparators(path), kWarningFlag);
}

bool ChartEngine::userHorizonReadable(const QString &path)
{
    int error = 0;
    const core::FileReadStatus found = core::RegularFileStatus(path, &error);
    if (found == core::FileReadStatus::Read)
        return true;
    // Reports under 6556, the number the library also uses for a horizon file it could not read,
    // so both routes share reportHorizonError and its memory of the last fault.
    reportHorizonError(path, 6556,
                       QDir::toNativeSeparators(path) + core::kCrLf
                           + core::FileReadStatusText(m_ctx.messages.texts(), found, error));
    return false;
}

void ChartEngine::reportHorizonError(const QString &path, int error, const QString &text)
{
    // One stamp is kept, not one per file: going from bad file A to bad file B and back to A
    // reports three times. The memory is cleared by buildRequest when no horizon is in use and by
    // ComputeChart once one is drawn.
    const QString stamp = QString::number(error) + QLatin1Char('|') + text + QLatin1Char('|') + fileState(path);
    if (stamp == m_reportedHorizon)
        return;
    m_reportedHorizon = stamp;
    m_ctx.messages.MsgResText(error, text, kErrorFlag);
}

// Turns the library's error number into a message. Branches that return leave the settings alone;
// branches that break fall through to the end, where the user catalogues are switched off. The
// ways of avoiding repetition differ: a remembered prompt, a horizon stamp, or a set of number and
// detail.
void ChartEngine::reportError()
{
    const core::UiTexts &texts = m_ctx.messages.texts();
    core::Messages &msg = m_ctx.messages;
    const int err = m_request.ErrorNumber;
    // Keeps only the text before the first NUL, since a std::string can carry characters beyond
    // it: "abc", NUL, "xyz" becomes "abc".
    const QString detail = QString::fromStdString(m_request.ErrorDetailText).section(QChar(0), 0, 0);
    // Any other error ends the wait for a disc, so the same prompt may be shown again afterwards.
    if (err != 331)
        m_shownPrompt.clear();
    switch (err) {
    case 331: {
        // The library's prompt to insert a disc, its number filled in ("%d" in the text),
        // stands for the error's own text; a chart that still lacks the same disc does not
        // ask again.
        const QString prompt = detail.isEmpty() ? texts(331) : detail;
        if (prompt == m_shownPrompt)
            return;
        m_shownPrompt = prompt;
        msg.MsgResText(43, prompt, kErrorFlag);
        return;
    }
    // The number is still the -1 set before the call, so the library failed without naming a
    // cause.
    case -1:
        msg.MsgRes(7843, kErrorFlag);
        return;
    case 5221:
        msg.MsgRes2(43, 5221, kErrorFlag);
        break;
    case 5223:
        // The catalogue, and why it could not be read.
        msg.MsgRes2TextLast(43, err,
                            detail + core::kCrLf
                                + (m_request.ErrorDetailNumber != 0
                                       ? core::ReadFailureText(texts, m_request.ErrorDetailNumber) + core::kCrLf
                                       : QString())
                                + texts(5232),
                            kErrorFlag);
        break;
    case 5222: case 5382: case 5383:
        msg.MsgRes2TextLast(43, err, detail + core::kCrLf + texts(5232), kErrorFlag);
        break;
    case 5224: case 5226: case 5228: case 5229: case 5231:
        msg.MsgRes2TextLast(43, err,
                            detail + QStringLiteral(" (") + texts(5225) + QLatin1Char(' ')
                                + QString::number(m_request.ErrorDetailNumber) + QLatin1Char(')')
                                + core::kCrLf + texts(5232),
                            kErrorFlag);
        break;
    // The horizon errors return here or below, so a bad horizon file does not switch off the user
    // catalogues.
    case 6556:
        // The file, and why it could not be read.
        reportHorizonError(QString::fromStdString(m_request.User_horizon_path), err,
                           QDir::toNativeSeparators(detail) + core::kCrLf
                               + core::ReadFailureText(texts, m_request.ErrorDetailNumber));
        return;
    case 6557: case 6558: case 6559:
        reportHorizonError(QString::fromStdString(m_request.User_horizon_path), err, detail);
        return;
    case 6560:
        reportHorizonError(QString::fromStdString(m_request.User_horizon_path), err,
                           QString::number(m_request.ErrorDetailNumber));
        return;
    case 71:
        // Shown only when the context supplies the switch and it holds -1; a null pointer means
        // silence.
        if (m_ctx.libraryMessagesOn && *m_ctx.libraryMessagesOn == -1)
            msg.MsgRes2(43, 71, kErrorFlag);
        return;
    default: {
        // Number and detail together form the key, so the same error for another file is still
        // shown, while a repeat of the same pair is not.
        const QString key = QString::number(err) + QLatin1Char('|') + detail;
        if (m_reportedErrors.contains(key))
            return;
        m_reportedErrors.insert(key);
        // The detail names the file (or catalogue) and why it could not be read.
        if (detail.isEmpty())
            msg.MsgRes2(43, err, kErrorFlag);
        else
            msg.MsgRes2TextLast(43, err, detail, kErrorFlag);
        return;
    }
    }
    // The ten user-catalogue errors switch the user catalogues off.
    m_ctx.params.set(IntKey::Display_user_catalogues, 0);
    if (hooks.userCataloguesSwitchedOff)
        hooks.userCataloguesSwitchedOff();
}

// Copies the library's counts into the buffers, clamped to what each can hold, because a call that
// overflowed may report more than was stored. A reported 1200 with a capacity of 1000 gives 1000,
// and a negative count gives 0.
void ChartEngine::takeCounts()
{
    const vur::ChartRequest &r = m_request;
    ChartObjectBuffers &b = m_buffers;
    // Zero or a negative star count is published as 1, so this figure cannot be used to tell that
    // a chart has no stars.
    m_results.ChartStarCount = r.StarCount <= 0 ? 1 : r.StarCount;
    b.ChartObjects.count = std::clamp(r.ObjectCount, 0, b.ChartObjects.capacity());
    b.ChartObjects.refreshPacked();
    // Clamping is done in int because the capacity is compared with a 16-bit count; the result
    // lies between 0 and the capacity before it is narrowed.
    auto clampCount = [](std::int16_t n, const ChartPointList &l) {
        return static_cast<std::int16_t>(std::clamp<int>(n, 0, l.capacity()));
    };
    b.GridPoints.count = clampCount(r.GridCount, b.GridPoints);
    b.ConstellationLinePoints.count = clampCount(r.ConstellationLineCount, b.ConstellationLinePoints);
    b.HorizonPoints.count = clampCount(r.HorizonCount, b.HorizonPoints);
    b.MilkyWayPoints.count = clampCount(r.MilkyWayCount, b.MilkyWayPoints);
}

void ChartEngine::ComputeUserCatalogueListing(std::int16_t row, bool displayed)
{
    // Row and switch are passed through members because ComputeChart is shared with the chart. The
    // row must return to -1 afterwards, or later computations with fieldOnly 0 could be taken for
    // a listing.
    m_onlyUserCatalogue = row;
    m_listingDisplayed = displayed;
    ComputeChart(0, 0);
    m_onlyUserCatalogue = -1;
}

// Runs one computation from request to hooks. A negative status does not stop it: the error is
// reported, then whatever was stored is counted and the later steps still run. Only a call that
// threw ends it early, leaving counts, history and ComputationCount untouched.
void ChartEngine::ComputeChart(std::int16_t recordInHistory, std::int16_t fieldOnly)
{
    if (m_ctx.status)
        m_ctx.status->SetStatusText(3);
    if (hooks.busyCursor)
        hooks.busyCursor(true);

    // Called once, outside the loop, so settings and folder checks are read a single time; retries
    // change only the capacity that was too small and the error number.
    buildRequest(fieldOnly);

    // Call, and grow a full buffer and call again: at most 11 calls.
    lastCallCount = 0;
    std::int16_t status = -1;
    int growths = 0;
    ChartObjectBuffers &b = m_buffers;
    while (true) {
        if (!callLibrary(status)) {
            m_ctx.messages.MsgRes(306, kErrorFlag);
            if (hooks.busyCursor)
                hooks.busyCursor(false);
            if (hooks.libraryUnavailable)
                hooks.libraryUnavailable();
            return;
        }
        if (status >= 0)
            break;
        const int err = m_request.ErrorNumber;
        if (err == vur::ChartError::TooManyObjects) {
            const int grown = b.ChartObjects.capacity() + ChartObjectBuffers::kObjectsStep;
            // Objects alone have a ceiling. When the next step would pass it, the loop ends with
            // the buffer unchanged and TooManyObjects still in ErrorNumber for the test below.
            if (grown > ChartObjectBuffers::kObjectsMax)
                break;
            b.ChartObjects.reallocate(grown);
            // Buffer and request must change together: the library learns the size from the
            // request, so an old value would make the next call fail the same way.
            m_request.ObjectCapacity = grown;
        } else if (err == vur::ChartError::TooManyGridPoints) {
            b.GridPoints.reallocate(b.GridPoints.capacity() + ChartObjectBuffers::kGridStep);
            m_request.GridCapacity = b.GridPoints.capacity();
        } else if (err == vur::ChartError::TooManyConstellationPoints) {
            b.ConstellationLinePoints.reallocate(b.ConstellationLinePoints.capacity()
                                                 + ChartObjectBuffers::kConstellationLinesStep);
            m_request.ConstellationLineCapacity = b.ConstellationLinePoints.capacity();
        } else if (err == vur::ChartError::TooManyHorizonPoints) {
            b.HorizonPoints.reallocate(b.HorizonPoints.capacity() + ChartObjectBuffers::kHorizonStep);
            m_request.HorizonCapacity = b.HorizonPoints.capacity();
        } else if (err == vur::ChartError::TooManyMilkyWayPoints) {
            b.MilkyWayPoints.reallocate(b.MilkyWayPoints.capacity() + ChartObjectBuffers::kMilkyWayStep);
            m_request.MilkyWayCapacity = b.MilkyWayPoints.capacity();
        } else {
            break;
        }
        // Reached only after a growth. Call 1 fails and growth 1 follows, up to call 11 and growth
        // 11, where the loop stops; the last enlargement then serves the next computation.
        if (++growths >= kMaxCalls)
            break;
    }

    // A whole-sky computation only lists the user catalogues, which the library writes first:
    // a buffer filled by the other catalogues after them has lost nothing it was asked for.
    // A listing's full buffer is its caller's to say, with the count it takes of it.
    bool fullBufferNotAFault = false;
    if (status < 0 && fieldOnly == 0 && m_request.ErrorNumber == vur::ChartError::TooManyObjects) {
        // The reported count may exceed the buffer, so the last stored record is found through the
        // smaller number: 1200 reported with room for 1000 looks at index 999. The test for a
        // positive count keeps the index from becoming -1.
        const std::int32_t count = std::min(m_request.ObjectCount, b.ChartObjects.capacity());
        fullBufferNotAFault = isListing(fieldOnly)
                                  || (count > 0 && b.ChartObjects.records[std::size_t(count - 1)].Catalogue
                                                       != vur::CatalogueCode::UserCatalogue);
    }
    if (status < 0 && !fullBufferNotAFault)
        reportError();
    else
        m_shownPrompt.clear();
    // The user's horizon was drawn when its file went to the library and the library met no
    // fault in it; from then on a new fault of it is news.
    const bool horizonFault = status < 0 && m_request.ErrorNumber >= 6556 && m_request.ErrorNumber <= 6560;
    m_results.UserHorizonDrawn = !m_request.User_horizon_path.empty() && !horizonFault;
    if (m_results.UserHorizonDrawn)
        m_reportedHorizon.clear();

    // A user catalogue's listing asks for no downloaded list: it has nothing to say of them.
    if (!isListing(fieldOnly) && m_ctx.params.get(IntKey::Display_dynamic_catalogues) != 0) {
        const std::tuple<const DynamicCatalogueFlags::Entry *, std::int16_t, const std::string *> dyn[] = {
            {&m_dynamic.beStars, m_request.BeStarsError, &m_request.BeStarsPath},
            {&m_dynamic.exoplanetTransits, m_request.ExoplanetTransitsError, &m_request.ExoplanetTransitsPath},
            {&m_dynamic.meteorShowers, m_request.MeteorShowersError, &m_request.MeteorShowersPath}};
        // Lists that are switched off are passed over, because the request did not ask for them.
        // An error of 0 is passed on as well, as that is how reportListError forgets an earlier
        // fault.
        for (const auto &[entry, error, file] : dyn)
            if (entry->displayed == -1)
                reportListError(QString::fromStdString(*file), error);
    }
    // Done before the hooks below, so that code called from them finds counts that belong to the
    // new buffers.
    takeCounts();

    if (recordInHistory == -1)
        m_view.RecordViewHistory();

    const ChartView &v = m_view.view();
    // Labels are reset first, so a constellation for which the library writes no position keeps
    // -1000 and not its place on the previous chart.
    m_results.ConstellationLabelX.fill(-1000.0f);
    m_results.ConstellationLabelY.fill(-1000.0f);
    m_library.ConstellationNamesPosition(v.CentreRA, v.CentreDE, v.LargerField, v.Rotation, v.MirrorBits,
                                         m_results.ConstellationLabelX.data(),
                                         m_results.ConstellationLabelY.data());

    // The satellites of the last chart are cleared before the solar system is computed, so that
    // what the following hooks add is not wiped again.
    if (hooks.clearNaturalSatellites)
        hooks.clearNaturalSatellites();
    if (hooks.computeSolarSystemPositions)
        hooks.computeSolarSystemPositions();
    const core::ParamStore &p = m_ctx.params;
    if (p.get(IntKey::Solsys_ac) == 1 && hooks.updateAsteroidCometPositions)
        hooks.updateAsteroidCometPositions();
    if (p.get(IntKey::Display_artificial_satellites) == 1 && hooks.computeSatellitePositions)
        hooks.computeSatellitePositions();
    if (p.get(IntKey::Prepoint_set) == 1 && hooks.computePrepointTrack)
        hooks.computePrepointTrack();
    // Raised before the computed hook, so a listener that compares counts already sees the new
    // one. Computations that ended with a library error count too, as they also replaced the
    // buffers.
    ++ComputationCount;
    if (hooks.computed)
        hooks.computed();

    if (hooks.busyCursor)
        hooks.busyCursor(false);
    if (m_ctx.status)
        m_ctx.status->SetStatusText(1);
}

// ---------------------------------------------------------------------------------------
// The refresh pipeline

void ChartEngine::RefreshChart(std::int16_t recentre, std::int16_t recordInHistory)
{
    core::ParamStore &p = m_ctx.params;
    SecondsSinceRefresh = 0;
    // With the horizon field in use, the centre follows azimuth and altitude when the clock runs
    // on PC time, even if both are unchanged, because the sky moves behind them. With a fixed date
    // it is renewed only when one of them differs from the pair last applied.
    if (recentre == -1 && p.get(IntKey::Map_field) == 0
        && (p.get(IntKey::Date_PC_time) == 1 || p.get(DblKey::Az) != m_view.LastHorizonAz
            || p.get(DblKey::Alt) != m_view.LastHorizonAlt)) {
        m_view.UpdateHorizonCentre(p.get(DblKey::Az), p.get(DblKey::Alt));
        m_view.ValidateView();
        m_view.LastHorizonAz = p.get(DblKey::Az);
        m_view.LastHorizonAlt = p.get(DblKey::Alt);
    }
    const QSizeF size = hooks.pictureSize ? hooks.pictureSize() : QSizeF();
    m_view.SetProjectionScale(static_cast<float>(size.width()), static_cast<float>(size.height()));
    ComputeChart(recordInHistory, 1);
    const LegendTexts legend = UpdateLegendTexts();
    if (hooks.legendTextsChanged)
        hooks.legendTextsChanged(legend);
    RequestChartRedraw();
}

void ChartEngine::RequestChartRedraw()
{
    // Marker state and the planet position cache are reset, and the pending flag raised, before
    // the hook runs, since its receiver may draw at once.
    m_markers.beginRedraw();
    if (hooks.resetPlanetPositionCache)
        hooks.resetPlanetPositionCache();
    ChartRedrawPending = -1;
    if (hooks.redrawRequested)
        hooks.redrawRequested();
}

LegendTexts ChartEngine::UpdateLegendTexts()
{
    const core::ParamStore &p = m_ctx.params;
    LegendTexts t;
    t.equatorialPosition[0] = twoDigits(p.get(IntKey::Ra_h));
    t.equatorialPosition[1] = twoDigits(p.get(IntKey::Ra_m));
    t.equatorialPosition[2] = twoDigits(p.get(IntKey::Ra_s));
    const int deD = p.get(IntKey::De_d);
    // Zero has no sign as an integer, so the separate flag carries it: a declination of -0 degrees
    // gives "-00", while 0 without the flag gives "+00" and -5 gives "-05". The absolute value
    // avoids a doubled minus.
    if (p.get(IntKey::De_negzero) == 1)
        t.equatorialPosition[3] = QLatin1Char('-') + twoDigits(std::abs(deD));
    else if (deD < 0)
        t.equatorialPosition[3] = twoDigits(deD);
    else
        t.equatorialPosition[3] = QLatin1Char('+') + twoDigits(deD);
    t.equatorialPosition[4] = twoDigits(p.get(IntKey::De_m));
    t.equatorialPosition[5] = twoDigits(p.get(IntKey::De_s));
    t.fieldSquare = p.get(IntKey::Field_square) == 1;
    // A square field is given once, as degrees, minutes and seconds in entries 6 to 8; otherwise
    // those stay empty and a single text holds both sides.
    if (t.fieldSquare) {
        t.equatorialPosition[6] = twoDigits(p.get(IntKey::Field_x_d));
        t.equatorialPosition[7] = twoDigits(p.get(IntKey::Field_x_m));
        t.equatorialPosition[8] = twoDigits(p.get(IntKey::Field_x_s));
    } else {
        // Rounds to whole minutes with a carry: 1° 59' 45" becomes 60 minutes, hence 2°0', while
        // 1° 59' 20" stays 1°59'. Seconds of exactly 30 round up.
        auto rounded = [](int d, int m, int s) {
            if (s >= 30)
                ++m;
            if (m > 59) {
                m = 0;
                ++d;
            }
            return QStringLiteral("%1°%2'").arg(d).arg(m);
        };
        t.field = rounded(p.get(IntKey::Field_x_d), p.get(IntKey::Field_x_m), p.get(IntKey::Field_x_s))
                  + QStringLiteral(" x ")
                  + rounded(p.get(IntKey::Field_y_d), p.get(IntKey::Field_y_m), p.get(IntKey::Field_y_s));
    }
    return t;
}

// ---------------------------------------------------------------------------------------
// Markers

const vur::SkyRefraction &ChartEngine::refraction() const
{
    const vur::ChartInstant &t = m_ctx.instant;
    RefractionKey key;
    key.on = m_ctx.params.get(IntKey::Refraction_used) != 0;
    key.siderealTime = t.SiderealTime;
    key.epoch = vur::ChartEpoch(t.Date);
    key.latitude = m_ctx.site.Latitude;
    key.longitude = m_ctx.site.Longitude;
    key.altitude = m_ctx.site.Altitude;
    // Rebuilds only when the switch, time, epoch or site differs from the last use. Anything else
    // that came to influence the refraction would have to join the key, or a stale one would be
    // returned.
    if (!m_refractionBuilt || !(key == m_refractionKey)) {
        m_refraction = vur::ChartSkyRefraction(key.siderealTime, key.epoch, m_ctx.site, key.on);
        m_refractionKey = key;
        m_refractionBuilt = true;
    }
    return m_refraction;
}

SkyPoint ChartEngine::shownPlace(double ra, double de) const
{
    // The arguments are local copies that refract changes in place. The refraction is the drawn
    // chart's, not the current one from refraction(), so a marker falls on the object as it was
    // plotted.
    m_drawnRefraction.refract(ra, de);
    return {ra, de};
}

PlanePoint ChartEngine::skyToPlane(double ra, double de) const
{
    const SkyPoint s = shownPlace(ra, de);
    const ChartView &v = m_view.view();
    return m_sky.equatorialToPlane(s, v.CentreRA, v.CentreDE, v.LargerField, v.Rotation, v.MirrorBits);
}

void ChartEngine::EnsureVisible(double ra, double de, std::int16_t picture)
{
    // Reads the view again at each call, so the second use, after SetView, gives picture
    // coordinates for the new centre.
    auto project = [&](float &X, float &Y) {
        const ChartView &v = m_view.view();
        const PlanePoint xy = skyToPlane(ra, de);
        X = v.pictureX(xy.x);
        Y = v.pictureY(xy.y);
    };
    float X = 0.0f, Y = 0.0f;
    project(X, Y);
    const QSizeF size = hooks.pictureSize ? hooks.pictureSize() : QSizeF();
    const bool outside = X < 0.0f || Y < 0.0f || X > size.width() || Y > size.height();
    // Picture 0 recentres when the place is off the picture or when the setting asks for it
    // always; picture 3 only when it is off the picture. Any other value, such as the 1 used after
    // a redraw, just marks the place. A point exactly on the right or lower edge counts as inside.
    const bool recentre = (picture == 0 && (outside || m_ctx.params.get(IntKey::Find_always_center) == 1))
                          || (picture == 3 && outside);
    if (recentre) {
        const ChartView &v = m_view.view();
        // Only the centre moves; both field sizes are passed back as they were.
        m_view.SetView(static_cast<float>(ra), static_cast<float>(de), v.FieldWidth, v.FieldHeight);
        project(X, Y);
    }
    m_markers.DrawTargetMarker(X, Y, picture);
    IdentificationTargetShown = -1;
}

void ChartEngine::MarkCurrentObjectAfterRedraw(double ra, double de)
{
    // A target already waiting to be drawn takes precedence and is left alone.
    if (m_markers.targetPending())
        return;
    // Picture 1 never recentres, so marking after a redraw cannot move the view and set off
    // another one.
    EnsureVisible(ra, de, 1);
}

} // namespace qor::chart
