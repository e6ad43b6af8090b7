#pragma once
// The console's climate chart (mscTemp): the outside temperature in red, the inside
// temperature in blue and the humidity in green, as the tool tip of the chart says, with the
// five temperature labels lblTempY(0..4) beside the plot and the four time labels lblTempX(0..3)
// under it. Each label sits at the height (or the abscissa) of the value it names in the plot
// itself, wherever the chart's legend and margins put the plot.
#include "observatory/link/consolestate.h"

#include <QList>
#include <QWidget>

#include <vector>

class QChart;
class QChartView;
class QLabel;
class QLineSeries;

namespace qor::core {
class UiTexts;
}

namespace qor::observatory {

class ClimateChart : public QWidget {
    Q_OBJECT
public:
    ClimateChart(const core::UiTexts &texts, QWidget *parent = nullptr);

    // The history drawn: temperatures on the scale of ClimateChartScale, the humidity in
    // percent, the samples evenly across the width.
    void setHistory(const std::vector<ClimateSample> &history);

    int pointCount() const;
    QList<QLabel *> temperatureLabels() const { return m_axisLabels; }
    QList<QLabel *> timeLabels() const { return m_timeLabels; }
    QLineSeries *outsideSeries() const { return m_outside; }
    QLineSeries *insideSeries() const { return m_inside; }
    // The plot area (where the series are drawn) in this widget's coordinates.
    QRect plotRect() const;

    QSize minimumSizeHint() const override;

signals:
    // A double-click on the chart (the history goes to the clipboard).
    void doubleClicked();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeLabels();
    int leftMargin() const;
    int bottomMargin() const;

    QChart *m_chart = nullptr;
    QChartView *m_view = nullptr;
    QLineSeries *m_outside = nullptr;
    QLineSeries *m_inside = nullptr;
    QLineSeries *m_humidity = nullptr;
    QList<QLabel *> m_axisLabels; // bottom to top
    QList<QLabel *> m_timeLabels; // left to right
};

} // namespace qor::observatory
