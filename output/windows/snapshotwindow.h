#pragma once
// fmPhoto: a still drawing of the chart in a sizable window of its own, while the main
// chart goes on moving. Taking a snapshot points the projection at the window's picture,
// recomputes the chart without recording the view, draws every layer into the picture,
// then points the projection back at the main chart and computes it again (the main chart
// is not redrawn). Escape hides the window and keeps the drawing; closing it forgets the
// drawing, so the next showing takes a new one; resizing does not redraw; the small
// button at the top left takes the snapshot again.
#include <QIcon>
#include <QImage>
#include <QSizeF>
#include <QWidget>
#include <functional>

class QToolButton;

namespace qor::core {
class ParamStore;
class UiTexts;
} // namespace qor::core

namespace qor::output {

struct SnapshotHooks {
    // Projection scale for a picture size in picture units (twips).
    std::function<void(float width, float height)> setProjectionScale;
    // The chart computation as a refresh runs it, the view not recorded in the history.
    std::function<void()> computeChart;
    std::function<void(QImage &)> drawChart;
    // The Sun, Moon and planets, the main chart's record of their positions left alone.
    std::function<void(QImage &)> drawSolarSystem;
    // The main chart picture's size in twips.
    std::function<QSizeF()> mainPictureSize;
    // Called before the first step and after the last: the caller keeps what the main
    // chart must find again (the snapshot's drawing must not replace it).
    std::function<void()> beforeSnapshot, afterSnapshot;
};

class SnapshotWindow : public QWidget {
    Q_OBJECT
public:
    SnapshotWindow(core::ParamStore &params, const core::UiTexts &texts, SnapshotHooks hooks, double twipsPerPixel,
                   const QIcon &retakeIcon = QIcon(), QWidget *parent = nullptr);

    // cmdPhoto_Click: takes the snapshot for the chart of this moment.
    void TakeSnapshot();

    bool snapshotTaken() const { return m_taken; }
    int snapshotCount() const { return m_count; }
    const QImage &image() const { return m_image; }
    QWidget *picture() const { return m_picture; }

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    core::ParamStore &m_params;
    QString m_retakeTip;
    SnapshotHooks m_hooks;
    double m_twips;
    QWidget *m_picture = nullptr;
    QToolButton *m_retake = nullptr;
    QImage m_image;
    bool m_taken = false; // SnapshotTaken
    int m_count = 0;
};

} // namespace qor::output
