/*
 * Draws a history of climate samples as three line series and keeps plain labels aligned with the
 * plot from outside the chart view. The constructor builds the series on one shared pair of hidden
 * axes; setHistory then scales the samples, replaces the points and writes the label texts. Label
 * positions are recomputed from the plot's real position after a resize, after new data and,
 * through a queued signal, whenever the chart moves its plot area. The two margin functions
 * reserve the strip on the left and at the bottom that the labels occupy.
 */
#include "observatory/windows/climatechart.h"

#include "core/uitexts.h"
#include "observatory/link/consolepictures.h"
#include "observatory/link/controllerlink.h"

#include <QChart>
#include <QChartView>
#include <QEvent>
#include <QLabel>
#include <QLineSeries>
#include <QValueAxis>

#include <algorithm>

namespace qor::observatory {

namespace {
constexpr int kGap = 4; // pixels between a label and the plot
} // namespace

ClimateChart::ClimateChart(const core::UiTexts &texts, QWidget *parent) : QWidget(parent)
{
    m_chart = new QChart;
    m_chart->legend()->setVisible(true);
    m_outside = new QLineSeries;
    m_outside->setName(texts.text(10060));
    m_outside->setColor(Qt::red);
    m_inside = new QLineSeries;
    m_inside->setName(texts.text(10061));
    m_inside->setColor(Qt::blue);
    m_humidity = new QLineSeries;
    m_humidity->setName(texts.text(10008));
    m_humidity->setColor(QColor(0, 160, 0));
    auto *axisX = new QValueAxis;
    auto *axisY = new QValueAxis;
    // Every series on 0..100: the temperatures scaled to the labels' range, the humidity in %.
    axisY->setRange(0, 100);
    // The axes draw no numbers of their own, because the vertical one runs in percent of the scale
    // and not in degrees; the QLabels made below carry the real values.
    axisY->setLabelsVisible(false);
    axisX->setLabelsVisible(false);
    m_chart->addAxis(axisX, Qt::AlignBottom);
    m_chart->addAxis(axisY, Qt::AlignLeft);
    for (QLineSeries *s : {m_outside, m_inside, m_humidity}) {
        m_chart->addSeries(s);
        s->attachAxis(axisX);
        s->attachAxis(axisY);
    }
    m_view = new QChartView(m_chart, this);
    m_view->setObjectName(QStringLiteral("mscTemp"));
    m_view->setProperty("tipText", 2373);
    m_view->setMinimumSize(360, 200);
    // Mouse events of a graphics view arrive at its viewport, so the filter that turns a
    // double-click into doubleClicked has to sit there and not on the view.
    m_view->viewport()->installEventFilter(this);
    for (int k = 0; k < 5; ++k) {
        auto *label = new QLabel(this);
        label->setObjectName(QStringLiteral("lblTempY(%1)").arg(k));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_axisLabels << label;
    }
    for (int k = 0; k < 4; ++k) {
        auto *label = new QLabel(this);
        label->setObjectName(QStringLiteral("lblTempX(%1)").arg(k));
        label->setAlignment(Qt::AlignCenter);
        m_timeLabels << label;
    }
    // The view maps the plot into the widget only once it has taken its new size: the labels
    // follow after the change has been handled.
    connect(m_chart, &QChart::plotAreaChanged, this, [this] { placeLabels(); }, Qt::QueuedConnection);
}

bool ClimateChart::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view->viewport() && event->type() == QEvent::MouseButtonDblClick)
        emit doubleClicked();
    return QWidget::eventFilter(watched, event);
}

int ClimateChart::leftMargin() const
{
    // Room for the widest temperature label the scale writes ("-00°" with its sign).
    return fontMetrics().horizontalAdvance(QStringLiteral("-00°")) + 2 * kGap;
}

int ClimateChart::bottomMargin() const
{
    return fontMetrics().height() + kGap;
}

QSize ClimateChart::minimumSizeHint() const
{
    const QSize chart = m_view->minimumSize();
    return {chart.width() + leftMargin(), chart.height() + bottomMargin()};
}

void ClimateChart::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The view gets what the margins leave; the clamp to 0 keeps a very small widget from
    // producing a negative size.
    m_view->setGeometry(leftMargin(), 0, std::max(0, width() - leftMargin()), std::max(0, height() - bottomMargin()));
    placeLabels();
}

// Converts two corners step by step from chart to scene, view, viewport and finally this widget,
// so labels and plot share one coordinate system.
QRect ClimateChart::plotRect() const
{
    const QRectF area = m_chart->plotArea();
    const QPoint topLeft = m_view->viewport()->mapTo(this, m_view->mapFromScene(m_chart->mapToScene(area.topLeft())));
    const QPoint bottomRight = m_view->viewport()->mapTo(this, m_view->mapFromScene(m_chart->mapToScene(area.bottomRight())));
    return QRect(topLeft, bottomRight);
}

void ClimateChart::placeLabels()
{
    const QRect plot = plotRect();
    if (!plot.isValid())
        return;
    // Label k names the bottom of the axis plus k steps: a quarter of the plot's height each.
    const int h = fontMetrics().height();
    for (int k = 0; k < m_axisLabels.size(); ++k) {
        // Counts upwards from the bottom, since y grows downwards: with a plot 200 pixels high,
        // label 1 sits 50 pixels above the bottom and label 2 sits 100 above it.
        const int y = plot.bottom() - int(std::lround(k * plot.height() / 4.0));
        m_axisLabels[k]->setGeometry(0, y - h / 2, leftMargin() - kGap, h);
    }
    // Time label k names the time k thirds along the samples, which span the plot's width.
    const int top = m_view->geometry().bottom() + 1;
    for (int k = 0; k < m_timeLabels.size(); ++k) {
        QLabel *label = m_timeLabels[k];
        const int w = std::max(label->sizeHint().width(), fontMetrics().horizontalAdvance(QStringLiteral("00:00")) + kGap);
        const int x = plot.left() + int(std::lround(k * plot.width() / 3.0));
        // Centres the label on its time, then pushes it back inside the widget, so the first and
        // last labels are not cut off at the edges.
        label->setGeometry(std::clamp(x - w / 2, 0, std::max(0, width() - w)), top, w, h);
    }
}

void ClimateChart::setHistory(const std::vector<ClimateSample> &history)
{
    const ChartScale scale = ClimateChartScale(history);
    QList<QPointF> outside, inside, humidity;
    const double span = scale.top - scale.bottom;
    for (std::size_t r = 0; r < history.size(); ++r) {
        const ClimateSample &s = history[r];
        // Readings of -1000 or lower are left out, and a scale without height draws no
        // temperatures, which avoids a division by zero. With a scale from -10 to 30, a reading of
        // 10 becomes (10 + 10) * 100 / 40 = 50, the middle of the plot.
        if (s.outside > -1000 && span > 0)
            outside << QPointF(double(r), (s.outside - scale.bottom) * 100 / span);
        if (s.inside > -1000 && span > 0)
            inside << QPointF(double(r), (s.inside - scale.bottom) * 100 / span);
        if (s.humidity > -1)
            humidity << QPointF(double(r), s.humidity);
    }
    m_outside->replace(outside);
    m_inside->replace(inside);
    m_humidity->replace(humidity);
    // The series share this axis, so setting it once is enough. It ends at the last sample's
    // index, but at least at 1, so that an empty or one-sample history still has a range.
    if (auto *axis = qobject_cast<QValueAxis *>(m_outside->attachedAxes().value(0)))
        axis->setRange(0, std::max<double>(1, double(history.size()) - 1));
    for (int k = 0; k < scale.labels.size() && k < m_axisLabels.size(); ++k)
        m_axisLabels[k]->setText(scale.labels[k]);
    const QStringList times = ClimateTimeLabels(history);
    for (int k = 0; k < m_timeLabels.size(); ++k)
        m_timeLabels[k]->setText(times.value(k));
    // Needed after the texts change, because a time label's width and therefore its left edge
    // depend on its text.
    placeLabels();
}

int ClimateChart::pointCount() const
{
    return int(m_inside->count() + m_outside->count());
}

} // namespace qor::observatory
