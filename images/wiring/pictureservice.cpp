#include "images/wiring/pictureservice.h"

#include "astrometry/platesolver.h"
#include "astrometry/windows/imageanalysiswindow.h"
#include "chart/compute/chartengine.h"
#include "chart/layers/backgroundimages.h"
#include "core/folders.h"
#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "core/windowplacement.h"
#include "images/picturemodel.h"
#include "images/windows/picturewindow.h"
#include "output/printtarget.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScreen>
#include <QTimer>

namespace qor::images {

PictureService::PictureService(const core::ServiceContext &context, chart::ChartEngine &engine, Links links)
    : m_ctx(context), m_engine(engine), m_links(std::move(links))
{
}

PictureService::~PictureService()
{
    delete m_analysis.data();
    delete m_window.data();
}

images::PictureModel &PictureService::model()
{
    if (!m_model) {
        m_model = std::make_unique<images::PictureModel>(
            m_ctx.messages, m_ctx.params,
            images::PictureEnvironment{m_ctx.workFolder, m_links.programFolder, m_links.startMode(), 20000});
        m_model->busy = [](bool on) {
            if (on)
                QApplication::setOverrideCursor(Qt::WaitCursor);
            else
                QApplication::restoreOverrideCursor();
        };
    }
    return *m_model;
}

void PictureService::RefreshPicture()
{
    window().refresh(true);
}

images::PictureWindow &PictureService::window()
{
    if (!m_window) {
        // A tool window of the main window; alone (start mode 1) it is the program's window.
        QWidget *parent = m_links.startMode() == 1 ? nullptr : m_ctx.windows.mainWindow();
        m_window = new images::PictureWindow(model(), m_ctx.texts, parent);
        m_window->setAttribute(Qt::WA_DeleteOnClose, false);
        const float tpp = m_ctx.windows.twipsPerPixelX();
        m_window->setTwipsPerPixel(tpp);
        m_window->status = [this](int code) {
            if (core::StatusText *status = m_ctx.windows.status())
                status->SetStatusText(code);
        };
        m_window->showPageSetup = [this] { return showPageSetup && showPageSetup(); };
        m_window->openPrinter = [this]() -> std::unique_ptr<output::PrintTarget> {
            return openPrinter ? openPrinter() : nullptr;
        };
        m_window->mainWindowVisible = [this] { return m_ctx.windows.mainWindowVisible(); };
        m_window->centreChart = [this](double ra, double de) {
            const chart::ChartView &v = m_engine.view();
            m_engine.SetView(float(ra), float(de), v.FieldWidth, v.FieldHeight);
            m_ctx.windows.requestChartRedraw();
            if (QWidget *w = m_ctx.windows.mainWindow())
                w->activateWindow();
        };
        m_window->chartObject = [this]() -> std::optional<std::pair<double, double>> {
            return m_links.chartObject ? m_links.chartObject() : std::nullopt;
        };
        m_window->imageBackRequested = [this] { layUnderChart(); };
        m_window->syncTelescope = [this](double ra, double de) { m_links.syncTelescope(ra, de); };
        m_window->updateImageBackRequested = [this](int slot) {
            model().renderer().flush();
            m_links.replaceBackground(slot, m_ctx.params.get(core::StrKey::Image_path));
        };
        // The geometry kept in twips; a position off the screen comes back to its edge.
        const core::ParamStore &p = m_ctx.params;
        const int width = int(p.get(core::SngKey::Picture_width) / tpp);
        const int height = int(p.get(core::SngKey::Picture_height) / tpp);
        if (width > 200 && height > 150)
            m_window->resize(width, height);
        core::RestoreWindowPlace(*m_window, p, core::SngKey::Picture_left, core::SngKey::Picture_top, tpp);
        m_window->closed = [this] {
            if (m_links.startMode() != 1)
                return;
            // Alone, the picture window is the program: closing it ends Qor as the main
            // window's close does (settings saved).
            QPointer<QWidget> main = m_ctx.windows.mainWindow();
            QTimer::singleShot(0, [main] {
                if (main)
                    main->close();
                QCoreApplication::quit();
            });
        };
        m_ctx.windows.registerToolWindow(QStringLiteral("fmPicture"), m_window);
        // The camera tab and the focus tool reach the observing tools.
        if (m_links.wireObservingTools)
            m_links.wireObservingTools(*m_window);
    }
    return *m_window;
}

void PictureService::showWindow()
{
    images::PictureWindow &w = window();
    w.show();
    w.raise();
    w.activateWindow();
}

void PictureService::ShowImageAnalysis()
{
    if (!m_analysis) {
        QWidget *parent = m_links.startMode() == 1 ? nullptr : m_ctx.windows.mainWindow();
        auto *w = new astrometry::ImageAnalysisWindow(m_ctx.texts, m_ctx.params, m_ctx.messages,
                                                      QFileInfo(model().workFile("x")).path(), parent);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->engineInstalled = [] { return astrometry::IsSolverInstalled(); };
        w->viewImage = [this](const QString &path, const QString &title) {
            images::PictureWindow &pw = window();
            pw.show();
            pw.raise();
            pw.loadImage(images::FitsImage, path, title);
        };
        core::RestoreWindowPlace(*w, m_ctx.params, core::SngKey::Imaa_left, core::SngKey::Imaa_top,
                                 m_ctx.windows.twipsPerPixelX());
        w->closed = [this] {
            if (!m_analysis)
                return;
            core::StoreWindowPlace(*m_analysis, m_ctx.params, core::SngKey::Imaa_left, core::SngKey::Imaa_top,
                                   m_ctx.windows.twipsPerPixelX());
        };
        m_analysis = w;
        m_ctx.windows.registerToolWindow(QStringLiteral("fmImageAnalysis"), w);
    }
    m_analysis->show();
    m_analysis->raise();
    m_analysis->activateWindow();
}

void PictureService::ShowImageProcessing()
{
    const bool wasShown = m_window && m_window->isVisible();
    images::PictureWindow &w = window();
    showWindow();
    const images::DisplayedImageState &s = model().state();
    // Shown again after a close: the remembered image comes back.
    if (!wasShown && s.LastLoadType > 0 && model().picture().isNull() == false) {
        w.refresh(true);
    } else if (!wasShown && s.LastLoadType > 0 && !s.LastLoadPath.isEmpty()) {
        model().state().ChartMatchStatus = 0;
        if (model().LoadImageFile(s.LastLoadType, s.LastLoadPath, s.LastLoadTitle, s.LastLoadToBackground, -1, 0,
                                  QString(), 0, 0, 0))
            w.refresh(true);
    }
}

void PictureService::OpenImage(const QString &path)
{
    showWindow();
    window().openFile(path);
}

void PictureService::layUnderChart()
{
    images::PictureModel &m = model();
    if (!m_window)
        return;
    // An image fetched for another field (set by the sky-survey download) stays here; the
    // known reasons are said.
    const int status = m.state().ChartMatchStatus;
    if (status != 0) {
        static constexpr int kReasons[] = {5053, 5052, 5054, 5055}; // statuses 1 to 4
        if (status >= 1 && status <= 4)
            m_ctx.messages.MsgRes(kReasons[status - 1], 1);
        else
            m_window->activateWindow();
        return;
    }
    // The background table copies the rendered BMP and keeps the PIC: both written first.
    m.renderer().flush();
    core::ParamStore &p = m_ctx.params;
    if (p.get(core::IntKey::Map_field) != 1) {
        const core::MessageButton answer = m_ctx.messages.sink().ask(
            core::MessageIcon::Warning, m_ctx.texts.text(5254), m_ctx.texts.text(5253),
            core::Yes | core::No | core::Cancel, core::No);
        if (answer == core::Cancel)
            return;
        if (answer == core::Yes)
            m_ctx.commands.run(QStringLiteral("DisplayFieldViewMenuItem"));
    }
    const chart::ChartView &v = m_engine.view();
    double width = 0, height = 0;
    images::BackgroundSizeOnChart(m.image().Width, m.image().Height, v.FieldWidth, v.FieldHeight, width, height);
    // The rendered picture is rewritten by the next rendering: the table keeps its own copy
    // in the cache folder, with the PIC source for a later edit.
    m_links.addBackground(m.title(), p.get(core::StrKey::Image_path),
                          m.controls().thresholds ? m.state().PicFilePath : QString(), float(width), float(height));
    m_window->activateWindow();
}

bool PictureService::hasWindow() const
{
    return m_window != nullptr;
}

std::pair<int, int> PictureService::ImageSize() const
{
    if (!m_model)
        return {0, 0};
    return {m_model->image().Width, m_model->image().Height};
}

} // namespace qor::images
