#pragma once
// The chart as the main window shows it: the painter and the layer objects that live for
// the whole run, the frame of each drawing built from the chart engine's last computation
// and the program state, the layer hooks of the painter, and what is painted over the
// picture without becoming part of it (the legend block of the "²" key, the blink).
#include "chart/compute/chartengine.h"
#include "chart/fieldmarkers/fieldmarkerdrawing.h"
#include "chart/fieldmarkers/fieldmarkersettings.h"
#include "chart/layers/asterisms.h"
#include "chart/layers/backgroundimages.h"
#include "chart/layers/extendedobjects.h"
#include "chart/layers/legends.h"
#include "chart/layers/overlaymarks.h"
#include "chart/layers/syntheticstars.h"
#include "chart/painter/chartpainter.h"
#include "chart/painter/skycolours.h"
#include "chart/solarsystem/analemma.h"
#include "chart/solarsystem/trajectories.h"
#include "chart/view/vurskytransforms.h"

#include "core/wiring/servicecontext.h"

#include <QImage>
#include <QStringList>
#include <functional>
#include <vector>

namespace qor::chart {

class MainChartSurface;

// The layer objects of the run.
struct ChartLayers {
    chart::AsterismTable asterisms;
    chart::ExtendedObjectTable extendedObjects;
    chart::ExtendedObjectNameList extendedObjectNames;
    chart::ExtendedObjectDrawer extendedObjectDrawer;
    chart::ExtendedObjectSource extendedObjectSource = chart::LibraryExtendedObjectSource();
    chart::SyntheticStars syntheticStars;
    chart::LegendList legends;
    std::vector<chart::BackgroundImageEntry> backgroundImages;
    chart::BackgroundPictureCache backgroundPictures;
    std::vector<chart::PlannerEntryPosition> plannerPositions;
    std::vector<chart::ReferencePoint> referenceStars;
    // 365 points of the ecliptic (J2000, radians) for the ecliptic layer.
    std::vector<float> eclipticRA, eclipticDE;
    // Trajectories and the Sun's analemma: the places kept between drawings and the
    // positions the last drawing recorded for the identification.
    chart::TrajectoryLayer trajectories;
    chart::TrajectoryPointTable trajectoryPoints;
    chart::AnalemmaLayer analemma;
    chart::AnalemmaPointTable analemmaPoints;
};

// 365 points of the ecliptic of J2000 (mean obliquity 23°26'21.406", IAU 2006), one per
// 360/365 degree of longitude from 0.
void FillEclipticPoints(std::vector<float> &ra, std::vector<float> &de);

class ChartDrawing {
public:
    // What each drawing reads of the program besides the settings.
    struct Links {
        // The main window's chart surface (the view-type labels, the field-marker buttons,
        // the picture the legend block is shown over); null before the window exists.
        std::function<MainChartSurface *()> surface;
        // The chart's colours from the user's colour list.
        std::function<ChartColourTable()> colours;
        // The deep-sky filter is on (its indicator on the chart).
        std::function<bool()> deepSkyFilterActive;
        // The names of the eight compass points (N, NE, ... NW) for the horizon; empty:
        // the chart's own.
        std::function<std::array<QString, 8>()> compassNames;
        // The program folder (the legend files of the "²" key).
        std::function<QString()> programFolder;
        // The user catalogues are shown (IsUserCatalogueDisplayed: the display switched on and a
        // catalogue ticked in vur.ucl): asked at every drawing, so that a computation's box that
        // switched them off leaves no mark of them until the next computation.
        std::function<bool()> userCataloguesShown;
    };

    ChartDrawing(const core::ServiceContext &context, ChartEngine &engine, FieldMarkerSizes &sizes, Links links);

    // The paint handler's drawing of the whole chart into the back buffer.
    void draw(QImage &image);
    // The frame a drawing would read now, for the chart print.
    void buildFrameForPrint(chart::ChartFrame &frame) { buildFrame(frame); }
    // Whether the user catalogues are shown (the link; false when it is unset).
    bool userCataloguesShown() const { return m_links.userCataloguesShown && m_links.userCataloguesShown(); }
    // The objects of the last computation that the chart shows (ShownOnChart: inside the field
    // frame on the picture, through the deep-sky filter and the Messier-only option), in list
    // order, the user catalogues' ones when `userCatalogues`: the objects of the chart's field.
    std::vector<vur::ChartObject> shownObjects(bool userCatalogues) const;

    ChartLayers &layers() { return m_layers; }
    chart::ChartPainter &painter() { return m_painter; }
    // Services of each drawing's frame (the solar system replaces the Sun and Moon one).
    chart::PainterServices &services() { return m_services; }
    // The layer hooks handed to each drawing's frame (later layers fill theirs).
    chart::PainterHooks &hooks() { return m_hooks; }
    const chart::FieldMarkerCommandState &fieldMarkerState() const { return m_fieldMarkerState; }
    // Set by the data-folder check at start-up (-1 while the folder is usable).
    std::int16_t DataFolderValid = -1;
    // The projection the chart is drawn with (Equa2XY), for the identification.
    const chart::SkyTransforms &sky() const { return m_sky; }
    // The current object's place (-1000: none) for the identification mark after a drawing.
    std::function<void(double &ra, double &de)> currentObject;
    // The observation list's part of each frame (its count and refreshed flag, the tracks of
    // one drawing asked by its map command); unset: no list.
    std::function<void(chart::ChartFrame &, chart::PainterSettings &)> observationListFrame;
    // Places marked over each screen drawing, J2000 radians: the observation program's target
    // (a square) and focus positions (a cross) while the program editor shows them, each with
    // its sequence's number. Unset or empty: no marks.
    struct PositionMark {
        double ra = 0, de = 0;
        QString label;
        bool focus = false;
    };
    std::function<std::vector<PositionMark>()> positionMarks;

    // The Sun, Moon and planets the trajectories and the analemma take their theory and
    // names from; their places are brought up to date after each chart computation.
    void connectSolarSystem(chart::Solsys &solsys);
    // Computes the trajectories' and the analemma's places when their settings, the
    // instant or the site changed (nothing when they are not shown).
    void updateSolarPaths();

    // Start-up, after the first computation.
    void loadExtendedObjects();
    void loadExtendedObjectNames();

    // The "²" key: the next legend block over the chart until the next drawing.
    void showNextLegend();
    const QStringList &legendLines() const { return m_legendLines; }
    // A repaint of the picture without a new drawing also takes the legend block away.
    void clearLegend() { m_legendLines.clear(); }
    // What the screen shows over the back buffer (legend block, blink); false: nothing.
    bool hasOverlay() const;
    void paintOverlay(QImage &screenCopy);

private:
    void buildFrame(chart::ChartFrame &frame);
    void connectHooks();
    void applyCommandStates();
    void paintPositionMarks(QImage &image);

    core::ServiceContext m_ctx;
    Links m_links;
    chart::ChartEngine &m_engine;
    chart::FieldMarkerSizes &m_sizes;
    chart::ChartPainter m_painter;
    ChartLayers m_layers;
    chart::VurSkyTransforms m_sky;
    chart::PainterSettings m_settings;
    // Settings the layers read besides the painter's, taken once per drawing.
    struct LayerSettings {
        float mapFieldRotation = 0;
        chart::LabelFont markerFont;
        bool toolbarDisplaySecondary = true;
        std::int16_t asterismSize = -1;
        std::int16_t refStarType = 0;
        chart::SyntheticStarSettings synthetic;
        chart::FieldMarkerSettings fieldMarkers;
        QString dataFolder;
        bool starLabelConstellation = true;
    } m_layerSettings;
    chart::PainterHooks m_hooks;
    chart::PainterServices m_services;
    chart::FieldMarkerCommandState m_fieldMarkerState;
    // The computation's objects without the user catalogues' ones, for a drawing while those
    // are not shown.
    std::vector<vur::ChartObject> m_objectsWithoutUsers;
    QStringList m_legendLines;
    bool m_extendedObjectsFailed = false;
    chart::Solsys *m_solsys = nullptr;
    std::array<QImage, chart::SolarBodyCount> m_trajectoryPictures;
    // The last drawing recorded more trajectory positions than the table holds.
    bool m_trajectoryOverflow = false;
};

} // namespace qor::chart
