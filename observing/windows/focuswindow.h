#pragma once
// The focus tool: waits for the next file of a numbered image series (a folder watcher and a
// 250 ms poll, then 500 ms for the camera program to finish writing), opens it in the picture
// window, measures the selected star's width, and shows the last sixteen star images with
// their figures and a chart of every figure. Stop and Close act at once.
#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "observing/focussession.h"

#include <QImage>
#include <QWidget>
#include <algorithm>
#include <array>
#include <functional>
#include <vector>

class QChart;
class QChartView;
class QLineSeries;
class QScatterSeries;
class QValueAxis;
class QFileSystemWatcher;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace qor::core {
class Messages;
class UiTexts;
} // namespace qor::core

namespace qor::observing {

// What the focus tool asks of the picture window (its camera tab's star selection starts it).
struct FocusPictureInterface {
    // Opens the file in the picture window as an ordinary display (its type from its name);
    // false when it could not be read, with the boxes that say why in `failure`, not shown
    // (the file may still be being written: the tool reads it again before it says so).
    std::function<bool(int type, const QString &path, std::vector<core::RecordingMessageSink::Box> &failure)>
        loadImage;
    // Compute_PSF over the star window of the displayed image: FWHM along x and y, pixels.
    std::function<bool(const StarWindow &window, double &fwhmX, double &fwhmY)> measure;
    // The star window of the displayed image rendered with the session's thresholds.
    std::function<QImage(const StarWindow &window, int low, int high)> renderWindow;
};

class FocusWindow : public QWidget {
    Q_OBJECT
public:
    FocusWindow(core::ParamStore &params, core::Messages &messages, const core::UiTexts &texts,
                FocusPictureInterface picture, QWidget *parent = nullptr);

    // A session on the displayed image: its full path, the selected star's window and figure,
    // the display thresholds. 0 shown, -1 no extension, -2 no running number.
    int StartFocusTool(const QString &imagePath, const StarWindow &window, double figure, int low, int high);
    void WatchFocusImages();
    void StopFocusSession();
    void ClearFocusData();
    void PlotFocusCurve();
    // Measures the displayed image (true) or takes the session's figure as it stands.
    void MeasureFocusImage(bool measure);
    void closeWindow();
    // How many times a file that does not read whole is read (one every 500 ms) before the
    // tool says why and goes on to the next file without a figure for it.
    void setReadAttempts(int attempts) { m_readAttempts = std::max(1, attempts); }

    const FocusSession &session() const { return m_session; }
    QLabel *slotLabel(int i) const { return m_figures[std::size_t(i)]; }
    QLabel *slotPicture(int i) const { return m_thumbs[std::size_t(i)]; }
    QChartView *chartView() const { return m_view; }
    // "grey", "green" or "red".
    QString lamp() const { return m_lamp; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void check();
    void settled();
    void setLamp(const QString &colour);
    // The axes' ticks at round steps with as many labels as the plot has room for.
    void placeAxisLabels();
    // The slot's picture of a frame without a measurable star.
    QImage noStarPicture() const;

    core::ParamStore &m_params;
    core::Messages &m_messages;
    const core::UiTexts &m_texts;
    FocusPictureInterface m_picture;
    FocusSession m_session;
    std::array<QImage, FocusSession::kSlots> m_stored;
    std::array<QLabel *, FocusSession::kSlots> m_thumbs{};
    std::array<QLabel *, FocusSession::kSlots> m_figures{};
    QLineEdit *m_folder = nullptr, *m_current = nullptr, *m_expected = nullptr, *m_window = nullptr, *m_min = nullptr,
              *m_max = nullptr;
    QPushButton *m_acquire = nullptr, *m_stop = nullptr, *m_clear = nullptr, *m_close = nullptr;
    QLabel *m_lampWidget = nullptr;
    QString m_lamp = QStringLiteral("grey");
    QChart *m_chart = nullptr;
    QChartView *m_view = nullptr;
    QValueAxis *m_axisX = nullptr, *m_axisY = nullptr;
    QLineSeries *m_line = nullptr;
    QScatterSeries *m_marks = nullptr;
    QFileSystemWatcher *m_watcher = nullptr;
    QTimer *m_poll = nullptr, *m_settle = nullptr;
    // 40 reads, 20 s: a camera program writes a frame in far less.
    int m_readAttempts = 40;
    int m_attempt = 0;
    // A file is being read or measured (its boxes run events): no other starts meanwhile.
    bool m_handling = false;
};

} // namespace qor::observing
