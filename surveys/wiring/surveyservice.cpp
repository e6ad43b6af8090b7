#include "surveys/wiring/surveyservice.h"

#include "chart/compute/chartengine.h"
#include "core/messages.h"
#include "elements/elementtransfer.h"
#include "images/picturedisplay.h"
#include "images/picturemodel.h"
#include "options/versioncheck.h"
#include "surveys/windows/surveywindow.h"

namespace qor::surveys {

SurveyService::SurveyService(const core::ServiceContext &context, const chart::ChartEngine &engine, Links links)
    : m_ctx(context), m_engine(engine), m_links(std::move(links))
{
}

SurveyService::~SurveyService()
{
    delete m_window.data();
}

SurveyWindow &SurveyService::window()
{
    if (!m_window) {
        SurveyWindowHooks h;
        h.download.connectionAvailable = [] { return options::GetInternetConnectionState(); };
        h.download.askYesNo = [this](int text) {
            return m_ctx.messages.sink().ask(core::MessageIcon::Warning, QStringLiteral("DSS"), m_ctx.texts.text(text),
                                             core::Yes | core::No, core::Yes) == core::Yes;
        };
        h.download.transfer = [](const core::TransferRequest &r, std::atomic<bool> &cancel,
                                 const std::function<void(std::int64_t)> &progress) {
            return elements::RunTransferWhileEventsRun(r, cancel, progress);
        };
        h.download.load = [this](int type, const QString &path, const QString &title, int destination, int fitCode) {
            images::PictureDisplay &picture = m_links.pictures;
            images::PictureModel &model = picture.model();
            if (destination == 0)
                picture.ShowImageProcessing();
            model.state().ChartMatchStatus = std::int16_t(fitCode);
            if (model.LoadImageFile(type, path, title, destination, -1, 0, QString(), 0, 0, 0) && destination == 0)
                picture.RefreshPicture();
        };
        h.chartField = [this] {
            const chart::ChartView &v = m_engine.view();
            return std::pair<float, float>{v.FieldWidth, v.FieldHeight};
        };
        m_window = new SurveyWindow(m_ctx.params, m_ctx.messages, m_ctx.texts, m_ctx.workFolder, std::move(h),
                                    m_ctx.windows.mainWindow());
    }
    return *m_window;
}

void SurveyService::ShowSurvey(int mode)
{
    SurveyWindow &w = window();
    if (mode == -1) {
        w.RequestCurrentField();
        return;
    }
    w.show();
    w.raise();
    w.activateWindow();
}

void SurveyService::wire(const Entries &entries)
{
    entries.dss.answer([this](int mode) { ShowSurvey(mode); });
}

} // namespace qor::surveys
