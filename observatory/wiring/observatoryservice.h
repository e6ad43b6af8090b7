#pragma once
// The remote-observatory console of the program: made on first use, opened by the menu entry
// and by the start argument "/tarv"; its passwords come from the desktop's secret service,
// its remote mount is drawn as the chart's telescope marker.
#include "core/http.h"
#include "core/secretstore.h"
#include "core/settings/paramkeys.h"
#include "core/wiring/servicecontext.h"
#include "observatory/console/allskyexposure.h"
#include "observatory/console/consolechart.h"
#include "observatory/link/imagesessions.h"
#include "observatory/programs/positions.h"
#include "observatory/windows/programeditorwindow.h"
#include "observatory/windows/tarvoptionsdialog.h"
#include "observatory/windows/tarvoptionsmodel.h"
#include "observatory/windows/tarvwindow.h"

#include <QPointer>
#include <QSet>

#include <functional>
#include <vector>

namespace qor::chart {
class ChartEngine;
}
namespace qor::info {
struct DateTimeExchange;
}
namespace qor::obslist {
class ObservationListService;
}
namespace vur {
struct ChartObject;
}

namespace qor::observatory {

class ObservatoryService {
public:
    // What the service calls in the rest of the program.
    struct Links {
        // The console is the program (start argument "/tarv"): no main window behind it, its
        // close ends the run.
        std::function<bool()> consoleAlone;
        // The chart's date follows the PC clock.
        std::function<void()> usePcClock;
        // The date and time dialog; false when it could not be shown.
        std::function<bool(info::DateTimeExchange &)> editDateTime;
        // The object identified on the chart; null when there is none.
        std::function<const vur::ChartObject *()> currentObject;
        // The console's "window alone" switch was clicked (window 8): the main window is
        // hidden or shown again.
        std::function<void()> windowAloneClicked;
        // The tool bar's toggles follow the settings again (-1: the field map was chosen).
        std::function<void(int flag)> updateToolBarToggles;
        // The chart drawing's marks of the program's positions, set once the editor exists.
        std::function<void(std::function<std::vector<ProgramPositionMark>()>)> setPositionMarks;
        // The observation list the program's time table fills.
        obslist::ObservationListService &observationList;
        // The site the observatory's mount reports, when the user takes it for the chart: the
        // predefined location of that name chosen (false when the list has none), or the
        // longitude (degrees, west positive) and latitude (degrees) set; the chart follows.
        std::function<bool(const QString &name)> selectLocation = {};
        std::function<void(double westLongitude, double latitude)> setSiteDegrees = {};
    };

    ObservatoryService(const core::ServiceContext &context, chart::ChartEngine &engine, Links links);
    ~ObservatoryService();

    void ShowConsole();
    // The observation-program editor (fmTarvObservationProgram), loaded at its first showing
    // and again after the system closed it.
    void ShowProgramEditor();
    ProgramEditorWindow *programEditor() const { return m_programEditor; }
    // The program's time table into the observation list, shown on the night's date.
    void ProgramTimeTable(const ObservationProgram &program);
    TarvWindow &window();
    bool hasWindow() const { return m_window != nullptr; }
    // "Options TARV", modal over the console, on `page` when above 0.
    void ShowOptions(int page = -1);
    TarvOptionsDialog &optionsDialog();
    // The webcam and all-sky FTP sessions of the console's camera commands.
    ImageSessions &imageSessions();
    // The Sun's and the Moon's topocentric altitudes (degrees) and the Moon's signed
    // illumination at the PC clock's instant, for the all-sky camera's exposures.
    std::function<AllSkySky()> allSkySky;

private:
    QString credential(core::StrKey key);
    void setCredential(core::StrKey key, const QString &value);
    QStringList publicAddressServices() const;
    void drawRemoteMarker(double ra, double dec, int image);
    ConsoleChartHooks consoleChart();

    core::ServiceContext m_ctx;
    chart::ChartEngine &m_engine;
    Links m_links;
    core::SecretStore m_secrets;
    core::RestClient m_rest;
    bool m_sessionOnlySaid = false;
    QPointer<TarvWindow> m_window;
    std::unique_ptr<TarvOptionsModel> m_optionsModel;
    std::unique_ptr<ImageSessions> m_imageSessions;
    QPointer<TarvOptionsDialog> m_options;
    QPointer<ProgramEditorWindow> m_programEditor;
    // Credentials set in this run: read back from the store, never from a legacy setting.
    QSet<int> m_credentialsSet;
};

} // namespace qor::observatory
