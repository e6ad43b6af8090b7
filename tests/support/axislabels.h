#pragma once
// What a chart draws along its value axes, read from its scene as a person reads the window:
// the number labels below the plot and left of it, where they stand, and the value of the axis
// at each of them.
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QLocale>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QtCharts/QChart>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace qor::test {

struct DrawnLabel {
    QString text;
    QRectF box;   // scene coordinates
    double value; // of the axis at the label's centre
    double unit;  // the axis' value per pixel there
};

// The number labels drawn under the plot (Qt::Horizontal) or left of it (Qt::Vertical), in
// the order of their values. Empty items (an axis without title, or a label the chart failed
// to write) are no labels: a chart that writes none shows none.
inline std::vector<DrawnLabel> DrawnAxisLabels(QChart *chart, Qt::Orientation o)
{
    std::vector<DrawnLabel> out;
    const QRectF plot = chart->mapRectToScene(chart->plotArea());
    for (QGraphicsItem *item : chart->scene()->items()) {
        const auto *t = dynamic_cast<const QGraphicsTextItem *>(item);
        if (!t || !t->isVisible())
            continue;
        const QRectF box = t->sceneBoundingRect();
        const bool below = box.top() >= plot.bottom() - 2 && box.center().x() >= plot.left() - 2 &&
                           box.center().x() <= plot.right() + 2;
        const bool left = box.right() <= plot.left() + 2 && box.center().y() >= plot.top() - 2 &&
                          box.center().y() <= plot.bottom() + 2;
        if (o == Qt::Horizontal ? !below : !left)
            continue;
        const QString text = t->toPlainText();
        // An axis title is no number label.
        bool number = false;
        QString(text).replace(chart->locale().decimalPoint(), QStringLiteral(".")).toDouble(&number);
        if (!number)
            continue;
        const QPointF at = chart->mapFromScene(box.center());
        const QPointF step = chart->mapFromScene(box.center() + QPointF(1, 1));
        const QPointF v = chart->mapToValue(at), v1 = chart->mapToValue(step);
        out.push_back({text, box, o == Qt::Horizontal ? v.x() : v.y(),
                       std::abs(o == Qt::Horizontal ? v1.x() - v.x() : v1.y() - v.y())});
    }
    std::sort(out.begin(), out.end(), [](const DrawnLabel &a, const DrawnLabel &b) { return a.value < b.value; });
    return out;
}

// The texts of the labels drawn along an axis, checked as a reader would: each reads the
// value of the axis where it stands (to its last decimal, give or take two pixels), differs
// from the others and overlaps none of them.
inline QStringList CheckedAxisLabels(QChart *chart, Qt::Orientation o)
{
    const std::vector<DrawnLabel> labels = DrawnAxisLabels(chart, o);
    QStringList texts;
    for (const DrawnLabel &l : labels)
        texts << l.text;
    const std::string all = texts.join(QLatin1Char(' ')).toStdString();
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const DrawnLabel &l = labels[i];
        const QString plain = QString(l.text).replace(chart->locale().decimalPoint(), QStringLiteral("."));
        const qsizetype point = plain.indexOf(QLatin1Char('.'));
        const int decimals = point < 0 ? 0 : int(plain.size() - point - 1);
        EXPECT_NEAR(plain.toDouble(), l.value, 0.5000001 * std::pow(10.0, -decimals) + 2 * l.unit)
            << l.text.toStdString() << " among " << all;
        for (std::size_t j = i + 1; j < labels.size(); ++j) {
            EXPECT_NE(l.text, labels[j].text) << all;
            EXPECT_FALSE(l.box.intersects(labels[j].box))
                << l.text.toStdString() << " overlaps " << labels[j].text.toStdString() << " among " << all;
        }
    }
    return texts;
}

} // namespace qor::test
