// The solve through the real solve-field: an image rendered from the project's star file
// (Hipparcos, vur.hip) near M 42, indexed by build-astrometry-index from the same stars, then
// solved from a centre 0.3 degrees off; the solution is checked against the rendering.
#include "astrometry/pinpointprocess.h"
#include "astrometry/platesolver.h"
#include "astrometry/starlistexport.h"
#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/settings/startarguments.h"
#include "core/uitexts.h"
#include "images/fitsheader.h"
#include "images/windows/picturewindow.h"
#include "astrometry/windows/astrometryinfodialog.h"
#include "astrometry/windows/imageanalysiswindow.h"
#include "support/testsupport.h"
#include "vizierserver.h"
#include "vur/gscfiles.h"
#include "vur/catalogstore.h"
#include "vur/crossidsearch.h"
#include "../vur/usnoarecords.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <fitsio.h>

#include <cmath>
#include <random>

using namespace qor;
using namespace qor::astrometry;

namespace {

constexpr double kPi = 3.14159265358979323846;
// Multiplying by this turns degrees into radians and dividing by it turns radians back into
// degrees; both uses occur below, so an angle's unit has to be followed through each expression.
constexpr double kRad = kPi / 180.0;
// At 10 arc seconds a pixel the square frame spans 1024 * 10 / 3600 = 2.84 degrees a side, and its
// corners lie 2.01 degrees from the centre. The radius of the star selection and the expected
// solutions depend on these numbers.
constexpr int kSize = 1024;
constexpr double kScale = 10.0;           // arc seconds per pixel
// 83.75 / 15 = 5.5833 hours, exactly 5 h 35 min 0 s, which is what the window tests expect to read
// in the right ascension boxes after a solve.
constexpr double kRa0 = 83.75, kDec0 = -5.0; // 05h35m -5 deg
constexpr double kRotation = 30.0;        // degrees east of north

// Right ascension is in degrees here, while the solver's results and hints carry it in hours. Code
// that passes one to the other has to multiply or divide by 15.
struct CatStar {
    int hip;
    double ra, dec; // degrees
    double vmag;
};

// Hipparcos stars within `radius` degrees of the centre, from the chart's star file.
std::vector<CatStar> projectStars(double radius)
{
    // Stays empty when the star file cannot be opened; the error text is dropped, and the callers
    // notice the failure through the missing stars or the index that cannot be built from them.
    std::vector<CatStar> out;
    std::string error;
    auto *hip = vur::catalog::libraryStore().hipparcos(&error);
    if (hip == nullptr)
        return out;
    // The centre as a unit vector, so that the distance test in the loop is a single dot product
    // with the star's own direction vector.
    const double cx = std::cos(kDec0 * kRad) * std::cos(kRa0 * kRad), cy = std::cos(kDec0 * kRad) * std::sin(kRa0 * kRad),
                 cz = std::sin(kDec0 * kRad);
    for (std::uint32_t i = 0; i < hip->file->count(); ++i) {
        const auto &s = hip->file->records()[i];
        // The record's vector is not of unit length, so the dot product and the declination are
        // both divided by its norm. The products are taken in double.
        const double n = std::sqrt(double(s.x) * s.x + double(s.y) * s.y + double(s.z) * s.z);
        // Compares cosines rather than angles: the cosine falls as the angle grows, so a value
        // below cos(radius) means the star lies outside the circle.
        if ((cx * s.x + cy * s.y + cz * s.z) / n < std::cos(radius * kRad))
            continue;
        double ra = std::atan2(double(s.y), double(s.x)) / kRad;
        // atan2 gives -180 to 180 degrees; a negative result is moved into 0 to 360, for example
        // -90 becomes 270.
        if (ra < 0)
            ra += 360;
        // The file holds magnitudes in thousandths: a stored 8340 becomes 8.34.
        out.push_back({s.hip, ra, std::asin(double(s.z) / n) / kRad, s.vmag / 1000.0});
    }
    return out;
}

// Gnomonic projection about the centre to 0-based pixels (row 0 first in the file).
bool project(const CatStar &s, bool mirrored, double &x, double &y)
{
    // Works in radians throughout. For a star 0.1 degree north of the centre, xi is 0 and eta is
    // 36 pixels (360 arc seconds at 10 a pixel); the turn by 30 degrees gives u = 18.0 and v =
    // 31.2, so the star lands at x = 529.5, y = 542.7.
    const double a = s.ra * kRad, d = s.dec * kRad, a0 = kRa0 * kRad, d0 = kDec0 * kRad;
    const double cosc = std::sin(d0) * std::sin(d) + std::cos(d0) * std::cos(d) * std::cos(a - a0);
    // cosc is the cosine of the star's distance from the centre. At 90 degrees or more the tangent
    // plane has no image of the star, and dividing by cosc would give a mirrored or infinite
    // position. x and y are then left as the caller set them.
    if (cosc <= 0)
        return false;
    // The tangent-plane offset comes out in radians; it is taken to degrees, to arc seconds and
    // then to pixels, in that order.
    const double xi = std::cos(d) * std::sin(a - a0) / cosc / kRad * 3600 / kScale;
    const double eta = (std::cos(d0) * std::sin(d) - std::sin(d0) * std::cos(d) * std::cos(a - a0)) / cosc / kRad * 3600 / kScale;
    const double r = kRotation * kRad;
    // East to the left unless mirrored; then turned so that up points 30 degrees east of north.
    const double p = mirrored ? xi : -xi;
    const double u = p * std::cos(r) + eta * std::sin(r);
    const double v = -p * std::sin(r) + eta * std::cos(r);
    // Pixel centres lie at whole numbers counted from 0, so the middle of 1024 pixels is 511.5,
    // between pixels 511 and 512. Using kSize / 2 would shift the stars by half a pixel, far more
    // than the 0.1 pixel allowed later on.
    x = (kSize - 1) / 2.0 + u;
    y = (kSize - 1) / 2.0 + v;
    return true;
}

// Corresponds to a width at half maximum of 2.3548 * 1.4 = 3.30 pixels, which the picture window's
// statistics are checked against.
constexpr double kSigma = 1.4; // star width, pixels
constexpr double kSky = 1000;
// Magnitude 8 peaks at 3000 above the sky, and five magnitudes brighter is a hundred times more:
// magnitude 3 gives 300000, far beyond 16 bits. With the sky of 1000 added, clipping begins near
// magnitude 4.7, so a few bright stars of the field saturate.
double peakOf(double vmag) { return 3000.0 * std::pow(10.0, -0.4 * (vmag - 8.0)); }

// Renders the stars with noise; saturated peaks clip at 65535. Gives the stars in the frame.
std::vector<CatStar> render(const QString &path, const std::vector<CatStar> &stars, bool mirrored)
{
    std::vector<double> img(std::size_t(kSize) * kSize, kSky);
    // A fixed seed gives the same noise on each call, so two renderings of the same stars are
    // alike and a failure can be repeated.
    std::mt19937 rng(7);
    std::normal_distribution<double> noise(0.0, 10.0);
    for (double &v : img)
        v += noise(rng);
    // Keeps the order of `stars` and takes in just those whose centre lies inside the image; a
    // star that merely spills light over the edge is drawn but not listed.
    std::vector<CatStar> inFrame;
    for (const CatStar &s : stars) {
        double x = 0, y = 0;
        // The margin of 10 pixels lets a star just outside the frame still brighten the pixels
        // along the edge, as its profile would in a real image.
        if (!project(s, mirrored, x, y) || x < -10 || y < -10 || x > kSize + 10 || y > kSize + 10)
            continue;
        if (x >= 0 && y >= 0 && x < kSize && y < kSize)
            inFrame.push_back(s);
        const double peak = peakOf(s.vmag);
        // A Gaussian falls to a value of 1 at sigma * sqrt(2 ln peak); the additions widen that
        // box a little. For a peak of 3000 this is ceil(1.4 * 4.12) + 2 = 8 pixels, where less
        // than a thousandth of a count remains. The floor of 2 keeps the logarithm positive for
        // very faint stars.
        const int half = int(std::ceil(kSigma * std::sqrt(2 * std::log(std::max(peak, 2.0)) + 1))) + 2;
        for (int j = std::max(0, int(y) - half); j <= std::min(kSize - 1, int(y) + half); ++j)
            for (int i = std::max(0, int(x) - half); i <= std::min(kSize - 1, int(x) + half); ++i)
                img[std::size_t(j) * kSize + std::size_t(i)] +=
                    peak * std::exp(-((i - x) * (i - x) + (j - y) * (j - y)) / (2 * kSigma * kSigma));
    }
    // Rounding to integers waits until the noise and the light of overlapping stars have been
    // summed. The clamp imitates saturation: without it the conversion to 16 bits would wrap, and
    // 70000 would become 4464, a dark hole in a bright star.
    std::vector<std::uint16_t> u(img.size());
    for (std::size_t i = 0; i < img.size(); ++i)
        u[i] = std::uint16_t(std::lround(std::clamp(img[i], 0.0, 65535.0)));
    // cfitsio refuses to create a file that already exists, so an earlier rendering under the same
    // name has to go first.
    QFile::remove(path);
    fitsfile *f = nullptr;
    int status = 0;
    const QByteArray p = QFile::encodeName(path);
    // The disk-file variant takes the name literally, without cfitsio's extended syntax in which
    // brackets in a path have a meaning.
    fits_create_diskfile(&f, p.constData(), &status);
    long naxes[2] = {kSize, kSize};
    fits_create_img(f, USHORT_IMG, 2, naxes, &status);
    // cfitsio calls do nothing more once `status` holds an error, so the single check after the
    // close covers the whole sequence.
    fits_write_img(f, TUSHORT, 1, LONGLONG(u.size()), u.data(), &status);
    fits_close_file(f, &status);
    // Not a fatal check: the list of stars is still returned after a failed write, and the
    // caller's own assertions then run on a missing or incomplete file.
    EXPECT_EQ(status, 0);
    return inFrame;
}

// The catalogue as a FITS table, then index files of quads from 11' to 60' (scales 5 to 9).
bool buildIndex(const QString &folder, const std::vector<CatStar> &stars)
{
    // Gives false when the table cannot be written or when fewer than two scales yield an index.
    // The star table is an intermediate product and is deleted before the return on the normal
    // path.
    const QString cat = QDir(folder).filePath(QStringLiteral("catalogue.fits"));
    fitsfile *f = nullptr;
    int status = 0;
    const QByteArray p = QFile::encodeName(cat);
    fits_create_diskfile(&f, p.constData(), &status);
    // cfitsio takes these arrays as pointers to non-const characters although it just reads them,
    // hence the casts on literals.
    char *types[] = {const_cast<char *>("RA"), const_cast<char *>("DEC"), const_cast<char *>("MAG")};
    char *forms[] = {const_cast<char *>("D"), const_cast<char *>("D"), const_cast<char *>("D")};
    fits_create_tbl(f, BINARY_TBL, LONGLONG(stars.size()), 3, types, forms, nullptr, "stars", &status);
    std::vector<double> ra, dec, mag;
    for (const CatStar &s : stars) {
        ra.push_back(s.ra);
        dec.push_back(s.dec);
        mag.push_back(s.vmag);
    }
    // Rows and elements are counted from 1 in cfitsio. The three columns are filled from vectors
    // of equal length, so one size serves them all.
    fits_write_col(f, TDOUBLE, 1, 1, 1, LONGLONG(ra.size()), ra.data(), &status);
    fits_write_col(f, TDOUBLE, 2, 1, 1, LONGLONG(ra.size()), dec.data(), &status);
    fits_write_col(f, TDOUBLE, 3, 1, 1, LONGLONG(ra.size()), mag.data(), &status);
    fits_close_file(f, &status);
    if (status != 0)
        return false;
    int built = 0;
    // One run of the tool for each scale, giving index-9005.fits to index-9009.fits with the
    // numbers 9005 to 9009. The identifiers differ so that the engine can tell the files apart.
    for (int scale = 5; scale <= 9; ++scale) {
        QProcess b;
        b.setStandardOutputFile(QProcess::nullDevice());
        b.setStandardErrorFile(QProcess::nullDevice());
        // The tool is found through PATH; when it is not installed, waitForFinished fails for each
        // scale, `built` stays at 0 and the function reports failure.
        b.start(QStringLiteral("build-astrometry-index"),
                {QStringLiteral("-i"), cat, QStringLiteral("-o"), QDir(folder).filePath(QStringLiteral("index-90%1.fits").arg(scale, 2, 10, QLatin1Char('0'))),
                 QStringLiteral("-P"), QString::number(scale), QStringLiteral("-E"), QStringLiteral("-S"), QStringLiteral("MAG"),
                 QStringLiteral("-I"), QString::number(9000 + scale)});
        // A scale with too few stars for a quad builds nothing; the others carry the field.
        built += b.waitForFinished(120000) && b.exitStatus() == QProcess::NormalExit && b.exitCode() == 0;
    }
    // The folder is later handed to the solver as an index folder, so the star table does not stay
    // among the index files.
    QFile::remove(cat);
    return built >= 2;
}

// Mixes units on purpose: the first right ascension is in hours, as solved stars and field centres
// have it, the second in degrees, as CatStar has it. To compare two catalogue stars the first
// one's value must be divided by 15.
double separationArcsec(double ra1h, double dec1, double ra2deg, double dec2)
{
    const double a1 = ra1h * 15 * kRad, d1 = dec1 * kRad, a2 = ra2deg * kRad, d2 = dec2 * kRad;
    // The haversine form keeps its precision for separations of an arc second or less, where the
    // arc cosine of a dot product loses its digits. The tests below rely on limits of 1 and 2 arc
    // seconds.
    const double s = std::sin((d2 - d1) / 2), t = std::sin((a2 - a1) / 2);
    return 2 * std::asin(std::sqrt(s * s + std::cos(d1) * std::cos(d2) * t * t)) / kRad * 3600;
}

// The index files and the star list are made once for the whole suite because building them is
// slow; everything else is fresh for each test. The tests hand `solution` and `solved` to a
// process, which leaves its result there for them to read.
struct Solve : ::testing::Test {
    // Null means that there is no data folder or that the index could not be built; SetUp tells
    // the two apart and skips in the first case, fails in the second.
    static inline QTemporaryDir *indexDir = nullptr;
    static inline std::vector<CatStar> stars;
    QTemporaryDir work;
    core::UiTexts texts;
    core::RecordingMessageSink sink;
    // Built from `texts` and `sink`, so it must stay declared after both: members are initialised
    // in the order of declaration.
    core::Messages messages{texts, sink};
    core::ParamStore params;
    images::PlateSolution solution;
    images::SolvedStarList solved;

    // Runs once before the suite's first test. It does not look for the solver, so the index
    // building is attempted whenever the data folder is there.
    static void SetUpTestSuite()
    {
        if (test::dataDir().isEmpty())
            return;
        // The library must know its folder before projectStars asks it for the Hipparcos file.
        vur::catalog::libraryStore().setFolder(QFile::encodeName(test::dataDir()).toStdString());
        // Four degrees is about twice the 2.01 degrees from the centre to a corner, so the index
        // also covers the sky around a field whose hint is a little off.
        stars = projectStars(4.0);
        indexDir = new QTemporaryDir;
        // Resetting the pointer turns a failed build into a failed assertion in SetUp, rather than
        // into a solve that searches an unusable folder.
        if (!buildIndex(indexDir->path(), stars)) {
            delete indexDir;
            indexDir = nullptr;
        }
    }
    static void TearDownTestSuite()
    {
        // Deleting the QTemporaryDir also removes the index files from the disk; deleting a null
        // pointer does nothing, so a suite without data passes here too.
        delete indexDir;
        indexDir = nullptr;
    }
    void SetUp() override
    {
        // A skip or a fatal failure in SetUp keeps the test body from running, so the tests may
        // use indexDir without checking it.
        if (test::dataDir().isEmpty() || !IsSolverInstalled())
            GTEST_SKIP() << "no data folder or no solve-field";
        ASSERT_NE(indexDir, nullptr);
    }
    QString file(const char *name) const { return work.filePath(QString::fromLatin1(name)); }
    // Stars named from the Hipparcos stars: the solution, and so the exported list's header,
    // names that catalogue, not the one chosen that could not be read.
    void expectNamedFromHipparcos() const
    {
        // Call it after a solve in which the chosen catalogue could not be read. It looks at both
        // ends of the same fact: the name kept in the solution and the line the export builds from
        // it.
        EXPECT_EQ(solution.CatalogueName, QStringLiteral("Hipparcos"));
        const QStringList lines =
            StarListLines(solution, solved, StarListContext{}, true, [this](int n) { return texts.text(n); });
        EXPECT_TRUE(lines.contains(QStringLiteral("Catalogue utilisé pour la résolution : Hipparcos")))
            << lines.join(QLatin1Char('\n')).toStdString();
    }
    // The hint typed into the picture window's boxes: 11" a pixel, 05 h 36 m 20 s -5 deg 10'
    // (about 0.35 degrees off the rendering's centre).
    static void typeHint(images::PictureWindow &w)
    {
        const std::pair<const char *, const char *> boxes[] = {
            {"txtXscale", "11"}, {"txtYscale", "11"}, {"txtRaH", "5"},  {"txtRaM", "36"},
            {"txtRaS", "20"},    {"txtDeD", "-5"},    {"txtDeM", "10"}, {"txtDeS", "0"},
        };
        // The text goes in as key presses, so it passes through the boxes' own input handling as a
        // user's typing does. Selecting and deleting first matters because a box may already hold
        // a value, and the keys would otherwise be added to it.
        for (const auto &[box, text] : boxes) {
            QLineEdit *b = w.astrometryBox(box);
            b->selectAll();
            QTest::keyClick(b, Qt::Key_Delete);
            QTest::keyClicks(b, QString::fromLatin1(text));
        }
    }
};

} // namespace

// Solves the same sky twice, as seen and mirrored, and compares the result with the known
// rendering: first the field's geometry, then each solved star against its nearest catalogue star,
// then the cross-identifications, and last the keywords written to the file.
TEST_F(Solve, RenderedFieldIsSolvedWithNamedStarsFromAHintOffByAThirdOfADegree)
{
    // The later counts need a well-filled field; stopping here shows a thin star file as the cause
    // rather than a solver that found nothing.
    ASSERT_GT(stars.size(), 100u);
    for (const bool mirrored : {false, true}) {
        SCOPED_TRACE(mirrored ? "mirrored" : "sky as seen");
        const QString path = file(mirrored ? "mirrored.fit" : "field.fit");
        const std::vector<CatStar> frame = render(path, stars, mirrored);
        ASSERT_GT(frame.size(), 15u);
        // The mirrored image also looks its stars up in the GCVS.
        params.set(core::IntKey::FITS_crossmatch_catalog, mirrored ? 1 : 0);
        // Band 2 is the one the solution later names "V-Band", so the solved magnitudes can be
        // compared with the V magnitudes the stars were drawn from.
        params.set(core::IntKey::FITS_color_band, 2);
        PinPointProcess process(params, messages, solution, solved, work.path());
        process.indexFolders = {indexDir->path()};
        bool exportOn = false;
        std::vector<int> progress;
        process.exportEnabled = [&](bool on) { exportOn = on; };
        // Receives UI text numbers, not percentages. The sequence is checked below: 6270 comes
        // first, 8424 somewhere on the way, and 0 at the end.
        process.progress = [&](int t) { progress.push_back(t); };
        bool done = false, ok = false;
        QObject::connect(&process, &PinPointProcess::solveFinished, [&](bool s) {
            done = true;
            ok = s;
        });
        QElapsedTimer clock;
        clock.start();
        // 0.3 degrees off the true centre, 10 % off the scale.
        ASSERT_TRUE(process.SolvePlateWithPinPoint(path, 11.0, 11.0, (kRa0 + 0.3 / std::cos(kDec0 * kRad)) / 15.0, kDec0,
                                                   1, QStringLiteral("/catalogue")));
        // The window's events go on during the solve.
        bool ticked = false;
        // The timer can fire just when the event loop runs, so `ticked` shows that the program
        // stayed responsive while waiting.
        QTimer::singleShot(10, [&] { ticked = true; });
        // The time limit keeps a lost signal from hanging the test; the assertion on `done` after
        // the loop then tells a timeout from a failed solve.
        while (!done && clock.elapsed() < 180000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        ASSERT_TRUE(done);
        EXPECT_TRUE(ticked);
        ASSERT_TRUE(ok) << sink.boxes().size();
        std::printf("solve-field: %lld ms\n", clock.elapsed());

        const SolvedField &f = process.lastField();
        // Two arc seconds is a fifth of a pixel, and the scale limit of 0.1 % is 0.01 arc second a
        // pixel. The 11 arc seconds given as a hint would fail it, so the values must come from
        // the solution.
        EXPECT_LE(separationArcsec(f.centreRa, f.centreDec, kRa0, kDec0), 2.0);
        EXPECT_NEAR(std::abs(f.scaleX), kScale, kScale * 0.001);
        EXPECT_NEAR(std::abs(f.scaleY), kScale, kScale * 0.001);
        EXPECT_EQ(f.mirrored, mirrored);
        EXPECT_EQ(f.scaleX < 0, mirrored);
        // In the mirrored frame east lies to the right while north stays 30 degrees to the right
        // of up. The angle from north towards east therefore changes sign, although the same turn
        // was applied to the pixels.
        EXPECT_NEAR(f.rotation, mirrored ? -kRotation : kRotation, 0.02);
        // Settings: absolute scales rounded to two decimals, the centre unrounded.
        EXPECT_DOUBLE_EQ(params.get(core::DblKey::FITS_scale_x), 10.0);
        EXPECT_DOUBLE_EQ(params.get(core::DblKey::FITS_center_ra), f.centreRa);
        // "/catalogue" holds no Guide Star files: the Hipparcos stars named the solution's stars.
        EXPECT_EQ(solution.CatalogueName, QStringLiteral("Hipparcos"));
        EXPECT_EQ(solution.BandName, QStringLiteral("V-Band"));
        // front() and back() need a non-empty list; the 6270 and the closing 0 are reported by a
        // run that reached its end, which the assertions on `done` and `ok` have established.
        EXPECT_EQ(progress.front(), 6270);
        EXPECT_NE(std::find(progress.begin(), progress.end(), 8424), progress.end());
        EXPECT_EQ(progress.back(), 0);

        ASSERT_GE(solved.size(), 10u);
        EXPECT_TRUE(exportOn);
        int checked = 0, saturated = 0;
        for (const images::SolvedStar &s : solved) {
            // The source: the nearest catalogue star.
            const CatStar *best = nullptr;
            // Larger than any separation on the sky, which is at most 648000 arc seconds, so the
            // first star of the frame replaces it.
            double d = 1e9;
            for (const CatStar &c : frame)
                if (const double e = separationArcsec(s.RA, s.Dec, c.ra, c.dec); e < d) {
                    d = e;
                    best = &c;
                }
            ASSERT_NE(best, nullptr);
            // Ten arc seconds is one pixel. Blends and clipped stars are held to this looser
            // limit; whole, isolated ones meet 1 arc second further down.
            ASSERT_LE(d, 10.0) << "star at " << s.X << ", " << s.Y;
            const double peak = peakOf(best->vmag);
            // Certainly clipped whatever the star's place in its pixel; certainly not.
            const bool clipped = kSky + 0.88 * peak >= 65535;
            // The 0.88 of the bound above is the worst case of a star centred on a pixel corner:
            // exp(-0.5 / (2 * 1.4^2)) = 0.880. The 40 here is four standard deviations of the
            // noise. Stars with peaks between about 63840 and 73335, magnitudes 4.68 to 4.53,
            // satisfy neither condition and their flag is not tested.
            const bool unclipped = kSky + peak + 40 < 0.99 * 65535;
            // A neighbour within 100 arc seconds, or 10 pixels, may pull the measured centre or
            // take over the name, so such stars are left out of the strict checks. Just stars
            // listed in the frame count as neighbours.
            bool isolated = true;
            for (const CatStar &c : frame)
                if (&c != best && separationArcsec(best->ra / 15.0, best->dec, c.ra, c.dec) < 10 * kScale)
                    isolated = false;
            // The flag is -1 for yes and 0 for no, as CatalogueStar is too; comparing it with 1
            // would miss it.
            if (clipped) {
                EXPECT_EQ(s.Saturated, -1) << "HIP " << best->hip;
            }
            if (unclipped && isolated) {
                EXPECT_EQ(s.Saturated, 0) << "HIP " << best->hip;
            }
            saturated += s.Saturated == -1;
            // Isolated stars whose profile is whole: positions and names.
            if (!isolated || !unclipped)
                continue;
            ++checked;
            // One arc second is a tenth of a pixel, the same limit as the 0.1 pixel set on X and Y
            // below. The first checks the sky position, the second the measured pixel position
            // against the projection.
            EXPECT_LE(d, 1.0) << "HIP " << best->hip;
            double x = 0, y = 0;
            project(*best, mirrored, x, y);
            EXPECT_NEAR(s.X, x, 0.1);
            EXPECT_NEAR(s.Y, y, 0.1);
            EXPECT_EQ(s.CatalogueStar, -1);
            EXPECT_EQ(s.Name, QStringLiteral("HIP %1").arg(best->hip));
            EXPECT_NEAR(s.Magnitude, best->vmag, 0.001);
        }
        // Guards against a loop that skipped nearly everything and so passed without testing much.
        EXPECT_GE(checked, 15);
        // Cross-identifications: every solved star that is a GCVS star of the file carries its name.
        std::string error;
        auto *gcvs = vur::catalog::libraryStore().gcvs(&error);
        ASSERT_NE(gcvs, nullptr);
        int crossIds = 0;
        for (const images::SolvedStar &s : solved) {
            // Stays empty when no GCVS star lies within 10 arc seconds, and an empty CrossId is
            // then what the mirrored pass expects. If several records match, the last one in the
            // file decides.
            QString expected;
            for (std::uint32_t i = 0; i < gcvs->file->count(); ++i) {
                const auto &g = gcvs->file->records()[i];
                // The variable star file stores directions as unnormalised vectors too, so the
                // position is recovered as in projectStars.
                const double n = std::sqrt(double(g.star.x) * g.star.x + double(g.star.y) * g.star.y + double(g.star.z) * g.star.z);
                double ra = std::atan2(double(g.star.y), double(g.star.x)) / kRad;
                if (ra < 0)
                    ra += 360;
                if (separationArcsec(s.RA, s.Dec, ra, std::asin(double(g.star.z) / n) / kRad) < 10)
                    expected = QString::fromLatin1(g.name, int(strnlen(g.name, 16))).trimmed().left(13);
            }
            if (mirrored)
                EXPECT_EQ(s.CrossId, expected);
            else
                EXPECT_TRUE(s.CrossId.isEmpty());
            // Counts the stars that have a GCVS counterpart in both passes, whether or not the
            // lookup was on. The check for at least one shows that the comparison of names had
            // something to compare.
            crossIds += !expected.isEmpty();
        }
        EXPECT_GE(crossIds, 1);
        EXPECT_GE(saturated, 1);
        std::printf("%zu solved stars, %d isolated and checked, %d saturated\n", solved.size(), checked, saturated);

        // The solution written into the file and read back.
        ASSERT_TRUE(process.WriteAstrometryKeywords(path, 10.0, 10.0, f.centreRa, f.centreDec));
        images::FitsImageInfo info;
        // Reading the image information also writes the header as text to the given file, and the
        // keyword lookup that follows reads that text file, so the order of the two calls matters.
        images::ReadFitsImageInfo(path, info, file("header.txt"));
        EXPECT_DOUBLE_EQ(info.ScaleX, 10.0);
        EXPECT_DOUBLE_EQ(info.ScaleY, 10.0);
        double ra = 0;
        ASSERT_TRUE(images::GetFitsNumericKeyword(file("header.txt"), QStringLiteral("QORCTRRA"), ra, nullptr));
        // A hundred-millionth of an hour is 0.0005 arc second: the centre has to reach the file
        // practically unrounded, unlike the scales, which are compared with a plain 10.
        EXPECT_NEAR(ra, f.centreRa, 1e-8);
        // The solver's working folders are made below work.path(); none may be left once the solve
        // is over.
        EXPECT_EQ(QDir(work.path()).entryList({QStringLiteral("qor-solve-*")}, QDir::Dirs).size(), 0);
    }
}

// USNO-B1.0 on the Internet: the solved field asked once of a VizieR-like server, on a worker
// while the window's events go on; Stop during that query leaves the solution with its stars
// unnamed and says nothing; a refused query names them from the Hipparcos stars and says so.
TEST_F(Solve, StarsAreNamedFromOneVizierConeQueryWhileEventsRun)
{
    // One rendering serves three solves: answered, stopped during the query, refused. They share
    // the server and the result objects, so each round has to count its requests from where the
    // previous one ended.
    const QString path = file("field.fit");
    const std::vector<CatStar> frame = render(path, stars, false);
    // Every catalogue star of the area, numbered by its HIP number, R2 = V.
    std::string page = "#RESOURCE=yCat_284\n\n"
                       "USNO-B1.0    RAJ2000     DEJ2000    B1mag R1mag B2mag R2mag Imag \n"
                       "             deg         deg        mag   mag   mag   mag   mag  \n"
                       "------------ ----------- ---------- ----- ----- ----- ----- -----\n";
    for (const CatStar &c : stars) {
        char row[128];
        // The HIP number becomes the second half of the catalogue number, padded to seven digits:
        // star 26241 is listed as 0000-0026241. The check of names below rebuilds the same text
        // from the nearest star, which ties a name to one star.
        std::snprintf(row, sizeof row, "0000-%07d %11.7f %10.6f             %5.2f      \n", c.hip, c.ra, c.dec, c.vmag);
        page += row;
    }
    test::VizierPeer server;
    ASSERT_GT(server.port, 0);
    params.set(core::IntKey::FITS_color_band, 2);
    params.set(core::IntKey::FITS_crossmatch_catalog, 0);
    params.set(core::StrKey::Vizier_server_url, server.url());
    for (const int mode : {0, 1, 2}) {
        const bool stop = mode == 1, refused = mode == 2;
        SCOPED_TRACE(mode == 0 ? "answered" : stop ? "stopped during the query" : "refused");
        sink.clear();
        // The third argument holds the answer back: long enough in the stopped round for the Stop
        // to fall inside the query, and in the answered one just enough for the timer to tick
        // several times.
        if (refused)
            server.answer("missing", 404);
        else
            server.answer(page, 200, stop ? 20 : 0.5);
        // Taken before the solve because the server keeps the requests of the earlier rounds. The
        // test ends by expecting exactly one more, also after a refusal or a Stop, so a silent
        // retry would show.
        const qsizetype asked = server.requests().size();
        PinPointProcess process(params, messages, solution, solved, work.path());
        process.indexFolders = {indexDir->path()};
        // The Hipparcos stars' lookup, standing in: every star is one of them.
        int hipparcosAsked = 0;
        // Replaces the real lookup with one that knows every position, so that a star named by the
        // fallback is recognised by its text, and the counter shows whether the fallback was used
        // at all.
        process.reference = [&](double, double, int, QString &name, double &magnitude) {
            ++hipparcosAsked;
            name = QStringLiteral("HIP repli");
            magnitude = 7.5;
            return true;
        };
        int shown = 0;
        process.progress = [&](int t) { shown = t; };
        bool done = false, ok = false;
        QObject::connect(&process, &PinPointProcess::solveFinished, [&](bool s) {
            done = true;
            ok = s;
        });
        // Code 8 needs no folder, hence the empty string; the server's address comes from the
        // settings filled in above.
        ASSERT_TRUE(process.SolvePlateWithPinPoint(path, 11.0, 11.0, kRa0 / 15.0, kDec0, 8, QString()));
        QElapsedTimer clock;
        clock.start();
        // Events go on while the server holds its answer.
        int ticks = 0;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        timer.start(50);
        bool stopped = false;
        while (!done && clock.elapsed() < 120000) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            // Both conditions are needed: the text number shows that the engine has finished and
            // the naming has begun, and the new request shows that the query has reached the
            // server. Stopping earlier would end the solve itself, which has another outcome.
            if (stop && !stopped && shown == 8424 && server.requests().size() > asked) {
                process.stop();
                stopped = true;
            }
        }
        ASSERT_TRUE(done);
        // Expected in all three rounds: neither a stopped nor a refused query undoes a plate
        // solution already found.
        ASSERT_TRUE(ok);
        EXPECT_EQ(shown, 0);
        EXPECT_FALSE(process.running());
        if (refused) {
            ASSERT_EQ(sink.boxes().size(), 1u);
            EXPECT_TRUE(sink.boxes()[0].text.startsWith(texts.text(10641))) << sink.boxes()[0].text.toStdString();
            EXPECT_TRUE(sink.boxes()[0].text.contains(QStringLiteral("Hipparcos")));
            EXPECT_TRUE(sink.boxes()[0].text.contains(QStringLiteral("HTTP 404")));
            expectNamedFromHipparcos();
        } else {
            EXPECT_TRUE(sink.boxes().empty());
            // With a tick each 50 ms and the answer held back, several ticks must arrive if the
            // query does not block the window's thread.
            EXPECT_GE(ticks, 5);
        }
        ASSERT_GE(solved.size(), 10u);
        int named = 0;
        // Compares two truth values: the fallback must be asked after a refusal, and must not be
        // asked after an answer or a Stop.
        EXPECT_EQ(hipparcosAsked > 0, refused);
        for (const images::SolvedStar &s : solved) {
            if (refused) {
                EXPECT_EQ(s.CatalogueStar, -1);
                EXPECT_EQ(s.Name, QStringLiteral("HIP repli"));
                continue;
            }
            if (stop) {
                // After a Stop the stars keep their measured places but carry no catalogue flag
                // and no name.
                EXPECT_EQ(s.CatalogueStar, 0);
                EXPECT_TRUE(s.Name.isEmpty());
                continue;
            }
            if (s.CatalogueStar != -1) {
                EXPECT_TRUE(s.Name.isEmpty());
                continue;
            }
            ++named;
            const CatStar *best = nullptr;
            double d = 1e9;
            for (const CatStar &c : frame)
                if (const double e = separationArcsec(s.RA, s.Dec, c.ra, c.dec); e < d) {
                    d = e;
                    best = &c;
                }
            ASSERT_NE(best, nullptr);
            EXPECT_LE(d, 2.0);
            EXPECT_EQ(s.Name, QStringLiteral("USNO-B1.0 0000-%1").arg(best->hip, 7, 10, QLatin1Char('0')));
            // The server's page gives magnitudes with two decimals, a rounding of up to 0.005, so
            // the limit lies just above that.
            EXPECT_NEAR(s.Magnitude, best->vmag, 0.006);
        }
        if (mode == 0) {
            EXPECT_GE(named, 15);
        }
        // One cone query a solve, around the solved centre.
        EXPECT_EQ(server.requests().size(), asked + 1);
        EXPECT_TRUE(server.requests().last().contains(QStringLiteral("-source=I/284/out")));
    }
}

// USNO-A2.0 and USNO-SA2.0 zone files of the field's stars (their red magnitudes the V of the
// rendering): the picture window's solve with "USNO A2.0" names each solved star after its
// zone and record, with its red magnitude; "USNO SA2.0" after the same; a folder without the
// field's zone leaves the names to the Hipparcos stars, and says which file is missing.
TEST_F(Solve, UsnoAZoneFilesNameTheSolvedStars)
{
    // Runs one solve through the picture window and then two through PinPointProcess directly. The
    // expected names are computed here from the star list, without the help of the reader under
    // test.
    const QString path = file("m42.fit");
    const std::vector<CatStar> frame = render(path, stars, false);
    QTemporaryDir folder;
    std::vector<usnoa_fixture::UaStar> records;
    for (const CatStar &c : stars) {
        // Magnitudes are stored in whole tenths, so V = 8.34 becomes 83 and is expected back as
        // 8.3. The clamp to 0..300 is repeated in checkNames; the two must stay alike.
        const int red = std::clamp(int(std::lround(c.vmag * 10.0)), 0, 300);
        records.push_back({c.ra, c.dec, std::min(300, red + 6), red, 300 + c.hip % 500});
    }
    usnoa_fixture::writeZones(folder.path(), records);
    // The name of each star: its zone and its rank in the zone by right ascension.
    std::map<int, QString> names;
    for (const CatStar &c : stars) {
        const int zone = usnoa_fixture::zoneOf(c.dec);
        // A record's number is its place in the zone counted from 1: one more than the stars of
        // the same zone with a smaller right ascension. Equal values are ordered by their position
        // in `stars`, which the address comparison gives since both belong to one vector.
        int rank = 1;
        for (const CatStar &o : stars)
            rank += usnoa_fixture::zoneOf(o.dec) == zone &&
                    (usnoa_fixture::unitsOf(o.ra) < usnoa_fixture::unitsOf(c.ra) ||
                     (usnoa_fixture::unitsOf(o.ra) == usnoa_fixture::unitsOf(c.ra) && &o < &c));
        // Zone 825 and rank 12 give "0825-00000012", to which the edition's name is added in front
        // when the stars are checked.
        names[c.hip] = QStringLiteral("%1-%2").arg(zone, 4, 10, QLatin1Char('0')).arg(rank, 8, 10, QLatin1Char('0'));
    }
    // Reads the fixture's `solved`, so the list to be checked has to be there before the call. A
    // fatal assertion inside leaves just the lambda, not the test.
    auto checkNames = [&](const QString &edition) {
        ASSERT_GE(solved.size(), 10u);
        int named = 0;
        for (const images::SolvedStar &s : solved) {
            if (s.CatalogueStar != -1)
                continue;
            const CatStar *best = nullptr;
            double d = 1e9;
            for (const CatStar &c : frame)
                if (const double e = separationArcsec(s.RA, s.Dec, c.ra, c.dec); e < d) {
                    d = e;
                    best = &c;
                }
            ASSERT_NE(best, nullptr);
            ASSERT_LE(d, 2.0);
            ++named;
            EXPECT_EQ(s.Name, edition + QLatin1Char(' ') + names.at(best->hip));
            EXPECT_NEAR(s.Magnitude, std::clamp(std::lround(best->vmag * 10.0), 0L, 300L) / 10.0, 1e-4);
        }
        EXPECT_GE(named, 15);
    };

    // The picture window, USNO A2.0 chosen in its list.
    images::PictureModel model(messages, params, images::PictureEnvironment{work.path(), work.path(), 0, 20000});
    images::PictureWindow w(model, texts);
    w.resize(1000, 760);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Must be set before the click: the window's own process would otherwise look for index files
    // in its default folders.
    w.pinPoint()->indexFolders = {indexDir->path()};
    params.set(core::StrKey::FITS_path_usno_a_2_0, folder.path());
    params.set(core::IntKey::FITS_color_band, 3);
    params.set(core::IntKey::FITS_crossmatch_catalog, 0);
    ASSERT_TRUE(w.openFile(path));
    typeHint(w);
    w.catalogueList()->setCurrentIndex(5);
    bool done = false;
    // Connected before the button is pressed, so that a solve that ends early is not missed.
    QObject::connect(w.pinPoint(), &PinPointProcess::solveFinished, [&](bool) { done = true; });
    QTest::mouseClick(w.button(QStringLiteral("cmdPinPointSolve")), Qt::LeftButton);
    QElapsedTimer clock;
    clock.start();
    while (!done && clock.elapsed() < 180000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    ASSERT_TRUE(done);
    // The text after << is evaluated just when the check fails, which is when a message exists;
    // front() is thus not called on an empty list.
    EXPECT_TRUE(sink.boxes().empty()) << sink.boxes().front().text.toStdString();
    EXPECT_EQ(model.plateSolution().CatalogueName, QStringLiteral("USNO A2.0"));
    // Through the window the result lies in the model, not in the fixture's list, so it is copied
    // over for checkNames.
    solved = model.solvedStars();
    checkNames(QStringLiteral("USNO-A2.0"));
    int labelled = 0;
    for (const auto &m : w.view()->marks())
        labelled += m.label.startsWith(QStringLiteral("USNO-A2.0 0"));
    EXPECT_GE(labelled, 5);
    const QString shots = qEnvironmentVariable("QOR_SCREENSHOT_DIR");
    if (!shots.isEmpty())
        w.grab().save(shots + QStringLiteral("/picture-solved-usnoa.png"));
    w.close();

    // USNO SA2.0 from the same layout, then a folder without the field's zone.
    QTemporaryDir partial;
    // The field reaches from about -7.0 to -3.0 degrees of declination and so lies within the one
    // zone that is left out; the other zone files stay, which makes this a damaged catalogue
    // rather than an empty folder.
    for (const QString &f : QDir(folder.path()).entryList(QDir::Files))
        if (!f.startsWith(QStringLiteral("zone0825")))
            QFile::copy(QDir(folder.path()).filePath(f), QDir(partial.path()).filePath(f));
    const struct {
        // An empty edition marks the case in which the catalogue cannot name the stars; the loop
        // then checks the message and the fallback names instead.
        int code;
        QString folder, edition;
    } cases[] = {{2, folder.path(), QStringLiteral("USNO-SA2.0")}, {5, partial.path(), QString()}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        sink.clear();
        // The folder is given twice, in the setting that belongs to the catalogue and as an
        // argument of the solve, and the two agree.
        params.set(c.code == 2 ? core::StrKey::FITS_path_usno_sa_2_0 : core::StrKey::FITS_path_usno_a_2_0, c.folder);
        PinPointProcess process(params, messages, solution, solved, work.path());
        process.indexFolders = {indexDir->path()};
        process.reference = [&](double, double, int, QString &name, double &magnitude) {
            name = QStringLiteral("HIP repli");
            magnitude = 7.5;
            return true;
        };
        bool finished = false;
        QObject::connect(&process, &PinPointProcess::solveFinished, [&](bool) { finished = true; });
        ASSERT_TRUE(process.SolvePlateWithPinPoint(path, 11.0, 11.0, kRa0 / 15.0, kDec0, c.code, c.folder));
        clock.restart();
        while (!finished && clock.elapsed() < 180000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        ASSERT_TRUE(finished);
        if (!c.edition.isEmpty()) {
            EXPECT_TRUE(sink.boxes().empty());
            EXPECT_EQ(solution.CatalogueName, QStringLiteral("USNO SA2.0"));
            checkNames(c.edition);
            continue;
        }
        ASSERT_EQ(sink.boxes().size(), 1u);
        EXPECT_TRUE(sink.boxes()[0].text.startsWith(texts.text(10641)));
        // The message has to end with the full path of the missing file, so that the user learns
        // which one to supply.
        EXPECT_TRUE(sink.boxes()[0].text.endsWith(QDir(partial.path()).filePath(QStringLiteral("zone0825.cat"))))
            << sink.boxes()[0].text.toStdString();
        expectNamedFromHipparcos();
        for (const images::SolvedStar &s : solved)
            EXPECT_EQ(s.Name, QStringLiteral("HIP repli"));
    }
}

// A chosen catalogue that is not at hand, whether this program has no reader for it or its
// folder holds no catalogue: the solution stands, its stars are named from the Hipparcos
// stars, and one message says so with the catalogue or the folder.
TEST_F(Solve, AChosenCatalogueNotAtHandNamesTheStarsFromHipparcos)
{
    // Both cases expect the solve to succeed with exactly one message, against the tests further
    // down in which a missing choice stops the solve before it begins.
    const QString path = file("field.fit");
    render(path, stars, false);
    QTemporaryDir emptyFolder;
    struct Case {
        const char *what;
        int code;
        QString folder, detail;
    } const cases[] = {
        {"USNO A2.0 folder without its zones", 5, emptyFolder.path(), emptyFolder.path()},
        {"folder without the catalogue", 4, emptyFolder.path(), emptyFolder.path()},
    };
    // Cross-identification is switched off so that no other catalogue takes part in what is being
    // checked.
    params.set(core::IntKey::FITS_crossmatch_catalog, 0);
    params.set(core::StrKey::FITS_path_tycho2, emptyFolder.path());
    params.set(core::StrKey::FITS_path_usno_a_2_0, emptyFolder.path());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        sink.clear();
        PinPointProcess process(params, messages, solution, solved, work.path());
        process.indexFolders = {indexDir->path()};
        int hipparcosAsked = 0;
        process.reference = [&](double, double, int, QString &name, double &magnitude) {
            ++hipparcosAsked;
            name = QStringLiteral("HIP repli");
            magnitude = 7.5;
            return true;
        };
        bool done = false, ok = false;
        QObject::connect(&process, &PinPointProcess::solveFinished, [&](bool s) {
            done = true;
            ok = s;
        });
        ASSERT_TRUE(process.SolvePlateWithPinPoint(path, 11.0, 11.0, kRa0 / 15.0, kDec0, c.code, c.folder));
        QElapsedTimer clock;
        clock.start();
        while (!done && clock.elapsed() < 120000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        ASSERT_TRUE(done);
        ASSERT_TRUE(ok);
        ASSERT_EQ(sink.boxes().size(), 1u);
        EXPECT_TRUE(sink.boxes()[0].text.startsWith(texts.text(10641))) << sink.boxes()[0].text.toStdString();
        EXPECT_TRUE(sink.boxes()[0].text.contains(c.detail)) << sink.boxes()[0].text.toStdString();
        ASSERT_GE(solved.size(), 10u);
        // Proves that the names came through the replaced lookup; the name check at the end would
        // say the same for the text alone.
        EXPECT_GT(hipparcosAsked, 0);
        expectNamedFromHipparcos();
        for (const images::SolvedStar &s : solved)
            EXPECT_EQ(s.Name, QStringLiteral("HIP repli"));
    }
}

// Guide Star 1.1 and Guide Star ACT from their discs' files: the project's stars written as
// Guide Star entries (the discs' layout, GSC-ACT without the "gsc" level) name the solved
// stars "GSC rrrr-nnnn" with their magnitudes; no Hipparcos fallback, no message.
TEST_F(Solve, StarsAreNamedFromTheGuideStarDiscs)
{
    const QString path = file("field.fit");
    const std::vector<CatStar> frame = render(path, stars, false);
    params.set(core::IntKey::FITS_crossmatch_catalog, 0);
    params.set(core::IntKey::FITS_color_band, 2);
    const std::vector<gsc_files::Bounds> bounds = gsc_files::partition();
    for (const int code : {1, 3}) {
        SCOPED_TRACE(code == 1 ? "Guide Star 1.1" : "Guide Star ACT");
        QTemporaryDir discs;
        std::map<int, std::vector<gsc_files::Row>> regions;
        std::map<int, QString> names;  // by HIP number
        for (const CatStar &c : stars) {
            // The region of the sky decides which file a star belongs to and also forms the first
            // half of its name. A star without a region would have no expected name, hence the
            // fatal check.
            const int region = gsc_files::regionAt(bounds, c.ra, c.dec);
            ASSERT_GT(region, 0);
            std::vector<gsc_files::Row> &rows = regions[region];
            gsc_files::Row r;
            // Stars are numbered from 1 within their region in the order of the list: the third
            // star of region 12 is "GSC 0012-0003".
            r.id = int(rows.size()) + 1;
            r.ra = c.ra;
            r.dec = c.dec;
            r.mag = c.vmag;
            r.band = 1;
            rows.push_back(r);
            names[c.hip] = QStringLiteral("GSC %1-%2").arg(region, 4, 10, QLatin1Char('0')).arg(r.id, 4, 10, QLatin1Char('0'));
        }
        gsc_files::coverBox(regions, bounds, kRa0 - 6.0, kRa0 + 6.0, kDec0 - 6.0, kDec0 + 6.0);
        // The last argument selects the layout of the discs, true for Guide Star 1.1 and false for
        // the ACT edition.
        gsc_files::writeCatalogue(discs.path().toStdString(), regions, {}, code == 1);
        params.set(code == 1 ? core::StrKey::FITS_path_guide_star_1_1 : core::StrKey::FITS_path_guide_star_act,
                   discs.path());
        sink.clear();
        PinPointProcess process(params, messages, solution, solved, work.path());
        process.indexFolders = {indexDir->path()};
        int hipparcosAsked = 0;
        // Answers "not found" and counts the calls. A reader that failed would thus show twice, by
        // the counter and by the missing names.
        process.reference = [&](double, double, int, QString &, double &) {
            ++hipparcosAsked;
            return false;
        };
        bool done = false, ok = false;
        QObject::connect(&process, &PinPointProcess::solveFinished, [&](bool s) {
            done = true;
            ok = s;
        });
        ASSERT_TRUE(process.SolvePlateWithPinPoint(path, 11.0, 11.0, kRa0 / 15.0, kDec0, code, discs.path()));
        QElapsedTimer clock;
        clock.start();
        while (!done && clock.elapsed() < 120000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        ASSERT_TRUE(done);
        ASSERT_TRUE(ok);
        EXPECT_TRUE(sink.boxes().empty()) << sink.boxes().front().text.toStdString();
        EXPECT_EQ(hipparcosAsked, 0);
        EXPECT_EQ(solution.CatalogueName, code == 1 ? QStringLiteral("Guide Star 1.1") : QStringLiteral("Guide Star 1.1 ACT"));
        int named = 0;
        for (const images::SolvedStar &s : solved) {
            if (s.CatalogueStar != -1)
                continue;
            const CatStar *best = nullptr;
            double d = 1e9;
            for (const CatStar &c : frame)
                if (const double e = separationArcsec(s.RA, s.Dec, c.ra, c.dec); e < d) {
                    d = e;
                    best = &c;
                }
            ASSERT_NE(best, nullptr);
            // A solved star without a close partner, such as a blend of two, is passed over here;
            // the minimum count after the loop keeps this from hiding a general failure.
            if (d > 2.0)
                continue;
            ++named;
            EXPECT_EQ(s.Name, names[best->hip]);
            EXPECT_NEAR(s.Magnitude, best->vmag, 0.006);
        }
        EXPECT_GE(named, 15);
    }
}

// In each case the call returns false at once with one message, and the earlier result has to
// survive. The values put in beforehand, the name "avant" and a single star, would show a process
// that clears its output before it has checked its input.
TEST_F(Solve, MissingCatalogueFolderNoIndexAndBadFileEndBeforeTheEngine)
{
    const QString path = file("field.fit");
    render(path, stars, false);
    test::writeFile(file("bad.fit"), "not a FITS file");
    struct Case {
        int code;
        QString folder;
        QStringList indexes;
        QString path;
        QString firstLine;
    };
    const QString idx = indexDir->path();
    // A folder that exists but holds no index file, which differs from a folder that is missing.
    const QString none = work.path();
    const std::vector<Case> cases{
        {0, {}, {idx}, path, texts.text(6105)},
        {4, {}, {idx}, path, texts.text(6265)},
        {10, {}, {idx}, path, texts.text(8419)},
        {4, QStringLiteral("/c"), {none}, path, texts.text(10250)},
        {4, QStringLiteral("/c"), {idx}, file("bad.fit"), texts.text(6104)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        sink.clear();
        solution = {};
        solution.CatalogueName = QStringLiteral("avant");
        solved = {images::SolvedStar{}};
        PinPointProcess process(params, messages, solution, solved, work.path());
        process.indexFolders = c.indexes;
        EXPECT_FALSE(process.SolvePlateWithPinPoint(c.path, 10, 10, 5.5, -5, c.code, c.folder));
        ASSERT_EQ(sink.boxes().size(), 1u);
        EXPECT_TRUE(sink.boxes().front().text.startsWith(c.firstLine)) << sink.boxes().front().text.toStdString();
        EXPECT_EQ(solution.CatalogueName, QStringLiteral("avant"));
        EXPECT_EQ(solved.size(), 1u);
    }
    // Codes without a folder solve with none.
    PinPointProcess process(params, messages, solution, solved, work.path());
    // The same values as above but with a code that needs no folder: the solve starts. Its result
    // is of no interest, so it is stopped without waiting.
    process.indexFolders = {idx};
    EXPECT_TRUE(process.SolvePlateWithPinPoint(path, 10, 10, 5.5, -5, 8, {}));
    process.stop();
}

// Whether a process has ended: gone, or a zombie waiting for its parent.
bool processEnded(qint64 pid)
{
    // Linux only, through /proc. The state letter follows the command name, which stands in
    // parentheses and may itself hold spaces or brackets; that is why the last closing bracket is
    // searched. In "123 (sleep) S 1" the letter two places after it is S, so the process still
    // runs.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    // Text without a bracket means that the process vanished between the opening and the reading,
    // which counts as ended.
    return close < 0 || text.mid(close + 2, 1) == "Z";
}

// Stop, against a stand-in solve-field found first on PATH: it starts a helper, as the real
// engine starts astrometry-engine, writes both process numbers and then waits for ever, so the
// run can only end by the Stop, however fast or slow this machine is.
TEST(SolveStop, EndsTheEngineAndItsHelpersAtOnce)
{
    // Covers what a Stop must do beyond the signal: the engine's child has to end too, or a long
    // search would go on using the machine after the window says it has stopped.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDir d(dir.path());
    ASSERT_TRUE(d.mkpath(QStringLiteral("bin")) && d.mkpath(QStringLiteral("index")));
    const QString engine = d.filePath(QStringLiteral("bin/solve-field"));
    // Each number is written to a temporary name and then moved, so a reader sees either no file
    // or a complete number. $! is the helper just started and $$ the script itself; the final wait
    // keeps the script alive as long as its helper.
    test::writeFile(engine, QStringLiteral("#!/bin/sh\n"
                                           "sleep 600 &\n"
                                           "echo $! > '%1.tmp' && mv '%1.tmp' '%1'\n"
                                           "echo $$ > '%2.tmp' && mv '%2.tmp' '%2'\n"
                                           "wait\n")
                                .arg(d.filePath(QStringLiteral("helper.pid")), d.filePath(QStringLiteral("engine.pid")))
                                .toUtf8());
    ASSERT_TRUE(QFile::setPermissions(engine, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    test::writeFile(d.filePath(QStringLiteral("index/index-4107.fits")), "an index file the stand-in never reads");
    const QString image = d.filePath(QStringLiteral("noise.fit"));
    render(image, {}, false);

    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(d.filePath(QStringLiteral("bin"))) + ':' + path);
    // The destructor puts PATH back on every way out, including a failed assertion, so that later
    // tests find the real solve-field again.
    struct RestorePath {
        QByteArray path;
        ~RestorePath() { qputenv("PATH", path); }
    } restore{path};

    PlateSolver solver;
    SolveRequest r;
    r.path = image;
    // Equal to the helper's sleep and far beyond the waits of this test, so the time limit cannot
    // be what ends the run.
    r.maxSeconds = 600;
    r.indexFolders = {d.filePath(QStringLiteral("index"))};
    r.tempParent = dir.path();
    SolveStatus status = SolveStatus::Failed;
    bool done = false;
    QObject::connect(&solver, &PlateSolver::finished, [&](SolveStatus s, const SolvedField &) {
        status = s;
        done = true;
    });
    ASSERT_TRUE(solver.start(r, status));
    // Gives 0 while the file does not exist yet, which the wait below reads as not started.
    const auto pidIn = [&](const char *name) {
        QFile f(d.filePath(QString::fromLatin1(name)));
        return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toLongLong() : 0;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return pidIn("engine.pid") > 0 && pidIn("helper.pid") > 0; }, 20000))
        << "the stand-in engine did not start: " << solver.log().toStdString();
    const qint64 enginePid = pidIn("engine.pid"), helperPid = pidIn("helper.pid");
    ASSERT_FALSE(processEnded(enginePid));
    ASSERT_FALSE(processEnded(helperPid));
    // Checks that no result was reported before the Stop, so that the status tested afterwards is
    // the one the Stop produced.
    EXPECT_FALSE(done) << "the engine runs until it is stopped";

    solver.stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 10000));
    EXPECT_EQ(status, SolveStatus::Stopped);
    EXPECT_FALSE(solver.running());
    // Waits rather than checking once, because the processes may need a moment to disappear after
    // the solver has reported its end.
    EXPECT_TRUE(QTest::qWaitFor([&] { return processEnded(enginePid) && processEnded(helperPid); }, 10000))
        << "engine " << enginePid << " or its helper " << helperPid << " outlived the Stop";
}

TEST(SolveArguments, CarryTheHintTheScaleBoundsAndTheLimit)
{
    SolveRequest r;
    r.path = QStringLiteral("/x/image name.fit");
    r.scaleX = 10;
    r.scaleY = 12;
    r.centreRa = 5.5;
    r.centreDec = -5;
    r.maxSeconds = 77;
    const QStringList a = SolveArguments(r, 1000, 500, QStringLiteral("/t/cfg"), QStringLiteral("/t"));
    EXPECT_EQ(a.front(), r.path); // one argument, never split by the shell
    // Gives the argument that follows an option. For a missing option indexOf gives -1, so this
    // returns the first argument, the image path, and the comparison fails as it should.
    auto after = [&](const char *opt) { return a.value(a.indexOf(QLatin1String(opt)) + 1); };
    EXPECT_EQ(after("--ra"), QStringLiteral("82.5"));
    EXPECT_EQ(after("--dec"), QStringLiteral("-5"));
    // The bounds take in both axes: 0.8 times the smaller scale, 0.8 * 10 = 8, up to 1.25 times
    // the larger, 1.25 * 12 = 15. The right ascension is converted as well, 5.5 h * 15 = 82.5
    // degrees.
    EXPECT_DOUBLE_EQ(after("--scale-low").toDouble(), 8.0);
    EXPECT_DOUBLE_EQ(after("--scale-high").toDouble(), 15.0);
    EXPECT_EQ(after("--cpulimit"), QStringLiteral("77"));
    EXPECT_EQ(after("--config"), QStringLiteral("/t/cfg"));
    EXPECT_TRUE(a.contains(QStringLiteral("--crpix-center")));
    // Field 2.78 x 1.67 degrees: its diagonal and a degree.
    EXPECT_NEAR(after("--radius").toDouble(), std::hypot(1000 * 10 / 3600.0, 500 * 12 / 3600.0) + 1, 1e-9);
}

TEST_F(Solve, DebianTychoIndexesSolveFromAHintThreeDegreesOff)
{
    // These index files belong to an optional installation, so their absence is a skip and not a
    // failure.
    if (IndexFiles({QString::fromLatin1(kSystemIndexFolder)}).isEmpty())
        GTEST_SKIP() << "the solving tier is not installed (QOR_PLATE_SOLVING=1 scripts/setup.sh)";
    const QString path = file("field.fit");
    render(path, stars, false);
    PlateSolver solver;
    SolveRequest r;
    r.path = path;
    r.scaleX = r.scaleY = 10;
    // Dividing by the cosine of the declination makes the offset a true 3 degrees on the sky; the
    // sum is then turned into hours. This stays inside the search radius of diagonal plus one
    // degree, about 5.0 degrees for this frame.
    r.centreRa = (kRa0 + 3.0 / std::cos(kDec0 * kRad)) / 15.0;
    r.centreDec = kDec0;
    r.maxSeconds = 120;
    r.indexFolders = {QString::fromLatin1(kSystemIndexFolder)};
    r.tempParent = work.path();
    SolvedField f;
    // Uses the blocking call, in contrast to the tests that wait for the signal of start().
    ASSERT_EQ(solver.solve(r, f), SolveStatus::Solved) << solver.log().toStdString();
    EXPECT_LE(separationArcsec(f.centreRa, f.centreDec, kRa0, kDec0), 2.0);
    EXPECT_NEAR(f.rotation, kRotation, 0.02);
}

// "cd W; qor data/field.fit", scales, centre and catalogue entered, "Résoudre": the image named
// relative to the folder the program was started in is solved as the same image named by its
// whole path is, whether it came in as the start argument or through the window's own open.
TEST_F(Solve, AnImageNamedRelativeToTheStartingFolderIsSolved)
{
    ASSERT_TRUE(QDir(work.path()).mkpath(QStringLiteral("data")));
    render(file("data/field.fit"), stars, false);
    const QString started = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(work.path()));
    // Changing the folder affects the whole process, so it is undone on every way out. Being a
    // local, this object is destroyed before the fixture's `work`, and the program has left the
    // temporary folder by the time it is removed.
    struct Back {
        QString folder;
        ~Back() { QDir::setCurrent(folder); }
    } back{started};
    params.set(core::StrKey::FITS_path_guide_star_1_1, QStringLiteral("/catalogues/gsc"));
    for (const bool byStartArgument : {true, false}) {
        SCOPED_TRACE(byStartArgument ? "start argument" : "the window's open");
        sink.clear();
        images::PictureModel model(messages, params, images::PictureEnvironment{work.path(), work.path(), 0, 20000});
        images::PictureWindow w(model, texts);
        w.resize(1000, 760);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        w.pinPoint()->indexFolders = {indexDir->path()};
        const QString relative = QStringLiteral("data/field.fit");
        if (byStartArgument) {
            // Just the two handlers that an image argument needs are filled in; openImage leads to
            // the same openFile that the second round calls directly.
            core::StartArgumentHandlers h;
            h.imageProcessing = [] {};
            h.openImage = [&w](const QString &path, const QString &) { w.openFile(path); };
            core::ProcessStartArguments({relative}, h, messages);
        } else {
            w.openFile(relative);
        }
        // openFile's own result is not looked at above, so this is where an image that could not
        // be opened is noticed, in both rounds.
        ASSERT_EQ(model.state().CurrentImageType, images::FitsImage)
            << (sink.boxes().empty() ? "" : sink.boxes().front().text.toStdString());
        typeHint(w);
        w.catalogueList()->setCurrentIndex(1);
        bool done = false;
        QObject::connect(w.pinPoint(), &PinPointProcess::solveFinished, &w, [&](bool) { done = true; });
        QTest::mouseClick(w.button(QStringLiteral("cmdPinPointSolve")), Qt::LeftButton);
        QElapsedTimer clock;
        clock.start();
        while (!done && clock.elapsed() < 180000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        ASSERT_TRUE(done);
        for (const auto &b : sink.boxes())
            EXPECT_FALSE(b.text.startsWith(texts.text(6665).left(20))) << b.text.toStdString();
        ASSERT_FALSE(model.solvedStars().empty()) << (sink.boxes().empty() ? "" : sink.boxes().front().text.toStdString());
        EXPECT_EQ(w.astrometryBox("txtRaH")->text(), QStringLiteral("5"));
        // The typed hint was 36 minutes and a scale of 11, so 35 and 10 can come just from the
        // solution being written back into the boxes.
        EXPECT_EQ(w.astrometryBox("txtRaM")->text().toInt(), 35);
        EXPECT_EQ(w.astrometryBox("txtXscale")->text().toDouble(), 10.0);
    }
}

// Every path the solver hands to solve-field, which runs in a folder of its own: the image,
// the index folders and the folder of its work files, each named relative to the folder the
// program runs in.
TEST_F(Solve, TheSolverFindsEveryFileNamedRelativeToTheProgramsFolder)
{
    ASSERT_TRUE(QDir(work.path()).mkpath(QStringLiteral("data")));
    ASSERT_TRUE(QDir(work.path()).mkpath(QStringLiteral("scratch")));
    render(file("data/field.fit"), stars, false);
    // A link gives the index folder a name inside the working folder, so that it too can be named
    // relatively without copying the files.
    ASSERT_TRUE(QFile::link(indexDir->path(), file("indexes")));
    const QString started = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(work.path()));
    struct Back {
        QString folder;
        ~Back() { QDir::setCurrent(folder); }
    } back{started};
    PlateSolver solver;
    SolveRequest r;
    r.path = QStringLiteral("data/field.fit");
    r.scaleX = r.scaleY = 11;
    // The hint is 0.3 degrees off in right ascension and 0.1 in declination, and 10 % off in
    // scale, as a user's estimate might be.
    r.centreRa = (kRa0 + 0.3) / 15.0;
    r.centreDec = kDec0 - 0.1;
    r.maxSeconds = 120;
    r.indexFolders = {QStringLiteral("indexes")};
    r.tempParent = QStringLiteral("scratch");
    SolvedField f;
    ASSERT_EQ(solver.solve(r, f), SolveStatus::Solved) << solver.log().toStdString();
    EXPECT_LE(separationArcsec(f.centreRa, f.centreDec, kRa0, kDec0), 2.0);
}

// The picture window's buttons: solve from the typed hint while the window's events go on, the
// solved stars drawn, the centre saved into the file, the statistics window.
TEST_F(Solve, PictureWindowSolvesSavesAndShowsTheImageData)
{
    const QString path = file("m42.fit");
    render(path, stars, false);
    images::PictureModel model(messages, params, images::PictureEnvironment{work.path(), work.path(), 0, 20000});
    images::PictureWindow w(model, texts);
    w.resize(1000, 760);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.pinPoint()->indexFolders = {indexDir->path()};
    // The Guide Star 1.1 folder holds no catalogue: the stars are named from the project's star files.
    params.set(core::StrKey::FITS_path_guide_star_1_1, QStringLiteral("/catalogues/gsc"));
    params.set(core::IntKey::FITS_display_filter, 1);
    params.set(core::IntKey::FITS_display_filter_value, 0); // ten labels
    ASSERT_TRUE(w.openFile(path));
    typeHint(w);
    w.catalogueList()->setCurrentIndex(1);
    bool done = false;
    QObject::connect(w.pinPoint(), &PinPointProcess::solveFinished, [&](bool) { done = true; });
    QTest::mouseClick(w.button(QStringLiteral("cmdPinPointSolve")), Qt::LeftButton);
    // Checked right after the click, before events are processed again: the solve has just begun,
    // and a message at this point would mean that it was refused at the start. The single message
    // expected later comes from the naming of the stars.
    ASSERT_TRUE(sink.boxes().empty()) << sink.boxes().front().text.toStdString();
    EXPECT_TRUE(w.progressWindow()->isVisible());
    EXPECT_EQ(w.progressWindow()->findChild<QLabel *>(QStringLiteral("lblMsg"))->text(), texts.text(6270));
    QElapsedTimer clock;
    clock.start();
    while (!done && clock.elapsed() < 180000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    ASSERT_TRUE(done);
    // One message says why the stars bear the project's names.
    ASSERT_EQ(sink.boxes().size(), 1u);
    EXPECT_TRUE(sink.boxes().front().text.startsWith(texts.text(10641))) << sink.boxes().front().text.toStdString();
    EXPECT_FALSE(w.progressWindow()->isVisible());
    EXPECT_EQ(params.get(core::IntKey::FITS_catalogue_astrometry), 1);
    EXPECT_EQ(w.astrometryBox("txtXscale")->text().toDouble(), 10.0);
    EXPECT_EQ(w.astrometryBox("txtRaH")->text(), QStringLiteral("5"));
    EXPECT_EQ(w.astrometryBox("txtRaM")->text().toInt(), 35);
    EXPECT_EQ(w.astrometryBox("txtRaS")->text().toInt(), 0);
    EXPECT_TRUE(w.button(QStringLiteral("cmdAstrometryExport"))->isEnabled());
    ASSERT_FALSE(model.solvedStars().empty());
    // One mark for each solved star, whether or not it has a label; the display filter limits the
    // names, not the marks.
    ASSERT_EQ(w.view()->marks().size(), model.solvedStars().size());
    int labelled = 0;
    for (const auto &m : w.view()->marks())
        labelled += !m.label.isEmpty();
    // Names of the ten brightest (a blend of two catalogue stars has none).
    EXPECT_LE(labelled, 10);
    EXPECT_GE(labelled, 7);
    const QString dir = qEnvironmentVariable("QOR_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        w.grab().save(dir + QStringLiteral("/picture-solved.png"));

    // The star list, written through the save dialog; an existing file is replaced only on Yes.
    const QString list = file("stars.txt");
    // Stands in for the save dialog and answers with the same file each time, so the second export
    // meets the file the first one wrote.
    w.fileDialog = [&](const images::FileDialogRequest &r) {
        EXPECT_EQ(r.filter, QStringLiteral("Text (*.txt)|*.txt"));
        return images::FileDialogAnswer{true, list, 1};
    };
    // A fixed time makes the date line of the export comparable byte by byte.
    w.clock = [] { return QDateTime(QDate(2026, 12, 14), QTime(13, 5, 9)); };
    QTest::mouseClick(w.button(QStringLiteral("cmdAstrometryExport")), Qt::LeftButton);
    const QByteArray written = test::readFile(list);
    // Seven heading lines, the column heads and the rule, one line a star; Windows-1252.
    EXPECT_EQ(written.count("\r\n"), qsizetype(model.solvedStars().size() + 9));
    EXPECT_TRUE(written.startsWith("Date de la r\xe9solution: 2026/12/14 13:05:09\r\n"));
    EXPECT_EQ(params.get(core::StrKey::FITS_export_dir_path), work.path());
    // The file is overwritten with a short known text before the second export; if the No were
    // ignored, the star list would replace it.
    test::writeFile(list, "keep");
    sink.presetAnswer(core::No);
    QTest::mouseClick(w.button(QStringLiteral("cmdAstrometryExport")), Qt::LeftButton);
    EXPECT_EQ(test::readFile(list), "keep");

    // Save: the four keywords in the file.
    QTest::mouseClick(w.button(QStringLiteral("cmdPinPointSave")), Qt::LeftButton);
    images::FitsImageInfo info;
    images::ReadFitsImageInfo(path, info, file("h.txt"));
    EXPECT_DOUBLE_EQ(info.ScaleX, 10.0);

    // Statistics and header: the window opens modally on the displayed file.
    bool shown = false;
    // The click that opens the window returns when the modal window is closed, so the checks have
    // to be scheduled beforehand and run inside its event loop. The Escape at their end closes it;
    // without that the test would stay in the click.
    QTimer::singleShot(200, [&] {
        auto *d = w.astrometryInfoDialog();
        shown = d->isVisible();
        EXPECT_EQ(d->grid()->item(0, 1)->text(), path);
        EXPECT_EQ(d->grid()->item(1, 1)->text(), QStringLiteral("1024"));
        if (!dir.isEmpty())
            d->grab().save(dir + QStringLiteral("/astrometry-info-solved.png"));
        QTest::keyClick(d, Qt::Key_Escape);
    });
    QTest::mouseClick(w.button(QStringLiteral("cmdAstrometryInfo")), Qt::LeftButton);
    EXPECT_TRUE(shown);
    // The drawn width is 2.3548 * 1.4 = 3.30 pixels. The sky was drawn at 1000, but the image
    // information gives halved values, hence the 500 on the next line.
    EXPECT_NEAR(w.displayedImageInfo().FwhmPixels, 2.3548 * 1.4, 0.05 * 2.3548 * 1.4);
    EXPECT_NEAR(w.displayedImageInfo().SkyBackground, 500, 1);

    // Clear: no stars drawn, export off.
    QTest::mouseClick(w.button(QStringLiteral("cmdClear")), Qt::LeftButton);
    EXPECT_TRUE(model.solvedStars().empty());
    EXPECT_TRUE(w.view()->marks().empty());
    EXPECT_FALSE(w.button(QStringLiteral("cmdAstrometryExport"))->isEnabled());
}

// The rendered field, observed 2024-01-15, solved in the picture window; then the batch image
// analysis lists another FITS image (observed 1999-09-09) through its "Charger..." button: the
// star list the solved image exports still gives its own observation date.
TEST_F(Solve, TheSolvedImagesExportKeepsItsDateAfterTheAnalysisListsAnotherImage)
{
    const QString path = file("field.fits");
    render(path, stars, false);
    // Updating the key replaces an existing card or adds a new one, so the same helper serves the
    // fresh rendering and the copy that already has a date.
    const auto date = [](const QString &fits, const char *value) {
        fitsfile *f = nullptr;
        int status = 0;
        fits_open_file(&f, QFile::encodeName(fits).constData(), READWRITE, &status);
        fits_update_key_str(f, "DATE-OBS", value, "start of the exposure", &status);
        fits_close_file(f, &status);
        return status == 0;
    };
    ASSERT_TRUE(date(path, "2024-01-15T21:00:00"));
    const QString other = file("other.fits");
    // Copied after the first date is written and before the second, so the two files differ in
    // their observation date alone.
    ASSERT_TRUE(QFile::copy(path, other));
    ASSERT_TRUE(date(other, "1999-09-09T09:09:09"));

    images::PictureModel model(messages, params, images::PictureEnvironment{work.path(), work.path(), 0, 20000});
    images::PictureWindow w(model, texts);
    w.resize(1000, 760);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.pinPoint()->indexFolders = {indexDir->path()};
    params.set(core::IntKey::FITS_export_formatted_text, 1);
    params.set(core::StrKey::FITS_path_guide_star_1_1, QStringLiteral("/catalogues/gsc"));
    ASSERT_TRUE(w.openFile(path));
    typeHint(w);
    w.catalogueList()->setCurrentIndex(1);
    bool done = false;
    QObject::connect(w.pinPoint(), &PinPointProcess::solveFinished, [&](bool) { done = true; });
    QTest::mouseClick(w.button(QStringLiteral("cmdPinPointSolve")), Qt::LeftButton);
    ASSERT_TRUE(sink.boxes().empty()) << sink.boxes().front().text.toStdString();
    QElapsedTimer clock;
    clock.start();
    while (!done && clock.elapsed() < 180000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    ASSERT_TRUE(done);
    ASSERT_TRUE(w.button(QStringLiteral("cmdAstrometryExport"))->isEnabled())
        << (sink.boxes().empty() ? "" : sink.boxes().front().text.toStdString());

    ImageAnalysisWindow analysis(texts, params, messages, work.path());
    // Replaces the file dialog, so that the button lists the other image without a user.
    analysis.chooseFiles = [&](const QString &) { return QStringList{other}; };
    analysis.show();
    QTest::mouseClick(analysis.button(QStringLiteral("cmdLoadImages")), Qt::LeftButton);
    ASSERT_EQ(analysis.list().entries.size(), 1u);

    const QString list = file("stars.txt");
    w.fileDialog = [&](const images::FileDialogRequest &) { return images::FileDialogAnswer{true, list, 1}; };
    QTest::mouseClick(w.button(QStringLiteral("cmdAstrometryExport")), Qt::LeftButton);
    const QByteArray written = test::readFile(list);
    EXPECT_TRUE(written.startsWith("Date observation : 2024-01-15T21:00:00\r\n")) << written.left(200).toStdString();
    // Looks through the whole export and not just its first line, so the other image's date may
    // not appear further down either.
    EXPECT_FALSE(written.contains("1999-09-09")) << written.left(200).toStdString();
}
