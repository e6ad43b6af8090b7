#pragma once
// The observing tools in the running program: the pre-pointing track computed with every
// chart computation, drawn and printed with the chart and followed each second by its
// marker; the pre-pointing dialog and the drift-analysis window behind their menu entries.
#include "observing/prepoint.h"
#include "core/chartinstant.h"
#include "core/wiring/hookslot.h"
#include "core/wiring/servicecontext.h"
#include "observing/acquisitionlog.h"
#include "observing/windows/acquisitionwindows.h"
#include "observing/windows/driftwindow.h"
#include "observing/windows/focuswindow.h"

#include <QPointer>
#include <QSize>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace qor::chart {
class ChartEngine;
class Solsys;
struct LayerContext;
} // namespace qor::chart
namespace qor::images {
class PictureDisplay;
}

namespace qor::observing {

class PrepointDialog;

class ObservingService {
public:
    // What the service calls in the rest of the program.
    struct Links {
        // The picture window: the image the focus tool measures, and its repaint after the
        // acquisition options changed.
        images::PictureDisplay &pictures;
        std::function<void()> repaintPicture;
        // The chart's current object (J2000 radians); none when nothing is selected.
        std::function<std::optional<std::pair<double, double>>()> currentObject;
        // The chart picture's size in pixels; none without the main window's chart.
        std::function<std::optional<QSize>()> chartPictureSize;
    };
    // The hooks it answers.
    struct Entries {
        core::HookSlot<void(chart::LayerContext &)> prepointTrack; // the chart drawing's layer
        core::HookSlot<void()> resetPrepointState;                 // start-up step
        core::HookSlot<void()> updatePrepointCurrentTarget;        // the timer's second
        core::HookSlot<void()> prepointing;                        // Telescope menu
        core::HookSlot<void()> trackingDriftAnalysis;              // Telescope menu
    };

    // `solarSystem` gives the planetary theory's years to the pre-pointing dialog.
    ObservingService(const core::ServiceContext &context, chart::ChartEngine &engine,
                     const chart::Solsys &solarSystem, Links links);
    ~ObservingService();

    // Fills the chart's, the timer's and the command table's hooks that are still unset.
    void wire(const Entries &entries);

    observing::PrepointState &prepoint() { return m_prepoint; }
    void ComputePrepointTrack();
    void UpdatePrepointCurrentTarget();
    void ResetPrepointState();
    // The pre-pointing dialog, modal; the drift-analysis window, modeless.
    void ShowPrepointDialog();
    void ShowDriftAnalysis();
    observing::PrepointDialog *prepointDialog() const { return m_prepointDialog.get(); }

    // For the picture window's camera tab: the acquisition log (its window made hidden on
    // first use), the acquisition options (modal), and the focus tool started on the
    // displayed image with the selected star's window, figure and display thresholds
    // (0 shown, -1 no extension, -2 no running number: the caller shows 5895 or 5896).
    observing::AcquisitionLog &acquisitionLog();
    observing::AcquisitionLogWindow &acquisitionWindow();
    void ShowAcquisitionOptions();
    int StartFocusTool(const QString &imagePath, const observing::StarWindow &window, double figure, int low,
                       int high);
    observing::FocusWindow *focusWindow() const { return m_focus; }
    observing::DriftWindow *driftWindow() const { return m_drift; }

private:
    const core::ServiceContext &m_context;
    chart::ChartEngine &m_engine;
    const chart::Solsys &m_solarSystem;
    Links m_links;
    observing::PrepointState m_prepoint;
    core::SystemClock m_clock;
    std::unique_ptr<observing::PrepointDialog> m_prepointDialog;
    QPointer<observing::DriftWindow> m_drift;
    std::unique_ptr<observing::AcquisitionLog> m_acquisitionLog;
    QPointer<observing::AcquisitionLogWindow> m_acquisitionWindow;
    std::unique_ptr<observing::AcquisitionOptionsDialog> m_acquisitionOptions;
    QPointer<observing::FocusWindow> m_focus;
};

} // namespace qor::observing
