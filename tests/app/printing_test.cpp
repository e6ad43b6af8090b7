// The chart print of the running program: File, Imprimer on the Orion chart of 15 January
// 2024 (Paris, 21:00 UT, 60 degrees), through the page set-up's OK, into a PDF file at 300
// dots per inch. The page is read back with poppler's tools: pdftoppm for the frame, the white
// margins, Betelgeuse's disc where the projection puts it (in colour, then black) and the
// hatch of M 42; pdftotext for the legend, the date box and the page texts at their corner.
#include "app/application.h"
#include "chart/windows/chartpicture.h"
#include "app/mainwindow.h"
#include "output/wiring/printingservice.h"
#include "app/services.h"
#include "core/settings/paramstore.h"
#include "output/printtarget.h"
#include "output/windows/pagesetupservice.h"
#include "support/testsupport.h"
#include "vur/vur.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <gtest/gtest.h>

using namespace qor::app;
using qor::output::PrintingService;
using qor::core::IntKey;
using qor::core::StrKey;
using qor::core::SngKey;

namespace {

constexpr double kDeg = M_PI / 180.0;
constexpr int kDpi = 100; // of the picture pdftoppm makes

struct Word {
    QString text;
    double xMin, yMin, xMax, yMax; // points
};

class ChartPrint : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            GTEST_SKIP() << "poppler-utils missing";
        const QString data = qor::test::dataDir();
        if (!QFileInfo::exists(data + QStringLiteral("/vur.b98")))
            GTEST_SKIP() << "no catalogue data";
        AppEnvironment env;
        env.programFolder = m_dir.path();
        env.workFolder = m_dir.path();
        env.documentsFolder = m_dir.path();
        env.interactive = false;
        QFile ini(QDir(m_dir.path()).filePath(QStringLiteral("qor.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[qor]\r\nVersion_product=2115\r\nDisplay_welcome_window=0\r\nCatalog_path=%1\r\n"
                                 "Date_PC_time=0\r\nDate_day=15\r\nDate_month=1\r\nDate_year=2024\r\n"
                                 "Date_hours=21\r\nDate_minutes=0\r\nDate_seconds=0\r\nTime_zone=0\r\n"
                                 "Ra_h=5\r\nRa_m=36\r\nDe_d=0\r\nField_x_d=60\r\nField_y_d=60\r\nMap_field=1\r\n"
                                 "Star_database=1\r\nDeepsky_database=11\r\nDisplay_dynamic_catalogues=0\r\n"
                                 "Page_setup_text0=Observatoire de Paris\r\nPage_setup_text2=Nuit du 15 janvier\r\n"
                                 "Page_setup_text_pos=1\r\nPrint_datetime=1\r\nColored_SAO_stars=1\r\n")
                      .arg(data)
                      .toUtf8());
        ini.close();
        m_app = std::make_unique<Application>(QStringList{QStringLiteral("qor")}, &m_sink, env);
        ASSERT_TRUE(m_app->start());
        m_app->mainWindow()->resize(1000, 700);
        m_app->mainWindow()->show();
        QCoreApplication::processEvents();
        m_pdf = m_dir.filePath(QStringLiteral("orion.pdf"));
        PrintingService &printing = m_app->services()->printing();
        printing.openPrinter = [this]() -> std::unique_ptr<qor::output::PrintTarget> {
            return std::make_unique<qor::output::PdfTarget>(m_pdf, 300, 15, 15);
        };
    }
    void TearDown() override
    {
        if (m_app && m_app->mainWindow())
            m_app->mainWindow()->close();
    }

    // File, Imprimer, then "Imprimer" in the page set-up.
    bool print()
    {
        QFile::remove(m_pdf);
        PrintingService &printing = m_app->services()->printing();
        QString title;
        QTimer::singleShot(0, [&] {
            qor::output::PageSetupDialog &d = printing.pageSetup().pageSetupDialog();
            title = d.windowTitle();
            QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("cmdPaperSizeOk")), Qt::LeftButton);
        });
        m_app->mainWindow()->entry(QStringLiteral("PrintMenuItem"))->trigger();
        EXPECT_EQ(title, QStringLiteral("Impression"));
        return QFileInfo::exists(m_pdf);
    }
    // The page at kDpi, or a part of it at another resolution.
    QImage render(int dpi = kDpi, QRect part = QRect())
    {
        const QString base = m_dir.filePath(QStringLiteral("page"));
        QStringList args{QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"), QStringLiteral("-singlefile")};
        if (!part.isNull())
            args << QStringLiteral("-x") << QString::number(part.x()) << QStringLiteral("-y") << QString::number(part.y())
                 << QStringLiteral("-W") << QString::number(part.width()) << QStringLiteral("-H")
                 << QString::number(part.height());
        QProcess p;
        p.start(QStringLiteral("pdftoppm"), args << m_pdf << base);
        EXPECT_TRUE(p.waitForFinished(60000));
        return QImage(base + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
    }
    std::vector<Word> words()
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), m_pdf, QStringLiteral("-")});
        EXPECT_TRUE(p.waitForFinished(60000));
        const QString html = QString::fromUtf8(p.readAllStandardOutput());
        static const QRegularExpression word(QStringLiteral(
            "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
        std::vector<Word> out;
        for (auto it = word.globalMatch(html); it.hasNext();) {
            const auto m = it.next();
            out.push_back({m.captured(5), m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                           m.captured(4).toDouble()});
        }
        return out;
    }
    static const Word *find(const std::vector<Word> &w, const QString &text)
    {
        for (const Word &x : w)
            if (x.text == text)
                return &x;
        return nullptr;
    }
    // The frame's four sides on the page at kDpi: a side is a line when most points along it,
    // corners left aside, are dark. The grid's labels ("0°" at the middle of the left
    // side, hours along the top) stand on the frame in white boxes and hide short stretches of
    // it, so no single point says whether the line is there: one probe at a side's middle hits
    // the label's glyphs or its box, whichever the font's metrics put there.
    static double darkAlong(const QImage &page, QPoint from, QPoint to)
    {
        const auto dark = [&](QPoint q) {
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (page.rect().contains(q + QPoint(dx, dy)) && qGray(page.pixel(q + QPoint(dx, dy))) < 100)
                        return true;
            return false;
        };
        const int steps = std::max(std::abs(to.x() - from.x()), std::abs(to.y() - from.y()));
        int darkPoints = 0, points = 0;
        for (int i = steps / 20; i <= steps - steps / 20; ++i, ++points)
            darkPoints += dark(from + (to - from) * i / std::max(steps, 1)) ? 1 : 0;
        return points > 0 ? double(darkPoints) / points : 0.0;
    }
    void expectFrame(const QImage &page, const qor::chart::PrintPageGeometry &g)
    {
        const QPoint tl = px(g.CentreX - g.HalfWidth, g.CentreY - g.HalfHeight);
        const QPoint br = px(g.CentreX + g.HalfWidth, g.CentreY + g.HalfHeight);
        const QPoint tr(br.x(), tl.y()), bl(tl.x(), br.y());
        EXPECT_GT(darkAlong(page, tl, tr), 0.75) << "top";
        EXPECT_GT(darkAlong(page, bl, br), 0.75) << "bottom";
        EXPECT_GT(darkAlong(page, tl, bl), 0.75) << "left";
        EXPECT_GT(darkAlong(page, tr, br), 0.75) << "right";
        // A line, not a dark patch: just inside the frame the page is mostly not dark.
        EXPECT_LT(darkAlong(page, tl + QPoint(6, 6), bl + QPoint(6, -6)), 0.5) << "inside the left side";
    }
    // Picture pixel of page twips.
    static QPoint px(double x, double y) { return {int(std::lround(x * kDpi / 1440.0)), int(std::lround(y * kDpi / 1440.0))}; }
    QPoint starPixel(double raDeg, double deDeg)
    {
        const qor::chart::ChartView &v = m_app->services()->engine().view();
        double x = 0, y = 0;
        vur::Equa2XY(raDeg * kDeg, deDeg * kDeg, v.CentreRA, v.CentreDE, v.LargerField, v.Rotation, v.MirrorBits, x, y);
        const qor::chart::PrintPageGeometry &g = m_app->services()->printing().chartPrinter().state().geometry;
        return px(g.CentreX + x * g.Scale, g.CentreY - y * g.Scale);
    }

    QTemporaryDir m_dir;
    qor::core::RecordingMessageSink m_sink;
    std::unique_ptr<Application> m_app;
    QString m_pdf;
};

// Pixels of the largest connected mark (not white) inside a rectangle of the picture.
int largestMark(const QImage &page, const QRect &area)
{
    const QRect r = area.intersected(page.rect());
    std::vector<char> seen(std::size_t(r.width()) * std::size_t(r.height()), 0);
    const auto at = [&](int x, int y) -> char & { return seen[std::size_t(y - r.top()) * std::size_t(r.width()) + std::size_t(x - r.left())]; };
    int largest = 0;
    std::vector<QPoint> stack;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            if (at(x, y) || qGray(page.pixel(x, y)) > 235)
                continue;
            int size = 0;
            stack = {QPoint(x, y)};
            at(x, y) = 1;
            while (!stack.empty()) {
                const QPoint p = stack.back();
                stack.pop_back();
                ++size;
                for (const QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                    const QPoint q = p + d;
                    if (r.contains(q) && !at(q.x(), q.y()) && qGray(page.pixel(q)) <= 235) {
                        at(q.x(), q.y()) = 1;
                        stack.push_back(q);
                    }
                }
            }
            largest = std::max(largest, size);
        }
    return largest;
}

} // namespace

TEST_F(ChartPrint, OrionInColourThenBlack)
{
    qor::core::ParamStore &p = m_app->params();
    p.set(IntKey::Color_printing, 1);
    p.set(IntKey::Color_autocolor, 1);
    ASSERT_TRUE(print()) << "the PDF of the page";
    const QString pictures = qEnvironmentVariable("QOR_TEST_PICTURES");
    if (!pictures.isEmpty())
        QFile::copy(m_pdf, pictures + QStringLiteral("/orion-print.pdf"));
    const QImage page = render();
    ASSERT_FALSE(page.isNull());
    page.save(qEnvironmentVariable("QOR_TEST_PICTURES", QDir::tempPath()) + QStringLiteral("/orion-print.png"));
    const qor::chart::PrintPageGeometry &g = m_app->services()->printing().chartPrinter().state().geometry;
    EXPECT_TRUE(m_sink.boxes().empty()) << "no message: the page was sent";

    // The frame: black lines on its four sides.
    const QPoint topLeft = px(g.CentreX - g.HalfWidth, g.CentreY - g.HalfHeight);
    const QPoint bottomRight = px(g.CentreX + g.HalfWidth, g.CentreY + g.HalfHeight);
    expectFrame(page, g);
    // The margins are white: between the frame and the page's left edge nothing is left of
    // the lines that ran beyond the frame (stars, labels and the legend may print there:
    // small spots, no long strokes).
    const QRect margin(0, 0, topLeft.x() - 4, page.height());
    EXPECT_LT(largestMark(page, margin), 60) << "left margin";
    EXPECT_GT(largestMark(page, QRect(topLeft, bottomRight).adjusted(4, 4, -4, -4)), 300) << "lines inside the frame";

    // Betelgeuse: a red disc where the projection puts it.
    const QPoint betelgeuse = starPixel(88.7929, 7.4071);
    const QRgb colour = page.pixel(betelgeuse);
    EXPECT_TRUE(qRed(colour) > 180 && qBlue(colour) < 120) << "Betelgeuse in colour: " << qRed(colour) << ","
                                                             << qGreen(colour) << "," << qBlue(colour);

    // M 42's hatch (its position angle is unknown: light grey lines running down to the
    // right) inside its outline, at 300 dots per inch: runs of grey along the diagonal, which
    // the round stars beside it do not make, with paper between them.
    const QPoint m42 = starPixel(83.8221, -5.3911) * 3;
    const QImage hatch = render(300, QRect(m42 - QPoint(30, 20), QSize(61, 41)));
    const auto lightGrey = [&](int x, int y) {
        if (!hatch.rect().contains(x, y))
            return false;
        const QRgb c = hatch.pixel(x, y);
        const int spread = std::max({qRed(c), qGreen(c), qBlue(c)}) - std::min({qRed(c), qGreen(c), qBlue(c)});
        return spread < 16 && qGray(c) > 165 && qGray(c) < 225;
    };
    int diagonal = 0, white = 0;
    for (int y = 0; y < hatch.height(); ++y)
        for (int x = 0; x < hatch.width(); ++x) {
            if (lightGrey(x, y) && lightGrey(x + 1, y + 1) && lightGrey(x + 2, y + 2) && lightGrey(x + 3, y + 3))
                ++diagonal;
            if (qGray(hatch.pixel(x, y)) > 245)
                ++white;
        }
    EXPECT_GT(diagonal, 10) << "hatch lines in M 42";
    EXPECT_GT(white, 500) << "paper between the hatch lines";

    // The legend, the date box and the page texts.
    const std::vector<Word> w = words();
    EXPECT_NE(find(w, QStringLiteral("SAO")), nullptr) << "star catalogue";
    EXPECT_NE(find(w, QStringLiteral("RNGCIC")), nullptr) << "deep-sky catalogue";
    const QString date = m_app->mainWindow()->label(QStringLiteral("lblDate"))->text();
    ASSERT_FALSE(date.isEmpty());
    const Word *dateWord = find(w, date.section(QLatin1Char(' '), 0, 0));
    ASSERT_NE(dateWord, nullptr) << date.toStdString();
    // Lower right corner of the chart (points = twips / 20).
    EXPECT_GT(dateWord->xMin, (g.CentreX) / 20.0);
    EXPECT_GT(dateWord->yMin, (g.CentreY + g.HalfHeight) / 20.0 - 40);
    const Word *observatory = find(w, QStringLiteral("Observatoire"));
    const Word *night = find(w, QStringLiteral("Nuit"));
    ASSERT_NE(observatory, nullptr);
    ASSERT_NE(night, nullptr);
    // Upper left corner: 100 twips inside the frame, the second line below the first.
    EXPECT_NEAR(observatory->xMin, (g.CentreX - g.HalfWidth + 100) / 20.0, 3);
    EXPECT_NEAR(observatory->yMin, (g.CentreY - g.HalfHeight + 100) / 20.0, 6);
    EXPECT_GT(night->yMin, observatory->yMax);

    // The same chart in black and white with maximum contrast: Betelgeuse black.
    p.set(IntKey::Color_printing, 0);
    p.set(IntKey::Color_max_contrast, 1);
    ASSERT_TRUE(print());
    const QImage black = render();
    const QRgb mono = black.pixel(starPixel(88.7929, 7.4071));
    EXPECT_LT(qGray(mono), 60) << "Betelgeuse in black";
    EXPECT_TRUE(m_sink.boxes().empty());
}

// The pre-pointing track prints with the chart (layer 27): a track of an hour ending on M 42
// at 21:00 UT, whose labels (the target's date and time, every ten minutes before it on a
// field of 60 degrees) and discs stand where the page's projection puts the points.
TEST_F(ChartPrint, ThePrePointingTrackIsPrinted)
{
    qor::core::ParamStore &p = m_app->params();
    const std::pair<IntKey, int> settings[] = {
        {IntKey::Prepoint_target_ra_h, 5},    {IntKey::Prepoint_target_ra_m, 35},  {IntKey::Prepoint_target_ra_s, 17},
        {IntKey::Prepoint_target_de_d, -5},   {IntKey::Prepoint_target_de_m, 23},  {IntKey::Prepoint_target_de_s, 28},
        {IntKey::Prepoint_target_date_day, 15}, {IntKey::Prepoint_target_date_month, 1},
        {IntKey::Prepoint_target_date_year, 2024}, {IntKey::Prepoint_target_time_h, 21},
        {IntKey::Prepoint_target_time_m, 0},  {IntKey::Prepoint_target_time_s, 0}, {IntKey::Prepoint_duration_h, 1},
        {IntKey::Prepoint_duration_m, 0},     {IntKey::Prepoint_set, 1},           {IntKey::Color_printing, 0},
        {IntKey::Color_max_contrast, 1}};
    for (const auto &[key, value] : settings)
        p.set(key, std::int16_t(value));
    m_app->services()->engine().ComputeChart(0, 0);
    ASSERT_TRUE(print());
    EXPECT_TRUE(m_sink.boxes().empty());
    const QString pictures = qEnvironmentVariable("QOR_TEST_PICTURES");
    if (!pictures.isEmpty())
        QFile::copy(m_pdf, pictures + QStringLiteral("/orion-prepoint-print.pdf"));

    // The labels: the minutes the field's width marks (every 30 minutes above 60 degrees, 10
    // above 20, 5 above 6, each below), and the target's own time.
    const qor::chart::ChartView &view = m_app->services()->engine().view();
    const auto above = [&](double degrees) {
        return view.FieldWidth > float(degrees * kDeg) && view.FieldHeight > float(degrees * kDeg);
    };
    const int every = above(60) ? 30 : above(20) ? 10 : above(6) ? 5 : 1;
    // Labels side by side may read as one word: they are looked for in the page's times.
    const std::vector<Word> w = words();
    QString times;
    for (const Word &word : w)
        if (word.text.contains(QLatin1Char(':')))
            times += word.text + QLatin1Char(' ');
    QStringList missing;
    for (int minute = 10; minute < 60; minute += every)
        if (!times.contains(QStringLiteral("20:%1").arg(minute, 2, 10, QLatin1Char('0'))))
            missing << QStringLiteral("20:%1").arg(minute, 2, 10, QLatin1Char('0'));
    EXPECT_TRUE(missing.isEmpty()) << "labels every " << every << " minutes; missing " << missing.join(' ').toStdString()
                                   << "; times on the page: " << times.toStdString();

    // The target's label starts 16 screen pixels from the target point (240 twips, 12 points),
    // beside M 42 where the page's projection puts it (the date box shows the time too).
    const QPoint m42 = starPixel(83.8221, -5.3911);
    const double x = m42.x() * 72.0 / kDpi, y = m42.y() * 72.0 / kDpi;
    double nearest = 1e9;
    for (const Word &word : w)
        if (word.text == QStringLiteral("21:00:00"))
            nearest = std::min(nearest, std::hypot(word.xMin - x, (word.yMin + word.yMax) / 2 - y));
    EXPECT_LT(nearest, 60.0) << "the target's label, points from M 42";
    // Black discs and the line between the points: a long dark mark from the target.
    const QImage page = render();
    EXPECT_GT(largestMark(page, QRect(m42 - QPoint(80, 80), QSize(161, 161))), 60) << "the track's line";
}

// The frame prints on its four sides whatever font the user chose for the grid's labels,
// whose boxes stand on it.
TEST_F(ChartPrint, TheFrameShowsWhateverTheGridLabelFont)
{
    struct Row {
        const char *font;
        float size;
        bool bold;
    };
    const Row rows[] = {{"Arial", 8, false}, {"Arial", 6, false}, {"DejaVu Serif", 9, false}, {"Courier New", 12, true}};
    qor::core::ParamStore &p = m_app->params();
    p.set(IntKey::Color_printing, 1);
    p.set(IntKey::Color_autocolor, 1);
    for (const Row &r : rows) {
        SCOPED_TRACE(r.font);
        p.set(StrKey::Font_grid_name, QString::fromLatin1(r.font));
        p.set(SngKey::Font_grid_size, r.size);
        p.set(IntKey::Font_grid_bold, r.bold ? 1 : 0);
        ASSERT_TRUE(print());
        const QImage page = render();
        ASSERT_FALSE(page.isNull());
        const qor::chart::PrintPageGeometry &g = m_app->services()->printing().chartPrinter().state().geometry;
        expectFrame(page, g);
    }
}

TEST_F(ChartPrint, CancelLeavesNoFileAndAFailedPrinterNoPartialPage)
{
    PrintingService &printing = m_app->services()->printing();
    QTimer::singleShot(0, [&] { QTest::keyClick(&printing.pageSetup().pageSetupDialog(), Qt::Key_Escape); });
    m_app->mainWindow()->entry(QStringLiteral("PrintMenuItem"))->trigger();
    EXPECT_FALSE(QFileInfo::exists(m_pdf));
    EXPECT_TRUE(m_sink.boxes().empty());

    // A PDF file that cannot be written: the job is abandoned with "Impression annulée".
    m_pdf = QStringLiteral("/proc/qor-cannot-write-here.pdf");
    EXPECT_FALSE(print());
    ASSERT_EQ(m_sink.boxes().size(), 1u);
    EXPECT_TRUE(m_sink.boxes()[0].text.contains(QStringLiteral("Impression annulée")));
}

TEST_F(ChartPrint, APrintAskedDuringAPrintIsRefused)
{
    // The page set-up runs its own event loop: a second Imprimer there (a key press, a
    // command-socket request) would start a print inside the print.
    PrintingService &printing = m_app->services()->printing();
    int shown = 0;
    QTimer::singleShot(0, [&] {
        ++shown;
        EXPECT_EQ(printing.PrintChart(), qor::output::PrintOutcome::Cancelled) << "refused while the first runs";
        QTest::mouseClick(printing.pageSetup().pageSetupDialog().findChild<QPushButton *>(QStringLiteral("cmdPaperSizeOk")),
                          Qt::LeftButton);
    });
    m_app->mainWindow()->entry(QStringLiteral("PrintMenuItem"))->trigger();
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(QFileInfo::exists(m_pdf)) << "the first print goes on";
    EXPECT_TRUE(m_sink.boxes().empty());
}

TEST_F(ChartPrint, TheHourglassOfAnotherWorkOutlivesThePrint)
{
    // The print takes away its own hourglass only: one set by a longer work around it stays,
    // on a printed page as on a failed one.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    ASSERT_TRUE(print());
    ASSERT_NE(QApplication::overrideCursor(), nullptr) << "the other work's cursor is kept";
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
    m_pdf = QStringLiteral("/proc/qor-cannot-write-here.pdf");
    EXPECT_FALSE(print());
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
    QApplication::restoreOverrideCursor();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "and the print left none of its own";
}
