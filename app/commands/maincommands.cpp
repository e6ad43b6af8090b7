#include "app/commands/maincommands.h"
#include "core/unwired.h"

#include "app/captions.h"
#include "chart/wiring/chartcommands.h"
#include "app/commands/fieldmarkerexport.h"
#include "app/commands/help.h"
#include "app/defaultconfiguration.h"
#include "app/toolbars/toolbartable.h"
#include "core/folders.h"
#include "core/settings/inifile.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <cstring>

namespace qor::app {

using core::DblKey;
using core::IntKey;
using core::SngKey;
using core::StrKey;

namespace {

constexpr DisplayToggle kToggles[] = {
    {"GridMenuItem", "grid", IntKey::Grid_displayed, AfterToggle::Recompute},
    {"MeridianMenuItem", "meridian", IntKey::Meridian_displayed, AfterToggle::Recompute},
    {"ConstellMenuItem", "constellations", IntKey::Constellation_displayed, AfterToggle::Redraw},
    {"ConstellNamesMenuItem", "constellationNames", IntKey::Constellation_names_displayed, AfterToggle::Redraw},
    {"MilkyWayMenuItem", "milkyway", IntKey::Milkyway_displayed, AfterToggle::Redraw},
    {"EclipticMenuItem", "ecliptic", IntKey::Solsys_ecliptic, AfterToggle::Redraw},
    {"EquatorMenuItem", "equator", IntKey::Solsys_equator, AfterToggle::Redraw},
    {"SyntheticMenuItem", "syntheticSky", IntKey::SynthDisplay, AfterToggle::Redraw},
    {"SkyBackgroundMenuItem", "skybackground", IntKey::Bcm_active, AfterToggle::Redraw},
    {"ArtSatMenuItem", "artsat", IntKey::Display_artificial_satellites, AfterToggle::Recompute},
    {"UserCataloguesMenuItem", "usercat", IntKey::Display_user_catalogues, AfterToggle::Recompute},
    {"DynamicCataloguesMenuItem", "dynacat", IntKey::Display_dynamic_catalogues, AfterToggle::Recompute},
    {"AsterismsMenuItem", "asterisms", IntKey::Display_asterisms, AfterToggle::Recompute},
};

constexpr IntKey kLabelKeys[] = {IntKey::Stars_label_names,     IntKey::Deepsky_label_names,
                                 IntKey::Solsys_label_names,    IntKey::Asterisms_label_names,
                                 IntKey::Artsat_label_names,    IntKey::Frames_label_names};
constexpr IntKey kTagKeys[] = {IntKey::Tag_messier, IntKey::Tag_user_objects, IntKey::Tag_user_images,
                               IntKey::Tag_user_observations, IntKey::Tag_dynamiccatalogue_objects};
constexpr const char *kTagEntries[] = {"TagMessierMenuItem", "TagUserObjectsMenuItem", "TagUserImagesMenuItem",
                                       "TagUserObservationsMenuItem", "TagDynamicCataloguesMenuItem"};

// Star catalogues of the View submenu and of the database context menu: code and whether
// its folder is tested before use.
struct StarCatalogue {
    std::int16_t code;
    bool checked;
};
constexpr StarCatalogue kStarCatalogues[] = {{1, false},  {2, false},  {3, true},   {16, false}, {4, true},
                                             {17, true},  {12, true},  {15, true},  {22, true},  {28, true},
                                             {18, true},  {27, true},  {32, true},  {33, true},  {36, true}};
constexpr std::int16_t kOtherStarCodes[] = {19, 23, 20, 31};
constexpr const char *kOtherStarEntries[] = {"GCVSMenuItem", "WDSMenuItem", "LoneosMenuItem", "GlieseMenuItem"};
constexpr std::int16_t kDeepSkyCodes[] = {11, 34, 21, 5, 6};
constexpr const char *kDeepSkyEntries[] = {"RngcicMenuItem", "SacMenuItem", "PgcMenuItem", "DEZuzivMenuItem",
                                           "DeepSkyMenuItem"};
constexpr IntKey kOtherLayerKeys[] = {IntKey::Display_user_catalogues, IntKey::Display_dynamic_catalogues,
                                      IntKey::Display_asterisms};
constexpr const char *kOtherLayerEntries[] = {"UserCataloguesMenuItem", "DynamicCataloguesMenuItem",
                                              "AsterismsMenuItem"};
constexpr const char *kOtherLayerButtons[] = {"usercat", "dynacat", "asterisms"};

// Chart actions of the context menu that act on the picked object or the point.
constexpr struct {
    const char *entry;
    int code;
} kChartActions[] = {
    {"PopupInfosMenuItem", 1},          {"PopupVisibilityMenuItem", 6},      {"PopupImageMenuItem", 2},
    {"PopupObservationMenuItem", 8},    {"PopupCenterMenuItem", 3},          {"PopupLandmarkMenuItem", 9},
    {"AddPlannerContextMenuItem", 10},  {"AddScheduleContextMenuItem", 11},  {"PopupMovementMenuItem(0)", 18},
    {"PopupMovementMenuItem(1)", 19},   {"PopupSlewToObjectMenuItem", 5},    {"PopupCalibrateOnObjectMenuItem", 4},
    {"PopupSetTrackingRateMenuItem(0)", 20}, {"PopupSetTrackingRateMenuItem(1)", 24},
    {"PopupSetTrackingRateMenuItem(2)", 21}, {"PopupTelescopeCopyMenuItem", 7},
    {"PopupLogbookMenuItem(0)", 16},    {"PopupLogbookMenuItem(1)", 17},
};

QString stripAmpersands(QString s)
{
    s.replace(QLatin1String("&&"), QLatin1String("\x01"));
    s.remove(QLatin1Char('&'));
    s.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return s;
}

} // namespace

std::span<const EntryShortcut> entryShortcuts()
{
    // Ctrl+Home and Ctrl+End are keys of the chart, not shortcuts of their File entries:
    // the captions name them, and the key preview runs the same command.
    constexpr int C = Qt::CTRL, S = Qt::SHIFT;
    static constexpr EntryShortcut kShortcuts[] = {
        {"OpenConfigMenuItem", C | Qt::Key_O}, {"SaveConfigMenuItem", C | Qt::Key_S},
        {"UserCatalogueListMenuItem", C | Qt::Key_U}, {"RemoteCatalogueMenuItem", C | Qt::Key_F5},
        {"DynamicCatalogueListMenuItem", C | Qt::Key_F6}, {"ExportObjectsMenuItem", C | S | Qt::Key_F2},
        {"PageSetupMenuItem", C | Qt::Key_M}, {"PrintMenuItem", C | Qt::Key_P}, {"ExitMenuItem", C | Qt::Key_X},
        {"CopyMenuItem", C | Qt::Key_Insert}, {"ZoomInMenuItem", Qt::Key_F3}, {"ZoomOutMenuItem", Qt::Key_F4},
        {"PreviousFieldMenuItem", Qt::Key_F5}, {"NextFieldMenuItem", Qt::Key_F6},
        {"GotoLandmarkMenuItem", C | S | Qt::Key_F4}, {"ClearLandmarkMenuItem", C | S | Qt::Key_F5},
        {"FieldMenuItem", C | Qt::Key_H}, {"FindMenuItem", C | Qt::Key_F},
        {"GridMenuItem", C | Qt::Key_G}, {"MeridianMenuItem", C | Qt::Key_I}, {"ConstellMenuItem", C | Qt::Key_K},
        {"ConstellNamesMenuItem", C | Qt::Key_N}, {"MilkyWayMenuItem", C | Qt::Key_J},
        {"EclipticMenuItem", C | Qt::Key_L}, {"SyntheticMenuItem", C | Qt::Key_Y},
        {"SkyBackgroundMenuItem", C | Qt::Key_D}, {"LabelMenuItem(0)", C | Qt::Key_F1},
        {"LabelMenuItem(1)", C | Qt::Key_F2}, {"LabelMenuItem(2)", C | Qt::Key_F3},
        {"LabelMenuItem(3)", C | Qt::Key_F4}, {"TagMessierMenuItem", C | S | Qt::Key_F6},
        {"TagUserObjectsMenuItem", C | S | Qt::Key_F7}, {"TagUserImagesMenuItem", C | S | Qt::Key_F8},
        {"TagUserObservationsMenuItem", C | S | Qt::Key_F9}, {"TagDynamicCataloguesMenuItem", C | S | Qt::Key_F11},
        {"FullScreenMenuItem", C | Qt::Key_F9}, {"NightVisionMenuItem", C | Qt::Key_F12},
        {"TextBufferMenuItem", C | Qt::Key_B}, {"SsTrajMenuItem", C | Qt::Key_T}, {"ToolACMenuItem", C | Qt::Key_A},
        {"EphemerisMenuItem", C | Qt::Key_E}, {"SunRiseSetMenuItem", C | S | Qt::Key_F12},
        {"MoonPhasesMenuItem", C | Qt::Key_Z}, {"PposMenuItem", C | Qt::Key_W},
        {"PvisibilityMenuItem", C | Qt::Key_Q}, {"EclipticViewMenuItem", C | S | Qt::Key_F3},
        {"LogbookMenuItem", S | Qt::Key_Insert}, {"FieldBordersMenuItem", C | Qt::Key_R},
        {"SnaphotMenuItem", C | Qt::Key_F7}, {"OptionsMenuItem", Qt::Key_F7}, {"DSSMenuItem", Qt::Key_F8},
        {"DSSonFieldMenuItem", C | Qt::Key_F8}, {"BrowseBTMenuItem", Qt::Key_F9}, {"ImaObsMenuItem", S | Qt::Key_Delete},
        {"ImageProcessingMenuItem", Qt::Key_F11}, {"ImageAnalysisMenuItem", C | Qt::Key_F11},
        {"BackgroundImagesMenuItem", Qt::Key_F12}, {"TelescopeHandControllerMenuItem", S | Qt::Key_F1},
        {"TelescopeConnectMenuItem(0)", S | Qt::Key_F2}, {"TelescopePositionMenuItem", S | Qt::Key_F3},
        {"TelescopeTrackingMenuItem", S | Qt::Key_F4}, {"ManualSwingTelescopeMenuItem", S | Qt::Key_F5},
        {"ObservationPlannerMenuItem", S | Qt::Key_F8}, {"ObservationSchedulerMenuItem", S | Qt::Key_F9},
        {"tarvMenuItem", S | Qt::Key_F11}, {"TelescopeOptionsMenuItem", S | Qt::Key_F12},
    };
    return kShortcuts;
}

std::span<const DisplayToggle> MainCommands::displayToggles()
{
    return kToggles;
}

MainCommands::MainCommands(CommandContext context) : m_ctx(std::move(context))
{
    buildTable();
}

void MainCommands::add(const QString &name, Handler handler)
{
    m_table.insert(name, std::move(handler));
}

bool MainCommands::run(const QString &name)
{
    const auto it = m_table.constFind(name);
    if (it == m_table.constEnd())
        return false;
    // A tool-bar click gives the keyboard back to the chart before it acts.
    const ToolBarRow *row = toolBarRow(name);
    if (row) {
        bool main = false;
        for (const ToolBarRow &r : mainToolBarRows())
            if (&r == row)
                main = true;
        if (main)
            chartTakesKeyboard();
    }
    (*it)();
    return true;
}

QString MainCommands::captionOf(const QString &name) const
{
    for (const CaptionRow &row : captionRows())
        if (name == QLatin1String(row.control))
            return stripAmpersands(app::captionOf(row, *m_ctx.texts));
    if (const ToolBarRow *row = toolBarRow(name); row && row->tip)
        return text(row->tip);
    if (name == QLatin1String("gridTypeE"))
        return stripAmpersands(text(kGridTypeEquatorialText));
    if (name == QLatin1String("gridTypeA"))
        return stripAmpersands(text(kGridTypeAzimuthalText));
    return name;
}

void MainCommands::unwired(const QString &name)
{
    const QString shown = m_runningButton.isEmpty() ? name : m_runningButton;
    core::MsgUnwired(*m_ctx.messages, captionOf(shown));
}

void MainCommands::setChecked(const QString &entry, bool on)
{
    if (QAction *a = m_ctx.entry(entry)) {
        a->setCheckable(true);
        a->setChecked(on);
    }
}

void MainCommands::SetContinuousTracking(bool on)
{
    setChecked(QStringLiteral("TelescopeTrackingMenuItem"), on);
    ContinuousTracking = on ? -1 : 0;
    if (targets.setContinuousTracking)
        targets.setContinuousTracking(on);
}

bool MainCommands::isChecked(const QString &entry) const
{
    QAction *a = m_ctx.entry(entry);
    return a && a->isChecked();
}

void MainCommands::setPressed(const QString &key, bool on)
{
    if (QAction *a = m_ctx.button(key)) {
        a->setCheckable(true);
        a->setChecked(on);
    }
}

bool MainCommands::isPressed(const QString &key) const
{
    QAction *a = m_ctx.button(key);
    return a && a->isChecked();
}

void MainCommands::setEnabled(const QString &name, bool on, bool isButton)
{
    if (QAction *a = isButton ? m_ctx.button(name) : m_ctx.entry(name))
        a->setEnabled(on);
}

void MainCommands::refresh()
{
    if (targets.refreshChart)
        targets.refreshChart(-1, 0);
}

void MainCommands::redraw()
{
    if (targets.requestChartRedraw)
        targets.requestChartRedraw();
}

void MainCommands::buildTable()
{
    auto win = [this](const char *name, std::function<void()> CommandTargets::*member) {
        const QString n = QString::fromLatin1(name);
        add(n, [this, n, member] { call(n, targets.*member); });
    };

    // File menu.
    add(QStringLiteral("OpenConfigMenuItem"), [this] { openConfiguration(); });
    add(QStringLiteral("SaveConfigMenuItem"), [this] { saveConfiguration(); });
    add(QStringLiteral("DefaultConfigMenuItem(0)"), [this] { LoadDefaultConfiguration(); });
    add(QStringLiteral("DefaultConfigMenuItem(1)"), [this] { SaveDefaultConfiguration(); });
    add(QStringLiteral("DefaultConfigMenuItem(2)"), [this] { ClearDefaultConfiguration(); });
    add(QStringLiteral("RestorePointMenuItem"), [this] { CreateRestorePoint(); });
    win("UserCatalogueListMenuItem", &CommandTargets::userCatalogues);
    add(QStringLiteral("RemoteCatalogueMenuItem"),
        [this] { call(QStringLiteral("RemoteCatalogueMenuItem"), targets.remoteCatalogue, 0); });
    win("DynamicCatalogueListMenuItem", &CommandTargets::dynamicCatalogueList);
    win("ArtificialSatellitesMenuItem", &CommandTargets::artificialSatellites);
    win("ExportObjectsMenuItem", &CommandTargets::exportObjects);
    win("PageSetupMenuItem", &CommandTargets::pageSetup);
    add(QStringLiteral("PrintMenuItem"), [this] { print(); });
    add(QStringLiteral("ExitMenuItem"), [this] { call(QStringLiteral("ExitMenuItem"), targets.exitProgram, false); });
    add(QStringLiteral("ExitWoSavingMenuItem"),
        [this] { call(QStringLiteral("ExitWoSavingMenuItem"), targets.exitProgram, true); });

    // Edit menu.
    add(QStringLiteral("CopyMenuItem"), [this] { copyChart(); });
    add(QStringLiteral("ZoomInMenuItem"), [this] { call(QStringLiteral("ZoomInMenuItem"), targets.zoom, true); });
    add(QStringLiteral("ZoomOutMenuItem"), [this] { call(QStringLiteral("ZoomOutMenuItem"), targets.zoom, false); });
    win("PreviousFieldMenuItem", &CommandTargets::previousField);
    win("NextFieldMenuItem", &CommandTargets::nextField);
    add(QStringLiteral("GotoLandmarkMenuItem"), [this] { gotoLandmark(); });
    add(QStringLiteral("ClearLandmarkMenuItem"), [this] { clearLandmark(); });
    add(QStringLiteral("ExportFieldMarkerMenuItem"), [this] { exportFieldMarker(); });
    add(QStringLiteral("FieldMenuItem"), [this] { fieldCommand(); });
    add(QStringLiteral("FindMenuItem"), [this] { findCommand(); });

    // View menu.
    for (const DisplayToggle &t : kToggles)
        add(QString::fromLatin1(t.entry), [this, &t] { displayToggle(t); });
    add(QStringLiteral("SolarSystemMenuItem"),
        [this] { solarSystem(!isChecked(QStringLiteral("SolarSystemMenuItem")), false); });
    for (int i = 0; i < 6; ++i)
        add(QStringLiteral("LabelMenuItem(%1)").arg(i), [this, i] { labelEntry(i); });
    for (int i = 0; i < 5; ++i)
        add(QString::fromLatin1(kTagEntries[i]), [this, i] { tagEntry(i); });
    for (int i = 0; i < 15; ++i)
        add(QStringLiteral("starDbMenuItem(%1)").arg(i), [this, i] { starCatalogue(i); });
    // The LONEOS entry of the View menu selects its catalogue like its three neighbours.
    for (int i = 0; i < 4; ++i)
        add(QString::fromLatin1(kOtherStarEntries[i]), [this, i] { otherStarCatalogue(i); });
    for (int i = 0; i < 5; ++i)
        add(QString::fromLatin1(kDeepSkyEntries[i]), [this, i] { deepSkyCatalogue(i); });
    const struct {
        const char *entry;
        char c;
    } characters[] = {{"DisplayFieldViewMenuItem", 'C'}, {"DisplayHorizonViewMenuItem", 'H'},
                      {"HorizonSouthMenuItem", 's'},     {"HorizonNorthMenuItem", 'n'},
                      {"HorizonEastMenuItem", 'e'},      {"HorizonWestMenuItem", 'w'},
                      {"HorizonAzimutMenuItem", 'a'}};
    for (const auto &c : characters) {
        const QString n = QString::fromLatin1(c.entry);
        const QChar ch = QLatin1Char(c.c);
        add(n, [this, n, ch] { viewCharacter(n, ch); });
    }
    win("FullScreenMenuItem", &CommandTargets::fullScreen);
    win("NightVisionMenuItem", &CommandTargets::toggleNightVision);
    win("TextBufferMenuItem", &CommandTargets::toggleTextBuffer);

    // Database context menu.
    for (int i = 0; i < 15; ++i)
        add(QStringLiteral("dbMenuItem(%1)").arg(i), [this, i] { starCatalogue(i); });
    for (int i = 0; i < 4; ++i)
        add(QStringLiteral("dbOtherMenuItem(%1)").arg(i), [this, i] { otherStarCatalogue(i); });
    for (int i = 0; i < 5; ++i)
        add(QStringLiteral("dbDSMenuItem(%1)").arg(i), [this, i] { deepSkyCatalogue(i); });
    add(QStringLiteral("dbSolsysMenuItem"), [this] { solarSystem(!isChecked(QStringLiteral("dbSolsysMenuItem")), true); });
    for (int i = 0; i < 3; ++i)
        add(QStringLiteral("dbScMenuItem(%1)").arg(i), [this, i] { otherLayer(i); });

    // Tools menu.
    win("SsTrajMenuItem", &CommandTargets::solarSystemTrajectories);
    win("ToolACMenuItem", &CommandTargets::asteroidsComets);
    win("EphemerisMenuItem", &CommandTargets::ephemerides);
    win("SunRiseSetMenuItem", &CommandTargets::sunRiseSet);
    add(QStringLiteral("MoonPhasesMenuItem"), [this] { moonPhases(); });
    win("PposMenuItem", &CommandTargets::planetPositions);
    win("PvisibilityMenuItem", &CommandTargets::planetVisibility);
    win("EclipticViewMenuItem", &CommandTargets::eclipticView);
    win("MagnitudeHistogramMenuItem", &CommandTargets::magnitudeHistogram);
    add(QStringLiteral("LogbookMenuItem"), [this] { logbook(); });
    win("VisibilityWindowMenuItem", &CommandTargets::visibilityWindow);
    win("FieldBordersMenuItem", &CommandTargets::fieldMarkers);
    win("SnaphotMenuItem", &CommandTargets::snapshot);
    add(QStringLiteral("OptionsMenuItem"), [this] { optionsWithTab(-1); });
    win("FileAssociationMenuItem", &CommandTargets::fileAssociations);
    add(QStringLiteral("MainToolBarDisplayMenuItem"), [this] { toolBarDisplay(true); });
    add(QStringLiteral("SecondaryToolBarDisplayBarMenuItem"), [this] { toolBarDisplay(false); });
    win("MainToolbarMenuItem", &CommandTargets::toolBarCustomisation);
    for (int i = 0; i < 8; ++i)
        add(QStringLiteral("tiMenuItem(%1)").arg(i), [this, i] { timeIncrement(i); });

    // Images menu.
    add(QStringLiteral("DSSMenuItem"), [this] { call(QStringLiteral("DSSMenuItem"), targets.dss, 0); });
    add(QStringLiteral("DSSonFieldMenuItem"), [this] { call(QStringLiteral("DSSonFieldMenuItem"), targets.dss, -1); });
    win("BrowseBTMenuItem", &CommandTargets::browseAtlas);
    win("ImaObsMenuItem", &CommandTargets::userImagesObservations);
    win("ImageProcessingMenuItem", &CommandTargets::imageProcessing);
    win("ImageAnalysisMenuItem", &CommandTargets::imageAnalysis);
    win("BackgroundImagesMenuItem", &CommandTargets::backgroundImages);

    // Telescope menu.
    win("TelescopeHandControllerMenuItem", &CommandTargets::handController);
    add(QStringLiteral("TelescopeConnectMenuItem(0)"), [this] { telescopeConnect(true); });
    add(QStringLiteral("TelescopeConnectMenuItem(1)"), [this] { telescopeConnect(false); });
    add(QStringLiteral("TelescopePositionMenuItem"), [this] { telescopePosition(); });
    add(QStringLiteral("TelescopeTrackingMenuItem"),
        [this] { SetContinuousTracking(!isChecked(QStringLiteral("TelescopeTrackingMenuItem"))); });
    win("ManualSwingTelescopeMenuItem", &CommandTargets::flipTelescope);
    win("ObservationPlannerMenuItem", &CommandTargets::observationPlanner);
    win("ObservationSchedulerMenuItem", &CommandTargets::observationScheduler);
    win("TrackingDriftAnalysisMenuItem", &CommandTargets::trackingDriftAnalysis);
    add(QStringLiteral("RefPointsMenuItem"), [this] { referencePoints(); });
    win("PolarClockMenuItem", &CommandTargets::polarClockPdf);
    win("TelescopePrepointTrackMenuItem", &CommandTargets::prepointing);
    win("tarvMenuItem", &CommandTargets::remoteObservatory);
    add(QStringLiteral("TelescopeOptionsMenuItem"),
        [this] { call(QStringLiteral("TelescopeOptionsMenuItem"), targets.telescopeOptions, -1); });

    // Help menu.
    add(QStringLiteral("HelpMenuItem"), [this] { OpenHelpContext(0); });
    add(QStringLiteral("HelpMainScreenMenuItem"), [this] { OpenHelpContext(2); });
    add(QStringLiteral("HelpMouseKeyboardMenuItem"), [this] { OpenHelpContext(14); });
    add(QStringLiteral("HelpSymbolsMenuItem"), [this] { OpenHelpContext(30); });
    win("ProductUpgradesMenuItem", &CommandTargets::productUpgrades);
    win("AboutMenuItem", &CommandTargets::about);

    // Chart context menu.
    for (const auto &a : kChartActions) {
        const QString n = QString::fromLatin1(a.entry);
        const int code = a.code;
        add(n, [this, n, code] { call(n, targets.executeChartAction, code, ContextMenuPoint); });
    }
    add(QStringLiteral("PopupUsnoBMenuItem"),
        [this] { call(QStringLiteral("PopupUsnoBMenuItem"), targets.remoteCatalogue, -1); });
    add(QStringLiteral("PopupBoundariesMenuItem"), [this] { boundaries(); });
    add(QStringLiteral("PopupClearBoundariesMenuItem"), [this] { clearBoundaries(); });
    add(QStringLiteral("ZoomInContextMenuItem"),
        [this] { call(QStringLiteral("ZoomInContextMenuItem"), targets.zoom, true); });
    add(QStringLiteral("ZoomOutContextMenuItem"),
        [this] { call(QStringLiteral("ZoomOutContextMenuItem"), targets.zoom, false); });
    add(QStringLiteral("PopupAstrometricMenuItem(0)"), [this] { positionCommand(13); });
    add(QStringLiteral("PopupAstrometricMenuItem(1)"), [this] { samplingCommand(); });
    add(QStringLiteral("PopupSlewToPositionMenuItem"), [this] { positionCommand(12); });
    add(QStringLiteral("PopupCalibrateOnPositionMenuItem"), [this] { positionCommand(14); });
    for (int i = 0; i <= 10; ++i)
        add(QStringLiteral("PopupPresetCmd(%1)").arg(i), [this, i] { presetCommand(i); });
    add(QStringLiteral("PopupConnectMenuItem(0)"), [this] { telescopeConnect(true); });
    add(QStringLiteral("PopupConnectMenuItem(1)"), [this] { telescopeConnect(false); });
    // "Rétablir la connexion" carries no command.
    add(QStringLiteral("PopupRestoreMenuItem"), [] {});

    // Main tool bar: buttons that run a menu command.
    const struct {
        const char *key;
        const char *entry;
    } menuButtons[] = {
        {"open", "OpenConfigMenuItem"},          {"save", "SaveConfigMenuItem"},
        {"zoomIn", "ZoomInMenuItem"},            {"zoomOut", "ZoomOutMenuItem"},
        {"back", "PreviousFieldMenuItem"},       {"next", "NextFieldMenuItem"},
        {"fieldDef", "FieldMenuItem"},           {"find", "FindMenuItem"},
        {"grid", "GridMenuItem"},                {"meridian", "MeridianMenuItem"},
        {"usercat", "UserCataloguesMenuItem"},   {"dynacat", "DynamicCataloguesMenuItem"},
        {"asterisms", "AsterismsMenuItem"},      {"constellations", "ConstellMenuItem"},
        {"constellationNames", "ConstellNamesMenuItem"}, {"milkyway", "MilkyWayMenuItem"},
        {"ecliptic", "EclipticMenuItem"},        {"equator", "EquatorMenuItem"},
        {"syntheticSky", "SyntheticMenuItem"},   {"skybackground", "SkyBackgroundMenuItem"},
        {"fullscreen", "FullScreenMenuItem"},    {"nightVision", "NightVisionMenuItem"},
        {"solsystraj", "SsTrajMenuItem"},        {"actool", "ToolACMenuItem"},
        {"ephemeris", "EphemerisMenuItem"},      {"sunriseset", "SunRiseSetMenuItem"},
        {"visibility", "VisibilityWindowMenuItem"}, {"moonPhases", "MoonPhasesMenuItem"},
        {"logbook", "LogbookMenuItem"},          {"planetPos", "PposMenuItem"},
        {"planetVisi", "PvisibilityMenuItem"},   {"eclipticView", "EclipticViewMenuItem"},
        {"fieldMarkers", "FieldBordersMenuItem"}, {"snap", "SnaphotMenuItem"},
        {"options", "OptionsMenuItem"},          {"imageProcessor", "ImageProcessingMenuItem"},
        {"imageAnalysis", "ImageAnalysisMenuItem"}, {"backImages", "BackgroundImagesMenuItem"},
        {"DSS", "DSSMenuItem"},                  {"ESODSS", "DSSonFieldMenuItem"},
        {"BT", "BrowseBTMenuItem"},              {"userImaObs", "ImaObsMenuItem"},
        {"telescope", "TelescopeHandControllerMenuItem"}, {"telescopeOptions", "TelescopeOptionsMenuItem"},
        {"obsPlanner", "ObservationPlannerMenuItem"}, {"obsScheduler", "ObservationSchedulerMenuItem"},
        {"trackDriftAnalysis", "TrackingDriftAnalysisMenuItem"}, {"referencePoints", "RefPointsMenuItem"},
        {"pdfPolarClock", "PolarClockMenuItem"}, {"prePointTrackTelescope", "TelescopePrepointTrackMenuItem"},
    };
    for (const auto &b : menuButtons) {
        const QString entry = QString::fromLatin1(b.entry);
        const QString key = QString::fromLatin1(b.key);
        add(key, [this, entry, key] {
            // The menu command runs as the menu runs it; its own missing target names the
            // button the user pressed.
            m_runningButton = key;
            m_table[entry]();
            m_runningButton.clear();
        });
    }
    const struct {
        const char *key;
        int code;
    } panKeys[] = {{"right", 39}, {"left", 37}, {"up", 38}, {"down", 40}};
    for (const auto &p : panKeys) {
        const QString key = QString::fromLatin1(p.key);
        const int code = p.code;
        add(key, [this, key, code] { call(key, targets.formKeyDown, code, 0); });
    }
    add(QStringLiteral("horizon"), [this] { buttonToggle(QStringLiteral("horizon"), IntKey::Display_horizon, false, false); });
    add(QStringLiteral("stars"), [this] { buttonToggle(QStringLiteral("stars"), IntKey::Display_stars, false, true); });
    add(QStringLiteral("deepSky"), [this] { buttonToggle(QStringLiteral("deepSky"), IntKey::Display_deepsky, false, true); });
    add(QStringLiteral("ac"), [this] { buttonToggle(QStringLiteral("ac"), IntKey::Solsys_ac, false, true); });
    add(QStringLiteral("solsyspaths"),
        [this] { buttonToggle(QStringLiteral("solsyspaths"), IntKey::Solsys_paths, false, true); });
    add(QStringLiteral("artsat"),
        [this] { buttonToggle(QStringLiteral("artsat"), IntKey::Display_artificial_satellites, false, true); });
    add(QStringLiteral("starsBw"), [this] { buttonToggle(QStringLiteral("starsBw"), IntKey::Colored_SAO_stars, true, true); });
    add(QStringLiteral("solsys"), [this] {
        const bool pressed = isPressed(QStringLiteral("solsys"));
        const std::int16_t current = params().get(IntKey::Solsys_display);
        if (pressed && current == 0)
            solarSystem(true, false);
        else if (!pressed && current == 1)
            solarSystem(false, false);
    });
    add(QStringLiteral("labels"), [this] { groupToggle(true); });
    add(QStringLiteral("tags"), [this] { groupToggle(false); });
    add(QStringLiteral("location"), [this] { optionsWithTab(6); });
    add(QStringLiteral("date"), [this] { optionsWithTab(5); });
    add(QStringLiteral("control"), [this] { controlPanel(); });
    const struct {
        const char *key;
        char c;
    } viewKeys[] = {{"south", 's'}, {"north", 'n'}, {"east", 'e'}, {"west", 'w'}, {"field", 'C'}, {"horizview", 'H'}};
    for (const auto &v : viewKeys) {
        const QString key = QString::fromLatin1(v.key);
        const QChar ch = QLatin1Char(v.c);
        add(key, [this, key, ch] { viewCharacter(key, ch); });
    }
    // The grid type is chosen in the drop-down of "gridType"; the button itself does nothing.
    add(QStringLiteral("gridType"), [] {});
    add(QStringLiteral("gridTypeE"), [this] { gridTypeEntry(QStringLiteral("gridTypeE")); });
    add(QStringLiteral("gridTypeA"), [this] { gridTypeEntry(QStringLiteral("gridTypeA")); });

    // Secondary tool bar.
    for (const ToolBarRow &row : secondaryToolBarRows()) {
        if (row.key[0] == '\0')
            continue;
        const QString key = QString::fromLatin1(row.key);
        add(key, [this, key] { secondaryButton(key); });
    }
}

// --- View menu --------------------------------------------------------------------------

void MainCommands::displayToggle(const DisplayToggle &t)
{
    const QString entry = QString::fromLatin1(t.entry);
    const QString key = QString::fromLatin1(t.button);
    const bool on = !isChecked(entry);
    if (t.setting == IntKey::SynthDisplay)
        params().set(t.setting, on ? 1 : 0);
    setChecked(entry, on);
    setPressed(key, on);
    if (t.setting == IntKey::Grid_displayed)
        setEnabled(QStringLiteral("gridType"), on, true);
    params().set(t.setting, on ? 1 : 0);
    if (t.after == AfterToggle::Recompute)
        refresh();
    else
        redraw();
}

void MainCommands::solarSystem(bool on, bool /*fromContextMenu*/)
{
    // The View entry and the context menu's entry share the setting and follow it together.
    setChecked(QStringLiteral("SolarSystemMenuItem"), on);
    setChecked(QStringLiteral("dbSolsysMenuItem"), on);
    params().set(IntKey::Solsys_display, on ? 1 : 0);
    setPressed(QStringLiteral("solsys"), on);
    if (targets.setMoonPhaseVisible)
        targets.setMoonPhaseVisible(on);
    if (!on && targets.stopFastPlanetTimer)
        targets.stopFastPlanetTimer();
    refresh();
}

void MainCommands::labelEntry(int index)
{
    if (index >= 0 && index < 6) {
        const QString entry = QStringLiteral("LabelMenuItem(%1)").arg(index);
        const bool on = !isChecked(entry);
        setChecked(entry, on);
        params().set(kLabelKeys[index], on ? 1 : 0);
    }
    bool any = false;
    for (IntKey k : kLabelKeys)
        any = any || params().get(k) == 1;
    setPressed(QStringLiteral("labels"), any);
    redraw();
}

void MainCommands::tagEntry(int index)
{
    const QString entry = QString::fromLatin1(kTagEntries[index]);
    const bool on = !isChecked(entry);
    setChecked(entry, on);
    params().set(kTagKeys[index], on ? 1 : 0);
    bool any = false;
    for (IntKey k : kTagKeys)
        any = any || params().get(k) == 1;
    setPressed(QStringLiteral("tags"), any);
    redraw();
}

void MainCommands::viewCharacter(const QString &name, QChar c)
{
    // The character command acts only while the chart owns the keyboard; the menu entries
    // do not take it back from an edit box (the buttons did before they got here).
    if ((targets.keyboardTarget ? targets.keyboardTarget() : KeyboardTarget) != 1)
        return;
    if (!targets.formKeyPress || !targets.formKeyPress(c))
        unwired(name);
}

// --- Tool-bar dispatch ------------------------------------------------------------------

void MainCommands::buttonToggle(const QString &key, IntKey setting, bool inverted, bool recompute)
{
    const bool pressed = isPressed(key);
    const std::int16_t current = params().get(setting);
    // The click acts only when the setting holds the opposite of the button's new state; an
    // out-of-step button keeps the state the click gave it.
    std::int16_t expected = pressed ? 0 : 1;
    std::int16_t next = pressed ? 1 : 0;
    if (inverted) {
        expected = pressed ? 1 : 0;
        next = pressed ? 0 : 1;
    }
    if (current != expected)
        return;
    params().set(setting, next);
    if (key == QLatin1String("artsat"))
        setChecked(QStringLiteral("ArtSatMenuItem"), next == 1);
    if (recompute)
        refresh();
    else
        redraw();
}

void MainCommands::groupToggle(bool labels)
{
    const IntKey *keys = labels ? kLabelKeys : kTagKeys;
    const int n = labels ? 6 : 5;
    bool any = false;
    for (int i = 0; i < n; ++i)
        any = any || params().get(keys[i]) == 1;
    const std::int16_t value = any ? 0 : 1;
    for (int i = 0; i < n; ++i)
        params().set(keys[i], value);
    setPressed(labels ? QStringLiteral("labels") : QStringLiteral("tags"), value == 1);
    for (int i = 0; i < n; ++i)
        setChecked(labels ? QStringLiteral("LabelMenuItem(%1)").arg(i) : QString::fromLatin1(kTagEntries[i]),
                   value == 1);
    redraw();
}

void MainCommands::controlPanel()
{
    const bool on = params().get(IntKey::Control_pannel) == 0;
    params().set(IntKey::Control_pannel, on ? 1 : 0);
    setPressed(QStringLiteral("control"), on);
    if (targets.prepareSidePanel)
        targets.prepareSidePanel();
    if (targets.positionToolBars)
        targets.positionToolBars(false, false);
    if (targets.setProjectionScaleToPicture)
        targets.setProjectionScaleToPicture();
    if (targets.computeChart)
        targets.computeChart(0, 1);
    if (targets.updateLegendTexts)
        targets.updateLegendTexts();
    redraw();
}

void MainCommands::gridTypeEntry(const QString &key)
{
    const std::int16_t type = params().get(IntKey::Grid_type);
    if (key == QLatin1String("gridTypeE")) {
        if (type != 1)
            return;
        params().set(IntKey::Grid_type, 0);
        setEnabled(QStringLiteral("gridTypeE"), false, true);
        setEnabled(QStringLiteral("gridTypeA"), true, true);
    } else {
        if (type != 0)
            return;
        params().set(IntKey::Grid_type, 1);
        setEnabled(QStringLiteral("gridTypeE"), true, true);
        setEnabled(QStringLiteral("gridTypeA"), false, true);
    }
    // The drop-down offers only the grid type not in use.
    if (QAction *a = m_ctx.button(QStringLiteral("gridTypeE")))
        a->setVisible(a->isEnabled());
    if (QAction *a = m_ctx.button(QStringLiteral("gridTypeA")))
        a->setVisible(a->isEnabled());
    if (params().get(IntKey::Grid_displayed) == 1)
        refresh();
}

void MainCommands::secondaryButton(const QString &key)
{
    if (key == QLatin1String("hSym")) {
        mirror(IntKey::Map_symmetry_H, key);
    } else if (key == QLatin1String("vSym")) {
        mirror(IntKey::Map_symmetry_V, key);
    } else if (key == QLatin1String("clearRot")) {
        clearRotation();
    } else if (key == QLatin1String("incrMinus")) {
        buttonCharacter(QLatin1Char('-'));
    } else if (key == QLatin1String("incrPlus")) {
        buttonCharacter(QLatin1Char('+'));
    } else if (key == QLatin1String("incrEqual")) {
        buttonCharacter(QLatin1Char('='));
    } else {
        fieldPreset(key);
    }
}

void MainCommands::fieldPreset(const QString &key)
{
    if (!targets.setFieldSize) {
        unwired(key);
        return;
    }
    const chart::FieldMarkerSizes sizes = targets.fieldMarkerSizes ? targets.fieldMarkerSizes() : chart::FieldMarkerSizes{};
    float field = 0;
    if (FieldPresetValue(key, params().get(SngKey::Global_field_value), sizes, field))
        targets.setFieldSize(field);
}

void MainCommands::mirror(IntKey setting, const QString &key)
{
    const bool pressed = isPressed(key);
    const std::int16_t current = params().get(setting);
    if (current != (pressed ? 0 : 1))
        return;
    params().set(setting, pressed ? 1 : 0);
    if (targets.validateView)
        targets.validateView();
    refresh();
    if (targets.resetViewHistory)
        targets.resetViewHistory();
}

void MainCommands::clearRotation()
{
    if (targets.setTextBoxesForView)
        targets.setTextBoxesForView(true);
    params().set(SngKey::Map_field_rotation, 0.0f);
    if (targets.validateView)
        targets.validateView();
    refresh();
    if (targets.resetViewHistory)
        targets.resetViewHistory();
}

void MainCommands::chartTakesKeyboard()
{
    KeyboardTarget = 1;
    if (targets.chartTakesKeyboard)
        targets.chartTakesKeyboard();
}

void MainCommands::buttonCharacter(QChar c)
{
    chartTakesKeyboard();
    if (targets.formKeyPress)
        targets.formKeyPress(c);
}

void MainCommands::UpdateToolBarToggles(bool fieldView)
{
    for (const auto &[key, setting] : {std::pair{QStringLiteral("hSym"), IntKey::Map_symmetry_H},
                                       std::pair{QStringLiteral("vSym"), IntKey::Map_symmetry_V}}) {
        setEnabled(key, fieldView, true);
        setPressed(key, fieldView && params().get(setting) == 1);
    }
    setEnabled(QStringLiteral("clearRot"), fieldView, true);
    if (targets.setTextBoxesForView)
        targets.setTextBoxesForView(fieldView);
}

// --- Catalogue menus --------------------------------------------------------------------

bool MainCommands::chooseCatalogue(IntKey database, IntKey display, const QString &button, std::int16_t code)
{
    // The catalogue in use while its layer shows hides the layer and keeps the code; any
    // other choice shows the layer from that catalogue.
    if (params().get(database) == code && params().get(display) != 0) {
        params().set(display, 0);
        setPressed(button, false);
        return false;
    }
    params().set(display, 1);
    setPressed(button, true);
    params().set(database, code);
    return true;
}

void MainCommands::starCatalogue(int index)
{
    if (index >= 0 && index < 15) {
        const StarCatalogue &c = kStarCatalogues[index];
        // A catalogue folder that cannot be reached has warned; SAO takes its place.
        if (chooseCatalogue(IntKey::Star_database, IntKey::Display_stars, QStringLiteral("stars"), c.code) &&
            c.checked && targets.checkStarCatalogueFolder && targets.checkStarCatalogueFolder(c.code) == 0)
            params().set(IntKey::Star_database, 1);
    }
    refresh();
}

void MainCommands::otherStarCatalogue(int index)
{
    chooseCatalogue(IntKey::Star_database, IntKey::Display_stars, QStringLiteral("stars"), kOtherStarCodes[index]);
    refresh();
}

void MainCommands::deepSkyCatalogue(int index)
{
    chooseCatalogue(IntKey::Deepsky_database, IntKey::Display_deepsky, QStringLiteral("deepSky"), kDeepSkyCodes[index]);
    refresh();
}

void MainCommands::otherLayer(int index)
{
    const bool on = params().get(kOtherLayerKeys[index]) == 0;
    params().set(kOtherLayerKeys[index], on ? 1 : 0);
    setChecked(QString::fromLatin1(kOtherLayerEntries[index]), on);
    setPressed(QString::fromLatin1(kOtherLayerButtons[index]), on);
    refresh();
}

void MainCommands::ViewMenuAboutToShow()
{
    for (int i = 0; i < 15; ++i)
        setChecked(QStringLiteral("starDbMenuItem(%1)").arg(i), false);
    for (const char *e : kOtherStarEntries)
        setChecked(QString::fromLatin1(e), false);
    const std::int16_t star = params().get(IntKey::Star_database);
    if (params().get(IntKey::Display_stars) == 1) {
        for (int i = 0; i < 15; ++i)
            if (kStarCatalogues[i].code == star)
                setChecked(QStringLiteral("starDbMenuItem(%1)").arg(i), true);
        for (int i = 0; i < 4; ++i)
            if (kOtherStarCodes[i] == star)
                setChecked(QString::fromLatin1(kOtherStarEntries[i]), true);
    }
    for (const char *e : kDeepSkyEntries)
        setChecked(QString::fromLatin1(e), false);
    if (params().get(IntKey::Display_deepsky) == 1) {
        const std::int16_t ds = params().get(IntKey::Deepsky_database);
        for (int i = 0; i < 5; ++i)
            if (kDeepSkyCodes[i] == ds)
                setChecked(QString::fromLatin1(kDeepSkyEntries[i]), true);
    }
}

// --- Tools menu -------------------------------------------------------------------------

void MainCommands::toolBarDisplay(bool mainBar)
{
    const QString entry = mainBar ? QStringLiteral("MainToolBarDisplayMenuItem")
                                  : QStringLiteral("SecondaryToolBarDisplayBarMenuItem");
    const bool on = !isChecked(entry);
    setChecked(entry, on);
    params().set(mainBar ? IntKey::Toolbar_display_main : IntKey::Toolbar_display_secondary, on ? 1 : 0);
    if (targets.positionToolBars)
        targets.positionToolBars(mainBar, !mainBar);
}

void MainCommands::optionsWithTab(int tab)
{
    const QString name = tab == 6 ? QStringLiteral("location") : tab == 5 ? QStringLiteral("date") : QStringLiteral("OptionsMenuItem");
    if (!targets.options) {
        unwired(name);
        return;
    }
    OptionsStartTab = static_cast<std::int16_t>(tab);
    targets.options(tab);
    OptionsStartTab = -1;
}

void MainCommands::moonPhases()
{
    if (!targets.moonPhases) {
        unwired(QStringLiteral("MoonPhasesMenuItem"));
        return;
    }
    // Read before showing: a window loaded by this very command is not drawn twice.
    const bool wasLoaded = targets.moonPhasesLoaded && targets.moonPhasesLoaded();
    targets.moonPhases();
    if (wasLoaded && targets.moonPhasesRedraw)
        targets.moonPhasesRedraw();
}

void MainCommands::logbook()
{
    if (!targets.openLogbook || !targets.logbookWindow) {
        unwired(QStringLiteral("LogbookMenuItem"));
        return;
    }
    if (targets.openLogbook())
        targets.logbookWindow();
}

void MainCommands::timeIncrement(int index)
{
    params().set(IntKey::Time_increment, static_cast<std::int16_t>(index));
}

// --- Telescope menu and chart context menu ----------------------------------------------

void MainCommands::referencePoints()
{
    const bool wasOn = isChecked(QStringLiteral("RefPointsMenuItem"));
    if (!wasOn && !targets.loadReferenceStars) {
        unwired(QStringLiteral("RefPointsMenuItem"));
        return;
    }
    setChecked(QStringLiteral("RefPointsMenuItem"), !wasOn);
    setPressed(QStringLiteral("referencePoints"), !wasOn);
    params().set(IntKey::Ref_points, wasOn ? 0 : 1);
    if (wasOn) {
        if (targets.clearReferenceStars)
            targets.clearReferenceStars();
    } else {
        targets.loadReferenceStars();
    }
    redraw();
}

void MainCommands::telescopeConnect(bool connect)
{
    const QString name = connect ? QStringLiteral("TelescopeConnectMenuItem(0)") : QStringLiteral("TelescopeConnectMenuItem(1)");
    if (!targets.telescopeConnected || !(connect ? targets.telescopeConnect : targets.telescopeDisconnect)) {
        unwired(name);
        return;
    }
    const bool connected = targets.telescopeConnected();
    if (connected && !connect)
        targets.telescopeDisconnect();
    else if (!connected && connect)
        targets.telescopeConnect();
}

void MainCommands::telescopePosition()
{
    if (!targets.telescopePosition || !targets.setView) {
        unwired(QStringLiteral("TelescopePositionMenuItem"));
        return;
    }
    if (targets.telescopeConnected && !targets.telescopeConnected() && targets.telescopeConnect)
        targets.telescopeConnect();
    const auto pos = targets.telescopePosition();
    if (!pos)
        return;
    const chart::ChartView v = targets.view ? targets.view() : chart::ChartView{};
    targets.setView(float(pos->first), float(pos->second), v.FieldWidth, v.FieldHeight);
}

void MainCommands::positionCommand(int code)
{
    const QString name = code == 12   ? QStringLiteral("PopupSlewToPositionMenuItem")
                         : code == 14 ? QStringLiteral("PopupCalibrateOnPositionMenuItem")
                                      : QStringLiteral("PopupAstrometricMenuItem(0)");
    if (!targets.executeChartAction || !targets.chartPlaneToSky || !targets.view) {
        unwired(name);
        return;
    }
    const chart::ChartView v = targets.view();
    // The chart plane's signs as the coordinate look-up expects them.
    const double x = (v.ScreenCentreX - ContextMenuPoint.x()) / v.Scale;
    const double y = (ContextMenuPoint.y() - v.ScreenCentreY) / v.Scale;
    if (x < -1 || x > 1 || y < -1 || y > 1)
        return;
    const auto sky = targets.chartPlaneToSky(x, y);
    if (!sky)
        return;
    if (targets.setChartActionTarget)
        targets.setChartActionTarget(code, sky->first, sky->second);
    targets.executeChartAction(code, ContextMenuPoint);
}

void MainCommands::samplingCommand()
{
    const QString name = QStringLiteral("PopupAstrometricMenuItem(1)");
    if (!targets.executeChartAction || !targets.pictureWindowImageSize || !targets.fieldMarkerSizes) {
        unwired(name);
        return;
    }
    const chart::FieldMarkerSizes sizes = targets.fieldMarkerSizes();
    int marker = -1;
    if (params().get(IntKey::Fm_type) == 2 && params().get(IntKey::Fm_ccd_0) == 1 && sizes.Width[0] > 0)
        marker = 0;
    else if (params().get(IntKey::Fm_type) == 2 && params().get(IntKey::Fm_ccd_1) == 1 && sizes.Width[1] > 0)
        marker = 1;
    if (marker < 0)
        return;
    const auto [w, h] = targets.pictureWindowImageSize();
    if (w <= 0 || h <= 0)
        return;
    constexpr double kDegreesPerRadian = 180.0 / 3.14159265358979323846;
    // Arc seconds per pixel of the marker's field across the picture.
    const double sx = sizes.Width[std::size_t(marker)] * kDegreesPerRadian * 3600.0 / w;
    const double sy = sizes.Height[std::size_t(marker)] * kDegreesPerRadian * 3600.0 / h;
    if (targets.setSamplingTarget)
        targets.setSamplingTarget(sx, sy);
    targets.executeChartAction(15, ContextMenuPoint);
}

void MainCommands::presetCommand(int index)
{
    const QString name = QStringLiteral("PopupPresetCmd(%1)").arg(index);
    if (index == 10) {
        call(name, targets.telescopeOptions, 6);
        return;
    }
    if (!targets.executeChartAction || !targets.presetTarget) {
        unwired(name);
        return;
    }
    Preset &p = Presets[std::size_t(index / 2)];
    if (targets.presetPosition)
        targets.presetPosition(index / 2, p.defined, p.name, p.azimuth, p.altitude);
    // An undefined preset's entries are hidden; reached otherwise, its -1000 azimuth and
    // altitude must not send the mount anywhere.
    if (p.defined < 1)
        return;
    if (params().get(IntKey::Date_PC_time) == 0) {
        const core::MessageButton answer = m_ctx.messages->sink().ask(
            core::MessageIcon::Warning, text(8779),
            text(8778) + QStringLiteral("\nVoulez vous passer à l'heure du PC pour la carte courante?"), core::Yes | core::No | core::Cancel, core::No);
        if (answer == core::Cancel)
            return;
        if (answer == core::Yes && targets.usePcClockDate)
            targets.usePcClockDate();
    }
    const auto placed = targets.presetTarget(p.azimuth, p.altitude);
    if (!placed)
        return;
    const bool slew = index % 2 == 0;
    if (targets.setChartActionTarget)
        targets.setChartActionTarget(slew ? 23 : 22, placed->second.first, placed->second.second);
    const core::MessageButton confirm = m_ctx.messages->sink().ask(
        core::MessageIcon::Warning, text(slew ? 8781 : 8783), text(slew ? 8780 : 8782) + p.name, core::Yes | core::No, core::No);
    if (confirm == core::No)
        return;
    targets.executeChartAction(slew ? 23 : 22, placed->first);
}

void MainCommands::boundaries()
{
    if (!targets.constellationName || !targets.constellationIndex) {
        unwired(QStringLiteral("PopupBoundariesMenuItem"));
        return;
    }
    const int index = targets.constellationIndex(targets.constellationName(ContextMenuConstellation));
    if (index >= 0)
        params().set(IntKey::Constellation_boundaries_name_index, static_cast<std::int16_t>(index));
    refresh();
}

void MainCommands::clearBoundaries()
{
    if (params().get(IntKey::Constellation_boundaries_name_index) < 0)
        return;
    params().set(IntKey::Constellation_boundaries_name_index, -1);
    refresh();
}

// --- File menu --------------------------------------------------------------------------

void MainCommands::openConfiguration()
{
    if (!targets.openFileDialog || !targets.loadConfiguration) {
        unwired(QStringLiteral("OpenConfigMenuItem"));
        return;
    }
    FileDialogRequest r;
    r.filter = ConfigurationDialogFilter(*m_ctx.texts);
    const QString dir = params().get(StrKey::Config_default_dir);
    if (!dir.isEmpty() && QFileInfo(dir).isDir())
        r.initialDir = dir;
    const QString path = targets.openFileDialog(r);
    if (path.isEmpty())
        return;
    params().set(StrKey::Config_default_dir, core::FolderOf(path));
    targets.loadConfiguration(path, true, false);
}

void MainCommands::saveConfiguration()
{
    if (!targets.saveFileDialog || !targets.saveConfiguration) {
        unwired(QStringLiteral("SaveConfigMenuItem"));
        return;
    }
    FileDialogRequest r;
    r.filter = ConfigurationDialogFilter(*m_ctx.texts);
    r.title = text(952);
    const QString dir = params().get(StrKey::Config_default_dir);
    if (!dir.isEmpty() && QFileInfo(dir).isDir())
        r.initialDir = dir;
    const QString path = targets.saveFileDialog(r);
    if (path.isEmpty())
        return;
    if (QFileInfo::exists(path)) {
        const core::MessageButton answer = m_ctx.messages->sink().ask(
            core::MessageIcon::Warning, text(952), path + text(679), core::Yes | core::No, core::No);
        if (answer != core::Yes)
            return;
    }
    if (targets.updateVariablesBeforeSaving)
        targets.updateVariablesBeforeSaving();
    params().set(StrKey::Config_default_dir, core::FolderOf(path));
    targets.saveConfiguration(path);
}

DefaultConfigurationHooks MainCommands::defaultConfigurationHooks()
{
    DefaultConfigurationHooks h;
    h.save = [this](const QString &path) {
        if (targets.updateVariablesBeforeSaving)
            targets.updateVariablesBeforeSaving();
        return targets.saveConfiguration(path);
    };
    h.load = [this](const QString &path) { targets.loadConfiguration(path, true, true); };
    h.reloadElements = [this](const QString &) {
        if (targets.reloadElementTable)
            targets.reloadElementTable();
    };
    h.refreshChart = [this] { refresh(); };
    h.status = [this](const QString &t) { ShowStatusFreeText(t); };
    return h;
}

void MainCommands::LoadDefaultConfiguration()
{
    if (!targets.loadConfiguration) {
        unwired(QStringLiteral("DefaultConfigMenuItem(0)"));
        return;
    }
    // The element file replaced is kept as vur.ac.bak; a failed copy leaves it as it was.
    app::LoadDefaultConfiguration(m_ctx.workFolder(), *m_ctx.messages, defaultConfigurationHooks());
}

void MainCommands::SaveDefaultConfiguration()
{
    if (!targets.saveConfiguration) {
        unwired(QStringLiteral("DefaultConfigMenuItem(1)"));
        return;
    }
    // The images of the previous default configuration come back when the save fails.
    app::SaveDefaultConfiguration(m_ctx.workFolder(), *m_ctx.messages, defaultConfigurationHooks());
}

void MainCommands::ClearDefaultConfiguration()
{
    if (m_ctx.messages->sink().ask(core::MessageIcon::Warning, text(8834), text(8840), core::Yes | core::No, core::No) !=
        core::Yes)
        return;
    const QDir work(m_ctx.workFolder());
    RemoveDefaultConfigurationImages(work);
    QFile::remove(work.filePath(QStringLiteral("qor_default.ccf")));
    QFile::remove(work.filePath(QStringLiteral("qor_default.acf")));
    ShowStatusFreeText(text(8841));
}

void MainCommands::ShowStatusFreeText(const QString &t)
{
    if (m_ctx.statusFreeText)
        m_ctx.statusFreeText(t);
}

void MainCommands::CreateRestorePoint()
{
    const QString path = QDir(m_ctx.workFolder()).filePath(QStringLiteral("qor.rpf"));
    const QFileInfo info(path);
    if (info.exists() && info.size() > 0) {
        if (m_ctx.messages->sink().ask(core::MessageIcon::Warning, text(5815), text(5814), core::Yes | core::No, core::No) !=
            core::Yes)
            return;
    }
    if (targets.setWaitCursor)
        targets.setWaitCursor();
    // Written to a temporary file and renamed over the old point: a failed write keeps it.
    const bool ok = core::WriteParams(params(), text(6), path);
    if (targets.restoreCursor)
        targets.restoreCursor();
    if (ok)
        m_ctx.messages->sink().show(core::MessageIcon::Information, text(5815), text(5816));
    else
        m_ctx.messages->sink().show(core::MessageIcon::Error, text(5815), text(5817));
}

void MainCommands::print()
{
    if (!targets.printChart) {
        unwired(QStringLiteral("PrintMenuItem"));
        return;
    }
    const bool square = params().get(IntKey::FullFieldVisible) == 0;
    if (square) {
        if (targets.setAspectFactor)
            targets.setAspectFactor(1.0f);
        if (targets.computeChart)
            targets.computeChart(0, 1);
    }
    targets.printChart();
    if (square) {
        if (targets.setProjectionScaleToPicture)
            targets.setProjectionScaleToPicture();
        if (targets.computeChart)
            targets.computeChart(0, 1);
    }
}

// --- Edit menu --------------------------------------------------------------------------

void MainCommands::copyChart()
{
    if (!targets.chartImage || !targets.setClipboardImage) {
        unwired(QStringLiteral("CopyMenuItem"));
        return;
    }
    const QImage image = targets.chartImage();
    if (image.isNull() || !targets.setClipboardImage(image))
        m_ctx.messages->MsgRes(8935, 0);
}

void MainCommands::gotoLandmark()
{
    const double ra = params().get(DblKey::Target_ra), de = params().get(DblKey::Target_de);
    if (!(ra > -1000 && de > -1000))
        return;
    if (!targets.setView) {
        unwired(QStringLiteral("GotoLandmarkMenuItem"));
        return;
    }
    const chart::ChartView v = targets.view ? targets.view() : chart::ChartView{};
    targets.setView(float(ra), float(de), v.FieldWidth, v.FieldHeight);
    if (m_ctx.status)
        m_ctx.status(1);
}

void MainCommands::clearLandmark()
{
    params().set(DblKey::Target_de, -1000.0);
    params().set(DblKey::Target_ra, -1000.0);
    setEnabled(QStringLiteral("GotoLandmarkMenuItem"), false, false);
    setEnabled(QStringLiteral("ClearLandmarkMenuItem"), false, false);
    redraw();
}

void MainCommands::exportFieldMarker()
{
    FieldMarkerExportInput in;
    in.type = params().get(IntKey::Fm_type);
    in.ccd0 = params().get(IntKey::Fm_ccd_0);
    in.focal = params().get(SngKey::Fm_ccd_foc);
    in.sensorX = params().get(SngKey::Fm_ccd_x);
    in.sensorY = params().get(SngKey::Fm_ccd_y);
    in.rotation = params().get(SngKey::Fm_ccd_rot);
    const chart::ChartView v = targets.view ? targets.view() : chart::ChartView{};
    in.centreRa = v.SkyCentreRA;
    in.centreDe = v.SkyCentreDE;
    const QString line = FieldMarkerFrameLine(in);
    if (line.isEmpty())
        return;
    if (!targets.setClipboardText) {
        unwired(QStringLiteral("ExportFieldMarkerMenuItem"));
        return;
    }
    targets.setClipboardText(line);
    m_ctx.messages->MsgInfoRes(8437);
}

void MainCommands::fieldCommand()
{
    if (params().get(IntKey::Field_integrate) == 1 && params().get(IntKey::Control_pannel) == 1)
        call(QStringLiteral("FieldMenuItem"), targets.focusSidePanelField);
    else
        call(QStringLiteral("FieldMenuItem"), targets.showFieldWindow);
}

void MainCommands::findCommand()
{
    if (params().get(IntKey::Find_integrate) == 1 && params().get(IntKey::Control_pannel) == 1)
        call(QStringLiteral("FindMenuItem"), targets.focusQuickSearch);
    else
        call(QStringLiteral("FindMenuItem"), targets.showFindWindow);
}

void MainCommands::OpenHelpContext(int context)
{
    std::function<int(const QString &)> open = targets.shellOpen;
    if (!open)
        open = [this](const QString &t) {
            return core::ShellOpen(t, [this](const QString &reason) { m_ctx.messages->MsgText(reason, 0); });
        };
    OpenHelp(context, m_ctx.programFolder(), open, *m_ctx.messages);
}

} // namespace qor::app

namespace qor::app {

QString ConfigurationDialogFilter(const core::UiTexts &texts)
{
    // The table's filters read "caption|pattern"; Qt wants "caption (pattern)" and lists
    // the patterns in the caption already.
    QStringList out;
    for (int n : {948, 949}) {
        const QString t = texts.text(n);
        out << t.section(QLatin1Char('|'), 0, 0);
    }
    return out.join(QStringLiteral(";;"));
}

void RemoveDefaultConfigurationImages(const QDir &workFolder)
{
    QDir images(workFolder.filePath(QStringLiteral("backimg/qor_default")));
    if (!images.exists())
        return;
    for (const QString &name : images.entryList({QStringLiteral("Img*")}, QDir::Files))
        images.remove(name);
    workFolder.rmdir(QStringLiteral("backimg/qor_default"));
}

} // namespace qor::app
