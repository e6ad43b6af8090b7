#pragma once
// The asteroid and comet element database in the running program: the one ACrepository (on
// the element table that the orbit view, the picking and the command socket read), vur.ac
// loaded at start-up, the positions computed with each chart computation while Solsys_ac is
// 1, the asteroid and comet layer of the chart and the trajectory points it leaves for the
// picking. Window openers are hooks the service fills itself: one found unset is said as a
// fault of the program ("Erreur interne").
#include "chart/elements/acdrawing.h"
#include "core/secretstore.h"
#include "core/wiring/hookslot.h"
#include "core/wiring/servicecontext.h"
#include "elements/acnamesearch.h"
#include "elements/acpositions.h"
#include "elements/acrepository.h"
#include "elements/elementimport.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <memory>

namespace qor::chart {
class ChartEngine;
struct PainterHooks;
} // namespace qor::chart

namespace qor::core {
class MessageSink;
}

namespace qor::elements {

class ElementWindow;
class ImportDialog;

class ElementDatabaseService {
public:
    // What the service calls in the rest of the program.
    struct Links {
        // The planetary theory's file, for the positions.
        std::function<QString()> theoryPath;
        // Whether the computer reaches the Internet (unset: it does).
        std::function<bool()> internetConnected;
        // The number of positions the last computation gave.
        std::function<void(std::int32_t count)> positionsComputed;
        // The boxes of a run that nobody watches (the batch update of the start argument).
        std::function<std::unique_ptr<core::MessageSink>()> headlessSink;
        // The start's notice window: shown with a text, hidden with an empty one.
        std::function<void(const QString &text)> notice;
    };
    // The hooks it answers.
    struct Entries {
        core::HookSlot<void()> loadToolAC; // the start-up step that makes the element window hidden
    };

    // `painterHooks` takes the asteroid and comet layer of the chart drawing; `table` is the
    // element table the orbit view, the picking and the command socket read.
    ElementDatabaseService(const core::ServiceContext &context, chart::ChartEngine &engine,
                           chart::PainterHooks &painterHooks, core::OrbitalElementTable &table, Links links);

    void wire(const Entries &entries);

    elements::ACrepository &repository() { return m_repository; }
    // The records whose position failed, each named once per run (chart and mount alike).
    elements::PositionFailureReport &positionFailures() { return m_positionFailures; }
    elements::ElementImport &import() { return m_import; }
    // The trajectory points drawn at the last drawing (the picking reads them).
    const chart::ACTrajectoryPointTable &trajectoryPoints() const { return m_points; }
    // Reads vur.ac of the work folder again (the default configuration replaced it): the
    // table, both kinds' filters and the element window's list follow the file.
    void reload();
    // Positions of the chosen kind (1 asteroids, 0 comets, 2 both) at the chart instant.
    elements::ACPositionRun updatePositions(std::int16_t kind);
    // What the chart computation gives the position computation.
    elements::ACComputeInputs computeInputs() const;
    // The quick search's asteroids and comets (pass 0 equal names, 1 contained names).
    bool searchByName(const QString &lowerText, int pass, double &ra, double &dec);

    // Window openers, set by the service itself as it is built; one found unset is said as a
    // fault of the program with the caption.
    struct Openers {
        std::function<void()> elementWindow;     // fmToolAC
        std::function<void()> importDialog;      // 12.104
        std::function<void()> autoImport;        // fmToolACautoImport
        std::function<void()> batchUpdate;       // fmToolACupdate
    } openers;
    void open(const std::function<void()> &opener, const QString &caption);
    // "ToolACMenuItem" and the tool-bar key "actool" show the element window; false for any
    // other entry.
    bool command(const QString &entry);

    // The batch update of the element files as the start argument "/update_orbel" runs it:
    // its messages go to standard error; 0 when every step ran, else 1.
    int runBatchUpdateHeadless();

    // Runs the ephemeris script with arguments and a time-out (seconds); its first line.
    std::function<QString(const QStringList &arguments, float timeoutSeconds)> runEphemerisScript;
    // Rows of the element window's list, for the closing legend of a computation.
    std::function<std::int32_t()> listRowCount;
    // The date and time dialog opened on a Julian day (the element editor's date pictures).
    std::function<std::optional<double>(double julianDay)> pickDate;
    // UpdateMainWindowVisibility for the element window (window 7): -1 closing, 0 its switch.
    std::function<void(int mode)> mainWindowVisibility;
    // The element window (made hidden at start-up when there is a screen), or null.
    elements::ElementWindow *window() const;
    // Set to -1 (asteroid list, comet list) each time the element window rebuilds its list;
    // the ephemeris window rebuilds its own lists while they are set.
    std::array<std::int16_t, 2> EphemerisListsStale{0, 0};

private:
    void makeWindow();
    // The start-up step that loads the tool: vur.ac read and filtered, once a run.
    void readAtStart();

    core::ServiceContext m_ctx;
    chart::ChartEngine &m_engine;
    Links m_links;
    elements::ElementProgress m_progress;
    elements::ACrepository m_repository;
    elements::ElementImport m_import;
    chart::ACTrajectoryPointTable m_points;
    elements::ACNameIndex m_names;
    bool m_overflowPending = false;
    // Records whose position failed, named once per run (every chart refresh computes them).
    elements::PositionFailureReport m_positionFailures;
    QPointer<QWidget> m_window;
    bool m_readAtStart = false; // vur.ac read by the start-up step that loads the tool
    std::int16_t m_autoImportDone = 0; // AutoImportDone of the last automatic import
    bool m_importDataReady = false;    // ImportDataReady of the last import dialog
    elements::ImportDialog *m_importDialog = nullptr; // the import dialog while it is open
    QPointer<QWidget> m_batchWindow; // fmToolACupdate, made at its first opening
    // FTP passwords of the import: in the desktop's secret service, never in qor.ini.
    core::SecretStore m_secrets;
};

} // namespace qor::elements
