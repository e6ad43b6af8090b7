/*
 * Runs a plate solve from request to named star list, and measures single images for the analysis
 * tables. SolvePlateWithPinPoint checks the request and starts the solver; solverFinished stores
 * the scale and centre in the settings and the solution, then has the stars named. Naming uses
 * either a lookup at hand or a catalogue read on a worker thread, whose result is queued back to
 * this object. Both ways end in finishStars, which builds the list and emits solveFinished last.
 * AnalyzeImage stands apart from that path and shares only the error text helpers.
 */
#include "astrometry/pinpointprocess.h"

#include "astrometry/astrometrytables.h"
#include "core/fileio.h"
#include "core/messages.h"
#include "core/picturefiles.h"
#include "core/uitexts.h"
#include "core/settings/paramstore.h"
#include "voz/imagestats.h"
#include "voz/voz.h"
#include "vur/crossidsearch.h"

#include <QDir>
#include <QFile>
#include <cmath>
#include <limits>
#include <mutex>

namespace qor::astrometry {

namespace {

// Numbers of texts. The process shows its own through Messages, while AnalyzeImage hands one back
// to its caller, who can turn it into a full text with AnalysisFailureText.
constexpr int kTextCannotCreate = 6103;
constexpr int kTextCannotAttach = 6104;
constexpr int kTextNoCatalogue = 6105;
constexpr int kTextNotSolved = 6271;
constexpr int kTextSolveError = 6665;
constexpr int kTextEncodingUnknown = 7484;
constexpr int kTextEncodingInternal = 7485;
constexpr int kTextConversionInternal = 7486;
constexpr int kTextAttachAnalysis = 7427;
constexpr int kTextAnalysisFailed = 7429;

// Right ascensions in this code are in hours and are multiplied by 15 first: 6 h is 90 degrees, or
// about 1.5708 radians.
constexpr double kDegToRad = M_PI / 180.0;
// A solved star is named after the catalogue star within this distance.
constexpr double kNameRadius = 2.0 / 3600.0 * kDegToRad;

std::string local(const QString &path) { return QFile::encodeName(path).toStdString(); }

} // namespace

double BandMagnitude(int band, double vmag, double bv)
{
    // The colour index is B minus V, so a star of V 5.0 and index 0.6 has B 5.6. The other bands
    // get the V magnitude unchanged.
    if (band == 1)
        return vmag + bv;
    return vmag;
}

ReferenceLookup ProjectStarReference()
{
    return [](double raHours, double decDegrees, int band, QString &name, double &magnitude) {
        vur::ReferenceStar s;
        // The outputs are written only when a star was found; on false the caller's name and
        // magnitude stay as they were.
        if (!vur::NearestReferenceStar(raHours * 15.0 * kDegToRad, decDegrees * kDegToRad, kNameRadius, s))
            return false;
        name = s.hip > 0 ? QStringLiteral("HIP %1").arg(s.hip) : QStringLiteral("SAO %1").arg(s.sao);
        magnitude = BandMagnitude(band, s.vmag, s.bv);
        return true;
    };
}

ReferenceLookup ReferenceStarsLookup(std::shared_ptr<const ReferenceStars> stars)
{
    // The lookup holds a share of the star table, so the pointer from nearest stays valid and the
    // table lives as long as the lookup. A null table simply finds nothing.
    return [stars = std::move(stars)](double raHours, double decDegrees, int band, QString &name, double &magnitude) {
        const ReferenceStar *s = stars ? stars->nearest(raHours * 15.0, decDegrees, 2.0) : nullptr;
        if (!s)
            return false;
        name = s->name;
        // A band outside 0 to 5 falls back to the last entry, which keeps the index inside the
        // table.
        magnitude = s->bands[std::size_t(band >= 0 && band <= 5 ? band : 5)];
        return true;
    };
}

double SolvedFieldRadius(const SolvedField &field)
{
    const double ra0 = field.centreRa * 15.0 * kDegToRad, de0 = field.centreDec * kDegToRad;
    double widest = 0;
    for (const SolvedField::Star &s : field.stars) {
        const double ra = s.ra * 15.0 * kDegToRad, de = s.dec * kDegToRad;
        const double c = std::sin(de0) * std::sin(de) + std::cos(de0) * std::cos(de) * std::cos(ra - ra0);
        // Rounding can push the cosine just past 1 for a star at the centre, and acos would then
        // give NaN; the clamp prevents that.
        widest = std::max(widest, std::acos(std::clamp(c, -1.0, 1.0)));
    }
    // Ten arc seconds of margin, about 0.0028 degrees: a farthest star at 0.5 degrees gives
    // 0.5028. A field without stars gives the margin alone.
    return widest / kDegToRad + 10.0 / 3600.0;
}

namespace {

// CFITSIO's statuses of an image beyond the bound (a side beyond 16 bits, too many pixels) or
// whose memory could not be had.
constexpr int kFitsBadDimensions = 320;
constexpr int kFitsNoMemoryStatus = 113;

// The text of a FITS status of the library: the box of an image refused for its size (beyond
// the bound, or memory short), else `otherwise`.
int statusText(int status, const QString &path, int otherwise)
{
    if (status != kFitsBadDimensions && status != kFitsNoMemoryStatus)
        return otherwise;
    std::int64_t width = 0, height = 0;
    // The declared size decides first, so an image beyond the bound is called too large even if
    // the status was short memory. A bad-dimensions status on an image within the bound gets the
    // caller's own text.
    if (voz::DeclaredImageSize(4, local(path), width, height) &&
        voz::CheckImageSize(width, height) == voz::ImageSize::TooLarge)
        return core::kTextPictureTooLarge;
    return status == kFitsNoMemoryStatus ? core::kTextPictureNoMemory : otherwise;
}

} // namespace

QString AnalysisFailureText(const core::UiTexts &texts, int messageNumber, const QString &path)
{
    // If no detailed text comes back, the code goes on to the plainer texts below.
    if (messageNumber == core::kTextPictureTooLarge || messageNumber == core::kTextPictureNoMemory) {
        const QString text = core::LibraryRefusalText(texts, 4, path, path, true);
        if (!text.isEmpty())
            return text;
    }
    // A file cut short: the box names it and says so.
    if (messageNumber != kTextAnalysisFailed) {
        // The check for a cut file is left out for a failed measurement, because AnalyzeImage sets
        // that number only after the pixels were read successfully.
        const QString cut = core::PictureCutReason(texts, 4, path);
        if (!cut.isEmpty())
            return core::CutPictureText(texts.text(messageNumber), path, cut);
    }
    return texts.text(messageNumber);
}

// On success info is filled and messageNumber is left alone; on failure it is the other way round,
// so info never holds half a result.
bool AnalyzeImage(const QString &path, images::FitsImageInfo &info, int &messageNumber, const QString &workFolder)
{
    int status = 0;
    const int encoding = voz::FitsBitPix(local(path), status);
    if (encoding == -1) {
        messageNumber = kTextEncodingUnknown;
        return false;
    }
    if (encoding < 1 || encoding > 5) {
        messageNumber = kTextEncodingInternal;
        return false;
    }
    QString analysed = path;
    // Encoding 2 is read straight from the file; the others are first converted into a copy in the
    // work folder. The leading exclamation mark is CFITSIO's sign to overwrite an existing file,
    // without which the copy left by the previous image would be in the way.
    if (encoding != 2) {
        const QString copy = QDir(workFolder).filePath(QString::fromLatin1(kAnalysisCopy));
        const int r = voz::FitsConv(local(path), "!" + local(copy), status, voz::Durability::Scratch);
        if (r == 0)
            analysed = copy;
        else if (r == -2) {
            messageNumber = kTextEncodingUnknown;
            return false;
        } else if (r != -1) {
            messageNumber = statusText(r, path, kTextConversionInternal);
            return false;
        }
    }
    // Kept between calls: a batch of equal images reads into the same pages (a fresh 32 MB
    // buffer costs more in page faults than the statistics themselves).
    static std::mutex bufferLock;
    // The buffer is shared by all callers, so the lock must be held until the statistics have been
    // taken from it.
    static std::vector<std::uint16_t> u;
    const std::lock_guard<std::mutex> hold(bufferLock);
    int width = 0, height = 0;
    if (const int r = voz::ReadFitsUnsignedPixels(local(analysed), width, height, u); r != 0) {
        messageNumber = statusText(r, path, kTextAttachAnalysis);
        return false;
    }
    voz::ImageStatistics st;
    // A frame in which no star could be measured has no width: the analysis fails, as the
    // engine's does, rather than give 0 as a figure.
    if (voz::MeasureImageStatistics(u.data(), width, height, st) != 0 || st.starsMeasured == 0) {
        messageNumber = kTextAnalysisFailed;
        return false;
    }
    info.FileName = path;
    info.Rows = std::int16_t(st.rows);
    info.Columns = std::int16_t(st.columns);
    info.FwhmPixels = st.fwhm;
    // The statistics are divided by two on the way into info, while the star width is a length in
    // pixels and stays as measured.
    info.SkyBackground = st.backgroundMean / 2;
    info.SkySigma = st.backgroundSigma / 2;
    info.StatisticalMode = st.mode / 2.0;
    // Halves to the even neighbour.
    info.HighestPixel = std::int32_t(std::nearbyint(st.highest / 2.0));
    info.LowestPixel = std::int32_t(std::nearbyint(st.lowest / 2.0));
    return true;
}

images::SolvedStarList BuildSolvedStars(const SolvedField &field, const QString &imagePath, int band, int cross,
                                        const ReferenceLookup &reference)
{
    // Peaks for the saturation flag.
    std::vector<std::uint16_t> u;
    int width = 0, height = 0;
    // An image that does not read whole gives no peaks: its stars carry no saturation flag
    // rather than one read from part of the pixels.
    if (voz::ReadFitsUnsignedPixels(local(imagePath), width, height, u) != 0)
        u.clear();
    int top = 0;
    for (std::uint16_t v : u)
        top = std::max<int>(top, v);

    // The list must stay parallel to field.stars, because the magnitude step further down pairs
    // them by index; no star may be skipped or reordered in this loop.
    images::SolvedStarList list;
    list.reserve(field.stars.size());
    std::vector<double> zeroPoints;
    for (const SolvedField::Star &s : field.stars) {
        images::SolvedStar e;
        e.X = float(s.x);
        e.Y = float(s.y);
        e.RA = s.ra;
        e.Dec = s.dec;
        QString name;
        double mag = 0;
        if (reference && reference(s.ra, s.dec, band, name, mag)) {
            e.CatalogueStar = -1;
            e.Name = name;
            // A catalogue star without a magnitude in any band takes its magnitude from its flux.
            e.Magnitude = std::isfinite(mag) ? float(mag) : std::numeric_limits<float>::quiet_NaN();
            // The zero point is the magnitude of a star of flux 1: magnitude 10 at flux 10000
            // gives 10 + 2.5 * 4 = 20. Non-finite values are kept out because NaN would break the
            // ordering that nth_element relies on.
            if (s.flux > 0 && std::isfinite(mag))
                zeroPoints.push_back(mag + 2.5 * std::log10(s.flux));
        }
        if (!u.empty()) {
            const int peak = voz::PeakNear(u.data(), width, height, s.x, s.y, 2);
            // Saturation is judged against the brightest pixel of this image: with a top of 60000,
            // a peak from 59400 up sets the flag. An image that is all zero flags nothing.
            e.Saturated = (top > 0 && peak >= 0.99 * top) ? -1 : 0;
        }
        std::string designation;
        double value = 0;
        int error = 0;
        // The searches return 0 for a hit, so this start value means "nothing found" when no
        // cross-match is chosen.
        int found = 1;
        const double ra = s.ra * 15.0 * kDegToRad, dec = s.dec * kDegToRad;
        if (cross == 1)
            found = vur::SearchGCVSbyPos(ra, dec, designation, value, error);
        else if (cross == 2)
            found = vur::SearchWDSbyPos(ra, dec, designation, value, error);
        if (found == 0)
            e.CrossId = QString::fromStdString(designation);
        list.push_back(e);
    }
    // The other stars' magnitudes from their flux, on the named stars' median zero point.
    if (!zeroPoints.empty()) {
        // The median keeps a few wrongly named stars from shifting the scale. For an even count it
        // is the upper of the two middle values: the third smallest of four.
        std::nth_element(zeroPoints.begin(), zeroPoints.begin() + std::ptrdiff_t(zeroPoints.size() / 2), zeroPoints.end());
        const double zp = zeroPoints[zeroPoints.size() / 2];
        for (std::size_t i = 0; i < list.size(); ++i)
            if ((list[i].CatalogueStar == 0 || std::isnan(list[i].Magnitude)) && field.stars[i].flux > 0)
                list[i].Magnitude = float(zp - 2.5 * std::log10(field.stars[i].flux));
    }
    for (images::SolvedStar &e : list)
        if (std::isnan(e.Magnitude))
            e.Magnitude = 0;
    return list;
}

PinPointProcess::PinPointProcess(core::ParamStore &params, core::Messages &messages, images::PlateSolution &solution,
                                 images::SolvedStarList &stars, QString workFolder, QObject *parent)
    : QObject(parent), m_params(params), m_messages(messages), m_solution(solution), m_stars(stars),
      m_workFolder(std::move(workFolder))
{
    indexFolders << QString::fromLatin1(kSystemIndexFolder);
    connect(&m_solver, &PlateSolver::finished, this, &PinPointProcess::solverFinished);
    // The settings are read when the function is called, not here, so changed folders count from
    // the next solve on.
    referenceSources = [this] { return ReferenceSourcesFromSettings(m_params, m_workFolder); };
}

PinPointProcess::~PinPointProcess()
{
    // The worker uses this object and its cancel flag, so it must have ended before the members
    // go. The flag is set first to let it end early, and a std::thread destroyed while still
    // joinable would end the program.
    m_cancelNaming = true;
    if (m_worker.joinable())
        m_worker.join();
}

void PinPointProcess::stop()
{
    // Covers both phases: the flag ends the reading of the catalogue, the call below ends the
    // solver.
    m_cancelNaming = true;
    m_solver.stop();
}

bool PinPointProcess::IsPinPointInstalled() const { return IsSolverInstalled(); }

void PinPointProcess::setProgress(int text)
{
    // The hook is optional. A text number of 0 is sent when a step ends or could not start.
    if (progress)
        progress(text);
}

// True means only that the solver was started; the outcome comes later through solveFinished. On
// false a message has been shown, except when a solve was already running.
bool PinPointProcess::SolvePlateWithPinPoint(const QString &path, double scaleX, double scaleY, double centreRa,
                                            double centreDec, int catalogueCode, const QString &cataloguePath)
{
    if (m_solver.running())
        return false;
    if (!IsSolverInstalled()) {
        m_messages.MsgRes(kTextCannotCreate, -1);
        return false;
    }
    // Codes outside the table have no row and pass without a check. Catalogues without a folder
    // setting pass the folder test.
    if (const CatalogueRow *row = CatalogueFor(catalogueCode)) {
        if (catalogueCode == 0) {
            m_messages.MsgRes(kTextNoCatalogue, -1);
            return false;
        }
        if (row->folder && cataloguePath.isEmpty()) {
            m_messages.MsgRes2(row->emptyFolderMessage, kTextSetFolderInOptions, -1);
            return false;
        }
    }
    SolveRequest r;
    r.path = path;
    r.scaleX = scaleX;
    r.scaleY = scaleY;
    r.centreRa = centreRa;
    r.centreDec = centreDec;
    // A setting of 0 becomes 1 second and one of 5000 becomes 3600, so a solve always has a finite
    // time limit.
    r.maxSeconds = std::clamp<int>(m_params.get(core::IntKey::FITS_max_solve_time), 1, 3600);
    r.indexFolders = indexFolders;
    r.tempParent = m_workFolder;
    // Kept for later: solverFinished and finishStars need the path and the code after this call
    // has returned.
    m_path = path;
    m_catalogueCode = catalogueCode;
    SolveStatus immediate = SolveStatus::Failed;
    core::FileReadStatus imageFound = core::FileReadStatus::Read;
    int imageError = 0;
    setProgress(kTextSolving);
    if (!m_solver.start(r, immediate, &imageFound, &imageError)) {
        setProgress(0);
        switch (immediate) {
        case SolveStatus::CannotAttach:
            // An image file that cannot be read is said with the file and why; a file read
            // that is no FITS image, as before.
            if (imageFound != core::FileReadStatus::Read && !path.isEmpty())
                m_messages.MsgResText(kTextCannotAttach,
                                      QDir::toNativeSeparators(path) + core::kCrLf
                                          + core::FileReadStatusText(m_messages.texts(), imageFound, imageError),
                                      -1);
            else
                m_messages.MsgRes(kTextCannotAttach, -1);
            break;
        case SolveStatus::NoIndex: m_messages.MsgRes(kTextNoIndex, -1); break;
        default: m_messages.MsgRes(kTextSolveError, -1); break;
        }
        return false;
    }
    return true;
}

void PinPointProcess::solverFinished(SolveStatus status, const SolvedField &field)
{
    setProgress(0);
    switch (status) {
    case SolveStatus::Solved: break;
    case SolveStatus::NotSolved: m_messages.MsgRes(kTextNotSolved, -1); emit solveFinished(false); return;
    case SolveStatus::Stopped: m_messages.MsgRes(kTextSolveStopped, 0); emit solveFinished(false); return;
    case SolveStatus::NoEngine: m_messages.MsgRes(kTextCannotCreate, -1); emit solveFinished(false); return;
    default: m_messages.MsgRes(kTextSolveError, -1); emit solveFinished(false); return;
    }
    // A copy, because the stars may be built in a queued call, long after the reference passed in
    // here has gone.
    m_lastField = field;
    // The sign is dropped and the scale kept to hundredths: -1.8567 becomes 1.86. InfoScale
    // accepts only values above 0, so a negative scale in the settings would count as unknown.
    const double sx = std::nearbyint(std::abs(field.scaleX) * 100) / 100;
    const double sy = std::nearbyint(std::abs(field.scaleY) * 100) / 100;
    m_params.set(core::DblKey::FITS_scale_x, sx);
    m_params.set(core::DblKey::FITS_scale_y, sy);
    m_params.set(core::DblKey::FITS_center_ra, field.centreRa);
    m_params.set(core::DblKey::FITS_center_de, field.centreDec);
    if (showAstrometricCentre)
        showAstrometricCentre();

    const int band = m_params.get(core::IntKey::FITS_color_band);
    m_solution.CatalogueCode = std::int16_t(m_catalogueCode);
    // A row without a kept name, or a band out of range below, leaves the name already in the
    // solution.
    if (const CatalogueRow *row = CatalogueFor(m_catalogueCode); row && row->keptName)
        m_solution.CatalogueName = QString::fromUtf8(row->keptName);
    m_solution.BandCode = std::int16_t(band);
    if (const QString b = BandKeptName(band); !b.isEmpty())
        m_solution.BandName = b;
    m_solution.CentreRA = field.centreRa;
    m_solution.CentreDec = field.centreDec;
    m_solution.ScaleX = sx;
    m_solution.ScaleY = sy;

    setProgress(kTextCrossIds);
    // These cases need no catalogue read and finish at once. A readable catalogue gets here with
    // no stars or no sources, and its stars then stay unnamed.
    if (!HasReferenceReader(m_catalogueCode) || field.stars.empty() || !referenceSources) {
        // A catalogue chosen that this program cannot read: the Hipparcos stars name them, and
        // the solution names the catalogue its stars were named from.
        const CatalogueRow *row = CatalogueFor(m_catalogueCode);
        const bool fallback = !HasReferenceReader(m_catalogueCode) && m_catalogueCode != 0 && row;
        if (fallback)
            m_solution.CatalogueName = QString::fromUtf8(kFallbackCatalogueName);
        finishStars(HasReferenceReader(m_catalogueCode) ? ReferenceLookup() : reference);
        // Shown after finishStars, so the star list is complete and solveFinished has been emitted
        // before the message comes up.
        if (fallback && !field.stars.empty())
            m_messages.MsgResText(kTextReferenceFallback, QString::fromUtf8(row->listText), 1);
        return;
    }
    // The chosen catalogue around the field, read once on a worker (files or one VizieR cone
    // query) while the window's events go on; Stop ends it.
    if (m_worker.joinable())
        m_worker.join();
    m_naming = true;
    // Cleared only after the join, so that an earlier worker cannot miss its stop and a past stop
    // does not end the new read.
    m_cancelNaming = false;
    // Taken as local copies on this thread, so the worker does not read settings or members that
    // may change while it runs.
    const ReferenceSources sources = referenceSources();
    const int code = m_catalogueCode;
    const double ra = field.centreRa * 15.0, dec = field.centreDec, radius = SolvedFieldRadius(field);
    m_worker = std::thread([this, sources, code, ra, dec, radius] {
        auto stars = std::make_shared<ReferenceStars>();
        QString detail;
        const ReferenceStatus status = ReadReferenceStars(code, sources, ra, dec, radius, *stars, detail, &m_cancelNaming);
        // The result goes back to this object's own thread, where the solution, the star list, the
        // hooks and the messages are used. The worker itself touches none of them.
        QMetaObject::invokeMethod(
            this,
            [this, stars, status, detail] {
                // The worker has nothing left to do after posting this call, so the join is short.
                if (m_worker.joinable())
                    m_worker.join();
                // Cleared before finishStars, so that code run by solveFinished already finds the
                // naming ended.
                m_naming = false;
                if (status == ReferenceStatus::Read) {
                    finishStars(ReferenceStarsLookup(stars));
                    return;
                }
                if (status == ReferenceStatus::Stopped) {
                    // The solution stands; its stars stay unnamed.
                    finishStars(ReferenceLookup());
                    return;
                }
                // The chosen catalogue is not at hand: the Hipparcos stars name them, the
                // solution says so, and the user is told why.
                m_solution.CatalogueName = QString::fromUtf8(kFallbackCatalogueName);
                finishStars(reference);
                m_messages.MsgResText(kTextReferenceFallback, detail, 1);
            },
            Qt::QueuedConnection);
    });
}

void PinPointProcess::finishStars(const ReferenceLookup &lookup)
{
    const int band = m_params.get(core::IntKey::FITS_color_band);
    // Reads the image once more for the peaks, on the calling thread. An empty lookup is allowed
    // and leaves the stars unnamed, without magnitudes but with their cross identifications.
    m_stars = BuildSolvedStars(m_lastField, m_path, band, m_params.get(core::IntKey::FITS_crossmatch_catalog), lookup);
    setProgress(0);
    if (exportEnabled)
        exportEnabled(!m_stars.empty());
    // Emitted last, so a receiver finds the new list in place and the export state already set.
    emit solveFinished(true);
}

bool PinPointProcess::WriteAstrometryKeywords(const QString &path, double scaleX, double scaleY, double centreRa,
                                              double centreDec)
{
    // Every card into one copy: the file changes only when all four were written.
    const bool ok = voz::FitsUpdateNumericCards(local(path), {{"QORCTRRA", centreRa, 8, "Field Center RA"},
                                                              {"QORCTRDE", centreDec, 8, "Field Center DE"},
                                                              {"QORSCLX", scaleX, 2, "Scale horizontal axis"},
                                                              {"QORSCLY", scaleY, 2, "Scale vertical axis"}})
                    == 0;
    // The message names the file. The scale cards matter to later use, because HeaderSampling
    // prefers the header's scales to pixel size and focal length.
    if (!ok)
        m_messages.MsgResText(kTextKeywordsNotWritten, path, -1);
    return ok;
}

} // namespace qor::astrometry
