// USNO-A in the running program: the settings point the chart at zone files written as the
// CD-ROMs hold them; a small field draws their stars, a double-click opens the information
// window on one, a field whose zone no folder holds asks for its disc once, and the quick
// search tries no USNO-A identifier.
#include "support/runningprogram.h"

#include "../vur/usnoarecords.h"
#include "find/wiring/findservice.h"
#include "info/windows/infowindow.h"
#include "info/wiring/objectinformation.h"

#include <QLineEdit>
#include <QPlainTextEdit>

using namespace qor;
using namespace usnoa_fixture;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRad = kPi / 180.0;

// Zone 0825 (declination -7.5 to 0) with five stars in Sextans, away from any nebula, in the
// order of their right ascension; no other zone.
const std::vector<UaStar> kStars = {
    {150.000, -3.010, 112, 104}, {150.010, -3.030, 135, 126}, {150.025, -3.000, 148, 139},
    {150.040, -3.040, 151, 146}, {150.050, -3.020, 160, 150},
};

class UsnoAProgram : public test::RunningProgram {
protected:
    UsnoAProgram() { writeZones(usno.path(), kStars); }
    QString extraSettings() const override
    {
        return QStringLiteral("Star_database=3\r\nUsnoa_path=%1\r\nInfo_integrate=0\r\n").arg(usno.path());
    }
    // The chart on (ra, dec), a square field of `degrees`, computed and drawn.
    void view(double ra, double dec, double degrees)
    {
        engine().SetView(float(ra * kRad), float(dec * kRad), float(degrees * kRad), float(degrees * kRad));
        const int before = picture().drawingCount();
        engine().RefreshChart(-1, 0);
        test::waitFor([&] { return picture().drawingCount() > before && app->state().ChartRedrawPending == 0; });
        QCoreApplication::processEvents();
    }
    std::vector<const vur::ChartObject *> usnoStars()
    {
        std::vector<const vur::ChartObject *> out;
        const auto &objects = engine().buffers().ChartObjects;
        for (std::int32_t i = 0; i < objects.count; ++i)
            if (objects.records[std::size_t(i)].Catalogue == vur::CatalogueCode::UsnoA)
                out.push_back(&objects.records[std::size_t(i)]);
        return out;
    }
    QTemporaryDir usno;
};

} // namespace

TEST_F(UsnoAProgram, TheChartDrawsTheStarsAndTheirInformationOpensOnADoubleClick)
{
    // The 60-degree start is beyond USNO-A's 2 degrees: SAO stands in, silently.
    EXPECT_EQ(engine().results().StarCatalogueFallback, -1);
    EXPECT_TRUE(sink.boxes().empty());
    view(150.025, -3.02, 0.2);
    EXPECT_EQ(engine().results().StarCatalogueFallback, 0);
    ASSERT_TRUE(sink.boxes().empty()) << sink.boxes().front().text.toStdString();
    const std::vector<const vur::ChartObject *> stars = usnoStars();
    ASSERT_EQ(stars.size(), kStars.size());
    // Each star where its record puts it, as a disc of the default star colour.
    const QImage image = picture().buffer();
    ASSERT_TRUE(picture().background);
    for (std::size_t i = 0; i < stars.size(); ++i) {
        const vur::ChartObject &o = *stars[i];
        EXPECT_EQ(std::string(o.Designation), QStringLiteral("0825-%1").arg(i + 1, 8, 10, QLatin1Char('0')).toStdString());
        EXPECT_NEAR(o.RightAscension / kRad, kStars[i].ra, 1e-6);
        EXPECT_NEAR(o.Declination / kRad, kStars[i].dec, 1e-6);
        EXPECT_FLOAT_EQ(o.Magnitude, float(kStars[i].blue / 10.0));
        const QPoint at = pixelOf(o);
        ASSERT_TRUE(image.rect().contains(at));
        // A disc there: a pixel of the star's neighbourhood off the background (a Windows
        // colour, 0x00BBGGRR).
        const std::uint32_t sky = picture().background();
        const QColor background(int(sky & 0xFF), int(sky >> 8 & 0xFF), int(sky >> 16 & 0xFF));
        int lit = 0;
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                lit += image.pixelColor(at + QPoint(dx, dy)) != background;
        EXPECT_GT(lit, 0) << "star " << i << " not drawn";
    }
    const QString shots = qEnvironmentVariable("QOR_TEST_SCREENSHOTS");
    if (!shots.isEmpty())
        w->grab().save(shots + QStringLiteral("/usnoa-chart.png"));

    // A double-click on the third star: the information window, its designation as the detail.
    info::ObjectInformationService &service = app->services()->objectInformation();
    info::ObjectInfo panel;
    service.renderSidePanel = [&](const info::ObjectInfo &i) { panel = i; };
    const QPoint at = pixelOf(*stars[2]);
    QTest::mouseClick(&picture(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(&picture(), Qt::LeftButton, Qt::NoModifier, at);
    QCoreApplication::processEvents();
    info::InfoWindow &iw = service.infoWindow();
    ASSERT_TRUE(iw.isVisible());
    // The kind, the catalogue's name for the star, then its designation as the detail line.
    EXPECT_EQ(iw.findChild<QLineEdit *>(QStringLiteral("txtInfoObject"))->text(), QStringLiteral("Etoile"));
    EXPECT_EQ(iw.findChild<QLineEdit *>(QStringLiteral("txtInfoName"))->text(), QStringLiteral("Etoile USNO-A"));
    EXPECT_TRUE(iw.findChild<QPlainTextEdit *>(QStringLiteral("txtInfoMisc"))
                    ->toPlainText()
                    .contains(QStringLiteral("0825-00000003")));
    EXPECT_EQ(panel.cells[1].text, QStringLiteral("USNO-A"));
    EXPECT_TRUE(panel.OtherInfoText.contains(QStringLiteral("0825-00000003")));
    if (!shots.isEmpty())
        iw.grab().save(shots + QStringLiteral("/usnoa-information.png"));
    iw.close();

    // Find: the quick search has no USNO-A identifier; the designation finds nothing.
    find::FindService &find = app->services()->find();
    sink.clear();
    find.QuickSearch(QStringLiteral("0825-00000003"));
    ASSERT_EQ(sink.boxes().size(), 1u);
    EXPECT_TRUE(sink.boxes()[0].text.startsWith(QStringLiteral("Objet non trouvé."))) << sink.boxes()[0].text.toStdString();
}

// A field whose zone no folder holds asks for the disc of that zone, once while the chart
// stays there; another missing zone asks for its own disc; the stars come back with the zone.
TEST_F(UsnoAProgram, AMissingZoneAsksForItsDiscOnce)
{
    view(83.825, 20.0, 0.5);  // zone 1050, disc 8
    ASSERT_EQ(sink.boxes().size(), 1u);
    EXPECT_EQ(sink.boxes()[0].text, QStringLiteral("Erreur lors du calcul des positions\r\n"
                                                   "Insérez le CD-ROM USNO-SA1.0\nou bien le CD-ROM USNO-A2.0 N° 8"));
    view(83.9, 20.1, 0.5);
    EXPECT_EQ(sink.boxes().size(), 1u) << "the same disc is not asked for again";
    view(83.825, 31.0, 0.5);  // zone 1200, disc 10
    ASSERT_EQ(sink.boxes().size(), 2u);
    EXPECT_TRUE(sink.boxes()[1].text.endsWith(QStringLiteral("N° 10"))) << sink.boxes()[1].text.toStdString();
    // The disc "inserted": the zone's file in the folder.
    writeZones(usno.path(), {{83.825, 31.0, 120, 110}});
    view(83.825, 31.0, 0.5);
    EXPECT_EQ(sink.boxes().size(), 2u);
    EXPECT_EQ(usnoStars().size(), 1u);
    EXPECT_EQ(engine().results().StarCatalogueFallback, 0);
}

namespace {

// A USNO-A folder without a zone file: SAO stands in, with the catalogue's message once.
class UsnoAWithoutFiles : public UsnoAProgram {
protected:
    QString extraSettings() const override
    {
        return QStringLiteral("Star_database=3\r\nUsnoa_path=%1\r\nInfo_integrate=0\r\n").arg(empty.path());
    }
    QTemporaryDir empty;
};

} // namespace

TEST_F(UsnoAWithoutFiles, SaoStandsInWithTheCataloguesMessage)
{
    view(150.025, -3.02, 0.5);
    view(150.1, -3.02, 0.5);
    ASSERT_EQ(sink.boxes().size(), 1u);
    EXPECT_EQ(sink.boxes()[0].text, QStringLiteral("Impossible d'accéder au CD-ROM USNO"));
    EXPECT_EQ(engine().results().StarCatalogueFallback, -1);
    EXPECT_TRUE(usnoStars().empty());
}
