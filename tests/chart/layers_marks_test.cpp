// Legend blocks, planner marks, overlay marks, object designations and background images.
#include "chart/layers/backgroundimages.h"
#include "chart/layers/designation.h"
#include "chart/layers/legends.h"
#include "chart/layers/overlaymarks.h"
#include "chart/solarsystem/solsysdrawing.h"
#include "core/uitexts.h"
#include "layers_testchart.h"
#include "support/testsupport.h"
#include "vur/computeobjects.h"
#include "vur/refraction.h"
#include "vur/vur.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cstring>
#include <sys/stat.h>

using namespace qor::chart;
using namespace qor::chart::test;

using qor::test::writeFile;

namespace {

// Writes the text as legends.txt and returns what a number of successive presses show: + joins the
// lines of a block and | separates presses. One list serves all presses, since it holds the place
// reached. A press that shows nothing leaves an empty stretch, as in A+B|C||A+B.
QString presses(const QByteArray &file, int count)
{
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("legends.txt")), file);
    LegendList list;
    QStringList shown;
    for (int i = 0; i < count; ++i)
        shown << ShowNextLegend(list, dir.path()).join(u'+');
    return shown.join(u'|');
}

} // namespace

TEST(Legends, BlocksInTurn)
{
    // After the last block comes one press that shows nothing, then the first block again. A
    // separator at the start or a doubled one makes an empty block, which takes a press of its
    // own. A separator is # alone on its line; with a blank after it, it is text.
    struct Row {
        const char *name;
        QByteArray file;
        int presses;
        const char *expected;
    } rows[] = {
        {"two blocks", "A\r\nB\r\n#\r\nC\r\n", 4, "A+B|C||A+B"},
        {"no separator", "A\r\nB\r\n", 4, "A+B||A+B|"},
        {"separator first", "#\r\nA\r\n", 3, "|A|"},
        {"two separators", "A\r\n#\r\n#\r\nB\r\n", 4, "A||B|"},
        {"hash and blank is text", "# \r\nA\r\n", 2, "# +A|"},
        {"empty line is text", "A\r\n\r\nB\r\n", 1, "A++B"},
    };
    for (const Row &r : rows)
        EXPECT_EQ(presses(r.file, r.presses), QString::fromLatin1(r.expected)) << r.name;

    // The limit lies between 99 and 100 lines: 99 are shown complete, while one more line makes
    // the first press show nothing, not a shortened block.
    QByteArray ninetyNine, hundred;
    for (int i = 0; i < 99; ++i)
        ninetyNine += "x\r\n";
    hundred = ninetyNine + "y\r\n";
    EXPECT_EQ(presses(ninetyNine, 1).count(u'x'), 99);
    EXPECT_EQ(presses(hundred, 1), QString());
}

TEST(Legends, MissingFileStaysUnavailable)
{
    QTemporaryDir dir;
    LegendList list;
    EXPECT_TRUE(ShowNextLegend(list, dir.path()).isEmpty());
    EXPECT_EQ(list.state, -1);
    // The file now exists, but the list has recorded the failure as -1 and must not look again.
    writeFile(dir.filePath(QStringLiteral("legends.txt")), "A\r\n");
    EXPECT_TRUE(ShowNextLegend(list, dir.path()).isEmpty()) << "not read again in the same run";
}

// Opening a FIFO for reading normally blocks until a writer appears, and none does here, so a
// plain open would hang the test. The loader has to treat it like a missing file.
TEST(Legends, AFifoInPlaceOfTheFileIsNotWaitedFor)
{
    QTemporaryDir dir;
    // If the FIFO could not be made, the checks below would pass as a mere missing file, so the
    // test stops here instead.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("legends.txt"))).constData(), 0600), 0);
    LegendList list;
    EXPECT_TRUE(ShowNextLegend(list, dir.path()).isEmpty());
    EXPECT_EQ(list.state, -1);
}

TEST(Legends, BlockIsWrittenInLightYellow)
{
    TestChart c(300, 120, 4.0);
    DrawLegendBlock(*c.surface, {QStringLiteral("Nébuleuse d'Orion"), QStringLiteral("M42")});
    int yellow = 0, black = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 300; ++x) {
            const QRgb p = c.px(x, y);
            // Counts by range and not by one exact colour, because smoothed glyph edges can blend
            // with the background.
            yellow += qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) < 150;
            black += p == qRgb(0, 0, 0);
        }
    EXPECT_GT(yellow, 30);
    EXPECT_EQ(c.px(5, 5), qRgb(0, 0, 0)) << "above the first line";
}

// More detail gives smaller marks. The chart is not cleared between calls, so the two that must
// draw nothing, switched off and with an empty list, come before the one that draws.
TEST(PlannerMarks, RadiusByDetailAndSwitch)
{
    EXPECT_EQ(PlannerMarkRadius(0), 12);
    EXPECT_EQ(PlannerMarkRadius(1), 10);
    EXPECT_EQ(PlannerMarkRadius(2), 7);
    EXPECT_EQ(PlannerMarkRadius(3), 5);
    TestChart c(200, 150, 4.0);
    const std::vector<PlannerEntryPosition> one{{c.view.CentreRA, c.view.CentreDE}};
    DrawPlannerMarks(c.context(), one, 1, false);
    EXPECT_EQ(c.count(qRgb(255, 255, 0)), 0);
    DrawPlannerMarks(c.context(), {}, 1, true);
    EXPECT_EQ(c.count(qRgb(255, 255, 0)), 0);
    DrawPlannerMarks(c.context(), one, 1, true);
    // The centre is (100, 75) and detail 1 has radius 10, so the ring passes x = 110. The check at
    // x = 105, half way out, shows that it is not filled.
    EXPECT_TRUE(c.near(110, 75, qRgb(255, 255, 0)));
    EXPECT_FALSE(c.near(105, 75, qRgb(255, 255, 0), 2));
}

TEST(OverlayMarks, ReferencePoints)
{
    TestChart c(200, 150, 4.0);
    OverlayInputs in;
    // A constant 45 degrees puts every place well above the horizon, so altitude cannot be why
    // something is not drawn.
    in.altitudeDeg = [](double, double) { return 45.0; };
    in.bodies = {{QStringLiteral("Mars"), c.view.CentreRA, c.view.CentreDE}};
    // No reference star: the planets are not drawn either.
    DrawReferencePoints(c.context(), in);
    EXPECT_EQ(c.count(qRgb(0, 255, 0)), 0);
    in.referenceStars = {{QStringLiteral("Polaris"), c.view.CentreRA + 0.5 * kDeg, c.view.CentreDE}};
    in.mapField = 1;
    DrawReferencePoints(c.context(), in);
    EXPECT_TRUE(c.near(114, 75, qRgb(0, 255, 0))) << "Mars ring at the centre";
    // A second chart, because the first already carries the green ring that must now be absent.
    TestChart d(200, 150, 4.0);
    in.refStarType = 1;
    DrawReferencePoints(d.context(), in);
    EXPECT_FALSE(d.near(114, 75, qRgb(0, 255, 0))) << "the polar list adds no planet";
}

TEST(Designation, ByCatalogue)
{
    const qor::core::UiTexts texts = qor::core::UiTexts::fromTsv(
        QStringLiteral("5882\tTycho-2 \n6426\tEtoile Loneos : \n8794\tGaia \n"));
    DesignationSources sources;
    // Each lookup knows a single index and answers others with an empty name, so passing on the
    // wrong index shows up as an empty designation.
    sources.asterismName = [](int i) { return i == 2 ? QStringLiteral("Cintre") : QString(); };
    sources.extendedObjectName = [](int i) { return i == 1 ? QStringLiteral("Nébuleuse de la Rosette") : QString(); };
    // Fills a fixed field of 24 bytes padded with zeros. A text of 24 bytes or more takes the
    // whole field and leaves no closing NUL.
    const auto make = [](const char *text) {
        std::array<char, 24> d{};
        std::memcpy(d.data(), text, std::min<std::size_t>(24, std::strlen(text)));
        return d;
    };
    // Some codes put a catalogue text before the designation, and its trailing blank separates the
    // two: "Tycho-2 " and "1234-567-1". Codes 26 and 29 ignore the designation and use the index,
    // whereas the satellite row ignores its index of 7. A Messier number of 31 gives the alias
    // M31, and 0 gives none. The last row has 22 letters and two blanks, so reading must stop at
    // byte 24 and keep the blanks.
    struct Row {
        const char *name;
        std::int16_t code;
        std::array<char, 24> designation;
        std::int16_t index;
        std::uint8_t messier;
        bool written;
        const char *expected;
        const char *alias;
    } rows[] = {
        {"user object", 14, make("Mon objet"), 0, 0, true, "Mon objet", ""},
        {"Messier galaxy", 11, make("NGC 224"), 0, 31, true, "NGC 224", "M31"},
        {"RNGC without Messier", 11, make("NGC 7000"), 0, 0, true, "NGC 7000", ""},
        {"Tycho-2", 4, make("1234-567-1"), 0, 0, true, "Tycho-2 1234-567-1", ""},
        {"Loneos", 20, make("L1"), 0, 0, true, "Etoile Loneos : L1", ""},
        {"Gaia", 36, make("123"), 0, 0, true, "Gaia 123", ""},
        {"asterism by index", 26, make(""), 2, 0, true, "Cintre", ""},
        {"extended object by index", 29, make(""), 1, 0, true, "Nébuleuse de la Rosette", ""},
        // The drawn satellites are drawn anew: a natural satellite is named by its designation.
        {"natural satellite by its designation", 13, make("Europe"), 7, 0, true, "Europe", ""},
        {"USNO-B writes nothing", 16, make("x"), 0, 0, false, "", ""},
        {"24 bytes without NUL", 1, make("ABCDEFGHIJKLMNOPQRSTUV  "), 0, 0, true, "ABCDEFGHIJKLMNOPQRSTUV  ", ""},
    };
    for (const Row &r : rows) {
        const ObjectDesignation d = FormatObjectDesignation(r.code, r.designation.data(), r.index, r.messier, texts, sources);
        EXPECT_EQ(d.written, r.written) << r.name;
        EXPECT_EQ(d.designation, QString::fromUtf8(r.expected)) << r.name;
        EXPECT_EQ(d.alias, QString::fromLatin1(r.alias)) << r.name;
    }
}

TEST(BackgroundImages, TurningAngleAndPlacement)
{
    const double d10 = 10 * 3.14159265358979323846 / 180.0;
    // The angle is reduced by the second argument in degrees: 0.25 - 0.17453 = 0.07547 radians.
    // With 3 as the last argument the result is a full turn lower, which points the same way.
    EXPECT_NEAR(BackgroundTurningAngle(0.25f, 10, 0), 0.25 - d10, 1e-6);
    EXPECT_NEAR(BackgroundTurningAngle(0.25f, 10, 3), 0.25 - 6.28318530718 - d10, 1e-6);

    QTemporaryDir dir;
    QImage picture(50, 50, QImage::Format_RGB32);
    picture.fill(qRgb(200, 100, 50));
    const QString file = dir.filePath(QStringLiteral("survey.png"));
    ASSERT_TRUE(picture.save(file));
    TestChart c(200, 200, 4.0);
    BackgroundImageEntry e;
    e.InUse = -1;
    e.Visible = 1;
    e.CachedFile = file;
    e.CentreRA = c.view.CentreRA;
    e.CentreDE = c.view.CentreDE;
    e.FieldWidth = float(1 * kDeg);
    e.FieldHeight = float(1 * kDeg);
    // Differs from e in Visible alone, so the count of 1 below shows that this switch keeps an
    // image off the chart.
    BackgroundImageEntry hidden = e;
    hidden.Visible = 0;
    BackgroundImageOptions o;
    // With mapField left at its default no image is drawn, although the entry is visible and lies
    // at the centre. The result is the number of images drawn.
    EXPECT_EQ(DrawBackgroundImages(c.context(), {e}, o), 0) << "horizon projection";
    o.mapField = 1;
    EXPECT_EQ(DrawBackgroundImages(c.context(), {e, hidden}, o), 1);
    // A 1° image on a 4° chart covers the middle quarter of the width.
    EXPECT_EQ(c.px(100, 100), qRgb(200, 100, 50));
    // The scale is 50 pixels per degree, so the image covers about x = 75 to 125: 122 is just
    // inside and 130 outside.
    EXPECT_EQ(c.px(122, 100), qRgb(200, 100, 50));
    EXPECT_EQ(c.px(130, 100), qRgb(0, 0, 0));
    BackgroundImageEntry far = e;
    far.CentreRA = c.view.CentreRA + float(40 * kDeg);
    EXPECT_EQ(DrawBackgroundImages(c.context(), {far}, o), 0);
}

// An image is drawn where the chart draws its place: with refraction on, raised like the stars.
// A 0.1-degree image whose true place lies 0.5 degree up (Paris) in a 0.2-degree view centred on
// where that place is drawn fills the view's middle; an image half a degree lower does not show.
TEST(BackgroundImages, AnImageLowOverTheHorizonIsDrawnWhereItsPlaceIsDrawn)
{
    vur::ObserverSite site;
    site.Latitude = 48.8567 * kDeg;
    // Paris lies east of Greenwich, so east longitudes are negative here.
    site.Longitude = -2.3522 * kDeg;
    site.Altitude = 35;
    vur::DateRecord date;
    date.Year = 2025;
    date.Month = 1;
    date.Day = 15;
    date.Hour = 3;
    date.Minute = 26;
    const double lst = vur::SideralTime(date, site);
    const std::int16_t saved = vur::RefractionInDLL();
    // The refraction switch is shared state. It is turned off so that Horiz2Equa takes 0.5 degree
    // as the true altitude, and put back afterwards because other code in the same process uses
    // it.
    vur::UpdateRefractionInDLL(0);
    double raDate = 0, deDate = 0, ra = 0, de = 0, lowRaDate = 0, lowDeDate = 0, lowRa = 0, lowDe = 0;
    vur::Horiz2Equa(120.0 * kDeg, 0.5 * kDeg, lst, site, raDate, deDate);
    vur::Horiz2Equa(120.0 * kDeg, 0.0, lst, site, lowRaDate, lowDeDate);
    vur::UpdateRefractionInDLL(saved);
    const double jd = vur::Date2JulianDay(date);
    // The horizon conversion gives coordinates of the date. The entries and the refraction below
    // work with what Precession makes of them with -1, so both places are converted the same way.
    vur::Precession(jd, -1, raDate, deDate, ra, de);
    vur::Precession(jd, -1, lowRaDate, lowDeDate, lowRa, lowDe);

    QTemporaryDir dir;
    QImage picture(50, 50, QImage::Format_RGB32);
    picture.fill(qRgb(200, 100, 50));
    const QString file = dir.filePath(QStringLiteral("survey.png"));
    ASSERT_TRUE(picture.save(file));
    BackgroundImageEntry e;
    e.InUse = -1;
    e.Visible = 1;
    e.CachedFile = file;
    e.CentreRA = float(ra);
    e.CentreDE = float(de);
    e.FieldWidth = e.FieldHeight = float(0.1 * kDeg);
    // The same picture with its true place on the horizon, 0.5 degree lower. The view reaches 0.1
    // degree from its centre, so this one must stay out.
    BackgroundImageEntry lower = e;
    lower.CentreRA = float(lowRa);
    lower.CentreDE = float(lowDe);
    BackgroundImageOptions o;
    o.mapField = 1;
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on ? "refraction on" : "refraction off");
        const vur::SkyRefraction refraction = vur::ChartSkyRefraction(lst, vur::ChartEpoch(date), site, on);
        // The view is centred on the place as refraction shows it. Near the horizon the lift is
        // close to half a degree, more than the whole 0.2-degree view, so an image drawn at its
        // true place would miss the chart.
        double shownRa = ra, shownDe = de;
        refraction.refract(shownRa, shownDe);
        TestChart c(200, 200, 0.2, shownRa / kDeg, shownDe / kDeg);
        // Built by hand and not with c.context(), so that the projection includes the refraction
        // under test.
        const LayerContext ctx{*c.surface, c.view, ViewProjection(c.view, refraction), c.colours, &c.labels};
        EXPECT_EQ(DrawBackgroundImages(ctx, {e}, o), 1);
        EXPECT_EQ(c.px(100, 100), qRgb(200, 100, 50));
        // At 1000 pixels per degree the image is 100 pixels wide, about x = 50 to 150, so x = 10
        // stays background.
        EXPECT_EQ(c.px(10, 100), qRgb(0, 0, 0));
        EXPECT_EQ(DrawBackgroundImages(ctx, {lower}, o), 0);
    }
}

TEST(BackgroundImages, DecodedPicturesAreKeptUntilTheirFileChanges)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Img00001.png"));
    QImage picture(50, 50, QImage::Format_RGB32);
    picture.fill(qRgb(200, 100, 50));
    ASSERT_TRUE(picture.save(file));
    TestChart c(200, 200, 4.0);
    BackgroundImageEntry e;
    e.InUse = -1;
    e.Visible = 1;
    e.CachedFile = file;
    e.CentreRA = c.view.CentreRA;
    e.CentreDE = c.view.CentreDE;
    e.FieldWidth = float(1 * kDeg);
    e.FieldHeight = float(1 * kDeg);
    // The options hold a plain pointer to this cache, so it must live as long as they are used for
    // drawing.
    BackgroundPictureCache cache;
    BackgroundImageOptions o;
    o.mapField = 1;
    o.cache = &cache;
    EXPECT_EQ(DrawBackgroundImages(c.context(), {e}, o), 1);
    EXPECT_EQ(DrawBackgroundImages(c.context(), {e}, o), 1);
    // Two passes drew the image twice but decoded the file once.
    EXPECT_EQ(cache.decodes(), 1);
    EXPECT_EQ(c.px(100, 100), qRgb(200, 100, 50));
    EXPECT_EQ(c.px(122, 100), qRgb(200, 100, 50));
    EXPECT_EQ(c.px(130, 100), qRgb(0, 0, 0));
    // The file replaced (the update-background command): read again at the next pass.
    QImage other(60, 40, QImage::Format_RGB32);
    // Another colour and other dimensions, so a stale picture would be seen at the centre. The
    // chart is not cleared, so the new colour there also proves that the pass drew over the old
    // one.
    other.fill(qRgb(10, 20, 250));
    ASSERT_TRUE(other.save(file));
    EXPECT_EQ(DrawBackgroundImages(c.context(), {e}, o), 1);
    EXPECT_EQ(cache.decodes(), 2);
    EXPECT_EQ(c.px(100, 100), qRgb(10, 20, 250));
    // A missing file is skipped and forgotten.
    QFile::remove(file);
    // The decoded picture must not stand in for a file that is gone: the count is 0 even though
    // the cache held it a moment ago.
    EXPECT_EQ(DrawBackgroundImages(c.context(), {e}, o), 0);
}
