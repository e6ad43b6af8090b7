#pragma once
// The remote-observatory console of the program: made on first use, opened by the menu entry
// and by the start argument "/tarv"; its passwords come from the desktop's secret service,
// its remote mount is drawn as the chart's telescope marker.
#include "core/http.h"
#include "core/secretstore.h"
#include "core/settings/paramkeys.h"
#include "observatory/console/consolechart.h"
#include "observatory/link/imagesessions.h"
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
    observatory::TarvWindow &window();
    bool hasWindow() const { return m_window != nullptr; }
    // "Options TARV", modal over the console, on `page` when above 0.
    void ShowOptions(int page = -1);
    observatory::TarvOptionsDialog &optionsDialog();
    // The webcam and all-sky FTP sessions of the console's camera commands.
    observatory::ImageSessions &imageSessions();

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
    // Credentials set in this run: read back from the store, never from a legacy setting.
    QSet<int> m_credentialsSet;
};

} // namespace qor::app
