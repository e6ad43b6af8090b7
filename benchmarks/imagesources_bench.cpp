// A 2048 x 2048 background picture drawn on a 1920 x 1080 chart (the decoded and scaled
// picture kept from the pass before), and the user-file folders of 8,192 files scanned when
// new and when unchanged.
#include "chart/layers/backgroundimages.h"
#include "userfiles/userfiles.h"
#include "benchmarks/referenceloop.h"

#include <benchmark/benchmark.h>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <cmath>
#include <memory>

#include <dirent.h>
#include <sys/stat.h>

using namespace qor;

namespace {

// Measures two separate costs: drawing one rotated picture through chart::DrawBackgroundImages,
// and listing a large folder of user images. The drawing benchmark writes its picture to a
// temporary folder, describes it in one entry, and draws once before timing so that the cache
// passed in the options is already filled. The folder benchmarks each build their own Folder; one
// scans with a new UserFiles on each pass, one rescans with the same object, and a plain readdir
// loop gives the figure to compare them with.
constexpr double kDeg = 3.14159265358979323846 / 180.0;

// The image is declared before the surface made from it, so it is built first and destroyed last.
// Keep that order.
struct Chart {
    QImage image{1920, 1080, QImage::Format_RGB32};
    std::unique_ptr<chart::DrawSurface> surface;
    chart::ChartView view;
    chart::ChartColourTable colours;
    Chart()
    {
        image.fill(Qt::black);
        surface = std::make_unique<chart::DrawSurface>(image, 15.0f, 15.0f);
        // Sizes are taken from the surface rather than from the 1920 x 1080 pixels, so the scale,
        // centre and radii below are in the surface's own units.
        const float w = surface->width(), h = surface->height();
        view.CentreRA = float(83.8 * kDeg);
        view.CentreDE = float(-5.4 * kDeg);
        view.FieldWidth = float(2 * kDeg);
        // The height follows the shape of the surface: at 16:9, 2 degrees of width give 2 x 9 / 16
        // = 1.125 degrees.
        view.FieldHeight = float(2 * kDeg * h / w);
        view.LargerField = view.FieldWidth;
        view.Scale = w / 2;
        view.ScreenCentreX = w / 2;
        view.ScreenCentreY = h / 2;
        view.RadiusX = w / 2;
        view.RadiusY = h / 2;
    }
};

void ensureApplication()
{
    // Qt keeps a reference to argc and uses argv for as long as the application lives, so both
    // must be static.
    static int argc = 1;
    static char name[] = "imagesources_bench";
    static char *argv[] = {name, nullptr};
    static QGuiApplication *app = [] {
        // Must come before the constructor, which picks the platform plugin; no display is then
        // needed.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
}

void BM_BackgroundPicture(benchmark::State &state)
{
    ensureApplication();
    QTemporaryDir dir;
    QImage picture(2048, 2048, QImage::Format_RGB32);
    // The channels repeat every 256 pixels: x = 300, y = 5 gives 44, 5 and 41.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x & 255, y & 255, (x ^ y) & 255));
    const QString file = dir.filePath(QStringLiteral("Img00001.png"));
    picture.save(file);
    Chart c;
    chart::LayerProjection projection;
    const double ra0 = c.view.CentreRA, de0 = c.view.CentreDE, t = std::tan(c.view.LargerField / 2.0);
    // A gnomonic projection about the chart's centre, divided by t so that half the larger field
    // comes out as 1. A point 1 degree north of the centre has x = 0 and y = tan(1 degree) / t =
    // 1. The minus sign on x makes right ascension grow to the left. The centre and t are captured
    // by value.
    projection.toPlane = [ra0, de0, t](double ra, double de) {
        const double cosc = std::sin(de0) * std::sin(de) + std::cos(de0) * std::cos(de) * std::cos(ra - ra0);
        const double x = std::cos(de) * std::sin(ra - ra0) / cosc;
        const double y = (std::cos(de0) * std::sin(de) - std::sin(de0) * std::cos(de) * std::cos(ra - ra0)) / cosc;
        return chart::PlanePoint{-x / t, y / t};
    };
    chart::LayerContext ctx{*c.surface, c.view, projection, c.colours};
    chart::BackgroundImageEntry e;
    e.InUse = -1;
    e.Visible = 1;
    e.CachedFile = file;
    e.CentreRA = c.view.CentreRA;
    e.CentreDE = c.view.CentreDE;
    // Narrower than the 2-degree field but taller than its 1.125 degrees, so the picture overruns
    // the chart at top and bottom.
    e.FieldWidth = float(1.5 * kDeg);
    e.FieldHeight = float(1.5 * kDeg);
    e.Rotation = 0.3f;
    chart::BackgroundPictureCache cache;
    chart::BackgroundImageOptions o;
    o.mapField = 1;
    // The options hold only a pointer, so the cache must outlive each draw that uses them.
    o.cache = &cache;
    const std::vector<chart::BackgroundImageEntry> entries{e};
    // This untimed pass pays for reading and decoding the file; the loop then measures the passes
    // after it.
    chart::DrawBackgroundImages(ctx, entries, o);
    for (auto _ : state)
        benchmark::DoNotOptimize(chart::DrawBackgroundImages(ctx, entries, o));
}
BENCHMARK(BM_BackgroundPicture)->Unit(benchmark::kMillisecond);

struct Folder {
    QTemporaryDir dir;
    Folder()
    {
        // Four empty files per name: i = 4003 gives "NGC 1000_4.jpg". The temporary QFile closes
        // at the end of the statement.
        for (int i = 0; i < 8192; ++i)
            QFile(dir.filePath(QStringLiteral("NGC %1_%2.jpg").arg(i / 4).arg(i % 4 + 1))).open(QIODevice::WriteOnly);
    }
};

void BM_UserFilesNew(benchmark::State &state)
{
    Folder f;
    for (auto _ : state) {
        // The object is made inside the loop so that no scan can reuse an earlier one. Only kind 1
        // has a folder; the other kinds get an empty path.
        userfiles::UserFiles files([&f](int kind) { return kind == 1 ? f.dir.path() : QString(); });
        files.ScanUserImageFolders();
        benchmark::DoNotOptimize(files.names(1).size());
    }
}
BENCHMARK(BM_UserFilesNew)->Unit(benchmark::kMillisecond);

void BM_UserFilesUnchanged(benchmark::State &state)
{
    Folder f;
    userfiles::UserFiles files([&f](int kind) { return kind == 1 ? f.dir.path() : QString(); });
    // The first full scan stays outside the timing.
    files.ScanUserImageFolders();
    for (auto _ : state) {
        files.ScanUserImageFolders();
        // The look-up is part of the measured time; files 4000 to 4003 carry this name.
        benchmark::DoNotOptimize(files.FindUserImage(QStringLiteral("NGC 1000"), 1));
    }
}
BENCHMARK(BM_UserFilesUnchanged)->Unit(benchmark::kMicrosecond);

// The floor of a listing: the bare readdir loop over the same folder, and the same with a stat
// of every entry (what a listing that asks each entry's type pays).
void BM_UserFilesBareReaddir(benchmark::State &state)
{
    Folder f;
    const QByteArray path = QFile::encodeName(f.dir.path());
    const bool withStat = state.range(0) != 0;
    for (auto _ : state) {
        DIR *d = opendir(path.constData());
        int n = 0;
        // The loop also meets "." and "..", which are directories and so are not counted.
        while (const dirent *e = readdir(d)) {
            if (withStat) {
                struct stat st;
                // The name is resolved against the open folder, so no path has to be built for
                // each entry.
                n += fstatat(dirfd(d), e->d_name, &st, 0) == 0 && S_ISREG(st.st_mode);
            } else {
                // The type arrives with the entry itself and costs no further system call.
                n += e->d_type == DT_REG;
            }
        }
        closedir(d);
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_UserFilesBareReaddir)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
