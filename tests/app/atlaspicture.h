#pragma once
// M 42's picture of the image atlas for the running-program tests: written into an atlas
// folder as the atlas tier holds it (a 200 × 150 PIC picture of the hour 05H), and shown by
// the chart's image action on the atlas object at M 42's place.
#include "atlas/windows/atlaspicturewindow.h"
#include "chart/interaction/chartinteraction.h"
#include "voz/voz.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <cmath>
#include <cstdint>
#include <vector>

namespace qor::test {

// The picture 05H/M42_1.PIC under `root`, its grey rising to the right; false when it cannot
// be written.
inline bool WriteM42Picture(const QString &root)
{
    QDir().mkpath(QDir(root).filePath(QStringLiteral("05H")));
    voz::PixelImageInfo info;
    info.FileName = QFile::encodeName(QDir(root).filePath(QStringLiteral("05H/M42_1.PIC"))).toStdString();
    info.Width = 200;
    info.Height = 150;
    info.LowThreshold = 0;
    info.HighThreshold = 20000;
    std::vector<std::int16_t> pixels(200 * 150);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = std::int16_t((i % 200) * 100);
    return voz::WriteCps(info, pixels.data(), 2, voz::Durability::Scratch) == 0;
}

// The chart's image action on the atlas object at M 42's place; the atlas picture window it
// opened, or null.
inline atlas::AtlasPictureWindow *ShowM42Picture(chart::ChartActionTargets &targets)
{
    vur::ChartObject o;
    o.Catalogue = 5;
    o.RightAscension = 83.8221 * M_PI / 180;
    o.Declination = -5.3911 * M_PI / 180;
    targets.showObjectImage(o);
    for (QWidget *t : QApplication::topLevelWidgets())
        if (t->objectName() == QLatin1String("fmBTpicture"))
            return qobject_cast<atlas::AtlasPictureWindow *>(t);
    return nullptr;
}

} // namespace qor::test
