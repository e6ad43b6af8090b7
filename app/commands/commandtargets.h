#pragma once
// What the main window's commands call in the rest of the program: one function per
// service or window. The program's own services fill the members that exist; a subsystem
// built later fills its member with one assignment. A command whose member is still empty
// tells the user, with the entry's caption, that it is not available yet.
#include "chart/fieldmarkers/fieldmarkersettings.h"
#include "chart/view/chartview.h"

#include <QImage>
#include <QPointF>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

namespace qor::app {

// The common Open and Save dialogs.
struct FileDialogRequest {
    QString title;
    QString filter;      // Qt filter list, entries separated by ";;"
    QString initialDir;  // empty: the dialog's own default
};

struct CommandTargets {
    // Chart state and refreshes.
    std::function<void(std::int16_t recentre, std::int16_t recordInHistory)> refreshChart;
    std::function<void()> requestChartRedraw;
    std::function<void(std::int16_t recordInHistory, std::int16_t fieldOnly)> computeChart;
    std::function<void()> setProjectionScaleToPicture;
    std::function<void(float aspect)> setAspectFactor;
    std::function<chart::ChartView()> view;
    std::function<void(float ra, float de, float width, float height)> setView;
    std::function<void(bool zoomIn)> zoom;
    std::function<void()> previousField;
    std::function<void()> nextField;
    std::function<void(float field)> setFieldSize;
    std::function<bool()> validateView;
    std::function<void()> resetViewHistory;
    std::function<void()> updateLegendTexts;
    std::function<chart::FieldMarkerSizes()> fieldMarkerSizes;
    std::function<std::int16_t(std::int16_t catalogueCode)> checkStarCatalogueFolder; // -1 usable, 0 not
    std::function<QImage()> chartImage;
    std::function<void()> usePcClockDate;

    // Chart interaction.
    // Which input holds the keyboard (1 the chart); unset: the commands' own KeyboardTarget.
    std::function<std::int16_t()> keyboardTarget;
    // The chart picture takes the keyboard (the tool-bar buttons do it before they act).
    std::function<void()> chartTakesKeyboard;
    std::function<void(int keyCode, int shift)> formKeyDown;
    // A character typed on the chart; false when no command has that character.
    std::function<bool(QChar c)> formKeyPress;
    std::function<void(int code, QPointF point)> executeChartAction;
    std::function<void()> prepareSidePanel;
    std::function<void()> arrangeLegends;
    std::function<void(bool changeMain, bool changeSecondary)> positionToolBars;
    std::function<void()> focusSidePanelField;
    std::function<void()> focusQuickSearch;
    std::function<void(bool visible)> setMoonPhaseVisible;
    std::function<void()> stopFastPlanetTimer;
    std::function<void(bool enabled)> setTextBoxesForView; // txtRot state of UpdateToolBarToggles

    // Files, settings, printing and exit.
    std::function<QString(const FileDialogRequest &)> openFileDialog;
    std::function<QString(const FileDialogRequest &)> saveFileDialog;
    std::function<void(const QString &path, bool restart, bool askSummerTime)> loadConfiguration;
    std::function<bool(const QString &path)> saveConfiguration;
    std::function<void()> updateVariablesBeforeSaving;
    std::function<void()> reloadElementTable; // after the default configuration's element file
    std::function<void()> printChart;
    std::function<void()> pageSetup;
    std::function<void(bool withoutSaving)> exitProgram;
    std::function<bool(const QImage &)> setClipboardImage;
    std::function<void(const QString &)> setClipboardText;
    std::function<int(const QString &target)> shellOpen;
    std::function<void()> setWaitCursor;
    std::function<void()> restoreCursor;

    // Windows of the File, Edit, Images and Help menus.
    std::function<void()> userCatalogues;
    std::function<void(int mode)> remoteCatalogue; // 0 dialog, -1 load the field at once
    std::function<void()> dynamicCatalogueList;
    std::function<void()> artificialSatellites;
    std::function<void()> exportObjects;
    std::function<void()> showFieldWindow;
    std::function<void()> showFindWindow;
    std::function<void(int mode)> dss; // 0 dialog, -1 the current field at once
    std::function<void()> browseAtlas;
    std::function<void()> userImagesObservations;
    std::function<void()> imageProcessing;
    std::function<void()> imageAnalysis;
    std::function<void()> backgroundImages;
    std::function<void()> productUpgrades;
    std::function<void()> about;

    // View menu.
    std::function<void()> fullScreen;
    std::function<void()> toggleNightVision;
    std::function<void()> toggleTextBuffer;

    // Telescope menu.
    std::function<void()> handController;
    std::function<bool()> telescopeConnected;
    std::function<void()> telescopeConnect;
    std::function<void()> telescopeDisconnect;
    std::function<std::optional<std::pair<double, double>>()> telescopePosition; // RA, DE radians
    std::function<void(bool on)> setContinuousTracking;
    std::function<void()> flipTelescope;
    std::function<void()> observationPlanner;
    std::function<void()> observationScheduler;
    std::function<void()> trackingDriftAnalysis;
    std::function<void()> loadReferenceStars;
    std::function<void()> clearReferenceStars;
    std::function<void()> polarClockPdf;
    std::function<void()> prepointing;
    std::function<void()> remoteObservatory;
    std::function<void(int startTab)> telescopeOptions; // -1 default tab
    std::function<QString(int constellation)> constellationName;
    std::function<int(const QString &name)> constellationIndex; // -1 when none matches
    // The sky position (RA, DE of J2000, radians) of a chart-plane point; none off the sky.
    std::function<std::optional<std::pair<float, float>>(double x, double y)> chartPlaneToSky;
    // A preset's horizontal position (degrees) turned into J2000 RA and DE and its chart
    // point; none when it cannot be placed.
    std::function<std::optional<std::pair<QPointF, std::pair<float, float>>>(double az, double alt)> presetTarget;
    // Preset k (0..4) of the mount: defined flag, name, azimuth and altitude in degrees.
    std::function<void(int k, int &defined, QString &name, double &azimuth, double &altitude)> presetPosition;
    std::function<void(int code, float ra, float de)> setChartActionTarget;
    std::function<void(double x, double y)> setSamplingTarget;
    std::function<std::pair<int, int>()> pictureWindowImageSize;

    // Tools menu.
    std::function<void()> solarSystemTrajectories;
    std::function<void()> asteroidsComets;
    std::function<void()> ephemerides;
    std::function<void()> sunRiseSet;
    std::function<bool()> moonPhasesLoaded;
    std::function<void()> moonPhases;
    std::function<void()> moonPhasesRedraw;
    std::function<void()> planetPositions;
    std::function<void()> planetVisibility;
    std::function<void()> eclipticView;
    std::function<void()> magnitudeHistogram;
    std::function<bool()> openLogbook;
    std::function<void()> logbookWindow;
    std::function<void()> visibilityWindow;
    std::function<void()> fieldMarkers;
    std::function<void()> snapshot;
    // The options dialog, shown modal and filled again from the settings (OptionsFilled 0),
    // opened on a tab (-1 its default).
    std::function<void(int startTab)> options;
    std::function<void()> fileAssociations;
    std::function<void()> toolBarCustomisation;
};

} // namespace qor::app
