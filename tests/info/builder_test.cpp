// BuildObjectInformation over a fake computation library: the common section (kind,
// captions, magnitude, designation, colours), the detail sections of SAO, GSC, USNO-A,
// Hipparcos, NGC/IC, the Sun, Moon and planets, moving bodies and user catalogues, the
// dispatch to registered builders, and cell 33.
#include <gtest/gtest.h>

#include "info/buildobjectinfo.h"
#include "info/coordinateformat.h"
#include "info/detailsections.h"
#include "support/fixedsettings.h"
#include "support/testsupport.h"
#include "vur/vur.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <cstring>

using namespace qor;
using namespace qor::info;
using core::IntKey;

namespace {

// Positions, the site and the bodies' diameters are held in radians, so a figure in degrees is
// multiplied by this before it is stored.
constexpr double Deg = M_PI / 180.0;

// Stands in for the computation library. The overrides copy the public fields into the out
// parameters whatever status they return, so a test can pair a failing status with filled data and
// show that the builder leaves that data out.
class FakeLibrary : public InfoLibrary {
public:
    std::int16_t saoStatus = 0;
    vur::SaoStarRecord sao;
    QString saoName;
    // `error` is shared by infoSao, infoHipparcos and infoDeepSky, so a value set for one of them
    // is also handed out by the next.
    std::int32_t hd = 0, error = 0;
    std::int16_t hipStatus = 0;
    HipparcosDetails hip;
    // Counts the calls, which lets a test show that a malformed number was stopped before the
    // library was asked.
    int hipCalls = 0;
    std::int16_t dsStatus = 0;
    DeepSkyDetails ds;
    std::int16_t riseStatus = 0;
    // Angles in radians, with a whole day as 2π: 1.0 is about 3h49m. A test that wants 05h00m sets
    // 5π/12.
    double rise = 1.0, transit = 2.0, set = 3.0;
    // Starts as a failure, so a test that wants a UCAC identifier has to set 0 first.
    std::int16_t ucacStatus = -1;

    std::int16_t infoSao(std::int32_t, vur::SaoStarRecord &r, QString &name, std::int32_t &h,
                         std::int32_t &e) override
    {
        r = sao;
        name = saoName;
        h = hd;
        e = error;
        return saoStatus;
    }
    std::int16_t infoHipparcos(std::int32_t, float, float, HipparcosDetails &out, std::int32_t &e) override
    {
        ++hipCalls;
        out = hip;
        e = error;
        return hipStatus;
    }
    std::int16_t infoDeepSky(float, float, DeepSkyDetails &out, std::int32_t &e) override
    {
        out = ds;
        e = error;
        return dsStatus;
    }
    std::int16_t riseSet(const vur::ObserverSite &, const vur::DateRecord &, const double *, const double *,
                         double &r, double &t, double &s) override
    {
        r = rise;
        t = transit;
        s = set;
        return riseStatus;
    }
    // Zone and number are written even when the status says that the search failed. Zone 1 and
    // number 7 come out as "001-000007", which shows the padding to three and six digits.
    std::int16_t searchUcacByPosition(int, double, double, std::int16_t &zone, std::int32_t &number) override
    {
        zone = 1;
        number = 7;
        return ucacStatus;
    }
};

// Holds everything that `services` points at, so these members must live as long as it does.
// GoogleTest makes a fresh fixture for each test, so settings, callbacks and registered builders
// do not leak from one test to the next.
struct Fixture : ::testing::Test {
    // The expected strings have a decimal comma ("0,5"), which depends on the French locale. It is
    // declared first, so it is in force before the other members are constructed and is released
    // after them.
    test::ScopedLocale french{QLocale(QLocale::French, QLocale::France)};
    core::UiTexts texts;
    core::ParamStore settings{test::fixedSettingsEnvironment()};
    FakeLibrary library;
    CatalogueBuilderRegistry registry;
    DeepSkyNames names;
    InfoServices services;

    Fixture()
    {
        services.settings = &settings;
        services.texts = &texts;
        services.library = &library;
        services.builders = &registry;
        services.deepSkyNames = &names;
        // 15 January 2024, 21h. SolarSystemRows finds this instant again in the arguments of the
        // elongation script.
        services.instant.Date.Day = 15;
        services.instant.Date.Month = 1;
        services.instant.Date.Year = 2024;
        services.instant.Date.Hour = 21;
        services.site.Latitude = 48.85 * Deg;
        services.site.Longitude = -2.35 * Deg;
        // Must follow the date and the site set above, since both are arguments of the
        // computation.
        services.instant.SiderealTime = vur::SideralTime(services.instant.Date, services.site);
        // These three are pinned because expected results depend on them: time captions without
        // the local-time text, the ordinary cell colours and the Latin constellation names. Tests
        // that want the other behaviour set 1 themselves.
        settings.set(IntKey::Time_display_local_time, 0);
        settings.set(IntKey::Info_integrate_gob, 0);
        settings.set(IntKey::Constellation_name_type, 0);
    }

    // Gives a chart object at one fixed place, so that tests differ by kind, catalogue and
    // designation. The copy takes at most one byte less than the field holds and cuts a longer
    // designation.
    vur::ChartObject object(std::int16_t kind, std::int16_t catalogue, const char *designation)
    {
        vur::ChartObject o;
        o.Kind = kind;
        o.Catalogue = catalogue;
        o.RightAscension = 88.79 * Deg;
        o.Declination = 7.41 * Deg;
        std::strncpy(o.Designation, designation, sizeof o.Designation - 1);
        return o;
    }
    ObjectInfo build(const vur::ChartObject &o) { return BuildObjectInformation(o, services); }
};

TEST_F(Fixture, KindTextsByKindAndCatalogue)
{
    // The text depends on more than the kind. Kind 0 gives 20 for a plain star, but 161 when a GSC
    // entry has Attribute2 set and 24 for catalogue 23. Kind 8 with Attribute4 at 3 gives 8402 for
    // catalogue 11 and 28 for catalogue 6.
    struct Row {
        const char *name;
        std::int16_t kind, catalogue, attribute2, attribute4;
        int text;
    } rows[] = {
        {"plain star", 0, 1, 0, 0, 20},
        {"GSC non-stellar", 0, 2, 1, 0, 161},
        {"WDS star reads multiple", 0, 23, 0, 0, 24},
        {"binary", 2, 1, 0, 0, 22},
        {"RNGC spiral", 8, 11, 0, 3, 8402},
        {"NGC galaxy", 8, 6, 0, 3, 28},
        {"planetary nebula", 14, 6, 0, 0, 34},
        {"solar system", 22, 7, 0, 0, 395},
        {"artificial satellite", 28, 35, 0, 0, 8762},
    };
    for (const Row &r : rows) {
        vur::ChartObject o = object(r.kind, r.catalogue, "X 1");
        o.Attribute2 = r.attribute2;
        o.Attribute4 = r.attribute4;
        const ObjectInfo info = build(o);
        // Expected values are looked up by text number and not spelled out, so a change of wording
        // does not break the test. The same text must reach both the detail field and panel cell
        // 0.
        EXPECT_EQ(info.txtInfoObject, texts.text(r.text)) << r.name;
        EXPECT_EQ(info.cells[0].text, texts.text(r.text)) << r.name;
    }
    vur::ChartObject o = object(29, 1, "X");
    EXPECT_EQ(build(o).cells[0].text, QString()) << "kind above 28 writes nothing";
}

TEST_F(Fixture, MagnitudeMissingAndCellColours)
{
    vur::ChartObject o = object(0, 1, "SAO 1");
    // -1000 marks a magnitude that is not known. The label and the caption of cell 8 are then
    // disabled and no number is shown.
    o.Magnitude = -1000.0f;
    library.saoStatus = 1;
    ObjectInfo info = build(o);
    EXPECT_FALSE(info.lblInfoMagEnabled);
    EXPECT_TRUE(info.cells[8].text.isEmpty());
    EXPECT_FALSE(info.cells[8].captionEnabled);
    EXPECT_FALSE(info.cells[8].background.isValid()) << "empty cells take the button face";
    EXPECT_EQ(info.cells[0].foreground, QColor(128, 0, 0));
    EXPECT_TRUE(info.cells[0].bold);
    EXPECT_EQ(info.cells[2].background, QColor(193, 207, 255));
    EXPECT_EQ(info.cells[3].background, QColor(207, 207, 255)) << "a star's RA is light blue";
    EXPECT_EQ(info.cells[5].background, QColor(207, 207, 204));
    o.Magnitude = 0.5f;
    info = build(o);
    EXPECT_EQ(info.txtInfoMag, QStringLiteral("0,5"));
    // A planet: cells 3 and 4 grey with dark red text; green on black overrides all.
    vur::ChartObject planet = object(22, 7, "");
    // Attribute1 holds the number of the solar system body; SolarSystemRows uses 4 for Jupiter and
    // 9 for the Moon.
    planet.Attribute1 = 4;
    info = build(planet);
    EXPECT_EQ(info.cells[3].background, QColor(207, 207, 204));
    EXPECT_EQ(info.cells[3].foreground, QColor(128, 0, 0));
    // The same planet is built again after the change, so the colours must come from the setting
    // as it stands at build time. The loop checks cells that have text and skips the empty ones.
    settings.set(IntKey::Info_integrate_gob, 1);
    info = build(planet);
    for (const PanelCell &cell : info.cells) {
        if (!cell.text.isEmpty()) {
            EXPECT_EQ(cell.background, QColor(0, 0, 0));
            EXPECT_EQ(cell.foreground, QColor(0, 255, 0));
        }
    }
}

TEST_F(Fixture, Cell33NeverEmptyAndUnregisteredCataloguesSaySo)
{
    // Runs through codes with and without a registered builder, since cell 33 must hold the
    // position lines in either case. Text 7103 is the start of those lines.
    for (std::int16_t cat = 1; cat <= 40; ++cat) {
        vur::ChartObject o = object(0, cat, "1234");
        library.saoStatus = 1;
        const ObjectInfo info = build(o);
        EXPECT_FALSE(info.cells[33].text.isEmpty()) << "catalogue " << cat;
        EXPECT_TRUE(info.cells[33].text.startsWith(texts.text(7103))) << "catalogue " << cat;
    }
    // A catalogue without its builder (the program registers one for each): a fault of the
    // program, said as one, never the catalogue's "cannot open" text nor invented data.
    for (const auto &[cat, designation] : {std::pair<std::int16_t, const char *>{28, "123-456"}, {19, "R Leo"}}) {
        // The registry is still empty here. Code 19 gets a builder further down, so this loop has
        // to come first.
        const ObjectInfo unbuilt = build(object(0, cat, designation));
        EXPECT_TRUE(unbuilt.txtInfoMisc.endsWith(
            QStringLiteral("Erreur interne : « %1 » n'est relié à aucune commande du programme.").arg(unbuilt.txtInfoObject)))
            << cat << ": " << unbuilt.txtInfoMisc.toStdString();
        // The expected sentence quotes txtInfoObject. Were that empty, the check above would still
        // pass with nothing between the quotation marks, so it is tested on its own.
        EXPECT_FALSE(unbuilt.txtInfoObject.isEmpty()) << cat;
        EXPECT_FALSE(unbuilt.txtInfoMisc.contains(texts.text(7225))) << cat;
    }
    ObjectInfo info;
    // A registered builder runs after the common section and before the closing one.
    registry.registerBuilder(19, [](BuildContext &c) {
        // A builder writes through the context's `info`. The line appended here is looked for at
        // the end of cell 33, which can hold it only if that cell is filled after the builder has
        // run.
        c.info.SetPanelCell(1, QStringLiteral("GCVS"));
        c.info.AppendOtherInformation(QStringLiteral("période 312 j"));
    });
    info = build(object(0, 19, "R Leo"));
    EXPECT_EQ(info.cells[1].text, QStringLiteral("GCVS"));
    EXPECT_TRUE(info.cells[33].text.endsWith(QStringLiteral("période 312 j")));
    EXPECT_FALSE(test::saysUnconnected(info.txtInfoMisc)) << info.txtInfoMisc.toStdString();
}

TEST_F(Fixture, DesignationRows)
{
    // A GSC designation starts with a four-digit region, as in "1234 00077". Here those four
    // characters are blank, and text 160 takes the place of the name in both the field and the
    // cell.
    ObjectInfo info = build(object(0, 2, "    12345"));
    EXPECT_EQ(info.txtInfoName, texts.text(160));
    EXPECT_EQ(info.cells[2].text, texts.text(160));
    info = build(object(0, 4, "1-2-3"));
    // The full name carries the catalogue prefix, while the cell shows the bare designation and
    // keeps the full name in its tool tip.
    EXPECT_EQ(info.txtInfoName, texts.text(701) + QStringLiteral("1-2-3"));
    EXPECT_EQ(info.cells[2].text, QStringLiteral("1-2-3"));
    EXPECT_EQ(info.cells[2].tip, info.txtInfoName);
    QStringList asked;
    // Records the queries in order and has an image for one of them, "M31" in mode 1. The lambda
    // holds `asked` by reference, so clearing the list between builds is enough to start again.
    services.findUserImage = [&](const QString &name, int mode) {
        asked << QStringLiteral("%1:%2").arg(name).arg(mode);
        return name == QStringLiteral("M31") && mode == 1;
    };
    vur::ChartObject m31 = object(8, 6, "NGC 224");
    // For this NGC object Flags carries the Messier number, which gives the second name "M31" to
    // look for.
    m31.Flags = 31;
    info = build(m31);
    EXPECT_TRUE(info.cmdInfoImageEnabled);
    EXPECT_EQ(info.ObjectImageSource, 2);
    EXPECT_FALSE(info.cmdInfoObsEnabled);
    // Mode 1 is tried with both names, then mode 2 with both. The hit on "M31" in mode 1 does not
    // end the search, because mode 2 still has to be asked; it finds nothing, and the observation
    // button stays disabled.
    EXPECT_EQ(asked, (QStringList{"NGC 224:1", "M31:1", "NGC 224:2", "M31:2"}));
    // Names that are no literal file-name stem are never looked up.
    for (const char *bad : {"../x", "a/b", "NGC*", "M[31]", "x?y"}) {
        asked.clear();
        // The returned information is dropped on purpose: what counts is whether the look-up
        // recorded a query.
        build(object(0, 1, bad));
        EXPECT_TRUE(asked.isEmpty()) << bad;
    }
}

TEST_F(Fixture, SaoRows)
{
    library.saoName = QStringLiteral("Bételgeuse");
    library.sao.ConstellationNumber = 59; // Orion
    // Letter 1 is alpha. Index -1 means that the star has no index, since 0 is a real value and is
    // printed, as "alpha 0 Orionis" below shows.
    library.sao.BayerLetter = 1;
    library.sao.BayerIndex = -1;
    library.sao.FlamsteedNumber = 58;
    library.sao.HrNumber = 2061;
    library.sao.LuminosityCode = 0;
    library.sao.DistanceLy = 498;
    library.sao.VariableFlag = 1;
    library.hd = 39801;
    ObjectInfo info = build(object(0, 1, "SAO 113271"));
    EXPECT_EQ(info.cells[1].text, texts.text(5935));
    EXPECT_EQ(info.cells[15].text, QStringLiteral("Bételgeuse"));
    EXPECT_EQ(info.cells[15].foreground, QColor(128, 0, 0));
    EXPECT_EQ(info.cells[16].text, QStringLiteral("alpha Orionis"));
    EXPECT_EQ(info.cells[17].text, QStringLiteral("58 Orionis"));
    EXPECT_EQ(info.cells[13].text, QStringLiteral("Orion"));
    EXPECT_EQ(info.cells[29].text, QStringLiteral("39801"));
    // The cell holds the bare number and the tool tip adds the "HD" prefix.
    EXPECT_EQ(info.cells[29].tip, QStringLiteral("HD 39801"));
    EXPECT_EQ(info.cells[30].text, QStringLiteral("2061"));
    EXPECT_EQ(info.cells[22].text, texts.text(5954));
    EXPECT_TRUE(info.txtInfoMisc.contains(QStringLiteral("\r\nHR 2061")));
    // Bayer index 0 counts; no constellation: no Bayer, Flamsteed or constellation rows.
    library.sao.BayerIndex = 0;
    info = build(object(0, 1, "SAO 113271"));
    EXPECT_EQ(info.cells[16].text, QStringLiteral("alpha 0 Orionis"));
    // Constellations are numbered from 0, which is Andromeda in DeepSkyRows, so "none" has to be
    // -1. The Bayer and Flamsteed names need the constellation's genitive and disappear with it,
    // although their numbers are still in the record.
    library.sao.ConstellationNumber = -1;
    info = build(object(0, 1, "SAO 113271"));
    EXPECT_TRUE(info.cells[16].text.isEmpty());
    EXPECT_TRUE(info.cells[17].text.isEmpty());
    EXPECT_TRUE(info.cells[13].text.isEmpty());
    // Failure: the error box, yet the UCAC identifier when the search finds one.
    library.saoStatus = -1;
    library.error = 6143;
    library.ucacStatus = 0;
    // Set together with the flag below and a search status of 0, these are the conditions under
    // which the builder is expected to show a UCAC identifier found by position.
    settings.set(IntKey::Star_database, 28);
    services.saoInPlaceOfStarDatabase = true;
    info = build(object(0, 1, "SAO 113271"));
    // ASSERT and not EXPECT: with an empty list the test must stop here, before errors[0] reads
    // past the end.
    ASSERT_EQ(info.errors.size(), 1u);
    EXPECT_EQ(info.errors[0], (ErrorBox{80, 6143}));
    EXPECT_EQ(info.cells[19].text, QStringLiteral("UCAC4 001-000007"));
    // The fake still returns the name "Bételgeuse" beside its failing status, so the empty cell
    // shows that a failed read is not displayed.
    EXPECT_TRUE(info.cells[15].text.isEmpty());
}

TEST_F(Fixture, GscAndUsnoA)
{
    vur::ChartObject o = object(0, 2, "1234 00077");
    // Zero is a real value here and prints as 0,00"; a missing one is -1, as the second build
    // shows.
    o.Attribute3 = 0;
    o.Attribute4 = 18;
    // Held in hundredths: 5 gives 0,05 in cell 14.
    o.Number = 5;
    o.ThirdValue = 1982.5;
    o.Flags = 'F';
    ObjectInfo info = build(o);
    EXPECT_EQ(info.cells[13].text, QStringLiteral("0,00\""));
    EXPECT_EQ(info.cells[14].text, QStringLiteral("0,05"));
    EXPECT_EQ(info.cells[15].text, QStringLiteral("1234"));
    EXPECT_EQ(info.cells[16].text, QStringLiteral("1982,500"));
    EXPECT_EQ(info.cells[17].text, QStringLiteral("18"));
    EXPECT_EQ(info.cells[18].text, texts.text(6542));
    EXPECT_EQ(info.cells[13].tip, texts.text(879) + QStringLiteral("0,00\""));
    o.Attribute3 = -1;
    // For ThirdValue and Flags zero means missing, unlike Attribute3, so cells 16 and 18 go blank.
    o.ThirdValue = 0;
    o.Flags = 0;
    info = build(o);
    EXPECT_TRUE(info.cells[13].text.isEmpty());
    EXPECT_TRUE(info.cells[16].text.isEmpty());
    EXPECT_TRUE(info.cells[18].text.isEmpty());
    // An empty designation in catalogue 3 must still leave both texts ending in a line break.
    info = build(object(0, 3, ""));
    EXPECT_TRUE(info.txtInfoMisc.endsWith(QStringLiteral("\r\n")));
    EXPECT_TRUE(info.OtherInfoText.endsWith(QStringLiteral("\r\n")));
}

TEST_F(Fixture, HipparcosDistancesAndThresholds)
{
    // The distance in light years is about 3261.6 divided by the parallax in mas, shown to three
    // significant figures: 10 gives 326, 50 gives 65,2 and 500 gives 6,52. A negative parallax
    // gives no distance, so cell 21 stays empty.
    struct Row {
        const char *name;
        float parallax;
        QString distance;
    } rows[] = {{"10 mas", 10.0f, QStringLiteral("326")},
                {"50 mas", 50.0f, QStringLiteral("65,2")},
                {"500 mas", 500.0f, QStringLiteral("6,52")},
                {"negative", -5.0f, QString()}};
    for (const Row &r : rows) {
        // Starts again from default details, so that nothing but the parallax differs between
        // rows.
        library.hip = HipparcosDetails{};
        library.hip.parallax = r.parallax;
        const ObjectInfo info = build(object(0, 17, "27989"));
        EXPECT_EQ(info.cells[21].text, r.distance.isEmpty() ? QString() : r.distance + texts.text(6677)) << r.name;
        EXPECT_TRUE(info.OtherInfoText.contains(texts.text(6174))) << r.name << ": the parallax row always";
        EXPECT_TRUE(info.OtherInfoText.contains(texts.text(6164))) << r.name << ": proxy 0 reads 'aucun'";
    }
    library.hip = HipparcosDetails{};
    library.hip.hd = 0;
    // -1 is the mark for a missing error and hides row 734. The -0.5 below is negative too but
    // still printed, so the test must be for -1 and not for any value below zero.
    library.hip.vTychoError = -1.0f;
    library.hip.bTychoError = -0.5f;
    // A leading plus sign is accepted as part of the number, and HD 0 is printed as 0 and not left
    // blank.
    ObjectInfo info = build(object(0, 17, "+123"));
    EXPECT_TRUE(info.OtherInfoText.contains(texts.text(6176) + QStringLiteral("0")));
    EXPECT_FALSE(info.OtherInfoText.contains(texts.text(734)));
    EXPECT_TRUE(info.OtherInfoText.contains(texts.text(735) + QStringLiteral("-0,5 mag")));
    // The counter already includes the builds above, so the check compares it with a snapshot and
    // not with zero.
    const int calls = library.hipCalls;
    info = build(object(0, 17, "12a"));
    EXPECT_EQ(library.hipCalls, calls) << "a bad number never reaches the library";
    ASSERT_EQ(info.errors.size(), 1u);
    EXPECT_EQ(info.errors[0], (ErrorBox{6156, 6155}));
}

TEST_F(Fixture, DeepSkyRows)
{
    // The first field is matched with the designation and the last is the name shown in
    // parentheses after it.
    names.loadText(QStringLiteral("NGC 224,224,Galaxie d'Andromède\r\n"));
    library.ds.messier = 31;
    library.ds.constellation = 0;
    library.ds.major = 17.5f;
    // A minor axis of 0 leaves the major one alone, and an inclination of -1 drops the angle: 17.5
    // gives just "17,5'".
    library.ds.minor = 0.0f;
    library.ds.inclination = -1;
    ObjectInfo info = build(object(8, 6, "NGC 224"));
    EXPECT_EQ(info.cells[2].text, QStringLiteral("NGC 224 (Galaxie d'Andromède)"));
    EXPECT_EQ(info.cells[15].text, QStringLiteral("Messier 31"));
    EXPECT_EQ(info.cells[14].text, QStringLiteral("17,5'"));
    EXPECT_EQ(info.cells[13].text, QStringLiteral("Andromeda"));
    library.ds = DeepSkyDetails{};
    library.ds.constellation = 0;
    library.ds.major = 20;
    library.ds.minor = 10;
    library.ds.inclination = 30;
    info = build(object(8, 6, "NGC 1"));
    EXPECT_EQ(info.cells[14].text, QStringLiteral("20' x 10' / 30°"));
    // With no axes the angle is still shown, and the cell keeps the blank and slash in front of
    // it.
    library.ds.major = library.ds.minor = 0;
    library.ds.inclination = 45;
    info = build(object(8, 6, "NGC 1"));
    EXPECT_EQ(info.cells[14].text, QStringLiteral(" / 45°"));
    library.ds.description = QStringLiteral("eF,S,R");
    info = build(object(8, 6, "NGC 1"));
    EXPECT_TRUE(info.txtInfoMisc.endsWith(texts.text(250) + QStringLiteral("\r\n  eF,S,R")));
    library.dsStatus = -1;
    library.error = 255;
    info = build(object(8, 6, "NGC 224"));
    // The popular name comes from the names table and not from the library, so it survives the
    // failed read. In the error pair 255 is the library's code.
    EXPECT_EQ(info.cells[2].text, QStringLiteral("NGC 224 (Galaxie d'Andromède)"));
    EXPECT_EQ(info.errors, (std::vector<ErrorBox>{{242, 255}}));
}

TEST_F(Fixture, SolarSystemRows)
{
    // The arrays are indexed by the body number that the chart object has in Attribute1. Diameters
    // are in radians and distances in astronomical units: 0.00257 times 149,597,870.7 km is
    // 384,466.5 km, shown as 384467.
    services.solarBodies.diameter[9] = 0.5 * Deg;
    services.solarBodies.phase[9] = 1.0;
    services.solarBodies.distance[9] = 0.00257;
    // 0.0001 radian times 206,264.8 is 20.63 arc seconds.
    services.solarBodies.diameter[4] = 0.0001;
    services.solarBodies.distance[4] = 4.2;
    // The age splits into whole days and hours to one decimal: 2.25 days is 2 days and 0.25 × 24 =
    // 6,0 hours. Text 6643 serves 0 and 1 and text 6644 serves 2, following the French rule that
    // zero is singular.
    struct Age {
        double days;
        QString text;
    } ages[] = {{1.5, QStringLiteral("1") + texts.text(6643) + QStringLiteral("12,0") + texts.text(6645)},
                {2.25, QStringLiteral("2") + texts.text(6644) + QStringLiteral("6,0") + texts.text(6645)},
                {0.9, QStringLiteral("0") + texts.text(6643) + QStringLiteral("21,6") + texts.text(6645)}};
    vur::ChartObject moon = object(22, 7, "");
    moon.Attribute1 = 9;
    for (const Age &a : ages) {
        services.solarBodies.moonAge = a.days;
        const ObjectInfo info = build(moon);
        EXPECT_EQ(info.cells[19].text, a.text) << a.days;
        EXPECT_EQ(info.cells[21].text, QStringLiteral("384467 km"));
        EXPECT_EQ(info.cells[17].text, QStringLiteral("100,00%"));
        EXPECT_EQ(info.cells[14].text, QStringLiteral("30,00'"));
        EXPECT_TRUE(info.cells[18].text.isEmpty()) << "no elongation for the Moon";
    }
    vur::ChartObject jupiter = object(22, 7, "");
    jupiter.Attribute1 = 4;
    QStringList asked;
    // The script answers in radians with a line break at the end, which must not spoil the
    // reading. -0.5 radian is -28.648°, or -28° 38' 52".
    services.runElongationScript = [&](const QStringList &args) {
        asked = args;
        return QStringLiteral("-0.5\n");
    };
    ObjectInfo info = build(jupiter);
    EXPECT_EQ(info.cells[14].text, QStringLiteral("20,63\""));
    EXPECT_EQ(info.cells[18].text, QStringLiteral("-28° 38' 52\""));
    EXPECT_EQ(asked, (QStringList{"elongation", "4", "2024/01/15 21:00:00.0", "2"}));
    EXPECT_FALSE(info.cells[15].text.isEmpty()) << "Jupiter's meridians";
    // No output from the script means no elongation: the cell stays empty and does not show 0°.
    services.runElongationScript = [](const QStringList &) { return QString(); };
    info = build(jupiter);
    EXPECT_TRUE(info.cells[18].text.isEmpty());
}

TEST_F(Fixture, MovingBodiesAndPathPoints)
{
    services.asteroidCometPosition = [](std::int32_t, double, double &ra, double &dec, double &dist) {
        ra = 1.0;
        dec = 0.2;
        dist = 1.5;
        return true;
    };
    ObjectInfo info = build(object(5, 8, ""));
    EXPECT_EQ(info.cells[21].text, QStringLiteral("1,500000") + texts.text(8944));
    // Seconds are rounded to whole ones, halves going to the even neighbour: 12.5 gives 12 and
    // 13.5 gives 14. A result of 60 carries into the minute and on through hour, day and month, so
    // 30 April 23:59:59.6 becomes 1 May 00:00:00.
    struct Row {
        const char *name;
        int day, hour, minute;
        double second;
        const char *time;
    } rows[] = {{"59.6 carries", 3, 10, 41, 59.6, "2024/04/03 10:42:00"},
                {"12.5 to even", 3, 10, 41, 12.5, "2024/04/03 10:41:12"},
                {"13.5 to even", 3, 10, 41, 13.5, "2024/04/03 10:41:14"},
                {"the carry reaches the next day", 3, 23, 59, 59.7, "2024/04/04 00:00:00"},
                {"and the next month", 30, 23, 59, 59.6, "2024/05/01 00:00:00"}};
    for (const Row &r : rows) {
        vur::DateRecord d;
        d.Day = std::int16_t(r.day);
        d.Month = 4;
        d.Year = 2024;
        d.Hour = std::int16_t(r.hour);
        d.Minute = std::int16_t(r.minute);
        d.Second = r.second;
        // A path point carries its date as a Julian day in the designation, with a decimal comma.
        // Eight decimals of a day resolve about 0.0009 second, fine enough for the seconds above.
        const QString jd = QString::number(vur::Date2JulianDay(d), 'f', 8).replace(QLatin1Char('.'), QLatin1Char(','));
        info = build(object(5, 9, jd.toLatin1().constData()));
        EXPECT_TRUE(info.txtInfoMisc.endsWith(QString::fromLatin1(r.time))) << r.name << " " << info.txtInfoMisc.toStdString();
        EXPECT_TRUE(info.cells[19].text.isEmpty()) << r.name;
    }
    settings.set(IntKey::Time_display_local_time, 1);
    // Julian days change at noon, so 2460404,0 is 12h universal time, and two hours of time zone
    // make it 14:00:00. The caption ends with text 5927, whereas the rise caption built with the
    // setting at 0 has text 5926.
    services.site.TimeZone = 2.0;
    vur::ChartObject path = object(22, 10, "2460404,0");
    path.Attribute4 = 1;
    info = build(path);
    EXPECT_EQ(info.cells[19].caption, texts.text(7392) + texts.text(5927));
    EXPECT_TRUE(info.cells[19].text.endsWith(QStringLiteral("14:00:00")));
}

TEST_F(Fixture, UserCatalogueGeometryAndText)
{
    vur::ChartObject o = object(8, 14, "G1");
    // The axes are in tenths of an arc minute and the angle in whole degrees: 125, 80 and 45 give
    // 12,5' x 8' / 45°.
    o.Attribute1 = 125;
    o.Attribute2 = 80;
    o.Attribute3 = 45;
    o.Number = -1;
    ObjectInfo info = build(o);
    EXPECT_EQ(info.cells[14].text, QStringLiteral("12,5' x 8' / 45°"));
    // A minor axis of -1 drops the angle as well, although Attribute3 is still 45.
    o.Attribute2 = -1;
    info = build(o);
    EXPECT_EQ(info.cells[14].text, QStringLiteral("12,5'"));
    o.Attribute1 = o.Attribute2 = 0;
    o.Attribute3 = 0;
    info = build(o);
    EXPECT_EQ(info.cells[14].text, QStringLiteral(" / 0°"));
    // A frame of kind 25 keeps its size, in radians, in the fields a star uses for its magnitude:
    // 1.5° in Magnitude is shown as 01° 30' 00".
    vur::ChartObject frame = object(25, 14, "F");
    frame.Magnitude = float(1.5 * Deg);
    frame.SecondValue = float(0.5 * Deg);
    info = build(frame);
    EXPECT_EQ(info.cells[13].text, QStringLiteral("01° 30' 00\""));
    services.userCatalogues.loadList = [](QStringList &paths) {
        paths = {QStringLiteral("/tmp/a.ucc")};
        return true;
    };
    // Succeeds with an empty description, which must leave out the "Catalogue: " line and not
    // print it blank.
    services.userCatalogues.catalogueInfo = [](const QString &, QString &d) {
        d.clear();
        return std::int16_t(0);
    };
    // Line feeds become CR LF and the surplus line break at the end is dropped: "a\nb\n\n" ends up
    // as "a\r\nb\r\n". The name returned here replaces the designation G1.
    services.userCatalogues.compiledObject = [](const QString &, std::int32_t, QString &text, QString &name) {
        text = QStringLiteral("a\nb\n\n");
        name = QStringLiteral("Mon objet");
        return std::int16_t(0);
    };
    o.Attribute4 = 0;
    o.Number = 3;
    info = build(o);
    EXPECT_TRUE(info.txtInfoMisc.contains(texts.text(5234) + QStringLiteral("/tmp/a.ucc")));
    EXPECT_FALSE(info.txtInfoMisc.contains(QStringLiteral("Catalogue: ")));
    EXPECT_TRUE(info.txtInfoMisc.endsWith(QStringLiteral("a\r\nb\r\n")));
    EXPECT_EQ(info.txtInfoName, QStringLiteral("Mon objet"));
}

TEST_F(Fixture, RiseTransitSetLinesAndCells)
{
    library.riseStatus = 0;
    // 05:07:31 rounds up to 05h08m. The setting at 23:59:50 would round to 24h00m, so it is held
    // at 23h59m.
    library.rise = (5 + 7 / 60.0 + 31 / 3600.0) * M_PI / 12.0;
    library.set = (23 + 59 / 60.0 + 50 / 3600.0) * M_PI / 12.0;
    ObjectInfo info = build(object(0, 1, "SAO 1"));
    EXPECT_EQ(info.cells[10].text, QStringLiteral("05h08m"));
    EXPECT_EQ(info.cells[12].text, QStringLiteral("23h59m"));
    EXPECT_EQ(info.cells[10].caption, texts.text(5923) + texts.text(5926));
    // Status 1 goes with text 890 and status -1 with text 889; in both cases the cells show
    // kNoTime, though the fake still supplies the angles.
    library.riseStatus = 1;
    info = build(object(0, 1, "SAO 1"));
    EXPECT_EQ(info.cells[10].text, kNoTime);
    EXPECT_TRUE(info.txtInfoMisc.contains(texts.text(890)));
    library.riseStatus = -1;
    info = build(object(0, 1, "SAO 1"));
    EXPECT_EQ(info.cells[11].text, kNoTime);
    EXPECT_TRUE(info.txtInfoMisc.contains(texts.text(889)));
    // The Moon through the sampled times: 23:59:50 carries to 00h00m.
    services.sampleRiseTransitSet = [](std::int16_t, double jd, double &r, double &t, double &s) {
        r = 0.0;
        t = jd + 0.5;
        s = jd + (23 * 3600 + 59 * 60 + 50) / 86400.0;
        return std::int16_t(0);
    };
    vur::ChartObject moon = object(22, 7, "");
    moon.Attribute1 = 9;
    info = build(moon);
    EXPECT_EQ(info.cells[10].text, kNoTime) << "a rise not found";
    EXPECT_EQ(info.cells[11].text, QStringLiteral("12h00m"));
    EXPECT_EQ(info.cells[12].text, QStringLiteral("00h00m"));
}

// An artificial satellite is named from the satellite table; the times of a fixed star
// at its place mean nothing for it: its rise, transit and set cells stay empty and the
// detail text holds no such line, while a star at the same place keeps its times.
TEST_F(Fixture, ArtificialSatelliteIsNamedAndHasNoFixedStarTimes)
{
    // The status and the three times are valid, so empty cells can only come from the object being
    // a satellite. The star built at the end is the counter-check with the same times.
    library.riseStatus = 0;
    library.rise = 5.0 * M_PI / 12.0;
    library.transit = 11.0 * M_PI / 12.0;
    library.set = 17.0 * M_PI / 12.0;
    // Knows one index, the value put in Attribute1 below. The designation is empty, so the name
    // shown must come from this table.
    services.artificialSatelliteName = [](int index) { return index == 2 ? QStringLiteral("ISS (ZARYA)") : QString(); };
    vur::ChartObject sat = object(28, 35, "");
    sat.Attribute1 = 2;
    const ObjectInfo info = build(sat);
    EXPECT_EQ(info.txtInfoName, QStringLiteral("ISS (ZARYA)"));
    EXPECT_EQ(info.cells[2].text, QStringLiteral("ISS (ZARYA)"));
    for (int cell : {10, 11, 12}) {
        EXPECT_TRUE(info.cells[cell].text.isEmpty()) << "cell " << cell;
        EXPECT_FALSE(info.cells[cell].captionEnabled) << "cell " << cell;
    }
    for (int text : {888, 889, 890})
        EXPECT_FALSE(info.txtInfoMisc.contains(texts.text(text))) << info.txtInfoMisc.toStdString();
    EXPECT_TRUE(info.txtInfoMisc.contains(texts.text(7103))) << "the position lines stay";
    const ObjectInfo star = build(object(0, 1, "SAO 1"));
    EXPECT_EQ(star.cells[10].text, QStringLiteral("05h00m"));
    EXPECT_TRUE(star.txtInfoMisc.contains(texts.text(888)));
}

TEST_F(Fixture, PositionLinesPrecisionByCatalogue)
{
    vur::ChartObject o = object(0, 36, "G");
    // -0.2°. Catalogue 36 prints it in decimal degrees without the leading zero ("-,20…") and
    // gives seconds of right ascension to seven decimals, while the large view keeps whole
    // seconds.
    o.Declination = -(0 + 12 / 60.0) * Deg;
    ObjectInfo info = build(o);
    EXPECT_TRUE(info.OtherInfoText.contains(QRegularExpression(QStringLiteral("DE J2000: -,20000000000°"))))
        << info.OtherInfoText.toStdString();
    EXPECT_TRUE(info.txtInfoRA.contains(QRegularExpression(QStringLiteral("s$"))));
    EXPECT_TRUE(info.txtInfoRA.contains(QRegularExpression(QStringLiteral(",\\d{7}s$")))) << info.txtInfoRA.toStdString();
    EXPECT_TRUE(info.txtLargeViewRA.contains(QRegularExpression(QStringLiteral("m \\d\\ds$"))));
    o.Catalogue = 1;
    info = build(o);
    // The whole degrees are 0 and cannot carry a sign, so the minus must be taken from the value
    // itself. Without that, -0.2° would read like the +00° 12' checked next.
    EXPECT_TRUE(info.txtInfoDE.startsWith(QStringLiteral("-00° 12'"))) << info.txtInfoDE.toStdString();
    o.Declination = 12 / 60.0 * Deg;
    info = build(o);
    EXPECT_TRUE(info.txtInfoDE.startsWith(QStringLiteral("+00° 12'"))) << info.txtInfoDE.toStdString();
}

} // namespace
