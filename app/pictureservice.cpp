/*
 * Builds the picture window, its image model and the image analysis window on demand, and ties
 * them by callbacks to the chart, the mount, the background images and the observing tools. Making
 * either window calls model() first, so the model is there before a window works on it. The chart
 * and mount callbacks look up the program's services when they run and do nothing without them. An
 * image goes under the chart by way of the model's rendered file, which is flushed before the
 * chart side is given its path.
 */
#include "app/pictureservice.h"

#include "app/application.h"
#include "backimages/wiring/backimagesservice.h"
#include "app/mainwindow.h"
#include "images/picturemodel.h"
#include "images/windows/cameratab.h"
#include "images/windows/picturewindow.h"
#include "observing/wiring/observingservice.h"
#include "observing/focussession.h"
#include "astrometry/platesolver.h"
#include "astrometry/windows/imageanalysiswindow.h"
#include "core/folders.h"

#include "app/commands/maincommands.h"
#include "app/services.h"
#include "chart/layers/backgroundimages.h"
#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"

#include <QDir>
#include <QFile>
#include "output/printtarget.h"

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace qor::app {

PictureService::PictureService(Application &app) : m_app(app) {}

// The windows go first: the picture window works on the model, which m_model releases only after
// this body has run. Both are QPointers, so a window already deleted by its parent reads as null
// here and the delete does nothing.
PictureService::~PictureService()
{
    delete m_analysis.data();
    delete m_window.data();
}

// Made at the first call and kept until the service ends. The folders and the start mode are read
// from the application state at that moment, so they must be set before anything asks for the
// model.
images::PictureModel &PictureService::model()
{
    if (!m_model) {
        const AppState &s = m_app.state();
        m_model = std::make_unique<images::PictureModel>(
            m_app.messages(), m_app.params(),
            images::PictureEnvironment{s.WorkFolder, s.ProgramFolder, s.StartMode, 20000});
        // Qt stacks override cursors: each call with true needs its own call with false, otherwise
        // the wait cursor stays on for the whole program.
        m_model->busy = [](bool on) {
            if (on)
                QApplication::setOverrideCursor(Qt::WaitCursor);
            else
                QApplication::restoreOverrideCursor();
        };
    }
    return *m_model;
}

// Makes the window if there is none yet, but does not show it.
void PictureService::RefreshPicture()
{
    window().refresh(true);
}

// Returns the one picture window, built and wired at the first call and left hidden. If its parent
// has deleted it, the QPointer is null again and the next call builds a new one.
images::PictureWindow &PictureService::window()
{
    if (!m_window) {
        // A tool window of the main window; alone (start mode 1) it is the program's window.
        QWidget *parent = m_app.state().StartMode == 1 ? nullptr : m_app.mainWindow();
        m_window = new images::PictureWindow(model(), m_app.texts(), parent);
        // Closing only hides the window, so its hooks and its displayed image are still there when
        // it is shown again.
        m_window->setAttribute(Qt::WA_DeleteOnClose, false);
        const float tpp = m_app.constants().ScreenTwipsPerPixelX;
        m_window->setTwipsPerPixel(tpp);
        // The main window is looked up at each message because there may be none, as when the
        // picture window runs alone.
        m_window->status = [this](int code) {
            if (MainWindow *w = m_app.mainWindow())
                w->status().SetStatusText(code);
        };
        // Forwarded at call time, not copied, so the service's own showPageSetup and openPrinter
        // may be assigned after the window is made. Unset, they answer false and a null printer.
        m_window->showPageSetup = [this] { return showPageSetup && showPageSetup(); };
        m_window->openPrinter = [this]() -> std::unique_ptr<output::PrintTarget> {
            return openPrinter ? openPrinter() : nullptr;
        };
        m_window->mainWindowVisible = [this] {
            MainWindow *w = m_app.mainWindow();
            return w && w->isVisible();
        };
        // Moves the chart to the given position and keeps its present field width and height. The
        // view is set before the redraw is requested, so the redraw uses the new centre.
        m_window->centreChart = [this](double ra, double de) {
            ProgramServices *services = m_app.services();
            if (!services)
                return;
            chart::ChartEngine &engine = services->engine();
            const chart::ChartView &v = engine.view();
            engine.SetView(float(ra), float(de), v.FieldWidth, v.FieldHeight);
            m_app.RequestChartRedraw();
            if (MainWindow *w = m_app.mainWindow())
                w->activateWindow();
        };
        m_window->imageBackRequested = [this] { layUnderChart(); };
        m_window->syncTelescope = [this](double ra, double de) {
            if (ProgramServices *services = m_app.services())
                services->mount().control().SyncTelescopeTo(ra, de);
        };
        // The flush comes first: the slot is replaced from the file named by Image_path, which
        // must hold the latest rendering.
        m_window->updateImageBackRequested = [this](int slot) {
            model().renderer().flush();
            if (ProgramServices *services = m_app.services())
                services->backImages().ReplaceFromPicture(slot, m_app.params().get(core::StrKey::Image_path));
        };
        // The geometry kept in twips; a position off the screen comes back to its edge.
        const core::ParamStore &p = m_app.params();
        const QScreen *screen = QApplication::primaryScreen();
        const QRect avail = screen ? screen->geometry() : QRect(0, 0, 1920, 1080);
        // Stored twips divided by twips per pixel: 28500 at 15 twips per pixel gives 1900. On a
        // screen 1920 wide the limit is 1824, so this window comes back at 0, while one stored at
        // 1800 pixels stays there. Negative values also become 0.
        int left = int(p.get(core::SngKey::Picture_left) / tpp);
        int top = int(p.get(core::SngKey::Picture_top) / tpp);
        if (left < 0 || left > 0.95 * avail.width())
            left = 0;
        if (top < 0 || top > 0.95 * avail.height())
            top = 0;
        const int width = int(p.get(core::SngKey::Picture_width) / tpp);
        const int height = int(p.get(core::SngKey::Picture_height) / tpp);
        // Both sizes must pass, otherwise the window keeps its default size. A stored width of
        // 3000 twips at 15 per pixel is exactly 200 and is not applied; this also covers settings
        // that are still zero.
        if (width > 200 && height > 150)
            m_window->resize(width, height);
        m_window->move(left, top);
        m_window->closed = [this] {
            if (m_app.state().StartMode != 1)
                return;
            // Alone, the picture window is the program: closing it ends Qor as the main
            // window's close does (settings saved).
            QPointer<QWidget> main = m_app.mainWindow();
            // Run from the event loop once the present close event has been handled, so that the
            // main window is not closed and the program not ended from inside it. The guarded
            // pointer covers a main window that disappears in between.
            QTimer::singleShot(0, [main] {
                if (main)
                    main->close();
                QCoreApplication::quit();
            });
        };
        m_app.toolWindows().registerWindow(QStringLiteral("fmPicture"), m_window);
        // Must follow the assignment of m_window, since the wiring returns at once without a
        // window.
        wireObservingTools();
    }
    return *m_window;
}

// Fills the hooks by which the focus tool and the camera tab reach the observing service. The
// lambdas hold that service by reference, so it has to outlive their use. The focus hook is set
// before the test for a camera tab and works without one.
void PictureService::wireObservingTools()
{
    ProgramServices *services = m_app.services();
    if (!services || !m_window)
        return;
    observing::ObservingService &observing = services->observing();
    // The focus tool on the displayed image and the last star measured.
    m_window->startFocusTool = [&observing](const QString &path, const images::PictureWindow::StarSelection &star,
                                            int low, int high) {
        return observing.StartFocusTool(path, observing::StarWindow{star.x1, star.y1, star.x2, star.y2},
                                        observing::FocusFigure(star.fwhmX, star.fwhmY), low, high);
    };
    images::CameraTab *tab = m_window->cameraTab();
    if (!tab)
        return;
    // The camera tab's log, its two shared buttons, its countdown and its options.
    observing::AcquisitionLogWindow &info = observing.acquisitionWindow();
    tab->hooks.log = [&observing](const QString &line) { observing.acquisitionLog().AddAcquisitionLog(line); };
    tab->hooks.setAction = [&observing](int button, int mode, const QString &caption) {
        observing.acquisitionWindow().setAction(button, std::int16_t(mode), caption);
    };
    // The button is found by its object name: if cmdAction2 is renamed in the log window, this
    // hook silently does nothing.
    tab->hooks.enableAction2 = [&observing](bool on) {
        if (auto *b = observing.acquisitionWindow().findChild<QPushButton *>(QStringLiteral("cmdAction2")))
            b->setEnabled(on);
    };
    tab->hooks.setKingTimer = [&observing](const QString &text) { observing.acquisitionWindow().setKingTimer(text); };
    // Hands over the picture window's frame and the camera tab's command area as the zones to keep
    // clear; an empty rectangle stands in when either is gone.
    tab->hooks.showInfoWindow = [&observing, this] {
        observing.acquisitionWindow().showClearOf(m_window ? m_window->frameGeometry() : QRect(),
                                                  m_window && m_window->cameraTab() ? m_window->cameraTab()->commandArea()
                                                                                    : QRect());
    };
    tab->hooks.showOptions = [&observing] { observing.ShowAcquisitionOptions(); };
    // Qt drops this connection by itself when the log window or the tab is destroyed.
    QObject::connect(&info, &observing::AcquisitionLogWindow::actionPressed, tab, &images::CameraTab::actionPressed);
    // The window's idle roles: copy the log, close.
    info.setAction(1, 2, m_app.texts().text(6302));
    info.setAction(2, 6, m_app.texts().text(6312));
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
        QWidget *parent = m_app.state().StartMode == 1 ? nullptr : m_app.mainWindow();
        // The name "x" is a throwaway: only the folder part of the model's work path is kept and
        // given to the window.
        auto *w = new astrometry::ImageAnalysisWindow(m_app.texts(), m_app.params(), m_app.messages(),
                                                      QFileInfo(model().workFile("x")).path(), parent);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->engineInstalled = [] { return astrometry::IsSolverInstalled(); };
        // A result to view opens in the picture window, which is made if needed and loaded as FITS
        // after being shown.
        w->viewImage = [this](const QString &path, const QString &title) {
            images::PictureWindow &pw = window();
            pw.show();
            pw.raise();
            pw.loadImage(images::FitsImage, path, title);
        };
        const core::ParamStore &p = m_app.params();
        const float tpp = m_app.constants().ScreenTwipsPerPixelX;
        const QScreen *screen = QApplication::primaryScreen();
        const QRect avail = screen ? screen->geometry() : QRect(0, 0, 1920, 1080);
        // Same rule as for the picture window: a corner left of or above the screen, or beyond 95
        // % of it, goes back to 0. Only the position is restored here, not the size.
        int left = int(p.get(core::SngKey::Imaa_left) / tpp), top = int(p.get(core::SngKey::Imaa_top) / tpp);
        if (left < 0 || left > 0.95 * avail.width())
            left = 0;
        if (top < 0 || top > 0.95 * avail.height())
            top = 0;
        w->move(left, top);
        w->closed = [this] {
            if (!m_analysis)
                return;
            const float t = m_app.constants().ScreenTwipsPerPixelX;
            // A minimized or maximized window has no useful position, so the last normal one stays
            // in the settings. Pixels are turned back into twips to match the division done on
            // opening.
            if (!m_analysis->isMinimized() && !m_analysis->isMaximized()) {
                m_app.params().set(core::SngKey::Imaa_left, float(m_analysis->x() * t));
                m_app.params().set(core::SngKey::Imaa_top, float(m_analysis->y() * t));
            }
        };
        m_analysis = w;
        m_app.toolWindows().registerWindow(QStringLiteral("fmImageAnalysis"), w);
    }
    m_analysis->show();
    m_analysis->raise();
    m_analysis->activateWindow();
}

void PictureService::ShowImageProcessing()
{
    // Read before window() and showWindow(), which would make the answer always true.
    const bool wasShown = m_window && m_window->isVisible();
    images::PictureWindow &w = window();
    showWindow();
    const images::DisplayedImageState &s = model().state();
    // Shown again after a close: the remembered image comes back.
    if (!wasShown && s.LastLoadType > 0 && model().picture().isNull() == false) {
        w.refresh(true);
    } else if (!wasShown && s.LastLoadType > 0 && !s.LastLoadPath.isEmpty()) {
        // Cleared before the load, because layUnderChart() refuses an image whose status is not 0.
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

// Stops without services or a window. The user may also cancel at the field question, and then the
// background table is left unchanged.
void PictureService::layUnderChart()
{
    ProgramServices *services = m_app.services();
    images::PictureModel &m = model();
    if (!services || !m_window)
        return;
    // An image fetched for another field (set by the sky-survey download) stays here.
    if (m.state().ChartMatchStatus != 0) {
        m_window->activateWindow();
        return;
    }
    // The background table copies the rendered BMP and keeps the PIC: both written first.
    m.renderer().flush();
    core::ParamStore &p = m_app.params();
    if (p.get(core::IntKey::Map_field) != 1) {
        const core::MessageButton answer = m_app.messages().sink().ask(
            core::MessageIcon::Warning, m_app.texts().text(5254), m_app.texts().text(5253),
            core::Yes | core::No | core::Cancel, core::No);
        // Cancel gives up, Yes runs the field view command first, and No goes on with the chart as
        // it is.
        if (answer == core::Cancel)
            return;
        if (answer == core::Yes && m_app.mainWindow())
            m_app.mainWindow()->commands().run(QStringLiteral("DisplayFieldViewMenuItem"));
    }
    // Read after the command above, which may have changed the field, because the image is sized
    // from this width and height.
    const chart::ChartView &v = services->engine().view();
    double width = 0, height = 0;
    // Turns the image's pixel size and the chart's field into the width and height on the chart,
    // returned in the last two arguments. The PIC path is passed on only when the threshold
    // controls are in use; otherwise an empty string goes in its place.
    images::BackgroundSizeOnChart(m.image().Width, m.image().Height, v.FieldWidth, v.FieldHeight, width, height);
    // The rendered picture is rewritten by the next rendering: the table keeps its own copy
    // in the cache folder, with the PIC source for a later edit.
    services->backImages().AddFromPicture(m.title(), p.get(core::StrKey::Image_path),
                                          m.controls().thresholds ? m.state().PicFilePath : QString(),
                                          float(width), float(height));
    m_window->activateWindow();
}

// Lets a caller test for the window without making it, as window() would.
bool PictureService::hasWindow() const
{
    return m_window != nullptr;
}

// Reads the model only if it already exists, so asking for the size does not create one.
std::pair<int, int> PictureService::ImageSize() const
{
    if (!m_model)
        return {0, 0};
    return {m_model->image().Width, m_model->image().Height};
}

} // namespace qor::app
