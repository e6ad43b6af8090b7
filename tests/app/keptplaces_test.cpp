// The J2000 place of a star picked on the chart, by every road the running program hands it on,
// with the refraction switch off and on: the command socket's selected object, the side panel's
// right ascension and declination, the pre-pointing's "current object", the observation list
// ("Ajouter au programme d'observations": the list's place, the line of vur.cos and the list's
// horizontal coordinates). Refraction moves where a star is drawn and its apparent altitude, never
// its J2000 place: each road gives PyEphem's astrometric J2000 place (python3-ephem, computed at
// test time) whatever the switch, and the list's altitude is PyEphem's, apparent when the switch
// is on, geometric when off. Paris on 2024-01-15 at 21:00 UT, the horizon view; stars from 7 to
// 46 degrees high.
#include "support/sexagesimal.h"
#include "support/pyephemstars.h"
#include "support/runningprogram.h"

#include "../elements/elementstestpeers.h"

#include "chart/interaction/chartinteraction.h"
#include "chart/windows/sidepanel.h"
#include "obslist/windows/schedulerwindow.h"
#include "obslist/wiring/observationlistservice.h"
#include "vur/vur.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>

namespace {

using qor::core::IntKey;
using qor::test::waitFor;

constexpr double kPi = 3.14159265358979323846;
constexpr double kArcsecond = 1.0 / 3600.0; // degrees
// The chart's Hipparcos-based places against PyEphem's own star list: within 0.2" here, 1" allowed.
constexpr double kCatalogues = 1.0 * kArcsecond;

struct Switch {
    const char *name;
    int refraction; // Refraction_used
};

// A star of the SAO catalogue as the chart names it, and PyEphem's name for it.
struct Star {
    const char *designation;
    const char *pyephemName;
};

const Star kStars[] = {
    {"SAO 151881", "Sirius"},     // 19.4 degrees high
    {"SAO 172676", "Adhara"},     // 6.8 degrees
    {"SAO 131907", "Rigel"},      // 32.7 degrees
    {"SAO 113271", "Betelgeuse"}, // 46.2 degrees
    {"SAO 115756", "Procyon"},    // 33.2 degrees
};

// PyEphem's astrometric J2000 place (degrees) and altitudes (degrees), geometric and apparent.
using Reference = qor::test::PyEphemStar;

// Angular distance in degrees between two places in degrees.
double separation(double ra1, double de1, double ra2, double de2)
{
    const double d = kPi / 180.0;
    const double c = std::sin(de1 * d) * std::sin(de2 * d) + std::cos(de1 * d) * std::cos(de2 * d) * std::cos((ra1 - ra2) * d);
    return std::acos(std::clamp(c, -1.0, 1.0)) / d;
}

// Significant digits of a decimal text ("-1.44" has 3).
int significantDigits(const QString &text)
{
    QString digits;
    for (QChar c : text)
        if (c.isDigit())
            digits += c;
    while (digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    while (digits.endsWith(QLatin1Char('0')))
        digits.chop(1);
    return int(digits.size());
}

class KeptPlaces : public qor::test::RunningProgram, public ::testing::WithParamInterface<Switch> {
protected:
    // Paris, times in UT, the horizon view (whose start sets the refraction of the horizontal
    // coordinates from the switch), the list in horizontal coordinates, the side panel shown.
    QString extraSettings() const override
    {
        return QStringLiteral("Map_field=0\r\nLongitude_d=2\r\nLongitude_m=20\r\nLongitude_s=14\r\nLongitude_east=1\r\n"
                              "Latitude_d=48\r\nLatitude_m=51\r\nLatitude_s=24\r\nLatitude_south=0\r\n"
                              "Altitude=35\r\nDelta_gmt=0\r\nSummer_time=0\r\nTime_display_local_time=0\r\n"
                              "Date_local_time=0\r\nDate_input_loc=0\r\nStar_database=1\r\n"
                              "Display_az_dms=1\r\nDisplay_alt_dms=1\r\nScheduler_display_horiz=1\r\n"
                              "Info_integrate=1\r\nControl_pannel=1\r\nRefraction_used=%1\r\n")
            .arg(GetParam().refraction);
    }

    // PyEphem's figures for every star of kStars, in order; false when PyEphem failed.
    bool references(std::vector<Reference> &out)
    {
        std::vector<std::string> names;
        for (const Star &s : kStars)
            names.push_back(s.pyephemName);
        return qor::test::pyephemStars(app->site(), vur::Date2JulianDay(app->instant().Date), names, out);
    }

    // The chart on a 10-degree field centred on (ra, de) (degrees); the record of `designation`.
    const vur::ChartObject *showAround(double ra, double de, const char *designation)
    {
        const qor::chart::ChartView &v = engine().view();
        const float field = float(10.0 * kPi / 180.0);
        engine().SetView(float(ra * kPi / 180.0), float(de * kPi / 180.0), field * v.FieldWidth / v.FieldHeight, field);
        drawn();
        return find(designation);
    }


    QString panelCell(int i)
    {
        qor::chart::SidePanel *side = app->services()->sidePanel();
        QLineEdit *e = side ? side->findChild<QLineEdit *>(QStringLiteral("txt_2I(%1)").arg(i)) : nullptr;
        return e ? e->text() : QStringLiteral("<no cell>");
    }
};

// Every road from a picked star to a J2000 place, star after star.
TEST_P(KeptPlaces, APickedStarsJ2000PlaceIsPyEphemsByEveryRoad)
{
    if (!qor::test::pythonWithEphem())
        GTEST_SKIP() << "python3-ephem is not installed";
    ASSERT_EQ(app->instant().Date.Hour, 21);
    std::vector<Reference> refs;
    ASSERT_TRUE(references(refs)) << "PyEphem failed";
    const QString list = dir.filePath(QStringLiteral("vur.cos"));
    for (std::size_t i = 0; i < std::size(kStars); ++i) {
        const Star &star = kStars[i];
        const Reference &ref = refs[i];
        SCOPED_TRACE(std::string(GetParam().name) + ", " + star.pyephemName);
        auto near = [&ref](const char *road, double ra, double de, double tolerance) {
            const double off = separation(ra, de, ref.ra, ref.de);
            EXPECT_LT(off, tolerance) << road << ": " << ra / 15.0 << " h " << de << " deg against PyEphem "
                                      << ref.ra / 15.0 << " h " << ref.de << " deg, " << off * 3600.0 << "\" off";
        };
        const vur::ChartObject *record = showAround(ref.ra, ref.de, star.designation);
        ASSERT_NE(record, nullptr) << "not on the chart";
        const vur::ChartObject o = *record;

        // A double-click selects it: the socket and the side panel.
        const QPoint at = pixelOf(o);
        QTest::mouseClick(&picture(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(&picture(), Qt::LeftButton, Qt::NoModifier, at);
        QCoreApplication::processEvents();
        ASSERT_EQ(std::string(mouse().interaction().picker.CurrentObject.Designation), star.designation);
        const QStringList reply = socket(QStringLiteral("getselectedra;getselectedde;")).split(QLatin1Char(';'));
        ASSERT_EQ(reply.size(), 3) << reply.join(QLatin1Char(';')).toStdString();
        near("getselectedra/getselectedde", reply[0].toDouble() * 15.0, reply[1].toDouble(), kCatalogues);
        const QString ra = panelCell(3), de = panelCell(4);
        // Texts of whole seconds: half a second of time (7.5" at most) and half an arcsecond.
        const double shown = 9.0 * kArcsecond;
        near(("side panel " + ra + " " + de).toStdString().c_str(), qor::test::Sexagesimal(ra, true), qor::test::Sexagesimal(de, false), shown);

        // The pre-pointing's "current object".
        QString target;
        qor::test::whenModal(QStringLiteral("fmPrepoint"), [&](QDialog *d) {
            QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("cmdCurrentObject")), Qt::LeftButton);
            auto box = [d](const char *name) { return d->findChild<QLineEdit *>(QString::fromLatin1(name))->text(); };
            target = box("txtTargetRaH") + QStringLiteral("h ") + box("txtTargetRaM") + QStringLiteral("m ")
                     + box("txtTargetRaS") + QStringLiteral("s|") + box("txtTargetDeD") + QStringLiteral("° ")
                     + box("txtTargetDeM") + QStringLiteral("' ") + box("txtTargetDeS") + QLatin1Char('"');
            d->reject();
        });
        action(QStringLiteral("TelescopePrepointTrackMenuItem"))->trigger();
        near(("pre-pointing " + target).toStdString().c_str(), qor::test::Sexagesimal(target.section(QLatin1Char('|'), 0, 0), true),
             qor::test::Sexagesimal(target.section(QLatin1Char('|'), 1, 1), false), shown);

        // "Ajouter au programme d'observations": the list, its file and its horizontal coordinates.
        const qor::chart::ChartView &v = engine().view();
        mouse().interaction().ExecuteChartAction(11, v.pictureX(o.X), v.pictureY(o.Y));
        qor::obslist::ObservationListService &service = app->services()->observationList();
        ASSERT_GE(service.list().count(), 1);
        const qor::obslist::ObservationListItem &item = service.list().items.back();
        near("the observation list", item.RightAscension * 180.0 / kPi, item.Declination * 180.0 / kPi, kCatalogues);
        QFile file(list);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "no vur.cos";
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        ASSERT_FALSE(lines.isEmpty());
        const QStringList f = lines.back().split(QLatin1Char(';'));
        ASSERT_GE(f.size(), 4) << lines.back().toStdString();
        auto real = [](QString t) { return t.replace(QLatin1Char(','), QLatin1Char('.')).toDouble(); };
        near(("vur.cos " + lines.back()).toStdString().c_str(), real(f[1]) * 180.0 / kPi, real(f[2]) * 180.0 / kPi,
             kCatalogues);
        // The magnitude as the chart holds it, in at most 7 significant digits.
        EXPECT_LE(significantDigits(f[3]), 7) << lines.back().toStdString();
        EXPECT_NEAR(real(f[3]), double(o.Magnitude), 1e-5) << lines.back().toStdString();

        QTableWidget *table = service.window().table();
        ASSERT_GE(table->rowCount(), 1);
        const QTableWidgetItem *cell = table->item(table->rowCount() - 1, 5);
        ASSERT_NE(cell, nullptr);
        // Refraction formulas differ by a few per cent near the horizon (7' at 7 degrees high):
        // 20" and a tenth of the refraction, where counting it twice is off by all of it.
        const double altitude = GetParam().refraction ? ref.apparent : ref.geometric;
        const double tolerance = 20.0 * kArcsecond + 0.1 * (ref.apparent - ref.geometric);
        EXPECT_LT(std::abs(qor::test::Sexagesimal(cell->text(), false) - altitude), tolerance)
            << "the list's altitude " << cell->text().toStdString() << " against PyEphem " << altitude
            << " (geometric " << ref.geometric << ", apparent " << ref.apparent << ")";
    }
    // The list window as a user sees it, for a look (QOR_TEST_PICTURES names a folder).
    const QString pictures = qEnvironmentVariable("QOR_TEST_PICTURES");
    if (!pictures.isEmpty()) {
        QWidget &window = app->services()->observationList().window();
        window.show();
        QCoreApplication::processEvents();
        window.grab().save(QDir(pictures).filePath(QStringLiteral("keptplaces-list-%1.png")
                                                       .arg(GetParam().refraction ? QStringLiteral("on") : QStringLiteral("off"))));
    }
}

INSTANTIATE_TEST_SUITE_P(Refraction, KeptPlaces,
                         ::testing::Values(Switch{"refraction off", 0}, Switch{"refraction on", 1}),
                         [](const ::testing::TestParamInfo<Switch> &i) { return i.param.refraction ? "On" : "Off"; });

} // namespace
