/*
 * Makes the observing tools on first use and keeps one prepoint state that the chart computation,
 * the chart drawing and the marker update all share. wire() hangs these on the engine, the
 * drawing, the application and the menu commands; from then on ComputePrepointTrack fills
 * m_prepoint, the draw hook reads it, and UpdatePrepointCurrentTarget moves the marker with it.
 * The windows belong to the main window and are held by guarded pointers, so one that has been
 * destroyed is made again at its next use. The two dialogs and the acquisition log are owned here
 * outright.
 */
#include "app/observingservice.h"

#include "app/application.h"
#include "chart/wiring/chartdrawing.h"
#include "app/chartmouse.h"
#include "app/chartpicture.h"
#include "app/commands/maincommands.h"
#include "app/hookfill.h"
#include "app/mainwindow.h"
#include "app/services.h"
#include "chart/wiring/solarsystemservice.h"
#include "images/imagetypes.h"
#include "images/picturemodel.h"
#include "images/windows/picturewindow.h"
#include "observing/windows/driftwindow.h"
#include "observing/windows/prepointdialog.h"
#include "voz/voz.h"

#include <QFileInfo>
#include <algorithm>

namespace qor::app {

using core::IntKey;
using core::SngKey;
using core::StrKey;

ObservingService::ObservingService(Application &app, ProgramServices &services) : m_app(app), m_services(services) {}

ObservingService::~ObservingService()
{
    // The main window may already have destroyed these as its children; their QPointers are then
    // null and delete does nothing. Those that remain go now, in the destructor's body, while the
    // acquisition log given to its window still exists.
    for (QWidget *w : {static_cast<QWidget *>(m_drift.data()), static_cast<QWidget *>(m_acquisitionWindow.data()),
                       static_cast<QWidget *>(m_focus.data())})
        delete w;
}

observing::AcquisitionLog &ObservingService::acquisitionLog()
{
    if (!m_acquisitionLog)
        m_acquisitionLog = std::make_unique<observing::AcquisitionLog>(m_app.params(), m_app.texts(), m_clock);
    // Tested apart from the log: if the window was destroyed, a new one is made over the same log,
    // so its state is kept.
    if (!m_acquisitionWindow)
        m_acquisitionWindow = new observing::AcquisitionLogWindow(
            {m_app.params(), m_app.messages(), m_app.texts(), *m_acquisitionLog, {}}, m_app.mainWindow());
    return *m_acquisitionLog;
}

observing::AcquisitionLogWindow &ObservingService::acquisitionWindow()
{
    // Called for its side effect: afterwards m_acquisitionWindow is set, which makes the
    // dereference below valid.
    acquisitionLog();
    return *m_acquisitionWindow;
}

void ObservingService::ShowAcquisitionOptions()
{
    if (!m_acquisitionOptions) {
        ProgramServices &services = m_services;
        // Made once and run again at later calls. Its callback repaints the picture window, and
        // does nothing while there is none.
        m_acquisitionOptions = std::make_unique<observing::AcquisitionOptionsDialog>(
            m_app.params(), m_app.messages(), m_app.texts(),
            [&services] {
                if (services.picture().hasWindow())
                    services.picture().window().update();
            },
            m_app.mainWindow());
    }
    m_acquisitionOptions->exec();
}

int ObservingService::StartFocusTool(const QString &imagePath, const observing::StarWindow &window, double figure,
                                     int low, int high)
{
    // The picture functions are handed over only when the window is made. They hold the picture
    // model by reference, so that model has to outlive the focus window, but they fetch its image
    // anew at each call and so follow a newly loaded picture.
    if (!m_focus) {
        images::PictureModel &model = m_services.picture().model();
        observing::FocusPictureInterface pic;
        pic.typeOfExtension = [](const QString &ext) { return int(images::ImageTypeFromExtension(ext)); };
        pic.loadImage = [&model](int type, const QString &path) {
            return model.LoadImageFile(type, path, QFileInfo(path).fileName(), 0, -1, 0, QString(), 0, 0, 0);
        };
        pic.measure = [&model](const observing::StarWindow &w, double &fx, double &fy) {
            const images::PixelImage &im = model.image();
            // Without pixels there is nothing to fit, and fx and fy are left as the caller passed
            // them.
            if (im.Pixels.empty())
                return false;
            double cx = 0, cy = 0, background = 0, intensity = 0;
            voz::Compute_PSF(w.x1, w.y1, w.x2, w.y2, im.data(), im.Width, im.Height, fx, fy, cx, cy, background,
                             intensity);
            // A centre above 0 counts as a star found; background and intensity are needed for the
            // call but dropped.
            return cx > 0;
        };
        pic.renderWindow = [&model](const observing::StarWindow &w, int lo, int hi) {
            const images::PixelImage &im = model.image();
            // The window's bounds are inclusive and count from 1: x1 = 10 and x2 = 20 give 11
            // columns, read from index 9 to 19. Reversed bounds still give an image of one pixel.
            const int width = std::max(1, w.x2 - w.x1 + 1), height = std::max(1, w.y2 - w.y1 + 1);
            QImage out(width, height, QImage::Format_Grayscale8);
            // Equal or reversed thresholds get a span of 1, which avoids a division by zero.
            const double span = hi > lo ? double(hi - lo) : 1.0;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    // Row 0 of the image is its bottom; the thumbnail's top row is the window's top.
                    const double v = (im.at(w.x1 - 1 + x, w.y2 - 1 - y) - lo) / span;
                    // With lo = 100 and hi = 300 a pixel of 200 gives 0.5 and is stored as 127.
                    // Values at or below lo become black, those at or above hi white.
                    out.scanLine(y)[x] = uchar(std::clamp(v, 0.0, 1.0) * 255.0);
                }
            return out;
        };
        m_focus = new observing::FocusWindow(m_app.params(), m_app.messages(), m_app.texts(), std::move(pic),
                                             m_app.mainWindow());
    }
    return m_focus->StartFocusTool(imagePath, window, figure, low, high);
}

void ObservingService::ComputePrepointTrack()
{
    const chart::ChartView &v = m_services.engine().view();
    observing::PrepointProjection projection{v.CentreRA, v.CentreDE, v.LargerField, v.Rotation, v.MirrorBits};
    const core::UiTexts &t = m_app.texts();
    // The track is computed for the projection of the current view, so it has to be computed again
    // when the centre, field, rotation or mirroring changes; the engine's hook set in wire() does
    // this.
    observing::ComputePrepointTrack(observing::PrepointSettings::fromStore(m_app.params()), m_app.site(), projection,
                                    t.text(6500), t.text(6501), m_prepoint);
}

void ObservingService::UpdatePrepointCurrentTarget()
{
    // Without a main window or its map there is no picture size to work with, and the marker is
    // left as it is.
    MainWindow *w = m_app.mainWindow();
    if (!w || !w->picMap())
        return;
    chart::ChartEngine &engine = m_services.engine();
    const chart::ChartView &v = engine.view();
    observing::PrepointTargetInputs in;
    in.instant = m_app.instant();
    in.site = m_app.site();
    in.projection = {v.CentreRA, v.CentreDE, v.LargerField, v.Rotation, v.MirrorBits};
    in.view = v;
    const ProgramConstants &c = m_app.constants();
    // The size is passed in twips, not pixels: at 15 twips per pixel a map 800 pixels wide gives
    // 12000.
    in.pictureWidth = float(w->picMap()->width()) * c.ScreenTwipsPerPixelX;
    in.pictureHeight = float(w->picMap()->height()) * c.ScreenTwipsPerPixelY;
    chart::ChartMarkers &markers = engine.markers();
    observing::UpdatePrepointCurrentTarget(m_prepoint, in, markers.PrepointMarkerShown,
                                           [&markers](std::int16_t mode, float x, float y) {
                                               markers.DrawPrepointMarker(mode, x, y);
                                           });
}

void ObservingService::ResetPrepointState()
{
    // Only the state is reset, nothing is drawn here. The last target position goes to -1000 so
    // that no earlier place on the picture is remembered.
    m_services.engine().markers().PrepointMarkerShown = 0;
    m_prepoint.TargetLastX = m_prepoint.TargetLastY = -1000.0f;
}

void ObservingService::ShowPrepointDialog()
{
    if (!m_prepointDialog) {
        Application &app = m_app;
        ProgramServices &services = m_services;
        observing::PrepointDialogContext ctx{app.params(), app.messages(), app.texts(), {}, {}, {}, {}, {}};
        // The dialog is kept between openings, so it gets functions instead of values: time zone,
        // theory years, instant and current object are read when it asks for them.
        ctx.zoneHours = [&app] { return app.site().TimeZone; };
        ctx.theoryYears = [&services] {
            const chart::PlanetaryTheoryRange &r = services.solarSystem().solsys().range();
            return std::pair<std::int16_t, std::int16_t>{r.FirstYear, r.LastYear};
        };
        ctx.chartInstant = [&app] { return app.instant().Date; };
        ctx.currentObject = [&services]() -> std::optional<std::pair<double, double>> {
            ChartMouse *mouse = services.mouse();
            // The chart's mouse handling may not exist yet; that counts the same as having no
            // current object.
            if (!mouse || !mouse->interaction().picker.hasCurrentObject())
                return std::nullopt;
            const vur::ChartObject &o = mouse->interaction().picker.CurrentObject;
            return std::pair<double, double>{o.RightAscension, o.Declination};
        };
        ctx.recomputeChart = [&app, &services] {
            // Computing the chart also runs the computePrepointTrack hook, so the redraw requested
            // next shows the new track.
            services.engine().ComputeChart(0, 1);
            app.RequestChartRedraw();
        };
        m_prepointDialog = std::make_unique<observing::PrepointDialog>(std::move(ctx), m_app.mainWindow());
    }
    m_prepointDialog->exec();
}

void ObservingService::ShowDriftAnalysis()
{
    // The window is modeless, so a second call while it is open only brings it to the front.
    if (!m_drift)
        m_drift = new observing::DriftWindow({m_app.params(), m_app.messages(), m_app.texts(), {}}, m_app.mainWindow());
    m_drift->show();
    m_drift->raise();
    m_drift->activateWindow();
}

void ObservingService::wire()
{
    Application &app = m_app;
    chart::ChartEngine &engine = m_services.engine();
    // The hooks capture this object, so it must live as long as they can be called.
    FillUnsetHook(engine.hooks.computePrepointTrack, [this] { ComputePrepointTrack(); });
    FillUnsetHook(m_services.drawing().hooks().PrepointTrack, [this, &app](chart::LayerContext &c) {
        // The options are read at each drawing, so a changed font or minute-mark setting shows at
        // the next redraw without wiring again.
        const core::ParamStore &p = app.params();
        observing::PrepointDrawOptions o;
        o.allMinuteMarks = p.get(IntKey::Prepoint_display_all_minute_marks) == 1;
        o.fontName = p.get(StrKey::Font_prepoint_name);
        o.fontSize = p.get(SngKey::Font_prepoint_size);
        o.bold = p.get(IntKey::Font_prepoint_bold) == 1;
        o.italic = p.get(IntKey::Font_prepoint_italic) == 1;
        observing::DrawPrepointTrack(c, m_prepoint, o);
    });
    FillUnsetHook(app.hooks.resetPrepointState, [this] { ResetPrepointState(); });
    FillUnsetHook(app.hooks.updatePrepointCurrentTarget, [this] { UpdatePrepointCurrentTarget(); });
    // The menu commands live in the main window; if wire() runs before it exists, these two stay
    // unset.
    if (MainWindow *w = app.mainWindow()) {
        CommandTargets &t = w->commands().targets;
        FillUnsetHook(t.prepointing, [this] { ShowPrepointDialog(); });
        FillUnsetHook(t.trackingDriftAnalysis, [this] { ShowDriftAnalysis(); });
    }
}

} // namespace qor::app
