#pragma once
// The drift-analysis tool window: a guiding log's drift plotted in arcseconds with its
// regression lines, zoom and pan by buttons, keys and clicks on the plot, the read-outs under
// the mouse, the copy of the plot to the clipboard and the spectrum window.
#include "core/settings/paramstore.h"
#include "observing/driftplot.h"
#include "observing/driftspectrum.h"

#include <QDialog>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QChart;
class QChartView;
class QLineSeries;
class QValueAxis;

namespace qor::core {
class Messages;
class UiTexts;
} // namespace qor::core

namespace qor::observing {

struct DriftWindowContext {
    core::ParamStore &params;
    core::Messages &messages;
    const core::UiTexts &texts;
    // The open dialog: (title, folder, filter, selected filter index 1-based in/out) → path,
    // empty when cancelled. Unset: QFileDialog.
    std::function<QString(const QString &title, const QString &folder, const QString &filter, int &index)> chooseFile;
};

class SpectrumWindow;

class DriftWindow : public QWidget {
    Q_OBJECT
public:
    explicit DriftWindow(DriftWindowContext context, QWidget *parent = nullptr);
    ~DriftWindow() override;

    // Reads the log at path (empty: the file dialog first) into the window. switchXY: the X/Y
    // exchange to read it with, stored with the new series only (unset: the stored one).
    // True when the window shows the new series; otherwise everything stays as it was.
    bool LoadGuidingLog(const QString &path, std::optional<bool> switchXY = std::nullopt);
    // Selects the axis (0 X, 1 Y, 2 both), stores it and draws.
    void selectAxis(int axis);
    void redraw();
    void navigate(bool (*op)(DriftSeries &));
    void copyToClipboard();
    // Shows the spectrum window; false below two samples.
    bool showSpectrum();
    // A press or a move at a point of the chart view (its own coordinates).
    void plotPressed(QPointF pos, Qt::MouseButton button);
    void plotMoved(QPointF pos);

    const DriftSeries &series() const { return m_series; }
    const DriftPlotModel &model() const { return m_model; }
    QChartView *chartView() const { return m_view; }
    SpectrumWindow *spectrumWindow() const { return m_spectrum; }
    QLineEdit *field(const char *name) const;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // The close box closes it as its Close button does (its place stored).
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void activateTips();
    void validateBox(QLineEdit *box);
    void writeRange();
    void closeWindow();

    DriftWindowContext m_ctx;
    DriftSeries m_series;
    DriftPlotModel m_model;
    QChart *m_chart = nullptr;
    QChartView *m_view = nullptr;
    QValueAxis *m_axisX = nullptr, *m_axisY = nullptr;
    std::array<QLabel *, 15> m_labels{};
    std::array<QRadioButton *, 3> m_axis{};
    QCheckBox *m_auto = nullptr, *m_regression = nullptr, *m_normalize = nullptr, *m_center = nullptr,
              *m_switch = nullptr, *m_fftMs = nullptr, *m_fftLabels = nullptr;
    QLineEdit *m_min = nullptr, *m_max = nullptr, *m_resolution = nullptr, *m_delta = nullptr, *m_range = nullptr,
              *m_time = nullptr, *m_value = nullptr, *m_sigma = nullptr, *m_path = nullptr;
    QLabel *m_amplitude = nullptr, *m_source = nullptr;
    QPushButton *m_close = nullptr;
    SpectrumWindow *m_spectrum = nullptr;
    bool m_loading = false;
};

// The spectrum of the drift: the power by whole seconds of period, its four largest peaks
// labelled.
class SpectrumWindow : public QWidget {
    Q_OBJECT
public:
    SpectrumWindow(core::ParamStore &params, const core::UiTexts &texts, QWidget *parent = nullptr);
    void setSpectrum(DriftSpectrum spectrum);
    void rebuild();
    const SpectrumPeaks &peaks() const { return m_peaks; }
    QLabel *peakLabel(int i) const { return m_peakLabels[std::size_t(i)]; }
    QChartView *chartView() const { return m_view; }

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeLabels();
    core::ParamStore &m_params;
    DriftSpectrum m_spectrum;
    SpectrumPeaks m_peaks;
    QChart *m_chart = nullptr;
    QChartView *m_view = nullptr;
    std::array<QLabel *, 4> m_peakLabels{};
};

} // namespace qor::observing
