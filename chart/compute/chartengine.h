#pragma once
// ChartEngine: the chart's state and its one road of change. It owns the view and its
// history, the chart buffers, the results of the last computation, the automatic
// magnitudes, the catalogue folder checks, the reference lists and the chart markers, and
// runs the chart computation (ComputeChart) and the refresh pipeline (RefreshChart).
//
// The engine never draws the chart and never shows a window: the main window fills the
// hooks (redraw request, legend boxes, picture size, cursor, field window, history
// commands, beep) and later subsystems fill the follow-up computations (solar system,
// asteroids and comets, artificial satellites, pre-pointing track).
#include "chart/compute/automagnitude.h"
#include "chart/compute/chartbuffers.h"
#include "chart/compute/chartlibrary.h"
#include "chart/compute/folderchecks.h"
#include "chart/compute/referencelists.h"
#include "chart/view/chartmarkers.h"
#include "chart/view/chartview.h"
#include "vur/chartrecords.h"
#include "vur/refraction.h"

#include <QHash>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>

namespace qor::core {
class ParamStore;
class Messages;
class StatusText;
} // namespace qor::core

namespace qor::chart {

// What the engine reads of the program: settings, messages, status line, the chart instant
// and the site (rewritten by their owner every second), the folders, and the program-wide
// LibraryMessagesOn flag (-1 while the library's data-file messages are shown).
struct ChartEngineContext {
    core::ParamStore &params;
    core::Messages &messages;
    core::StatusText *status = nullptr;
    const vur::ChartInstant &instant;
    const vur::ObserverSite &site;
    QString programFolder;
    QString workFolder;
    const std::int16_t *libraryMessagesOn = nullptr;
    // The program's count of seconds since the last refresh (32-bit, saturating), which
    // every refresh resets; null: the engine keeps a count of its own.
    std::int32_t *secondsSinceRefresh = nullptr;
};

// Results of the last computation, read by the drawing, the printing and the magnitude
// controls.
struct ChartResults {
    std::int32_t ChartStarCount = 1;
    float CurrentStarMagnitudeLimit = 0.0f;
    float CurrentDeepSkyMagnitudeLimit = 1000.0f;
    std::int16_t StarCatalogueFallback = 0; // -1 when SAO replaced the chosen star catalogue
    std::int16_t PgcFallback = 0;           // -1 when RNGC/IC replaced PGC
    // True when the last computation drew the user's horizon profile (its file read): the
    // drawing fills the ground up to its skyline only then.
    bool UserHorizonDrawn = false;
    // Chart-plane position of each constellation's name label, by code 0..87.
    std::array<float, 88> ConstellationLabelX{};
    std::array<float, 88> ConstellationLabelY{};
};

// The main window's legend boxes, as UpdateLegendTexts writes them.
struct LegendTexts {
    std::array<QString, 9> equatorialPosition; // RA h, m, s; DE d, m, s; field d, m, s
    QString field;                             // "3°0' x 1°30'" when the field is not square
    bool fieldSquare = true;
};

struct ChartEngineHooks {
    // The chart picture's size in picture units (twips).
    std::function<QSizeF()> pictureSize;
    // Asks the main window to repaint (ChartRedrawPending is already -1).
    std::function<void()> redrawRequested;
    std::function<void(const LegendTexts &)> legendTextsChanged;
    // Hourglass on (true) or off around a computation.
    std::function<void(bool)> busyCursor;
    // The user catalogues were switched off after an error: release the "usercat" tool-bar
    // button and uncheck the menu entry.
    std::function<void()> userCataloguesSwitchedOff;
    // The computation library cannot be called: UI text 306 was shown; the program ends.
    std::function<void()> libraryUnavailable;
    // Follow-up computations, in this order after the library call.
    std::function<void()> clearNaturalSatellites;
    std::function<void()> computeSolarSystemPositions;
    std::function<void()> updateAsteroidCometPositions; // kind 2: asteroids and comets
    std::function<void()> computeSatellitePositions;
    std::function<void()> computePrepointTrack;
    // Last, once the follow-up computations are done: the chart's current object takes its
    // place in this computation (a body moves with the instant and the site, whichever command
    // changed them).
    std::function<void()> computed;
    // Part of the redraw request: forget the ten bodies' remembered screen positions.
    std::function<void()> resetPlanetPositionCache;
};

class ChartEngine {
public:
    ChartEngine(ChartEngineContext context, ChartLibrary &library, const SkyTransforms &sky);

    ChartEngineHooks hooks;

    // Builds the request, calls the library (growing a full buffer and calling again, at
    // most 11 calls), reports errors, records the view in the history when
    // recordInHistory = -1, then runs the follow-up computations. A whole-sky computation
    // (fieldOnly 0) whose buffer filled after the user catalogues' objects reports nothing:
    // it serves their listing, which is whole.
    void ComputeChart(std::int16_t recordInHistory, std::int16_t fieldOnly);
    // The whole-sky computation of one user catalogue's listing: only the ticked catalogue at
    // `row` of vur.ucl (from 0) is written, every object of it, so that another, however
    // large, never takes its room and the view's magnitude limits leave none out; no other
    // catalogue is asked for, and the chart's limits and fallbacks in force stay the view's.
    // `displayed` is whether the user catalogues are shown for it: the display as the user
    // left it, which a faulty other catalogue met by a computation since has switched off.
    // A full object buffer is no error here: the listing's caller says what it takes of it.
    void ComputeUserCatalogueListing(std::int16_t row, bool displayed);
    // The one road of every change: re-anchoring of a horizon view (recentre = -1),
    // projection scale, computation, legend texts and one deferred redraw request.
    void RefreshChart(std::int16_t recentre, std::int16_t recordInHistory);
    void RequestChartRedraw();
    LegendTexts UpdateLegendTexts();

    // View operations (see ChartViewController).
    bool ValidateView() { return m_view.ValidateView(); }
    // The centre is a J2000 sky place, drawn at the centre (see ChartViewController).
    void SetView(float ra, float de, float width, float height) { m_view.SetView(ra, de, width, height); }
    void SetViewOnPlane(float ra, float de, float width, float height) { m_view.SetViewOnPlane(ra, de, width, height); }
    void Zoom(bool zoomIn, float ra, float de) { m_view.Zoom(zoomIn, ra, de); }
    void SetFieldSize(float field) { m_view.SetFieldSize(field); }
    void UpdateHorizonCentre(double azimuth, double altitude) { m_view.UpdateHorizonCentre(azimuth, altitude); }
    void SetProjectionScale(float width, float height) { m_view.SetProjectionScale(width, height); }
    void ResetViewHistory() { m_view.ResetViewHistory(); }
    // The previous and next commands ("back", "next").
    void GoBack() { m_view.GoBack(); }
    void GoForward() { m_view.GoForward(); }

    // The refraction the chart is drawn with at the chart instant and site, as the option
    // stands (off when Refraction_used is 0): the chart about to be computed lifts its stars
    // with it, and its view's axis is the sky centre raised by it.
    const vur::SkyRefraction &refraction() const;
    // The refraction the last computation lifted its stars with (its option, instant and
    // site): every place drawn over that chart goes through `refract`, every point read
    // from it (read-outs, clicked points, goto, sync, landmarks, the plane's own moves)
    // through the exact inverse `unrefract`.
    const vur::SkyRefraction &drawnRefraction() const { return m_drawnRefraction; }
    // Where the last computed chart shows a J2000 place (raised by its refraction), J2000.
    SkyPoint shownPlace(double ra, double de) const;
    // Chart-plane point of a J2000 place as the last computed chart draws it (refraction,
    // then the view's projection).
    PlanePoint skyToPlane(double ra, double de) const;

    ChartViewController &viewController() { return m_view; }
    const ChartView &view() const { return m_view.view(); }
    ChartObjectBuffers &buffers() { return m_buffers; }
    const ChartObjectBuffers &buffers() const { return m_buffers; }
    const ChartResults &results() const { return m_results; }
    AutoMagnitude &autoMagnitude() { return m_autoMagnitude; }
    CatalogueFolderChecks &folderChecks() { return m_folderChecks; }
    ChartMarkers &markers() { return m_markers; }
    ConstellationNameTable &constellationNames() { return m_constellations; }
    const ColourLookupTable &colourLookup() const { return m_colourLookup; }
    // Filled by LoadDynamicCatalogueList when the dynamic-catalogue window loads.
    DynamicCatalogueAddresses &dynamicCatalogueAddresses() { return m_dynamicAddresses; }
    DynamicCatalogueFlags &dynamicCatalogues() { return m_dynamic; }
    // The request of the last computation, as the library returned it.
    const vur::ChartRequest &lastRequest() const { return m_request; }

    // Start-up: reads constellations_fr.txt (or the built-in names) and builds the active list
    // for Constellation_name_type.
    void LoadReferenceLists();
    // Start-up, once the data folder of the run is known: reads colorlkp.txt of the data folder
    // (or keeps the built-in colour order), the order and captions of the chart colours.
    void ReadColourLookup();
    // Marks the identified object after a redraw: projects, re-centres when needed, paints
    // the target marker (picture 0 blinks; 0 and 3 may re-centre).
    void EnsureVisible(double ra, double de, std::int16_t picture);
    // The drawing puts back the current object's marker (picture 1) that the redraw wiped.
    // A target marker asked for since the redraw request is newer and stays: the search or
    // the command that asked for it may not have made its object current yet when the chart
    // is drawn (a status text repainted mid-search draws the pending chart at once).
    void MarkCurrentObjectAfterRedraw(double ra, double de);

    // The paint handler calls it after it has drawn the whole chart into the back buffer
    // (only when ChartRedrawPending was -1, which it clears before drawing): the markers
    // forget the wiped positions and those asked for meanwhile are painted on the new chart.
    void ChartDrawn() { m_markers.chartDrawn(); }

private:
    std::int32_t m_ownSecondsSinceRefresh = 0;

public:
    // Seconds since the last refresh: the program's counter when the context gives one.
    std::int32_t &SecondsSinceRefresh;
    std::int16_t IdentificationTargetShown = 0;
    std::int16_t ChartRedrawPending = 0;
    // Count of ComputeObjectsPositions calls of the last computation.
    int lastCallCount = 0;
    // Computations made since the start (a result read after a computation is told from one
    // read before it).
    std::uint64_t ComputationCount = 0;

private:
    void buildRequest(std::int16_t fieldOnly);
    void chooseStarCatalogue(float field);
    void chooseDeepSkyCatalogue(float field);
    bool callLibrary(std::int16_t &status);
    void reportError();
    // The user's horizon, when it is ticked: its file as a reader finds it; false (said once
    // for the file as it stands) when it cannot be read.
    bool userHorizonReadable(const QString &path);
    // A failure of the user's horizon (the library's error `error` with its detail), said
    // once for the file as it stands: every key and tick computes the chart again.
    void reportHorizonError(const QString &path, int error, const QString &text);
    // The error of a shown downloaded list (vur.arb, vur.etd, vur.met), 0 when it read.
    void reportListError(const QString &path, std::int16_t error);
    void takeCounts();

    ChartEngineContext m_ctx;
    ChartLibrary &m_library;
    const SkyTransforms &m_sky;
    ChartViewController m_view;
    ChartObjectBuffers m_buffers;
    ChartResults m_results;
    DynamicCatalogueFlags m_dynamic;
    AutoMagnitude m_autoMagnitude;
    CatalogueFolderChecks m_folderChecks;
    ConstellationNameTable m_constellations;
    ColourLookupTable m_colourLookup = builtInColourLookup();
    DynamicCatalogueAddresses m_dynamicAddresses;
    ChartMarkers m_markers;
    vur::ChartRequest m_request;
    std::int16_t m_onlyUserCatalogue = -1; // ComputeUserCatalogueListing's row while it runs
    bool m_listingDisplayed = false;       // and whether the user catalogues are shown for it
    // Whether a computation of `fieldOnly` is a user catalogue's listing.
    bool isListing(std::int16_t fieldOnly) const { return fieldOnly == 0 && m_onlyUserCatalogue >= 0; }
    // refraction(): built again when the option, the instant or the site change.
    struct RefractionKey {
        bool on = false;
        double siderealTime = 0.0, epoch = 0.0, latitude = 0.0, longitude = 0.0, altitude = 0.0;
        bool operator==(const RefractionKey &) const = default;
    };
    mutable RefractionKey m_refractionKey;
    mutable bool m_refractionBuilt = false;
    mutable vur::SkyRefraction m_refraction;
    vur::SkyRefraction m_drawnRefraction;
    // Errors already shown in this run (number and detail): a damaged file is reported once,
    // not at every zoom or clock tick.
    QSet<QString> m_reportedErrors;
    // The last disc prompt shown (UI text 331 with its disc), said again only when it changes.
    QString m_shownPrompt;
    // The downloaded lists already said to be damaged, each with its error, size and time.
    QHash<QString, QString> m_reportedLists;
    // The user's horizon failure said last (its error and the file as it stood), empty while
    // the horizon reads or is not asked for.
    QString m_reportedHorizon;
};

} // namespace qor::chart
