// Every form of name and designation the quick search knows, typed by a user on a fresh
// start at the default settings (the Find box integrated into the side panel, the Find window
// never shown): into the side panel's box with Enter, then into the Find window's own box once
// the window was opened from the panel, then into the side panel's box again once it was
// closed. Each row lands on its object: no "Objet non trouvé." box, and the side panel (and
// the command socket, when a chart object was selected) shows a place (J2000) within the row's
// tolerance of its reference: PyEphem (python3-ephem, run at test time) for its named stars,
// the planets and the element table's asteroid and comet; the catalogue's place for 61 Cygni
// and the deep-sky objects; the middle of the outline the data folder's vur.ext records for an
// extended object. The Find window's list of deep-sky common names holds the names the names
// file gives.
#include "elementbodies.h"
#include "support/runningprogram.h"
#include "support/separation.h"
#include "support/sexagesimal.h"

#include "../vur/pyephem.h"

#include "chart/windows/sidepanel.h"
#include "chart/wiring/artificialsatellitesservice.h"
#include "find/windows/findwindow.h"
#include "find/wiring/findservice.h"
#include "info/deepskynames.h"
#include "info/wiring/objectinformation.h"
#include "vur/catalogfiles.h"
#include "vur/vur.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <span>
#include <sstream>

namespace {

using namespace qor;
using test::waitFor;

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;

// Where a row's reference place comes from.
enum class Source {
    Star,     // PyEphem's star of that name
    Planet,   // PyEphem's body of that name
    Element,  // the element table's body of that name (kBodies), through PyEphem
    Record,   // a catalogue place: J2000 degrees at an epoch (Julian year) with its proper
              // motion (mas/yr, the right ascension's along the sky)
    Outline,  // the middle of the extended object's outline of that identifier in vur.ext
};

struct Form {
    const char *name;  // the row's name
    const char *typed; // what the user types
    Source source;
    const char *reference; // the PyEphem or element name
    double ra = 0, de = 0, pmRa = 0, pmDe = 0, epoch = 2000.0;
    double tolerance = 2.0; // arcseconds
};

// What the panel's whole seconds of time and of arc may add (15" of time and 1" of arc).
constexpr double kPanelResolution = 16.0;

// 61 Cygni A (HIP 104214) as SIMBAD gives it: Gaia DR3's place (ICRS, epoch J2000) and proper
// motion (4164.209, 3249.614 mas/yr).
constexpr double k61CygRa = 316.72474833, k61CygDe = 38.74941611;
// The deep-sky objects' published places (J2000, degrees): M 31 from the NASA/IPAC
// Extragalactic Database, M 42 from SIMBAD.
constexpr double kM31Ra = 10.684708, kM31De = 41.268750;
constexpr double kM42Ra = 83.82208, kM42De = -5.39111;
const Form kForms[] = {
    // Constellations alone: the Latin name, its abbreviation, the French name, the
    // genitive, in any case; the first Bayer letter's star.
    {"abbreviation lower case", "lyr", Source::Star, "Vega"},
    {"French name", "Lyre", Source::Star, "Vega"},
    {"Latin name", "Orion", Source::Star, "Betelgeuse"},
    {"abbreviation upper case", "UMA", Source::Star, "Dubhe"},
    {"genitive alone", "Andromedae", Source::Star, "Alpheratz"},
    // With a Greek letter or a Flamsteed number.
    {"letter and abbreviation", "alpha lyr", Source::Star, "Vega"},
    {"letter and genitive", "alpha andromedae", Source::Star, "Alpheratz"},
    {"letter and French name", "beta Orion", Source::Star, "Rigel"},
    {"letter and Latin name", "alpha Cygnus", Source::Star, "Deneb"},
    {"Flamsteed and abbreviation", "61 cyg", Source::Record, nullptr, k61CygRa, k61CygDe, 4164.209, 3249.614, 2000.0},
    {"Flamsteed and genitive", "58 Orionis", Source::Star, "Betelgeuse"},
    // Names and catalogue numbers, found today and kept.
    {"proper name", "Sirius", Source::Star, "Sirius"},
    {"proper name in French", "Véga", Source::Star, "Vega"},
    {"SAO number", "sao 113271", Source::Star, "Betelgeuse"},
    {"HD number", "hd 48915", Source::Star, "Sirius"},
    {"planet", "Jupiter", Source::Planet, "Jupiter"},
    {"Messier number", "m 31", Source::Record, nullptr, kM31Ra, kM31De, 0, 0, 2000.0, 60.0},
    {"NGC number", "ngc1976", Source::Record, nullptr, kM42Ra, kM42De, 0, 0, 2000.0, 60.0},
    // Common deep-sky names, whole and in part.
    {"common name", "Galaxie d'Andromède", Source::Record, nullptr, kM31Ra, kM31De, 0, 0, 2000.0, 60.0},
    {"common name in part", "grande nébuleuse d'or", Source::Record, nullptr, kM42Ra, kM42De, 0, 0, 2000.0, 60.0},
    // Extended objects' names: the Magellanic Clouds' and Barnard's Loop's outlines.
    {"extended object", "Grand Nuage de Magellan", Source::Outline, "LMC"},
    {"extended object in any case", "boucle de barnard", Source::Outline, "Barnard Loop"},
    // Asteroid and comet names, whole and in part.
    {"asteroid", "Vesta", Source::Element, "Vesta"},
    {"comet in part", "encke", Source::Element, "2P/Encke"},
};

class QuickSearchForms : public test::RunningProgram {
protected:
    void SetUp() override
    {
        if (!test::pythonWithEphem())
            GTEST_SKIP() << "python3-ephem is not installed";
        ASSERT_TRUE(dir.isValid());
        // The element table of the user: Ceres, Vesta and 2P/Encke.
        test::writeFile(dir.filePath(QStringLiteral("vur.ac")), test::elementFile());
        RunningProgram::SetUp();
    }

    chart::SidePanel &panel() { return *app->services()->sidePanel(); }
    QString cell(int i)
    {
        QLineEdit *e = panel().findChild<QLineEdit *>(QStringLiteral("txt_2I(%1)").arg(i));
        return e ? e->text() : QStringLiteral("<no cell>");
    }

    // The middle of an extended object's outline as vur.ext records it (degrees).
    std::pair<double, double> outlineMiddle(const char *id)
    {
        std::vector<vur::catalog::ExtendedObject> objects;
        std::string error;
        EXPECT_TRUE(vur::catalog::readExtendedObjects((data + QStringLiteral("/vur.ext")).toStdString(), objects, &error))
            << error;
        for (const vur::catalog::ExtendedObject &o : objects)
            if (o.id == id) {
                const vur::catalog::UnitVector &c = o.centre;
                const double ra = std::atan2(double(c.y), double(c.x)) / kDeg;
                return {ra < 0 ? ra + 360.0 : ra, std::atan2(double(c.z), std::hypot(double(c.x), double(c.y))) / kDeg};
            }
        ADD_FAILURE() << "vur.ext records no " << id;
        return {0, 0};
    }

    // The reference places of the rows (degrees) for the chart's instant and site, seen from
    // the site as the default settings ask: PyEphem's astrometric J2000 place moved by the
    // parallax (its apparent place from the site less its apparent place from the centre).
    std::vector<std::pair<double, double>> references(std::span<const Form> forms)
    {
        const vur::ObserverSite &site = app->site();
        const double jd = vur::Date2JulianDay(app->instant().Date);
        std::ostringstream in;
        in.precision(17);
        // The site as the program holds it (radians): east longitude is minus its west one.
        in << -site.Longitude << ' ' << site.Latitude << ' ' << site.Altitude << ' ' << jd << '\n';
        for (const Form &f : forms) {
            switch (f.source) {
            case Source::Star:
                in << "star " << f.reference << '\n';
                break;
            case Source::Planet:
                in << "planet " << f.reference << '\n';
                break;
            case Source::Element:
                for (const test::Body &b : test::kBodies)
                    if (std::string(b.name) == f.reference) {
                        in << "element";
                        for (double e : b.elements)
                            in << ' ' << e;
                        in << '\n';
                    }
                break;
            case Source::Record:
                in << "record " << f.ra << ' ' << f.de << ' ' << f.pmRa << ' ' << f.pmDe << ' ' << f.epoch << '\n';
                break;
            case Source::Outline: {
                const auto [ra, de] = outlineMiddle(f.reference);
                in << "record " << ra << ' ' << de << " 0 0 2000\n";
                break;
            }
            }
        }
        const std::string script =
            "import ephem, math, sys\n"
            "lon, lat, elev, jd = map(float, sys.stdin.readline().split())\n"
            "o = ephem.Observer()\n"
            "o.lon, o.lat, o.elevation, o.pressure = lon, lat, elev, 0\n"
            "o.date = jd - 2415020.0\n"
            "o.epoch = ephem.J2000\n"
            "for line in sys.stdin:\n"
            "    kind, rest = line.split(' ', 1)\n"
            "    rest = rest.strip()\n"
            "    if kind == 'record':\n"
            "        ra, de, pmra, pmde, epoch = map(float, rest.split())\n"
            "        years = (jd - 2451545.0) / 365.25 + 2000.0 - epoch\n"
            "        de2 = de + pmde * years / 3.6e6\n"
            "        ra2 = ra + pmra * years / 3.6e6 / math.cos(math.radians((de + de2) / 2))\n"
            "        print('%.12f %.12f' % (ra2, de2))\n"
            "        continue\n"
            "    if kind == 'star':\n"
            "        b = ephem.star(rest)\n"
            "    elif kind == 'planet':\n"
            "        b = getattr(ephem, rest)()\n"
            "    else:\n"
            "        m, a, q, e, w, node, i, t, ep = map(float, rest.split())\n"
            "        b = ephem.EllipticalBody()\n"
            "        b._a, b._e, b._inc, b._om, b._Om, b._M = a, e, i, w, node, m\n"
            "        b._epoch_M = ep - 2415020.0\n"
            "        b._epoch = '2000/1/1.5'\n"
            "    b.compute(o)\n"
            "    ra = b.a_ra + ephem.degrees(b.ra - b.g_ra).znorm\n"
            "    de = b.a_dec + (b.dec - b.g_dec)\n"
            "    print('%.12f %.12f' % (math.degrees(ra) % 360.0, math.degrees(de)))\n";
        bool ok = false;
        std::istringstream out(test::runPyEphem(script, in.str(), ok));
        std::vector<std::pair<double, double>> places;
        double ra = 0, de = 0;
        while (out >> ra >> de)
            places.emplace_back(ra, de);
        EXPECT_TRUE(ok) << "PyEphem failed";
        EXPECT_EQ(places.size(), forms.size());
        return places;
    }

    // Types `text` into `box` as a user does, a key a character (accented ones too), over
    // its old text selected, and presses Enter; the information shown before is cleared.
    void typeAndEnter(QLineEdit *box, const QString &text)
    {
        app->services()->objectInformation().ClearObjectInformation();
        mouse().interaction().picker.ResetCurrentObject();
        sink.clear();
        box->setFocus();
        box->selectAll();
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
        ASSERT_EQ(box->text(), text);
        QTest::keyClick(box, Qt::Key_Return);
        drawn();
    }

    // The selected object's place as the command socket gives it (degrees); none when the
    // search found a place without a chart object there.
    std::optional<std::pair<double, double>> selected()
    {
        bool raOk = false, deOk = false;
        const double ra = socket(QStringLiteral("getselectedra;")).section(QLatin1Char(';'), 0, 0).toDouble(&raOk);
        const double de = socket(QStringLiteral("getselectedde;")).section(QLatin1Char(';'), 0, 0).toDouble(&deOk);
        if (!raOk || !deOk)
            return std::nullopt;
        return std::pair<double, double>{ra * 15.0, de};
    }

    // Every row typed into `box`: each found, the panel's place near its reference.
    void everyForm(std::span<const Form> forms, const char *way, const std::function<QLineEdit *()> &box)
    {
        SCOPED_TRACE(way);
        const std::vector<std::pair<double, double>> refs = references(forms);
        ASSERT_EQ(refs.size(), forms.size());
        const QString notFound = app->texts().text(932);
        for (std::size_t i = 0; i < forms.size(); ++i) {
            const Form &f = forms[i];
            typeAndEnter(box(), QString::fromUtf8(f.typed));
            bool said = false;
            for (const auto &b : sink.boxes())
                said = said || b.text == notFound;
            EXPECT_FALSE(said) << way << ", " << f.name << " \"" << f.typed << "\": Objet non trouvé.";
            const double ra = test::Sexagesimal(cell(3), true), de = test::Sexagesimal(cell(4), false);
            const double off = ra < 1e8 && de < 1e8 ? test::Separation(ra, de, refs[i].first, refs[i].second) * 3600.0 : 1e9;
            // The panel shows whole seconds of time and of arc.
            EXPECT_LT(off, f.tolerance + kPanelResolution)
                << way << ", " << f.name << " \"" << f.typed << "\": panel \"" << cell(2).toStdString() << "\" "
                << cell(3).toStdString() << " " << cell(4).toStdString() << ", expected " << refs[i].first / 15.0
                << " h " << refs[i].second << "°, " << off << "\" off (tolerance " << f.tolerance + kPanelResolution
                << "\")";
            if (const auto place = selected()) {
                const double exact = test::Separation(place->first, place->second, refs[i].first, refs[i].second) * 3600.0;
                RecordProperty(std::string(way) + ", " + f.name + " (arcsec)", std::to_string(exact));
                EXPECT_LT(exact, f.tolerance) << way << ", " << f.name << " \"" << f.typed << "\": selected "
                                              << place->first / 15.0 << " h " << place->second << "°, expected "
                                              << refs[i].first / 15.0 << " h " << refs[i].second << "°, " << exact
                                              << "\" off (tolerance " << f.tolerance << "\")";
            }
        }
    }

    QLineEdit *panelBox() { return panel().searchBox(); }
    // The Find window opened by the panel's "?", shown and activated as a user sees it.
    find::FindWindow *openFindWindow()
    {
        QTest::mouseClick(panel().button(6), Qt::LeftButton);
        find::FindWindow &window = app->services()->find().window();
        return shownAndActivated(window) ? &window : nullptr;
    }
    // Every row typed into the side panel's box on a start where the Find window was never
    // shown, then into the Find window's own box once the panel opened it, then into the
    // panel's box again once the window was closed.
    void everyWay(std::span<const Form> forms)
    {
        everyForm(forms, "side panel, Find window never shown", [this] { return panelBox(); });
        find::FindWindow *window = openFindWindow();
        ASSERT_NE(window, nullptr);
        everyForm(forms, "Find window", [window] { return window->quickSearchBox(); });
        window->cmdFindClose_Click();
        ASSERT_FALSE(window->isVisible());
        everyForm(forms, "side panel, Find window closed", [this] { return panelBox(); });
    }
    // The Find window on the screen and its activation done, as a user sees it before typing:
    // its controls carry their tool tips (the default Display_tooltips_help 1).
    bool shownAndActivated(find::FindWindow &window)
    {
        return waitFor([&] { return window.isVisible() && !window.quickSearchBox()->toolTip().isEmpty(); });
    }
};

TEST_F(QuickSearchForms, EveryFormIsFoundFromEitherBoxBeforeAndAfterTheFindWindow)
{
    ASSERT_EQ(app->params().get(core::IntKey::Find_integrate), 1) << "the default integrates the Find box";
    everyWay(kForms);
}

// The Find window's common-name list, opened right after start: the names of the names file
// in the order the deep-sky information sorts them, at most 512, the first one chosen.
TEST_F(QuickSearchForms, TheFindWindowListsTheCommonNames)
{
    const std::vector<info::DeepSkyNameEntry> &names =
        app->services()->objectInformation().deepSkyNames().DeepSkyCommonNameList();
    ASSERT_FALSE(names.empty()) << "the data folder's dsonames.txt gives names";
    QStringList expected;
    for (const info::DeepSkyNameEntry &e : names)
        if (expected.size() < 512)
            expected << e.Name;
    find::FindWindow *opened = openFindWindow();
    ASSERT_NE(opened, nullptr);
    find::FindWindow &window = *opened;
    // The list whose tool tip is UI text 2346 "Noms courants des objets du ciel profond".
    QComboBox *list = nullptr;
    for (QComboBox *c : window.findChildren<QComboBox *>())
        if (c->toolTip() == app->texts().text(2346))
            list = c;
    ASSERT_NE(list, nullptr);
    QStringList shown;
    for (int i = 0; i < list->count(); ++i)
        shown << list->itemText(i);
    EXPECT_EQ(shown.size(), expected.size());
    EXPECT_TRUE(shown == expected) << "shown: " << shown.mid(0, 3).join(QStringLiteral(" | ")).toStdString()
                                   << "...; expected: " << expected.mid(0, 3).join(QStringLiteral(" | ")).toStdString()
                                   << "...";
    EXPECT_TRUE(shown.contains(QString::fromUtf8("Galaxie d'Andromède")));
    EXPECT_EQ(list->currentIndex(), 0);

    // A name typed in the list and its tick pressed: the chart is centred on the object.
    const QString andromeda = QString::fromUtf8("Galaxie d'Andromède");
    list->setFocus();
    list->lineEdit()->selectAll();
    for (const QChar c : andromeda)
        QTest::sendKeyEvent(QTest::Click, list->lineEdit(), Qt::Key_unknown, QString(c), Qt::NoModifier);
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_EQ(list->currentText(), andromeda);
    QPushButton *tick = nullptr;
    for (QPushButton *b : window.findChildren<QPushButton *>())
        if (b->toolTip() == app->texts().text(2347))
            tick = b;
    ASSERT_NE(tick, nullptr);
    QTest::mouseClick(tick, Qt::LeftButton);
    drawn();
    const chart::ChartView &v = engine().view();
    const double off = test::Separation(v.CentreRA / kDeg, v.CentreDE / kDeg, kM31Ra, kM31De) * 3600.0;
    EXPECT_LT(off, 60.0) << "the chart's centre " << v.CentreRA / kDeg / 15.0 << " h " << v.CentreDE / kDeg << "°, "
                         << off << "\" from M 31";
    window.cmdFindClose_Click();
}

// The constellations named in Latin from the options (their names rebuilt by Apply) while the
// Find window stays hidden: the constellation forms typed in the side panel's box still land
// on their stars, from the first search after the change on.
TEST_F(QuickSearchForms, ConstellationFormsAreFoundAfterTheNamingModeChanged)
{
    // lyr, Lyre, alpha lyr, alpha andromedae, 61 cyg.
    const Form constellations[] = {kForms[0], kForms[1], kForms[5], kForms[6], kForms[9]};
    ASSERT_EQ(app->params().get(core::IntKey::Constellation_name_type), 2) << "French names by default";
    bool applied = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!d || d->objectName() != QLatin1String("fmOptions") || applied)
            return;
        applied = true;
        auto *type = d->findChild<QComboBox *>(QStringLiteral("cmbConstellNameType"));
        ASSERT_NE(type, nullptr);
        type->setCurrentIndex(0);
        auto *ok = d->findChild<QPushButton *>(QStringLiteral("cmdOptionsOk"));
        ASSERT_NE(ok, nullptr);
        ok->click();
    });
    poll.start(10);
    w->entry(QStringLiteral("OptionsMenuItem"))->trigger();
    poll.stop();
    ASSERT_TRUE(applied);
    ASSERT_EQ(app->params().get(core::IntKey::Constellation_name_type), 0) << "Latin names chosen";
    everyForm(constellations, "side panel, constellations in Latin", [this] { return panelBox(); });
}

// The asterisms drawn on the chart and the artificial satellites it shows: their names typed
// right after start land on their places, from the side panel's box and the Find window's.
class QuickSearchChartTables : public QuickSearchForms {
protected:
    void SetUp() override
    {
        if (!test::pythonWithEphem())
            GTEST_SKIP() << "python3-ephem is not installed";
        ASSERT_TRUE(dir.isValid());
        // The satellites need the ephemeris helper's SGP4 and ERFA modules.
        m_satellites = QFile::exists(QStringLiteral("/usr/bin/python3"))
                       && std::system("/usr/bin/python3 -c 'import sgp4, erfa' >/dev/null 2>&1") == 0;
        if (m_satellites) {
            const QDir folder(dir.path());
            test::writeFile(folder.filePath(QStringLiteral("station.tle")),
                            "ISS (ZARYA)\r\n"
                            "1 25544U 98067A   24015.50000000  .00016717  00000-0  10270-3 0  9990\r\n"
                            "2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.50125391 43530\r\n");
            test::writeFile(folder.filePath(QStringLiteral("vur.sat")),
                            "1 " + folder.filePath(QStringLiteral("station.tle")).toUtf8() + "\r\n");
            ASSERT_TRUE(QFile::copy(test::sourceDir() + QStringLiteral("/tools/ephem/qor_ephem.py"),
                                    folder.filePath(QStringLiteral("qor_ephem.py"))));
            qputenv("PATH", "/usr/bin:" + qgetenv("PATH"));
        }
        QuickSearchForms::SetUp();
    }
    QString extraSettings() const override
    {
        return QStringLiteral("Display_asterisms=1\r\n")
               + (m_satellites ? QStringLiteral("Display_artificial_satellites=1\r\nPython_enable=1\r\n") : QString());
    }
    bool m_satellites = false;
};

// The asterisms' places as the data folder's asterisms.txt records them (J2000).
const Form kAsterisms[] = {
    {"asterism", "Cascade de Kemble", Source::Record, nullptr, (3 + 57 / 60.0 + 24 / 3600.0) * 15.0, 63 + 4 / 60.0},
    {"asterism in any case", "BAGUE DE FIANÇAILLES", Source::Record, nullptr, (2 + 31 / 60.0 + 49 / 3600.0) * 15.0,
     89 + 15 / 60.0},
};

TEST_F(QuickSearchChartTables, AsterismAndSatelliteNamesAreFoundFromEitherBox)
{
    everyWay(kAsterisms);
    if (!m_satellites)
        GTEST_SKIP() << "python3-sgp4 or python3-erfa is not installed: no satellite";
    // The satellite's place as the chart's table holds it, the helper's answer for the instant.
    const auto &table = app->services()->satellites().satellites().table();
    ASSERT_TRUE(waitFor([&] { return table.count() > 0; }, 15000)) << "no satellite computed";
    const Form satellite[] = {{"artificial satellite", "iss (zarya)", Source::Record, nullptr,
                               table.entries[0].RA / kDeg, table.entries[0].DE / kDeg}};
    everyForm(satellite, "side panel", [this] { return panelBox(); });
}

} // namespace
