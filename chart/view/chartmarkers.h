#pragma once
// The target, telescope and pre-pointing markers painted over the finished chart.
//
// Each marker is a small picture combined with the chart by an exclusive-or of its colour
// bits, so painting the same picture again at the same place restores the chart underneath;
// each marker remembers where it was painted so that it can be erased before being painted
// elsewhere. Markers go onto the chart's back buffer (they survive a repaint of the window);
// only the blink of target picture 0 is shown on the screen alone, through an overlay that
// the window's paint handler applies to its copy of the chart.
#include <QImage>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace qor::chart {

class ChartMarkers {
public:
    static constexpr int kTargetPictures = 4;    // 0 blinks (Find), 1 identified, 2 centred, 3 focusing
    static constexpr int kTelescopePictures = 6; // 0 mount, 4 pre-pointing, others remote link
    static constexpr int kPrepointPicture = 4;

    ChartMarkers();

    // The chart's back buffer (not owned) and the size of a pixel in picture units (twips).
    void setSurface(QImage *backBuffer, float twipsPerPixelX, float twipsPerPixelY);
    void setTargetPicture(int index, const QImage &picture);
    void setTelescopePicture(int index, const QImage &picture);
    const QImage &targetPicture(int index) const { return m_target[index]; }
    const QImage &telescopePicture(int index) const { return m_telescope[index]; }

    // The chart is to be drawn anew (the redraw request): the markers forget their positions,
    // and until chartDrawn() the back buffer is stale, so a target marker asked for meanwhile
    // is kept and painted on the new chart, and telescope markers wait for their next call.
    void beginRedraw();
    // The paint handler has drawn the whole chart into the back buffer.
    void chartDrawn();
    // How many times the chart was drawn anew: a marker painted before the last drawing is
    // gone and must be painted again, even where it stood.
    int drawnCount() const { return m_drawnCount; }
    // A target marker was asked for since the redraw request (a found object, a centred
    // point): it is painted once the new chart is drawn.
    bool targetPending() const { return m_pendingTarget.has_value(); }

    void ResetTargetMarker();
    // Erases the previous target marker, paints picture p at (x, y) picture units, and for
    // picture 0 starts the blink (six steps of the 200 ms timer).
    void DrawTargetMarker(float x, float y, std::int16_t picture);
    // One blink step: inverts target picture 0 on the screen only.
    void BlinkTargetMarker();
    // One tick of the blink timer; false when the timer is to stop.
    bool BlinkTick();

    void ResetTelescopeMarker();
    // hide = 0 paints at (x, y); any other value only erases the old marker.
    void DrawTelescopeMarker(std::int16_t hide, float x, float y, std::int16_t picture);
    void EraseTelescopeMarker();
    void DrawPrepointMarker(std::int16_t hide, float x, float y);

    // True while the blink shows the target picture inverted on the screen; the paint
    // handler then applies the overlay to its copy of the back buffer.
    bool blinkOverlayActive() const;
    void applyBlinkOverlay(QImage &screenCopy) const;

    float TargetMarkerX = -1000.0f;
    float TargetMarkerY = -1000.0f;
    std::int16_t TargetMarkerPicture = -1;
    std::int16_t TargetBlinkCount = 0;
    float TelescopeMarkerX = -1000.0f;
    float TelescopeMarkerY = -1000.0f;
    std::int16_t TelescopeMarkerShown = 0;
    std::int16_t TelescopeMarkerPicture = 0;
    float PrepointMarkerX = -1000.0f;
    float PrepointMarkerY = -1000.0f;
    std::int16_t PrepointMarkerShown = 0;
    std::int16_t ContinuousTargetTracking = 0;

    // Starts the main window's 200 ms blink timer.
    std::function<void()> startBlinkTimer;
    // The back buffer or the overlay changed: the window repaints.
    std::function<void()> screenChanged;
    // Chart action 3 at the telescope's new position (continuous target tracking).
    std::function<void(float, float)> trackTelescope;

private:
    void invert(QImage &image, const QImage &picture, float x, float y) const;
    void invertOnChart(const QImage &picture, float x, float y);
    void changed();

    QImage *m_surface = nullptr;
    float m_tppX = 15.0f;
    float m_tppY = 15.0f;
    std::array<QImage, kTargetPictures> m_target;
    std::array<QImage, kTelescopePictures> m_telescope;
    bool m_blinkInverted = false;
    int m_drawnCount = 0;
    bool m_stale = false;
    struct PendingTarget {
        float x, y;
        std::int16_t picture;
    };
    std::optional<PendingTarget> m_pendingTarget;
};

// The built-in marker pictures: light strokes on a transparent ground, which read well
// when inverted over a dark or a light chart.
QImage defaultTargetPicture(int index);
QImage defaultTelescopePicture(int index);

} // namespace qor::chart
