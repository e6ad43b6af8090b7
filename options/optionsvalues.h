#pragma once
// What the options dialog shows, as plain values: texts as typed, tick-box values (0, 1,
// 2 greyed), list indexes and option indexes (-1: nothing selected). The fill writes them
// from the settings, the dialog's tabs mirror them, Apply reads them back. No widget here.
#include "core/settings/paramstore.h"

#include <QString>
#include <array>
#include <cstdint>

namespace qor::options {

inline constexpr int kChartColourCount = 49;
inline constexpr int kPathBoxCount = 18;
using ChartColourArray = std::array<std::uint32_t, kChartColourCount>;

// Star catalogue choices in the order of their option buttons; the value is the code
// stored in Star_database (the "other list" button's code comes from its list).
inline constexpr std::array<std::int16_t, 16> kStarCatalogueCodes{1, 2, 3, 4, 12, 15, 16, 17, 18, 22, 27, 28, 32, 33, 36, -1};
inline constexpr int kOtherStarCatalogueButton = 15;
// Codes of the other-list entries GCVS, WDS, Loneos, Gliese.
inline constexpr std::array<std::int16_t, 4> kOtherStarCatalogueCodes{19, 23, 20, 31};
// Deep-sky options in order: deep-sky objects catalogue, DE zuziv, RNGC/IC, PGC, SAC.
inline constexpr std::array<std::int16_t, 5> kDeepSkyCatalogueCodes{6, 5, 11, 21, 34};

struct StarsTab {
    int displayStars = 1;       // chkOptionsDisplayStars (stored in the field stage)
    int coloredSao = 1;         // chkOptionsColoredSAOstars
    int databaseName = 1;       // chkOptionsStarDatabaseName
    int magFilterLabel = 1;     // chkOptionsStarMagFilterLabel
    int labelNames = 0;         // chkStarsLabelNames
    int identifyStarFirst = 0;  // chkOptionsIdentifyStarFirst
    int highContrast = 0;       // chkOptionsHighContrastStars
    std::uint32_t highContrastColour = 65280; // face of cmdHighContrastStars
    bool magFilterEnabled = true;
    QString magFilter;          // txtOptionsStarMagFilter
    int catalogueButton = 0;    // index into kStarCatalogueCodes, -1 none
    int otherIndex = -1;        // cmbOptionsStarsDatabasesOther
    bool otherListEnabled = false;
};

struct DeepSkyTab {
    int display = 1;            // chkOptionsDisplayDeepSky
    int databaseName = 1;       // chkOptionsDsoDatabaseName
    int filterLabel = 1;        // chkOptionsDsoFilterLabel
    int extendedObjects = 1;    // chkOptionsExtendedObjects
    int labelNames = 0;         // chkDeepSkyLabelNames
    int identifyDsoFirst = 1;   // chkOptionsIdentifyDSOfirst
    int autoFilter = 1;         // chkAutoDSFilter
    int warningOnSearch = 1;    // chkWarningOnSearch
    bool magFilterEnabled = false;
    QString magFilter;          // txtOptionsDeepSkyMagFilter
    int catalogueButton = 0;    // index into kDeepSkyCatalogueCodes, -1 none
};

struct SolarSystemTab {
    int display = 1, ecliptic = 1, equator = 1, asteroidsComets = 1, artificialSatellites = 0, paths = 1,
        labelNames = 1, planetImages = 1, cometTail = 1, analemma = 0, labelDates = 1, everySecond = 0;
    int topocentric = 0;        // optSolsysEquaCoordGeoTopo: 0 topocentric, 1 geocentric
    int planetaryTheory = 1;    // optSolsysPlanetaryPos: 0 BDL82, 1 SLP98
    int equinox = 1;            // optSolsysEquinoxDate: 0 of the date, 1 J2000
    QString trajectorySteps;    // txtSolsysTrajSteps
};

struct MapTab {
    int mapType = 0;            // optMapType: 0 field, 1 horizon
    int horizonDirection = -1;  // optMapHorizon 0..4, -1 none
    QString rotation;           // txtMapFieldRotation
    QString horizonAzimuth;     // txtMapHorizonAzimut
    int symmetryH = 0, symmetryV = 0, identificationTarget = 1, mapTypeToggle = 1;
    int refreshHorizon = 4, refreshAc = 3, refreshArtSat = 6, maxLabels = 4; // list indexes
};

struct FieldTab {
    int fullFieldVisible = 0, border = 1, horizon = 1, mapTypeLabel = 1, userHorizon = 0, grid = 1,
        meridian = 0, constellations = 1, constellationNames = 0, milkyWay = 1, milkyWayFilled = 1,
        boundaries = 1, fillBoundaries = 0, refraction = 0, zoomBeep = 1;
    int squareField = 1;
    bool squareFieldEnabled = false;
    int circle = 1;
    bool circleEnabled = true;
    bool userHorizonControlsEnabled = true;
    QString userHorizonFile;    // txtOptionsUserHorizonPath (file name only)
    QString userHorizonName;    // txtOptionsUserHorizonName
    QString zoomFactor, translationFactor;
    int globalField = 7;        // cmbOptionsGlobalFieldValue
    int gridType = 0;           // optGridTypeEqu 0, optGridTypeAz 1, -1 neither
    bool gridTypeEnabled = true;
    QString boundaryName;       // text of cmbOptionsFieldDisplayBoundary
    bool boundaryListEnabled = true;
    int nameType = 2;           // cmbConstellNameType
};

struct DateTab {
    int source = 0;             // optDate: 0 PC clock, 1 fixed date
    int clockScale = 0;         // optDateLocalTUTime: 0 local, 1 UTC, 2 zone
    QString timeZone;           // txtDateTimeZone
    int inputScale = 0;         // optTime: 0 UT, 1 local
    std::array<QString, 6> fixed; // day, month, year, hours, minutes, seconds
    int timeIncrement = 2;      // cmbTimeIncrementType
    QString timeIncrementValue; // txtTimeIncrementVal
    int dateFormat = 0;         // cmbDateFormat
    int displayLocalTime = 0, displayBesselian = 0;
};

struct LocationTab {
    QString lonD, lonM, lonS, latD, latM, latS, altitude, offsetUtc;
    int east = 0;               // OptLonEastWest: 0 East, 1 West
    int south = 1;              // OptLatSouthNorth: 0 South, 1 North
    int predefined = 0;         // cmbPredefLoc, -1 none
    int summerTime = 0, southOriginAzimuth = 0;
};

struct AtlasTab {
    int autoRefresh = 1;
    int imageFormat = 1;        // optOptionsBTImageFormat: 0 GIF, 1 PIC
};

struct MiscTab {
    int hourAngle12 = 1, enableCnv = 1, loadDefaultConfig = 0, toolTips = 1;
    QString textEditor;
    QString gpsPort;            // txtGPSComPortNumber
    int gpsBaud = 6;            // cmbGPSBaudRate
};

// The edited values of the deep-sky object filter dialog, taken over by Apply while
// ObjectFilterPending is -1.
struct ObjectFilterValues {
    std::array<int, 9> types{1, 1, 1, 1, 1, 1, 1, 1, 1};
    std::array<int, 8> galaxyClasses{1, 1, 1, 1, 1, 1, 1, 1};
    QString sizeMin, sizeMax, magMin, magMax;
    int sizeWithout = 0, magWithout = 0; // option index: 0 "Prendre en compte"
    int messierOnly = 0, messierMarks = 0;
};

struct OptionsValues {
    StarsTab stars;
    DeepSkyTab deepSky;
    SolarSystemTab solarSystem;
    MapTab map;
    FieldTab field;
    DateTab date;
    LocationTab location;
    std::array<QString, kPathBoxCount> paths;
    AtlasTab atlas;
    MiscTab misc;
};

// The settings, site and texts as the dialog was last filled; Apply and the decision after it
// compare against it.
struct OptionsSnapshot {
    core::ParamStore params;
    double siteLongitude = 0, siteLatitude = 0, siteTimeZone = 0;
    std::int16_t siteAltitude = 0;
    double siderealTime = 0;
    QString utcOffsetText;
    int userHorizonTick = 0;
};

struct OpeningPanelSettings {
    std::int16_t controlPanel = 0, infoIntegrate = 0, findIntegrate = 0, fieldIntegrate = 0;
};

// The pending flags shared by the dialog, its sub-dialogs and Apply (-1 set, 0 clear).
struct OptionsFlags {
    std::int16_t OptionsDialogFilled = 0;
    std::int16_t OptionsRedrawPending = 0;
    std::int16_t OptionsRecomputePending = 0;
    std::int16_t OptionsViewChanged = 0;
    std::int16_t ObjectFilterPending = 0;
    std::int16_t HorizonViewDirection = -1;
    std::int16_t VisibilityRepainted = 0;
    std::int16_t PanelFontsChanged = 0;
    std::int16_t RequestedOptionsTab = -1;
    std::int16_t AzimutEditArmed = 0;
    bool coloursChanged = false; // the colours-changed mark of this Apply
};

// Everything the dialog keeps between its fill and the next Apply.
struct OptionsState {
    OptionsValues values;
    OptionsSnapshot snapshot;
    // The date and the place as the dialog last showed them (filled, or after an Apply): an
    // Apply that finds its fields still so keeps the chart's date and site as they stand,
    // which the command socket or "/ow" may have changed while the dialog was open.
    DateTab shownDate;
    LocationTab shownPlace;
    OpeningPanelSettings openingPanel;
    OptionsFlags flags;
    ObjectFilterValues objectFilter;
    ChartColourArray editedColours{};
    QString userHorizonFullPath;
};

} // namespace qor::options
