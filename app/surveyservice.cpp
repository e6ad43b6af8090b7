#include "app/surveyservice.h"

#include "app/application.h"
#include "app/commands/maincommands.h"
#include "app/hookfill.h"
#include "app/mainwindow.h"
#include "app/pictureservice.h"
#include "app/services.h"
#include "elements/elementtransfer.h"
#include "images/picturemodel.h"
#include "images/windows/picturewindow.h"
#include "options/versioncheck.h"
#include "surveys/windows/surveywindow.h"

#include <QMessageBox>

namespace qor::app {

SurveyService::SurveyService(Application &app, ProgramServices &services) : m_app(app), m_services(services) {}

SurveyService::~SurveyService()
{
    delete m_window.data();
}

surveys::SurveyWindow &SurveyService::window()
{
    if (!m_window) {
        surveys::SurveyWindowHooks h;
        Application &app = m_app;
        ProgramServices &services = m_services;
        h.download.connectionAvailable = [] { return options::GetInternetConnectionState(); };
        h.download.askYesNo = [&app](int text) {
            return app.messages().sink().ask(core::MessageIcon::Warning, QStringLiteral("DSS"), app.texts().text(text),
                                             core::Yes | core::No, core::Yes) == core::Yes;
        };
        h.download.transfer = [](const core::TransferRequest &r, std::atomic<bool> &cancel,
                                 const std::function<void(std::int64_t)> &progress) {
            return elements::RunTransferWhileEventsRun(r, cancel, progress);
        };
        h.download.load = [&services](int type, const QString &path, const QString &title, int destination,
                                      int fitCode) {
            PictureService &picture = services.picture();
            images::PictureModel &model = picture.model();
            if (destination == 0)
                picture.ShowImageProcessing();
            model.state().ChartMatchStatus = std::int16_t(fitCode);
            if (model.LoadImageFile(type, path, title, destination, -1, 0, QString(), 0, 0, 0) && destination == 0)
                picture.window().refresh(true);
        };
        h.chartField = [&services] {
            const chart::ChartView &v = services.engine().view();
            return std::pair<float, float>{v.FieldWidth, v.FieldHeight};
        };
        m_window = new surveys::SurveyWindow(m_app.params(), m_app.messages(), m_app.texts(), m_app.state().WorkFolder,
                                             std::move(h), m_app.mainWindow());
    }
    return *m_window;
}

void SurveyService::ShowSurvey(int mode)
{
    surveys::SurveyWindow &w = window();
    if (mode == -1) {
        w.RequestCurrentField();
        return;
    }
    w.show();
    w.raise();
    w.activateWindow();
}

void SurveyService::wire()
{
    if (MainWindow *w = m_app.mainWindow()) {
        CommandTargets &t = w->commands().targets;
        FillUnsetHook(t.dss, [this](int mode) { ShowSurvey(mode); });
    }
}

} // namespace qor::app
