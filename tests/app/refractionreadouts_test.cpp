// What the running program reads back from the chart and the altitudes it shows, under the
// refraction option as it stands: the pointer read-out over a star's drawn disc gives the
// star's J2000 place and its altitude (apparent with refraction on, geometric off), the side
// panel's altitude likewise, whichever view the program started in and after the option was
// switched either way in the options dialog; "Déplacement vers la position", "Calibration sur
// la position" and "Poser le repère" on the drawn disc hand on the star's place. References:
// PyEphem (python3-ephem) at test time; a simulated LX200 controller on a pseudo-terminal.
// Paris, 15 January 2025 at 18:40 UT, stars from 1.5 degrees below the horizon to 62 up.
#include "support/mountsimulatorprocess.h"
#include "support/pyephemstars.h"
#include "support/runningprogram.h"
#include "support/sexagesimal.h"

#include "../elements/elementstestpeers.h"

#include "chart/interaction/chartgeometry.h"
#include "chart/interaction/chartinteraction.h"
#include "chart/windows/sidepanel.h"
#include "info/windows/infowindow.h"
#include "info/wiring/objectinformation.h"
#include "obslist/windows/schedulerwindow.h"
#include "obslist/wiring/observationlistservice.h"
#include "telescope/wiring/mountsession.h"
#include "vur/vur.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <sstream>

namespace {

using qor::core::DblKey;
using qor::core::IntKey;
using qor::test::waitFor;

constexpr double kPi = 3.14159265358979323846;
constexpr double kArcsecond = 1.0 / 3600.0; // degrees

struct Star {
    const char *pyephemName;
    double about; // geometric altitude at the chart's instant, degrees (for the messages)
};

// From below the horizon, where refraction fades out, to high in the sky.
const Star kStars[] = {
    {"Fomalhaut", -1.5}, {"Altair", 0.4}, {"Sirius", 3.5}, {"Rigel", 22.5}, {"Aldebaran", 48.8}, {"Capella", 61.9},
};

// PyEphem's astrometric J2000 place, azimuth (from the north) and altitudes, degrees.
using Reference = qor::test::PyEphemStar;

double separation(double ra1, double de1, double ra2, double de2)
{
    const double d = kPi / 180.0;
    const double c =
        std::sin(de1 * d) * std::sin(de2 * d) + std::cos(de1 * d) * std::cos(de2 * d) * std::cos((ra1 - ra2) * d);
    return std::acos(std::clamp(c, -1.0, 1.0)) / d;
}

// The program started in a view with the option set.
struct Start {
    const char *name;
    int mapField;   // 0 horizon view, 1 field view
    int refraction; // Refraction_used
};

void PrintTo(const Start &s, std::ostream *out) { *out << s.name; }

class RefractionReadouts : public qor::test::RunningProgram {
protected:
    virtual Start start() const { return {"horizon view, refraction on", 0, 1}; }
    QString extraSettings() const override
    {
        return QStringLiteral("Longitude_d=2\r\nLongitude_m=20\r\nLongitude_s=14\r\nLongitude_east=1\r\n"
                              "Latitude_d=48\r\nLatitude_m=51\r\nLatitude_s=24\r\nLatitude_south=0\r\n"
                              "Altitude=35\r\nDelta_gmt=0\r\nSummer_time=0\r\nTime_display_local_time=0\r\n"
                              "Date_local_time=0\r\nDate_input_loc=0\r\nStar_database=1\r\n"
                              "Date_day=15\r\nDate_month=1\r\nDate_year=2025\r\nDate_hours=18\r\nDate_minutes=40\r\n"
                              "Display_az_dms=1\r\nDisplay_alt_dms=1\r\nSouth_origin_az=0\r\n"
                              "Info_integrate=1\r\nControl_pannel=1\r\nScheduler_display_horiz=1\r\n"
                              "Map_field=%1\r\nRefraction_used=%2\r\n")
                   .arg(start().mapField)
                   .arg(start().refraction)
               + moreSettings();
    }
    virtual QString moreSettings() const { return {}; }

    bool references(std::vector<Reference> &out)
    {
        std::vector<std::string> names;
        for (const Star &s : kStars)
            names.push_back(s.pyephemName);
        return qor::test::pyephemStars(app->site(), vur::Date2JulianDay(app->instant().Date), names, out);
    }

    // The brightest record near a J2000 place (degrees) among the chart's objects.
    const vur::ChartObject *nearest(double ra, double de)
    {
        const auto &objects = engine().buffers().ChartObjects;
        const vur::ChartObject *best = nullptr;
        double bestOff = 0.05;
        for (std::int32_t i = 0; i < objects.count; ++i) {
            const vur::ChartObject &o = objects.records[std::size_t(i)];
            if (o.Magnitude > 2.0f)
                continue;
            const double off = separation(o.RightAscension * 180.0 / kPi, o.Declination * 180.0 / kPi, ra, de);
            if (off < bestOff) {
                bestOff = off;
                best = &o;
            }
        }
        return best;
    }

    // The chart on a 1-degree field around the star's drawn disc; the disc's pixel, or (-1, -1).
    // The centre is corrected by where the disc lands on a 4-degree field, so the star stands
    // at the centre whether a centre given is taken as drawn or lifted by refraction.
    QPoint showStar(const Reference &r)
    {
        const double ra = r.ra * kPi / 180.0, de = r.de * kPi / 180.0;
        double centreRa = ra, centreDe = de;
        const float wide = float(4.0 * kPi / 180.0);
        for (int pass = 0; pass < 2; ++pass) {
            const qor::chart::ChartView &v0 = engine().view();
            engine().SetView(float(centreRa), float(centreDe), wide * v0.FieldWidth / v0.FieldHeight, wide);
            drawn();
            const vur::ChartObject *o = nearest(r.ra, r.de);
            if (!o)
                return {-1, -1};
            const qor::chart::ChartView &v = engine().view();
            const qor::chart::PointerSky at =
                qor::chart::SkyOfPlane(qor::chart::PlaneOfPointer(v, v.pictureX(o->X), v.pictureY(o->Y)), v);
            const qor::chart::PointerSky middle =
                qor::chart::SkyOfPlane(qor::chart::PlaneOfPointer(v, v.ScreenCentreX, v.ScreenCentreY), v);
            centreRa += std::remainder(double(at.ra) - double(middle.ra), 2.0 * kPi);
            centreDe += double(at.de) - double(middle.de);
        }
        const qor::chart::ChartView &v1 = engine().view();
        const float field = float(1.0 * kPi / 180.0);
        engine().SetView(float(centreRa), float(centreDe), field, field * v1.FieldHeight / v1.FieldWidth);
        drawn();
        const vur::ChartObject *o = nearest(r.ra, r.de);
        if (!o)
            return {-1, -1};
        const QPoint p = pixelOf(*o);
        if (!picture().rect().contains(p))
            return {-1, -1};
        return p;
    }

    QString readout(QPoint p, int system)
    {
        app->params().set(IntKey::Legend_pos_RADE, std::int16_t(system));
        QTest::mouseMove(&picture(), p + QPoint(1, 0));
        QTest::mouseMove(&picture(), p);
        QCoreApplication::processEvents();
        QLineEdit *box = w->legendBox(QStringLiteral("txtLgdPos"));
        return box ? box->text() : QStringLiteral("<no read-out>");
    }

    QString panelAltitude()
    {
        qor::chart::SidePanel *side = app->services()->sidePanel();
        QLineEdit *e = side ? side->findChild<QLineEdit *>(QStringLiteral("txt_2I(6)")) : nullptr;
        return e ? e->text() : QStringLiteral("<no cell>");
    }

    // The observation list's altitudes (the horizontal coordinates at each start), row by row.
    std::vector<double> listAltitudes()
    {
        std::vector<double> out;
        QTableWidget *table = app->services()->observationList().window().table();
        for (int r = 0; r < table->rowCount(); ++r)
            out.push_back(table->item(r, 5) ? qor::test::Sexagesimal(table->item(r, 5)->text(), false) : 1e9);
        return out;
    }

    // Ticks or unticks "Réfraction" in the options dialog, then Apply and OK.
    void setRefractionOption(bool on)
    {
        bool done = false;
        qor::test::whenModal(QStringLiteral("fmOptions"), [&](QDialog *d) {
            auto *box = d->findChild<QCheckBox *>(QStringLiteral("chkOptionsRefraction"));
            ASSERT_NE(box, nullptr);
            if (box->isChecked() != on)
                box->click();
            QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("cmdOptionsApply")), Qt::LeftButton);
            done = true;
            d->reject();
        });
        w->entry(QStringLiteral("OptionsMenuItem"))->trigger();
        ASSERT_TRUE(done);
        ASSERT_EQ(app->params().get(IntKey::Refraction_used), on ? 1 : 0);
    }

    // Every star: the pointer read-outs over its disc and the side panel's altitude, against
    // PyEphem with the option as it stands.
    void checkEveryStar(const std::vector<Reference> &refs, const std::string &when)
    {
        const bool on = app->params().get(IntKey::Refraction_used) != 0;
        for (std::size_t i = 0; i < std::size(kStars); ++i) {
            const Star &star = kStars[i];
            const Reference &ref = refs[i];
            SCOPED_TRACE(when + ", " + star.pyephemName + " at " + std::to_string(ref.geometric) + " deg");
            const QPoint p = showStar(ref);
            ASSERT_GE(p.x(), 0) << "the star is not on the chart";
            const double altitude = on ? ref.apparent : ref.geometric;

            // Right ascension and declination: the star's J2000 place (whole seconds of time and
            // tens of arcseconds at this field, a pixel is 4").
            const QString radec = readout(p, 1);
            const QString raText = radec.section(QStringLiteral("  "), 0, 0);
            const QString deText = radec.section(QStringLiteral("  "), 1, 1);
            const double off = separation(qor::test::Sexagesimal(raText, true), qor::test::Sexagesimal(deText, false),
                                          ref.ra, ref.de);
            EXPECT_LT(off, 20.0 * kArcsecond) << "read-out " << radec.toStdString() << " against PyEphem's "
                                              << ref.ra / 15.0 << " h " << ref.de << " deg, " << off * 3600.0 << "\" off";

            // Azimuth and altitude.
            const QString azalt = readout(p, 0);
            const double readAz = qor::test::Sexagesimal(azalt.section(QStringLiteral("  "), 0, 0), false);
            const double readAlt = qor::test::Sexagesimal(azalt.section(QStringLiteral("  "), 1, 1), false);
            EXPECT_LT(std::abs(std::remainder(readAz - ref.azimuth, 360.0)) * std::cos(ref.geometric * kPi / 180.0),
                      25.0 * kArcsecond)
                << "read-out " << azalt.toStdString() << " against PyEphem's azimuth " << ref.azimuth;

            // The star is selected: the side panel's altitude.
            QTest::mouseClick(&picture(), Qt::LeftButton, Qt::NoModifier, p);
            QTest::mouseDClick(&picture(), Qt::LeftButton, Qt::NoModifier, p);
            QCoreApplication::processEvents();
            const double panel = qor::test::Sexagesimal(panelAltitude(), false);

            if (ref.geometric > 0.0) {
                // PyEphem's altitudes are of the apparent place (aberration, up to 20"), the
                // program's of the astrometric one, and refraction rules differ near the horizon
                // (0.1' at 3.5 degrees): 25" and a twentieth of the refraction, where counting it
                // twice or not at all is off by all of it.
                const double tolerance = 25.0 * kArcsecond + 0.05 * (ref.apparent - ref.geometric);
                EXPECT_LT(std::abs(readAlt - altitude), tolerance)
                    << "read-out " << azalt.toStdString() << " against PyEphem's " << altitude << " (geometric "
                    << ref.geometric << ", apparent " << ref.apparent << ")";
                EXPECT_LT(std::abs(panel - altitude), tolerance)
                    << "side panel " << panelAltitude().toStdString() << " against PyEphem's " << altitude
                    << " (geometric " << ref.geometric << ", apparent " << ref.apparent << ")";
            } else {
                // Below the horizon the air's lift is the program's own fade: the geometric
                // altitude off, and on, the pointer reads what the panel says.
                if (!on) {
                    EXPECT_LT(std::abs(readAlt - ref.geometric), 25.0 * kArcsecond) << azalt.toStdString();
                    EXPECT_LT(std::abs(panel - ref.geometric), 25.0 * kArcsecond) << panelAltitude().toStdString();
                } else {
                    EXPECT_GT(panel, ref.geometric + 0.1) << panelAltitude().toStdString();
                }
                EXPECT_LT(std::abs(readAlt - panel), 15.0 * kArcsecond)
                    << "read-out " << azalt.toStdString() << ", side panel " << panelAltitude().toStdString();
            }
        }
    }
};

class RefractionStarts : public RefractionReadouts, public ::testing::WithParamInterface<Start> {
protected:
    Start start() const override { return GetParam(); }
};

// As started, then with the option switched the other way, then back.
TEST_P(RefractionStarts, ReadoutsAndAltitudesFollowTheOptionAsItStands)
{
    if (!qor::test::pythonWithEphem())
        GTEST_SKIP() << "python3-ephem is not installed";
    ASSERT_EQ(app->instant().Date.Hour, 18);
    std::vector<Reference> refs;
    ASSERT_TRUE(references(refs)) << "PyEphem failed";
    const bool first = GetParam().refraction != 0;
    // Sirius and Rigel in the observation list ("Ajouter au programme d'observations"), started
    // at the chart's instant.
    const std::size_t listed[] = {2, 3};
    {
    qor::test::ModalCloser closer; // the context menu
    for (std::size_t i : listed) {
        const QPoint p = showStar(refs[i]);
        ASSERT_GE(p.x(), 0);
        QTest::mouseClick(&picture(), Qt::RightButton, Qt::NoModifier, p);
        w->entry(QStringLiteral("AddScheduleContextMenuItem"))->trigger();
    }
    }
    auto checkList = [&](const std::string &when) {
        const bool on = app->params().get(IntKey::Refraction_used) != 0;
        const std::vector<double> rows = listAltitudes();
        ASSERT_EQ(rows.size(), std::size(listed)) << when;
        for (std::size_t k = 0; k < rows.size(); ++k) {
            const Reference &ref = refs[listed[k]];
            const double altitude = on ? ref.apparent : ref.geometric;
            EXPECT_LT(std::abs(rows[k] - altitude), 25.0 * kArcsecond + 0.05 * (ref.apparent - ref.geometric))
                << when << ", " << kStars[listed[k]].pyephemName << ": the list's altitude " << rows[k]
                << " against PyEphem's " << altitude << " (geometric " << ref.geometric << ", apparent "
                << ref.apparent << ")";
        }
    };
    const std::string name = GetParam().name;
    checkEveryStar(refs, name + ", as started");
    checkList(name + ", as started");
    setRefractionOption(!first);
    checkEveryStar(refs, name + (first ? ", switched off" : ", switched on"));
    checkList(name + (first ? ", switched off" : ", switched on"));
    setRefractionOption(first);
    checkEveryStar(refs, name + (first ? ", switched on again" : ", switched off again"));
    checkList(name + (first ? ", switched on again" : ", switched off again"));
}

INSTANTIATE_TEST_SUITE_P(BothViews, RefractionStarts,
                         ::testing::Values(Start{"horizon view, refraction on", 0, 1},
                                           Start{"horizon view, refraction off", 0, 0},
                                           Start{"field view, refraction on", 1, 1},
                                           Start{"field view, refraction off", 1, 0}),
                         [](const ::testing::TestParamInfo<Start> &i) {
                             return std::string(i.param.mapField ? "Field" : "Horizon") + (i.param.refraction ? "On" : "Off");
                         });

// The information window, started in the field view with the option on: Sirius' "Hauteur" is
// apparent, then geometric once the option is switched off, then apparent again.
class RefractionInformationWindow : public RefractionReadouts {
protected:
    Start start() const override { return {"field view, refraction on", 1, 1}; }
    QString moreSettings() const override { return QStringLiteral("Info_integrate=0\r\nInfo_on_top=0\r\n"); }
};

TEST_F(RefractionInformationWindow, SiriusAltitudeFollowsTheOption)
{
    if (!qor::test::pythonWithEphem())
        GTEST_SKIP() << "python3-ephem is not installed";
    std::vector<Reference> refs;
    ASSERT_TRUE(references(refs)) << "PyEphem failed";
    const Reference &sirius = refs[2];
    const QPoint p = showStar(sirius);
    ASSERT_GE(p.x(), 0) << "Sirius is not on the chart";
    QTest::mouseClick(&picture(), Qt::LeftButton, Qt::NoModifier, p);
    QTest::mouseDClick(&picture(), Qt::LeftButton, Qt::NoModifier, p);
    QCoreApplication::processEvents();
    qor::info::InfoWindow &info = app->services()->objectInformation().infoWindow();
    ASSERT_TRUE(info.isVisible());
    auto altitude = [&info] { return info.findChild<QLineEdit *>(QStringLiteral("txtInfoAlt"))->text(); };
    const double tolerance = 25.0 * kArcsecond + 0.05 * (sirius.apparent - sirius.geometric);
    for (const bool on : {true, false, true}) {
        if (app->params().get(IntKey::Refraction_used) != (on ? 1 : 0))
            setRefractionOption(on);
        QCoreApplication::processEvents();
        const double expected = on ? sirius.apparent : sirius.geometric;
        EXPECT_LT(std::abs(qor::test::Sexagesimal(altitude(), false) - expected), tolerance)
            << (on ? "refraction on" : "refraction off") << ": \"Hauteur\" " << altitude().toStdString()
            << " against PyEphem's " << expected << " (geometric " << sirius.geometric << ", apparent "
            << sirius.apparent << ")";
    }
}

// The same program with a simulated LX200 controller on a pseudo-terminal.
class RefractionPositions : public RefractionReadouts {
protected:
    void SetUp() override
    {
        sim = std::make_unique<qor::test::MountSimulatorProcess>(QStringList{QStringLiteral("--family"), QStringLiteral("lx200")});
        ASSERT_FALSE(sim->path().isEmpty());
        RefractionReadouts::SetUp();
    }
    QString moreSettings() const override
    {
        return QStringLiteral("Telescope_type=1\r\nLx200_type=1\r\nLx200_com_device=%1\r\nThc_auto_connect=0\r\n"
                              "Thc_timer_value_slow=200\r\nThc_timer_value_tds=50\r\nThc_confirm_cs=1\r\n"
                              "Thc_calibr_alpha_ra=1\r\nThc_send_J2000=1\r\n")
            .arg(sim->path());
    }
    QStringList sentSince(int count) { return sim->received().mid(count); }
    std::unique_ptr<qor::test::MountSimulatorProcess> sim;
};

// "Déplacement vers la position" and "Calibration sur la position" on a star's drawn disc send
// the star's J2000 place; "Poser le repère" on an empty point beside it keeps the place beside
// the star (along the horizon, where refraction does not stretch the chart).
TEST_F(RefractionPositions, APointOnTheDrawnDiscIsTheStarsPlace)
{
    if (!qor::test::pythonWithEphem())
        GTEST_SKIP() << "python3-ephem is not installed";
    std::vector<Reference> refs;
    ASSERT_TRUE(references(refs)) << "PyEphem failed";
    qor::telescope::MountSession &mount = app->services()->mount();
    mount.connectMount();
    ASSERT_TRUE(waitFor([&] { return mount.connected(); }, 8000));
    qor::test::ModalCloser closer;

    for (std::size_t i = 1; i < std::size(kStars); ++i) {
        const Reference &ref = refs[i];
        SCOPED_TRACE(std::string(kStars[i].pyephemName) + " at " + std::to_string(ref.geometric) + " deg");
        const QPoint p = showStar(ref);
        ASSERT_GE(p.x(), 0) << "the star is not on the chart";
        for (const auto &[entry, ends] : {std::pair{"PopupSlewToPositionMenuItem", ":MS#"},
                                          std::pair{"PopupCalibrateOnPositionMenuItem", ":CM#"}}) {
            SCOPED_TRACE(entry);
            const int before = int(sim->received().size());
            sink.presetAnswer(qor::core::Yes); // Thc_confirm_cs
            QTest::mouseClick(&picture(), Qt::RightButton, Qt::NoModifier, p);
            w->entry(QString::fromLatin1(entry))->trigger();
            ASSERT_TRUE(waitFor([&] { return sentSince(before).contains(QString::fromLatin1(ends)); }, 5000))
                << sentSince(before).join(QLatin1Char(' ')).toStdString();
            QString ra, de;
            for (const QString &c : sentSince(before)) {
                if (c == QLatin1String(ends))
                    break;
                if (c.startsWith(QLatin1String(":Sr")))
                    ra = c.mid(3);
                else if (c.startsWith(QLatin1String(":Sd")))
                    de = c.mid(3);
            }
            const double off =
                separation(qor::test::Sexagesimal(ra, true), qor::test::Sexagesimal(de, false), ref.ra, ref.de);
            EXPECT_LT(off, 20.0 * kArcsecond) << ":Sr" << ra.toStdString() << " :Sd" << de.toStdString() << " against "
                                              << ref.ra / 15.0 << " h " << ref.de << " deg, " << off * 3600.0 << "\" off";
        }

        // The landmark 80 pixels beside the disc, along the horizon (the picture's rows in the
        // horizon view).
        const qor::chart::ChartView &v = engine().view();
        const qor::app::ProgramConstants &c = app->constants();
        // Near the centre a plane unit is half the larger field side (stereographic projection).
        const double arcsecondsPerPixel =
            v.LargerField / 2.0 / v.Scale * c.ScreenTwipsPerPixelX * 180.0 / kPi * 3600.0;
        const QPoint beside = p + QPoint(80, 0);
        QTest::mouseClick(&picture(), Qt::RightButton, Qt::NoModifier, beside);
        w->entry(QStringLiteral("PopupLandmarkMenuItem"))->trigger();
        QCoreApplication::processEvents();
        const double lra = app->params().get(DblKey::Target_ra) * 180.0 / kPi;
        const double lde = app->params().get(DblKey::Target_de) * 180.0 / kPi;
        const double apart = separation(lra, lde, ref.ra, ref.de) * 3600.0;
        EXPECT_NEAR(apart, 80.0 * arcsecondsPerPixel, 20.0 + 0.02 * 80.0 * arcsecondsPerPixel)
            << "the landmark " << lra / 15.0 << " h " << lde << " deg, " << apart << "\" from the star";
    }
}

} // namespace
