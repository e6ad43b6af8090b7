/*
 * Creates the observing tools on first use, joins them to the chart engine, the picture window and
 * the settings through small callbacks, and answers the program's hooks with them. wire() is the
 * way in: the chart's computation fills m_prepoint, the chart layer draws that same state, and the
 * timer's hook moves the marker by it, so the three must share one object. The callbacks hold
 * references to the service's members and to objects it was given, so the service and those
 * objects must outlive each tool.
 */
#include "observing/wiring/observingservice.h"

#include "chart/compute/chartengine.h"
#include "chart/solarsystem/solsys.h"
#include "core/uitexts.h"
#include "images/imagetypes.h"
#include "images/picturedisplay.h"
#include "images/picturemodel.h"
#include "observing/windows/driftwindow.h"
#include "observing/windows/prepointdialog.h"
#include "voz/voz.h"

#include <QFileInfo>
#include <algorithm>

namespace qor::observing {

using core::IntKey;
using core::SngKey;
using core::StrKey;

ObservingService::ObservingService(const core::ServiceContext &context, chart::ChartEngine &engine,
                                   const chart::Solsys &solarSystem, Links links)
    : m_context(context), m_engine(engine), m_solarSystem(solarSystem), m_links(std::move(links))
{
}

// These windows are children of the main window, which may have deleted them already; a QPointer
// then reads null and the delete does nothing. Deleting them in the body also comes before the
// members go, so the acquisition window is gone before the log it was given.
ObservingService::~ObservingService()
{
    for (QWidget *w : {static_cast<QWidget *>(m_drift.data()), static_cast<QWidget *>(m_acquisitionWindow.data()),
                       static_cast<QWidget *>(m_focus.data())})
        delete w;
}

observing::AcquisitionLog &ObservingService::acquisitionLog()
{
    if (!m_acquisitionLog)
        m_acquisitionLog = std::make_unique<observing::AcquisitionLog>(m_context.params, m_context.texts, m_clock);
    // The two tests are separate because the lifetimes differ: the window goes with its parent and
    // is then made anew, while the log stays and is handed to the new window.
    if (!m_acquisitionWindow)
        m_acquisitionWindow = new observing::AcquisitionLogWindow(
            {m_context.params, m_context.messages, m_context.texts, *m_acquisitionLog, {}},
            m_context.windows.mainWindow());
    return *m_acquisitionLog;
}

observing::AcquisitionLogWindow &ObservingService::acquisitionWindow()
{
    acquisitionLog();
    return *m_acquisitionWindow;
}

void ObservingService::ShowAcquisitionOptions()
{
    if (!m_acquisitionOptions) {
        const Links &links = m_links;
        m_acquisitionOptions = std::make_unique<observing::AcquisitionOptionsDialog>(
            m_context.params, m_context.messages, m_context.texts,
            [&links] {
                if (links.repaintPicture)
                    links.repaintPicture();
            },
            m_context.windows.mainWindow());
    }
    m_acquisitionOptions->exec();
}

int ObservingService::StartFocusTool(const QString &imagePath, const observing::StarWindow &window, double figure,
                                     int low, int high)
{
    if (!m_focus) {
        images::PictureDisplay &pictures = m_links.pictures;
        images::PictureModel &model = pictures.model();
        observing::FocusPictureInterface pic;
        pic.loadImage = [&pictures, &model](int type, const QString &path,
                                            std::vector<core::RecordingMessageSink::Box> &failure) {
            // A camera's frame may become a chart background only when the user lays it there.
            model.state().ChartMatchStatus = 0;
            if (!model.TryLoadImageFile(type, path, failure))
                return false;
            // What is measured is what the user sees: the picture window shows the new frame,
            // its caption and its controls, as every other load into it does.
            pictures.ShowImageProcessing();
            pictures.RefreshPicture();
            return true;
        };
        pic.measure = [&model](const observing::StarWindow &w, double &fx, double &fy) {
            // The picture window's own rule for a star in a rectangle: a picture kind (no
            // 16-bit pixels) or a window without a star gives no figure.
            const images::PictureModel::StarProfile p = model.Profile(w.x1, w.y1, w.x2, w.y2);
            // fx and fy are written only on success, so a caller keeps its earlier values after
            // false.
            if (!p.found || p.x < 1 || p.y < 1)
                return false;
            fx = p.fwhmX;
            fy = p.fwhmY;
            return true;
        };
        // Draws the star's rectangle in grey, lo as black and hi as white: with lo 100 and hi 300
        // a pixel of 150 gives 0.25 and the grey level 63.
        pic.renderWindow = [&model](const observing::StarWindow &w, int lo, int hi) {
            const images::PixelImage &im = model.image();
            // Both corners belong to the window, hence the + 1: columns 10 to 20 make 11. The
            // lower bound of 1 keeps the image from being empty when the corners are reversed.
            const int width = std::max(1, w.x2 - w.x1 + 1), height = std::max(1, w.y2 - w.y1 + 1);
            QImage out(width, height, QImage::Format_Grayscale8);
            // With hi not above lo the span would be zero or negative; 1 avoids the division by
            // zero.
            const double span = hi > lo ? double(hi - lo) : 1.0;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    // Row 0 of the image is its bottom; the thumbnail's top row is the window's top.
                    const double v = (im.at(w.x1 - 1 + x, w.y2 - 1 - y) - lo) / span;
                    out.scanLine(y)[x] = uchar(std::clamp(v, 0.0, 1.0) * 255.0);
                }
            return out;
        };
        m_focus = new observing::FocusWindow(m_context.params, m_context.messages, m_context.texts, std::move(pic),
                                             m_context.windows.mainWindow());
    }
    return m_focus->StartFocusTool(imagePath, window, figure, low, high);
}

void ObservingService::ComputePrepointTrack()
{
    const chart::ChartView &v = m_engine.view();
    observing::PrepointProjection projection{v.CentreRA, v.CentreDE, v.LargerField, v.Rotation, v.MirrorBits,
                                             m_engine.drawnRefraction()};
    const core::UiTexts &t = m_context.texts;
    // The namespace must be written out: inside the class the bare name finds the member function,
    // which takes no arguments.
    observing::ComputePrepointTrack(observing::PrepointSettings::fromStore(m_context.params), m_context.site, projection,
                                    t.text(6500), t.text(6501), m_prepoint);
}

void ObservingService::UpdatePrepointCurrentTarget()
{
    const std::optional<QSize> picture = m_links.chartPictureSize ? m_links.chartPictureSize() : std::nullopt;
    if (!picture)
        return;
    chart::ChartEngine &engine = m_engine;
    const chart::ChartView &v = engine.view();
    observing::PrepointTargetInputs in;
    in.instant = m_context.instant;
    in.site = m_context.site;
    in.projection = {v.CentreRA, v.CentreDE, v.LargerField, v.Rotation, v.MirrorBits, engine.drawnRefraction()};
    in.view = v;
    // Pixels to twips: 800 pixels at 15 twips each make 12000.
    in.pictureWidth = float(picture->width()) * m_context.windows.twipsPerPixelX();
    in.pictureHeight = float(picture->height()) * m_context.windows.twipsPerPixelY();
    chart::ChartMarkers &markers = engine.markers();
    observing::UpdatePrepointCurrentTarget(m_prepoint, in, markers.PrepointMarkerShown,
                                           [&markers](std::int16_t mode, float x, float y) {
                                               markers.DrawPrepointMarker(mode, x, y);
                                           });
}

// The flag and the last position are reset together, so that neither describes a marker the other
// has forgotten.
void ObservingService::ResetPrepointState()
{
    m_engine.markers().PrepointMarkerShown = 0;
    m_prepoint.TargetLastX = m_prepoint.TargetLastY = -1000.0f;
}

void ObservingService::ShowPrepointDialog()
{
    if (!m_prepointDialog) {
        // Local references to long-lived objects: a lambda capturing them by reference refers to
        // the objects themselves, so it stays valid after this function returns. A plain local
        // variable captured the same way would not.
        const core::ServiceContext &context = m_context;
        const Links &links = m_links;
        const chart::Solsys &solarSystem = m_solarSystem;
        chart::ChartEngine &engine = m_engine;
        observing::PrepointDialogContext ctx{context.params, context.messages, context.texts, {}, {}, {}, {}, {}};
        // These callbacks read the zone, the years and the instant when called, so a dialog kept
        // from an earlier use still gets the current values.
        ctx.zoneHours = [&context] { return context.site.TimeZone; };
        ctx.theoryYears = [&solarSystem] {
            const chart::PlanetaryTheoryRange &r = solarSystem.range();
            return std::pair<std::int16_t, std::int16_t>{r.FirstYear, r.LastYear};
        };
        ctx.chartInstant = [&context] { return context.instant.Date; };
        ctx.currentObject = [&links]() -> std::optional<std::pair<double, double>> {
            return links.currentObject ? links.currentObject() : std::nullopt;
        };
        // Compute first, then ask for the redraw, so that it finds the new results.
        ctx.recomputeChart = [&context, &engine] {
            engine.ComputeChart(0, 1);
            context.windows.requestChartRedraw();
        };
        m_prepointDialog = std::make_unique<observing::PrepointDialog>(std::move(ctx), context.windows.mainWindow());
    }
    m_prepointDialog->exec();
}

void ObservingService::ShowDriftAnalysis()
{
    // Made again only when none exists; raise and activate bring a window already open but covered
    // to the front.
    if (!m_drift)
        m_drift = new observing::DriftWindow({m_context.params, m_context.messages, m_context.texts, {}},
                                             m_context.windows.mainWindow());
    m_drift->show();
    m_drift->raise();
    m_drift->activateWindow();
}

void ObservingService::wire(const Entries &entries)
{
    // Every answer captures this, so no hook may run after the service is gone.
    core::HookSlot<void()>(m_engine.hooks.computePrepointTrack).answer([this] { ComputePrepointTrack(); });
    entries.prepointTrack.answer([this](chart::LayerContext &c) {
        const core::ParamStore &p = m_context.params;
        observing::PrepointDrawOptions o;
        // The options are read at each drawing, so a changed font or mark setting shows without
        // new wiring.
        o.allMinuteMarks = p.get(IntKey::Prepoint_display_all_minute_marks) == 1;
        o.fontName = p.get(StrKey::Font_prepoint_name);
        o.fontSize = p.get(SngKey::Font_prepoint_size);
        o.bold = p.get(IntKey::Font_prepoint_bold) == 1;
        o.italic = p.get(IntKey::Font_prepoint_italic) == 1;
        observing::DrawPrepointTrack(c, m_prepoint, o);
    });
    entries.resetPrepointState.answer([this] { ResetPrepointState(); });
    entries.updatePrepointCurrentTarget.answer([this] { UpdatePrepointCurrentTarget(); });
    entries.prepointing.answer([this] { ShowPrepointDialog(); });
    entries.trackingDriftAnalysis.answer([this] { ShowDriftAnalysis(); });
}

} // namespace qor::observing
