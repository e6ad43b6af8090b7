#pragma once
// fmFullScreen: the chart alone over the whole screen, two pixels beyond each edge. Each
// redraw computes the chart for the screen-sized picture, draws it, then computes it again
// for the main picture so that the main chart's object positions stay its own. Escape (and
// a click when Fullscreen_exit_click is set) leaves; arrows and characters act on the chart
// as in the main window; a one-second timer redraws every Refresh_value seconds.
#include "core/settings/paramstore.h"

#include <QDialog>
#include <QImage>
#include <QSizeF>
#include <QTimer>
#include <functional>

namespace qor::chart {

struct FullScreenHooks {
    // Projection scale for a picture size in picture units (twips).
    std::function<void(float width, float height)> setProjectionScale;
    // The chart computation as the ordinary refresh runs it (0, 1).
    std::function<void()> computeChart;
    std::function<void(QImage &)> drawChart;
    // The Sun, Moon and planets, their screen positions not recorded.
    std::function<void(QImage &)> drawSolarSystem;
    // The main chart picture's size in twips.
    std::function<QSizeF()> mainPictureSize;
    // The main window's key handlers: Windows key code and shift bits; a character.
    std::function<void(int key, int shift)> keyDown;
    std::function<void(QChar)> keyPress;
};

class FullScreenWindow : public QDialog {
    Q_OBJECT
public:
    FullScreenWindow(core::ParamStore &params, FullScreenHooks hooks, double twipsPerPixel, QWidget *parent = nullptr);

    void RedrawFullScreenChart();
    // One tick of tmrRefresh (public for tests that do not wait a second).
    void refreshTick();

    int secondsSinceRedraw() const { return m_seconds; }
    int redrawCount() const { return m_redraws; }
    bool timerActive() const { return m_timer.isActive(); }
    const QImage &image() const { return m_image; }

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void reject() override;

private:
    void leave();

    core::ParamStore &m_params;
    FullScreenHooks m_hooks;
    double m_twips;
    QWidget *m_picture = nullptr;
    QImage m_image;
    QTimer m_timer;
    int m_seconds = 0;
    int m_redraws = 0;
};

} // namespace qor::chart
