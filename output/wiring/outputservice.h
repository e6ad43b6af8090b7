#pragma once
// The program's printing-and-export windows on the chart of the running program: the
// object export (fmExport), the polar-clock PDF, the snapshot window (fmPhoto) and the
// options dialog's exported-image options.
#include "core/wiring/hookslot.h"
#include "core/wiring/servicecontext.h"
#include "output/export/objectexport.h"
#include "output/windows/snapshotwindow.h"

#include <QPointer>
#include <QString>
#include <functional>

class QImage;
class QWidget;

namespace qor::core {
class LocationList;
class OrbitalElementTable;
} // namespace qor::core
namespace qor::chart {
class ArtificialSatellites;
class ChartEngine;
class Solsys;
class SolarSystemDrawer;
struct AsterismTable;
struct ExtendedObjectTable;
} // namespace qor::chart

namespace qor::output {

class OutputService {
public:
    // What the chart computation gives the export and the snapshot: the engine (view,
    // objects of the last computation, projection), the Sun, Moon and planets, and their
    // drawer, whose natural-satellite points the main chart's picking searches.
    struct Chart {
        chart::ChartEngine &engine;
        const chart::Solsys &solarSystem;
        chart::SolarSystemDrawer &solarSystemDrawer;
    };
    // What the service calls in the rest of the program.
    struct Links {
        // The tables of the export: asteroids and comets, asterisms, extended objects,
        // artificial satellites; the site list of the polar clock.
        const core::OrbitalElementTable &elements;
        const chart::AsterismTable &asterisms;
        const chart::ExtendedObjectTable &extendedObjects;
        const chart::ArtificialSatellites &satellites;
        const core::LocationList &locations;
        // The system's decimal separator ("" for the comma) and the program's version.
        const QString &decimalSeparator;
        int programVersion = 0;
        // The save dialog of the command table (title, filter, start folder); "" cancelled.
        std::function<QString(const QString &title, const QString &filter, const QString &folder)> saveFileDialog;
        // A file opened by the desktop.
        std::function<void(const QString &path)> shellOpen;
        // The chart's layers, then the solar system, drawn on a snapshot's picture.
        std::function<void(QImage &)> drawChart;
        std::function<void(QImage &)> drawSolarSystem;
        // The interface font of the settings applied to a dialog; the options dialog.
        std::function<void(QWidget *)> applyInterfaceFont;
        std::function<QWidget *()> optionsDialog;
        // The objects of the chart's last computation that the chart shows, in list order.
        std::function<std::vector<vur::ChartObject>()> shownObjects;
    };
    // The hooks it answers.
    struct Entries {
        core::HookSlot<void()> exportObjects;         // File menu
        core::HookSlot<void()> polarClockPdf;         // Tools menu
        core::HookSlot<void()> snapshot;              // tool bar
        core::HookSlot<void()> exportedImageOptions;  // the options dialog's button
    };

    OutputService(const core::ServiceContext &context, Chart chart, Links links);
    ~OutputService();

    // Fills the hooks; without a main window nothing is filled.
    void wire(const Entries &entries);

    // The export's inputs from the last chart computation (`objects` holds what the chart
    // shows of it), the view, the tables and the settings of the running program.
    ExportInputs exportInputs(BandLookup *bands, std::vector<vur::ChartObject> &objects) const;
    // The snapshot window's hooks over the chart engine and the drawing; the main chart's
    // natural-satellite points (what its picking searches) are kept across a snapshot.
    SnapshotHooks snapshotHooks();

private:
    char decimalSeparator() const;
    QString saveBox(const QString &title, const QString &filter, const QString &folder) const;
    void exportObjects();
    void polarClock();
    void showSnapshot();

    const core::ServiceContext &m_context;
    Chart m_chart;
    Links m_links;
    QPointer<SnapshotWindow> m_snapshot;
};

} // namespace qor::output
