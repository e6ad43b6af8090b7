// The picture window's astrometry tab takes the image centre from the object identified on the
// running chart: Betelgeuse double-clicked on the chart, the button fills the six centre boxes
// with its stored place rounded to the whole second; with no object identified the box says so
// and the boxes keep what they held.
#include "support/runningprogram.h"

#include "app/services.h"
#include "images/imagefixtures.h"
#include "images/wiring/pictureservice.h"
#include "images/windows/picturewindow.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <cmath>

using namespace qor;
using namespace qor::test;

namespace {

class AstrometryChartObject : public RunningProgram {
public:
    // The picture window shown with a FITS image (the astrometry tab works on FITS images
    // only), its astrometry tab in front.
    qor::images::PictureWindow *openFits()
    {
        const QString path = dir.filePath(QStringLiteral("field.fit"));
        if (!qor::test::images::writeFits16(path, 64, 64, qor::test::images::skyImage(64, 64, 1000, {{32.3, 31.7, 2.0, 20000}})))
            return nullptr;
        action(QStringLiteral("ImageProcessingMenuItem"))->trigger();
        qor::images::PictureWindow *pw = &app->services()->picture().window();
        if (!waitFor([&] { return pw->isVisible(); }) || !pw->openFile(path))
            return nullptr;
        if (auto *tabs = pw->findChild<QTabWidget *>(QStringLiteral("SSTabPicFeatures")))
            tabs->setCurrentIndex(0);
        return pw;
    }
    QStringList boxes(qor::images::PictureWindow *pw) const
    {
        QStringList out;
        for (const char *name : {"txtRaH", "txtRaM", "txtRaS", "txtDeD", "txtDeM", "txtDeS"})
            out << pw->astrometryBox(name)->text();
        return out;
    }
};

// Whole seconds of an angle, rounded once, then split (an independent reading of the place).
QStringList expectedBoxes(double ra, double de)
{
    const long long raSeconds = std::llround(ra * 12.0 / M_PI * 3600.0) % (24 * 3600);
    const long long deSeconds = std::llround(std::fabs(de) * 180.0 / M_PI * 3600.0);
    return {QString::number(raSeconds / 3600), QString::number(raSeconds / 60 % 60), QString::number(raSeconds % 60),
            (de < 0 && deSeconds > 0 ? QStringLiteral("-") : QString()) + QString::number(deSeconds / 3600),
            QString::number(deSeconds / 60 % 60), QString::number(deSeconds % 60)};
}

} // namespace

TEST_F(AstrometryChartObject, TheButtonFillsTheCentreFromTheIdentifiedObject)
{
    qor::images::PictureWindow *pw = openFits();
    ASSERT_NE(pw, nullptr);
    auto *get = pw->findChild<QPushButton *>(QStringLiteral("cmdAstrometryGetCoord"));
    ASSERT_NE(get, nullptr) << "no button to take the chart's object";
    EXPECT_TRUE(get->isVisibleTo(pw));
    ASSERT_TRUE(get->isEnabled());
    EXPECT_EQ(get->property("tipText").toInt(), 2350);

    // Nothing identified yet: the box, and the boxes as the image left them.
    const QStringList before = boxes(pw);
    sink.clear();
    QTest::mouseClick(get, Qt::LeftButton);
    ASSERT_EQ(sink.boxes().size(), 1u);
    EXPECT_EQ(sink.boxes()[0].text, QStringLiteral("Il n'y a pas d'objet identifié dans la carte"));
    EXPECT_EQ(sink.boxes()[0].icon, core::MessageIcon::Warning);
    EXPECT_EQ(boxes(pw), before);

    // Betelgeuse identified by a double-click on the chart.
    const vur::ChartObject *betelgeuse = find("SAO 113271");
    ASSERT_NE(betelgeuse, nullptr);
    const QPoint at = pixelOf(*betelgeuse);
    QTest::mouseClick(&picture(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(&picture(), Qt::LeftButton, Qt::NoModifier, at);
    QCoreApplication::processEvents();
    const vur::ChartObject &current = mouse().interaction().picker.CurrentObject;
    ASSERT_EQ(QString::fromLatin1(current.Designation), QStringLiteral("SAO 113271"));
    // The place the chart keeps for it: Hipparcos' J2000 place (5h55m10.31s, +7°24'25.4"),
    // within 2" (the proper motion since 2000 is below 1").
    EXPECT_NEAR(current.RightAscension, (5 + 55 / 60.0 + 10.305 / 3600) * M_PI / 12, 2.0 / 206264.8);
    EXPECT_NEAR(current.Declination, (7 + 24 / 60.0 + 25.43 / 3600) * M_PI / 180, 2.0 / 206264.8);

    sink.clear();
    QTest::mouseClick(get, Qt::LeftButton);
    EXPECT_TRUE(sink.boxes().empty());
    EXPECT_EQ(boxes(pw), expectedBoxes(current.RightAscension, current.Declination));
    EXPECT_EQ(boxes(pw).mid(0, 2), (QStringList{QStringLiteral("5"), QStringLiteral("55")}));
    EXPECT_EQ(boxes(pw).mid(3, 2), (QStringList{QStringLiteral("7"), QStringLiteral("24")}));
}

TEST_F(AstrometryChartObject, SouthernObjectsGetTheirSign)
{
    qor::images::PictureWindow *pw = openFits();
    ASSERT_NE(pw, nullptr);
    // Rigel, south of the equator.
    const vur::ChartObject *rigel = find("SAO 131907");
    ASSERT_NE(rigel, nullptr);
    const QPoint at = pixelOf(*rigel);
    QTest::mouseClick(&picture(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(&picture(), Qt::LeftButton, Qt::NoModifier, at);
    QCoreApplication::processEvents();
    const vur::ChartObject &current = mouse().interaction().picker.CurrentObject;
    ASSERT_EQ(QString::fromLatin1(current.Designation), QStringLiteral("SAO 131907"));
    QTest::mouseClick(pw->findChild<QPushButton *>(QStringLiteral("cmdAstrometryGetCoord")), Qt::LeftButton);
    EXPECT_EQ(boxes(pw), expectedBoxes(current.RightAscension, current.Declination));
    EXPECT_EQ(pw->astrometryBox("txtDeD")->text(), QStringLiteral("-8"));
}
