#pragma once
// The observing tools in the running program: the pre-pointing track computed with every
// chart computation, drawn and printed with the chart and followed each second by its
// marker; the pre-pointing dialog and the drift-analysis window behind their menu entries.
#include "observing/prepoint.h"
#include "core/chartinstant.h"
#include "observing/acquisitionlog.h"
#include "observing/windows/acquisitionwindows.h"
#include "observing/windows/driftwindow.h"
#include "observing/windows/focuswindow.h"

#include <QPointer>
#include <memory>

namespace qor::observing {
class PrepointDialog;
} // namespace qor::observing

namespace qor::app {

class Application;
class ProgramServices;

class ObservingService {
public:
    ObservingService(Application &app, ProgramServices &services);
    ~ObservingService();

    // Fills the chart's, the timer's and the command table's hooks that are still unset.
    void wire();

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
    Application &m_app;
    ProgramServices &m_services;
    observing::PrepointState m_prepoint;
    core::SystemClock m_clock;
    std::unique_ptr<observing::PrepointDialog> m_prepointDialog;
    QPointer<observing::DriftWindow> m_drift;
    std::unique_ptr<observing::AcquisitionLog> m_acquisitionLog;
    QPointer<observing::AcquisitionLogWindow> m_acquisitionWindow;
    std::unique_ptr<observing::AcquisitionOptionsDialog> m_acquisitionOptions;
    QPointer<observing::FocusWindow> m_focus;
};

} // namespace qor::app
