// The Moon-phase month: pictures, light factor, layout, phase labels of August 2023 (full
// Moons on the 1st and the 31st), the window offscreen and the thumbnails of February 2024.
#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "output/export/imageexport.h"
#include "planning/moon/moonmonth.h"
#include "planning/windows/moonphaseswindow.h"
#include "support/testsupport.h"
#include "vur/solarsystem.h"
#include "vur/theoryfile.h"
#include "vur/vur.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace qor;
using namespace qor::planning;

namespace {

// The theory file below runs from 40 days before this date to 260 days after it, 22 May 2023 to 17
// March 2024, which takes in both August 2023 and February 2024.
constexpr double kJul2023 = 2460126.5; // 2023-07-01

// Writes the theory file at the first call and returns its path. The path is kept as static bytes
// because the vur functions take a plain character pointer, which stays valid as long as the array
// does. It is set before the file is written, so a failed write is reported once and not tried
// again.
const QByteArray &theory()
{
    static QTemporaryDir dir;
    static QByteArray path;
    if (path.isEmpty()) {
        path = QFile::encodeName(dir.filePath(QStringLiteral("vur.b98")));
        std::string error;
        if (!vur::theory::writeTheoryFile(path.toStdString(), kJul2023 - 40, kJul2023 + 260, 0, &error))
            ADD_FAILURE() << error;
    }
    return path;
}

// Loaded once and shared. Being static, it outlives the Messages objects and windows built on it.
const core::UiTexts &texts()
{
    static core::UiTexts t =
        core::UiTexts::fromTsv(QString::fromUtf8(test::readFile(test::sourceDir() + "/resources/ui-texts.tsv")));
    return t;
}

MoonMonthInputs inputs(int month, int year)
{
    MoonMonthInputs in;
    in.month = month;
    in.year = year;
    in.site.Latitude = vur::D2R(48.85);
    in.site.Longitude = vur::D2R(-2.35);
    in.site.TimeZone = 0;
    in.illumination = [](double jd, float &pct, std::int16_t &waxing) {
        return vur::GetMoonIllumination(theory().constData(), jd, pct, waxing);
    };
    // A status other than 0 means no sunset and sunrise to use, and the whole day is then drawn as
    // night.
    in.nightTimes = [](double, double &, double &) { return std::int16_t(-1); };
    in.moonJ2000 = [](double jd, double &ra, double &de) {
        // The call fills ten places, one a body, and the Moon's is number 9. On a negative status
        // the function returns false and leaves ra and de as they were.
        double r[10], d[10], p[10], di[10], m[10], ds[10];
        std::int16_t e = 0;
        if (vur::EphemerisBdLEquatorial(1, 0, 0, -1, jd, theory().constData(), 1, r, d, p, di, m, ds, e) < 0)
            return false;
        ra = r[9];
        de = d[9];
        return true;
    };
    return in;
}

} // namespace

TEST(MoonMonth, PictureNumbers)
{
    struct Case {
        const char *name;
        float pct;
        int whole;
        bool south;
        int picture;
    };
    // Positive percentages wax and negative ones wane. The pictures run from 1 at new Moon through
    // 7 and 13 to 19 at last quarter. In the south the lit side is reversed, so 50 % waxing takes
    // picture 19 instead of 7, and waning the other way round. Close to new Moon both signs give
    // picture 1; the next picture starts at 5 %.
    const Case cases[] = {
        {"new", 0.0f, 0, false, 1},          {"first quarter", 50.0f, 50, false, 7},
        {"full", 100.0f, 100, false, 13},    {"full waning", -100.0f, -100, false, 13},
        {"last quarter", -50.0f, -50, false, 19}, {"waning 0.6 %", -0.6f, -1, false, 1},
        {"waning 0.3 %", -0.3f, 0, false, 1}, {"waxing 4 %", 4.0f, 4, false, 1},
        {"waxing 5 %", 5.0f, 5, false, 2},   {"south waxing 50 %", 50.0f, 50, true, 19},
        {"south waning 50 %", -50.0f, -50, true, 7},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MoonPictureNumber(c.pct, c.whole, c.south), c.picture) << c.name;
}

TEST(MoonMonth, LightFactor)
{
    const double pi = 3.14159265358979323846;
    // pi / 12 is an altitude of 15°, where a full Moon gives 0.6 of its light. On the horizon, in
    // the next line, it gives none.
    EXPECT_NEAR(MoonLightFactorOf(1.0, pi / 12.0), 0.6, 1e-12);
    EXPECT_EQ(MoonLightFactorOf(1.0, 0.0), 0.0);
    // A quarter of the light gives 0.5, its square root. At 0.7 rad, about 40° up, the altitude
    // takes nothing more off.
    EXPECT_NEAR(MoonLightFactorOf(0.25, 0.7), 0.5, 1e-12);
    EXPECT_EQ(MoonLightFactorOf(0.0, 1.0), 0.0);
}

TEST(MoonMonth, LayoutAndTheTwoFullMoonsOfAugust2023)
{
    const MoonMonth m = ComputeMoonMonth(inputs(8, 2023), texts());
    // 1 August 2023 is a Tuesday: cell 1.
    EXPECT_EQ(m.cells[0].day, -1);
    // Weeks start on Monday, so Monday is cell 0. With the 1st on a Tuesday, each day of this
    // month has the cell of its own number. Cells outside the month hold -1.
    EXPECT_EQ(m.cells[1].day, 1);
    EXPECT_EQ(m.cells[31].day, 31);
    EXPECT_EQ(m.cells[32].day, -1);
    // Full Moons 2023-08-01 18:31 UT and 2023-08-31 01:35 UT.
    ASSERT_EQ(m.first[2].cell >= 0, true);
    // Entry 2 is the full Moon. second is needed because a phase can fall twice in one month, as
    // here on the 1st and the 31st.
    ASSERT_EQ(m.second[2].cell >= 0, true);
    // Which of the two goes into first is not part of the rule, so the texts are sorted and the
    // cells ordered before they are compared.
    QStringList full{m.first[2].text, m.second[2].text};
    full.sort();
    EXPECT_EQ(full, (QStringList{QStringLiteral("PL 01:35"), QStringLiteral("PL 18:31")}));
    const int cells[2] = {std::min(m.first[2].cell, m.second[2].cell), std::max(m.first[2].cell, m.second[2].cell)};
    EXPECT_EQ(cells[0], 1);
    EXPECT_EQ(cells[1], 31);
    EXPECT_EQ(m.cells[1].picture, 13);
    // The whole day counts as night here: 48 half hours, brighter near full Moon.
    EXPECT_EQ(m.cells[1].strip.kind, MoonNightStrip::Steps);
    EXPECT_EQ(m.cells[1].strip.grey.size(), 48u);
}

// The night strips are those of their definition, step by step: the Moon's place precessed to
// each half hour and turned to the horizon at that instant's sidereal time. Four months of nights
// at three latitudes, whole days and sunset-to-sunrise nights, every percentage.
TEST(MoonMonth, NightStripsEqualTheirDefinition)
{
    struct Site {
        const char *name;
        double latitude, westLongitude, zone;
    };
    const Site sites[] = {{"Paris", 48.85, -2.35, 1}, {"-34", -34.0, -18.5, 2}, {"+65", 65.0, 18.0, 0}};
    // Counters of the half hours compared and of those with a grey between black and white. They
    // are checked at the end, so the test can't pass on empty strips.
    int steps = 0, partial = 0;
    for (const Site &s : sites) {
        MoonMonthInputs in = inputs(1, 2024);
        in.site.Latitude = vur::D2R(s.latitude);
        in.site.Longitude = vur::D2R(s.westLongitude);
        in.site.TimeZone = s.zone;
        // A place that wanders over the sky from night to night.
        in.moonJ2000 = [](double jd, double &ra, double &de) {
            // 0.2299 rad a day is a full turn in about 27.3 days, close to the real Moon's, and
            // the declination swings to 0.49 rad, about 28° either way. The place is a plain
            // formula, so this test needs no theory file.
            ra = std::fmod(jd * 0.2299, 2 * M_PI);
            de = 0.49 * std::sin(jd * 0.2299);
            return true;
        };
        // Every other day a night from 17:10 to 07:40 UT, else the whole day.
        in.nightTimes = [](double jd, double &rise, double &set) {
            // Times of day as angles, 24 h being a full turn: the sun rises at 07:40 and sets at
            // 17:10.
            rise = 2 * M_PI * (7 + 40 / 60.0) / 24;
            set = 2 * M_PI * (17 + 10 / 60.0) / 24;
            // The zone shift never takes the Julian day past a whole number here, so its integer
            // part changes parity each day and the two kinds of night alternate.
            return std::int16_t(int(jd) % 2 == 0 ? 0 : -1);
        };
        for (int day = 0; day < 120; ++day) {
            vur::DateRecord date;
            vur::JulianDay2Date(2460310.5 + day, 0, date);
            // Local midnight expressed in UT: in zone 1 it is 23 h UT of the day before.
            const double midnightUT = vur::Date2JulianDay(date) - s.zone / 24.0;
            // Steps of 7 through 201 values, so the 120 days all get different percentages, both
            // waxing and waning. Day 0 gives -100, and day 43 gives 301 % 201 - 100 = 0.
            const int whole = (day * 7) % 201 - 100; // -100..100, 0 among them
            const MoonNightStrip strip = ComputeMoonNightStrip(in, date, midnightUT, whole);
            ASSERT_EQ(strip.kind, MoonNightStrip::Steps);
            // The definition, computed plainly.
            double rise = 0, set = 0;
            double start = midnightUT;
            // A whole day from local midnight in half hours; kept unless the night has a sunset
            // and a sunrise.
            int n = 48;
            if (in.nightTimes(midnightUT, rise, set) == 0) {
                // Puts a time of day on the calendar date of the cell and returns its Julian day.
                auto jdOf = [&date](double angle) {
                    std::int16_t h = 0, m = 0;
                    double sec = 0;
                    vur::R2Hms(angle, h, m, sec);
                    vur::DateRecord d = date;
                    d.Hour = h;
                    d.Minute = m;
                    d.Second = sec;
                    return vur::Date2JulianDay(d);
                };
                start = jdOf(set);
                double end = jdOf(rise);
                // The sunrise that ends the night belongs to the next day. Placed on the same
                // date, 07:40 comes before 17:10; a day later the night lasts 14.5 h, which makes
                // 29 half hours.
                if (end < start)
                    end += 1.0;
                n = int(vur::NearestInt((end - start) * 48.0));
            }
            // The Moon's place is taken once, at the start of the night, and used for all its
            // steps. Only precession, sidereal time and altitude are worked out again each half
            // hour.
            double ra = 0, de = 0;
            in.moonJ2000(start, ra, de);
            ASSERT_EQ(strip.grey.size(), std::size_t(n)) << s.name << " day " << day;
            for (int i = 0; i < n; ++i) {
                const double t = start + i / 48.0;
                vur::DateRecord d;
                vur::JulianDay2Date(t, 1, d);
                double r = 0, e = 0, az = 0, alt = 0;
                vur::Precession(t, 1, ra, de, r, e);
                vur::Equa2Horiz(0, r, e, vur::SideralTime(d, in.site), in.site, az, alt);
                const double f = vur::MoonLightFactor(whole / 100.0, alt);
                // The factor becomes a grey from 0 to 255, rounded: 0.6 gives 153. Factors of 1 or
                // more are cut to 255, so the value always fits one byte.
                const int grey = f >= 1 ? 255 : std::min(255, int(vur::NearestInt(f * 255.0)));
                EXPECT_EQ(strip.grey[std::size_t(i)], grey) << s.name << " day " << day << " step " << i;
                ++steps;
                partial += grey > 0 && grey < 255;
            }
        }
    }
    // Each site has 60 whole days of 48 steps and 60 nights of 29, which is 4,620, or 13,860 for
    // the three.
    EXPECT_GT(steps, 10000);
    EXPECT_GT(partial, 1500);
}

TEST(MoonMonth, FailedIlluminationShowsNothing)
{
    MoonMonthInputs in = inputs(2, 2024);
    // A negative status stands for a failed computation. The days must still be laid out in their
    // cells, with picture 0 and no percentage.
    in.illumination = [](double, float &, std::int16_t &) { return std::int16_t(-1000); };
    const MoonMonth m = ComputeMoonMonth(in, texts());
    // 1 February 2024 is a Thursday: cell 3; February 2024 has 29 days.
    EXPECT_EQ(m.cells[3].day, 1);
    EXPECT_EQ(m.cells[31].day, 29);
    for (const MoonCell &c : m.cells) {
        EXPECT_EQ(c.picture, 0);
        EXPECT_TRUE(c.percentText.isEmpty());
    }
}

TEST(MoonMonth, PicturesAreLitOnTheRightSideFirst)
{
    // Pixels left and right of the middle, at mid height: the first quarter is lit on the right,
    // the last on the left. The wide gap between 100 and 150 leaves room for the shading of the
    // picture.
    const QImage firstQuarter = MoonPicture(7), lastQuarter = MoonPicture(19);
    EXPECT_GT(qGray(firstQuarter.pixel(40, 25)), 150);
    EXPECT_LT(qGray(firstQuarter.pixel(10, 25)), 100);
    EXPECT_GT(qGray(lastQuarter.pixel(10, 25)), 150);
    EXPECT_LT(qGray(lastQuarter.pixel(40, 25)), 100);
    EXPECT_EQ(MoonThumbnailCaption(texts(), 8, 1, 2025), QStringLiteral("Me 8 jan"));
}

TEST(MoonPhasesWindowTest, ExportsFebruary2024AndNavigates)
{
    core::ParamStore params;
    params.set(core::IntKey::Moon_month, 2);
    params.set(core::IntKey::Moon_year, 2024);
    params.set(core::IntKey::Exportimages_format, 0);
    core::RecordingMessageSink sink;
    core::Messages messages(texts(), sink);
    QTemporaryDir out;
    MoonPhasesHooks h;
    h.firstYear = 2023;
    h.lastYear = 2024;
    // The window fills in month and year, and the hook replaces the whole structure. The right
    // side is worked out first, so both values are read before they are overwritten.
    h.fillInputs = [](MoonMonthInputs &in) { in = inputs(in.month, in.year); };
    // The folder comes back with a closing slash, and the same text is stored in the settings,
    // slash included.
    h.askFolder = [&out](const QString &) { return out.path() + QLatin1Char('/'); };
    h.saveImage = [](const QImage &image, const QString &path, int *error) {
        return output::SaveExportedImage(image, path, 0, 0, error);
    };
    // Stays 0 until the window moves the chart. No day has that number, so it shows that the hook
    // was not called.
    int chartDay = 0;
    h.setChartDay = [&chartDay](int day, int, int) { chartDay = day; };
    MoonPhasesWindow w(params, texts(), messages, h);
    w.show();
    QApplication::processEvents();
    if (const char *dir = std::getenv("QOR_TEST_SCREENSHOTS"))
        w.grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("moon-phases.png")));
    // The export is finished when the click returns, so the files can be checked straight away.
    QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdExport")), Qt::LeftButton);
    // One thumbnail for each day of February 2024, a leap year.
    EXPECT_EQ(w.exportedFiles.size(), 29);
    EXPECT_TRUE(w.failedFiles.isEmpty());
    EXPECT_EQ(params.get(core::StrKey::Moon_thumb_dir), out.path() + QLatin1Char('/'));
    ASSERT_TRUE(QFile::exists(out.filePath(QStringLiteral("L20240201.png"))));
    ASSERT_TRUE(QFile::exists(out.filePath(QStringLiteral("L20240229.png"))));
    QFile f(out.filePath(QStringLiteral("L20240215.png")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The first four bytes of the PNG signature, read from the file itself, so the extension alone
    // would not be enough.
    EXPECT_TRUE(f.read(8).startsWith("\x89PNG"));
    const QImage thumb(out.filePath(QStringLiteral("L20240215.png")));
    EXPECT_EQ(thumb.size(), QSize(62, 92));
    // A single box for the whole export, not one for each file.
    ASSERT_EQ(sink.boxes().size(), 1u);
    EXPECT_TRUE(sink.boxes()[0].text.contains(QStringLiteral("terminée")));
    // Navigation: next month, then beyond the last year does nothing.
    QTest::keyClick(&w, Qt::Key_PageDown);
    EXPECT_EQ(params.get(core::IntKey::Moon_month), 3);
    // Only the setting changes; the grid is not redrawn. December 2024 is the last month allowed
    // by lastYear, so the next step must leave month and year alone.
    params.set(core::IntKey::Moon_month, 12);
    w.cmdNext_Click();
    EXPECT_EQ(params.get(core::IntKey::Moon_month), 12);
    EXPECT_EQ(params.get(core::IntKey::Moon_year), 2024);
    // A double-click on a day moves the chart; on an empty cell nothing happens.
    w.cellDoubleClicked(0);
    EXPECT_EQ(chartDay, 0);
    // 1 March 2024 is a Friday, cell 4, so cell 6 is the 3rd. Cell 0, tried above, lies before the
    // 1st and is empty.
    w.cellDoubleClicked(6);
    EXPECT_EQ(chartDay, 3); // the grid still shows March 2024, whose 3rd is a Sunday
}

// Thumbnails that cannot be written are named in the box with the extension of the format
// chosen (a file stands where the folder should be): "L20240201.jpg", not "L20240201".
TEST(MoonPhasesWindowTest, AFailedExportNamesTheFilesWithTheirExtension)
{
    // Pairs of a value of the format setting and the extension its files must carry.
    for (const auto &[format, extension] : {std::pair{0, ".png"}, std::pair{1, ".jpg"}, std::pair{3, ".bmp"}}) {
        SCOPED_TRACE(extension);
        core::ParamStore params;
        params.set(core::IntKey::Moon_month, 2);
        params.set(core::IntKey::Moon_year, 2024);
        params.set(core::IntKey::Exportimages_format, std::int16_t(format));
        core::RecordingMessageSink sink;
        core::Messages messages(texts(), sink);
        QTemporaryDir out;
        // A plain file takes the place of the folder, so no path below it can be created. Unlike a
        // write-protected folder, this fails whatever rights the user running the test has.
        const QString notAFolder = out.filePath(QStringLiteral("plain"));
        {
            QFile f(notAFolder);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        MoonPhasesHooks h;
        h.firstYear = 2023;
        h.lastYear = 2024;
        h.fillInputs = [](MoonMonthInputs &in) { in = inputs(in.month, in.year); };
        h.askFolder = [&notAFolder](const QString &) { return notAFolder + QLatin1Char('/'); };
        // This overload reads the format from the settings. params is held by reference and is
        // declared before the window, so it outlives it.
        h.saveImage = [&params](const QImage &image, const QString &path, int *error) {
            return output::SaveExportedImage(image, path, params, error);
        };
        MoonPhasesWindow w(params, texts(), messages, h);
        w.show();
        QApplication::processEvents();
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdExport")), Qt::LeftButton);
        EXPECT_TRUE(w.exportedFiles.isEmpty());
        // All 29 days are tried and listed; the first failure doesn't stop the export.
        ASSERT_EQ(w.failedFiles.size(), 29);
        ASSERT_EQ(sink.boxes().size(), 1u);
        const QString text = sink.boxes()[0].text;
        // The box shows paths with the system's own separators, so the expected path is converted
        // before it is searched for.
        EXPECT_TRUE(text.contains(QDir::toNativeSeparators(notAFolder + QStringLiteral("/L20240201") + extension)))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("L20240229") + extension)) << text.toStdString();
        // A name followed directly by a line end or by the end of the text would be one without
        // its extension.
        EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("L202402\\d\\d(\\r|$)")))) << text.toStdString();
    }
}
