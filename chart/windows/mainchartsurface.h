#pragma once
// The main window as the chart's widgets and services see it: the chart picture and its back
// buffer, the legend strip's labels and boxes, the menu entries and tool-bar buttons by name,
// and the fast-planet redraw timer.
#include <QString>

class QAction;
class QImage;
class QLabel;
class QLineEdit;
class QWidget;

namespace qor::chart {

class MainChartSurface {
public:
    // The main window itself: its width, its resizes, the parent of its questions.
    virtual QWidget *surfaceWindow() = 0;
    // picMap: the chart picture, and the back buffer that its paints show.
    virtual QWidget *chartPicture() const = 0;
    virtual QImage &chartBuffer() = 0;
    // The legend strip's labels and boxes, the menu entries and the tool-bar buttons by their
    // designed names (nullptr when there is none).
    virtual QLabel *label(const QString &name) const = 0;
    virtual QLineEdit *legendBox(const QString &name) const = 0;
    virtual QAction *entry(const QString &name) const = 0;
    virtual QAction *button(const QString &key) const = 0;
    // The redraw of the fast-moving bodies after `intervalMs`, and its cancellation.
    virtual void scheduleFastPlanet(int intervalMs) = 0;
    virtual void cancelFastPlanet() = 0;

protected:
    ~MainChartSurface() = default;
};

} // namespace qor::chart
