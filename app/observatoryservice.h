#pragma once
// The remote-observatory console of the program: made on first use, opened by the menu entry
// and by the start argument "/tarv"; its passwords come from the desktop's secret service,
// its remote mount is drawn as the chart's telescope marker.
#include "core/http.h"
#include "core/secretstore.h"
#include "core/settings/paramkeys.h"
#include "observatory/console/allskyexposure.h"
#include "observatory/console/consolechart.h"
#include "observatory/link/imagesessions.h"
#include "observatory/windows/programeditorwindow.h"
#include "observatory/windows/tarvoptionsdialog.h"
#include "observatory/windows/tarvoptionsmodel.h"
#include "observatory/windows/tarvwindow.h"

#include <QSet>

#include <QPointer>

namespace qor::chart {
class ChartEngine;
}

namespace qor::app {

class Application;
class ChartCommands;

class ObservatoryService {
public:
    ObservatoryService(Application &app, chart::ChartEngine &engine, ChartCommands &commands);
    ~ObservatoryService();

    void ShowConsole();
    // The observation-program editor (fmTarvObservationProgram), loaded at its first showing
    // and again after the system closed it.
    void ShowProgramEditor();
    observatory::ProgramEditorWindow *programEditor() const { return m_programEditor; }
    // The program's time table into the observation list, shown on the night's date.
    void ProgramTimeTable(const observatory::ObservationProgram &program);
    observatory::TarvWindow &window();
    bool hasWindow() const { return m_window != nullptr; }
    // "Options TARV", modal over the console, on `page` when above 0.
    void ShowOptions(int page = -1);
    observatory::TarvOptionsDialog &optionsDialog();
    // The webcam and all-sky FTP sessions of the console's camera commands.
    observatory::ImageSessions &imageSessions();
    // The Sun's and the Moon's topocentric altitudes (degrees) and the Moon's signed
    // illumination at the PC clock's instant, for the all-sky camera's exposures.
    std::function<observatory::AllSkySky()> allSkySky;

private:
    QString credential(core::StrKey key);
    void setCredential(core::StrKey key, const QString &value);
    QStringList publicAddressServices() const;
    void drawRemoteMarker(double ra, double dec, int image);
    observatory::ConsoleChartHooks consoleChart();

    Application &m_app;
    chart::ChartEngine &m_engine;
    ChartCommands &m_commands;
    core::SecretStore m_secrets;
    core::RestClient m_rest;
    bool m_sessionOnlySaid = false;
    QPointer<observatory::TarvWindow> m_window;
    std::unique_ptr<observatory::TarvOptionsModel> m_optionsModel;
    std::unique_ptr<observatory::ImageSessions> m_imageSessions;
    QPointer<observatory::TarvOptionsDialog> m_options;
    QPointer<observatory::ProgramEditorWindow> m_programEditor;
    // Credentials set in this run: read back from the store, never from a legacy setting.
    QSet<int> m_credentialsSet;
};

} // namespace qor::app
