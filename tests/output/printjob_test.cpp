// The print job: the page set-up first, the printer prepared, the frame that starts the
// document, the layers, the end of the document, and the message of each failure stage on a
// printer that fails where it is told to.
#include "output/printtestsupport.h"

#include "support/testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using namespace qor;
using namespace qor::output;
using namespace qor::output::test;
using chart::test::TestChart;

namespace {

struct Job {
    TestChart c{84, 0, 60, 60};
    PrintChartInput in;
    PrintEnvironment env;
    bool confirm = true;
    std::vector<int> statuses, messages;
    std::vector<bool> busy;
    int refreshes = 0;

    Job()
    {
        c.add(88.79, 7.41, 0, 1, "SAO 113271");
        c.ready();
        in.frame = &c.frame;
        in.pictureWidth = 1920 * 15;
        in.pictureHeight = 1080 * 15;
        env.pageSetup = [this] { return confirm; };
        env.status = [this](std::int16_t code) { statuses.push_back(code); };
        env.busy = [this](bool on) { busy.push_back(on); };
        env.refresh = [this] { ++refreshes; };
        env.message = [this](int text) { messages.push_back(text); };
    }
};

// The fake must survive the print to be inspected: the environment hands out a target that
// forwards to one the test keeps.
class Forward : public PrintTarget {
public:
    explicit Forward(FakeTarget &t) : m(t) {}
    bool setColourMode(bool c) override { return m.setColourMode(c); }
    bool setPaperSize(std::int16_t p) override { return m.setPaperSize(p); }
    bool setOrientation(bool p) override { return m.setOrientation(p); }
    int printQuality() const override { return m.printQuality(); }
    bool setHighQuality() override { return m.setHighQuality(); }
    QSizeF pageTwips() const override { return m.pageTwips(); }
    chart::ChartSurface *beginDocument() override { return m.beginDocument(); }
    bool endDocument() override { return m.endDocument(); }
    void abortDocument() override { m.abortDocument(); }

private:
    FakeTarget &m;
};

struct Stage {
    const char *name;
    std::function<void(FakeTarget &, PrintChartInput &)> fail;
    PrintOutcome outcome;
    int message; // 0: none
    bool begun, aborted, ended;
};

} // namespace

TEST(PrintJob, EachStageEndsWithItsMessage)
{
    const Stage stages[] = {
        {"printed", [](FakeTarget &, PrintChartInput &) {}, PrintOutcome::Printed, 0, true, false, true},
        {"colour mode refused", [](FakeTarget &t, PrintChartInput &) { t.failColour = true; }, PrintOutcome::Failed,
         302, false, false, false},
        {"paper refused", [](FakeTarget &t, PrintChartInput &) { t.refusePaper = true; }, PrintOutcome::PaperRefused,
         303, false, false, false},
        {"no paper chosen", [](FakeTarget &, PrintChartInput &in) { in.settings.Paper_size = 0; },
         PrintOutcome::PaperRefused, 303, false, false, false},
        {"document refused at the frame", [](FakeTarget &t, PrintChartInput &) { t.refuseBegin = true; },
         PrintOutcome::Abandoned, 872, true, false, false},
        {"printer gives up at the frame", [](FakeTarget &t, PrintChartInput &) { t.page.failAtLayer = 0; },
         PrintOutcome::Abandoned, 872, true, true, false},
        {"printer gives up in the stars", [](FakeTarget &t, PrintChartInput &) { t.page.failAtLayer = 18; },
         PrintOutcome::Failed, 302, true, true, false},
        {"printer gives up in the legend", [](FakeTarget &t, PrintChartInput &) { t.page.failAtLayer = 29; },
         PrintOutcome::Failed, 302, true, true, false},
        {"end of the document fails", [](FakeTarget &t, PrintChartInput &) { t.failEnd = true; },
         PrintOutcome::Failed, 302, true, true, true},
    };
    for (const Stage &s : stages) {
        Job job;
        FakeTarget fake;
        s.fail(fake, job.in);
        job.env.printer = [&fake]() -> std::unique_ptr<PrintTarget> { return std::make_unique<Forward>(fake); };
        ChartPrinter printer;
        const PrintOutcome o = printer.PrintChart(job.in, job.env);
        EXPECT_EQ(int(o), int(s.outcome)) << s.name;
        if (s.message) {
            EXPECT_EQ(job.messages, std::vector<int>{s.message}) << s.name;
        } else {
            EXPECT_TRUE(job.messages.empty()) << s.name;
        }
        EXPECT_EQ(fake.begun, s.begun) << s.name;
        EXPECT_EQ(fake.aborted, s.aborted) << s.name << ": a document left unfinished is abandoned";
        EXPECT_EQ(fake.ended, s.ended) << s.name;
        // Every end, good or bad, leaves the default pointer and "Prêt".
        ASSERT_FALSE(job.statuses.empty()) << s.name;
        EXPECT_EQ(job.statuses.back(), 1) << s.name;
        if (!job.busy.empty()) {
            EXPECT_FALSE(job.busy.back()) << s.name;
        }
        if (s.outcome == PrintOutcome::Failed && s.begun) {
            // Nothing is drawn after the failure.
            for (const Op &op : fake.page.ops)
                EXPECT_LT(op.layer, fake.page.failAtLayer < 0 ? 99 : fake.page.failAtLayer) << s.name;
        }
    }
}

TEST(PrintJob, CancelPrintsNothingAndSaysNothing)
{
    Job job;
    job.confirm = false;
    bool asked = false;
    job.env.printer = [&asked]() -> std::unique_ptr<PrintTarget> {
        asked = true;
        return nullptr;
    };
    ChartPrinter printer;
    EXPECT_EQ(printer.PrintChart(job.in, job.env), PrintOutcome::Cancelled);
    EXPECT_FALSE(asked);
    EXPECT_TRUE(job.messages.empty());
    EXPECT_TRUE(job.statuses.empty()) << "the status line stays as it was";
    EXPECT_TRUE(job.busy.empty());
}

TEST(PrintJob, PrinterPreparedFromTheSettings)
{
    struct Row {
        const char *name;
        int quality;
        bool highResolution;
    } rows[] = {{"600 dpi before the job", 600, true}, {"300 dpi", 300, false}, {"named level -4", -4, false}};
    for (const Row &r : rows) {
        Job job;
        job.in.settings.Color_printing = 1;
        job.in.settings.Paper_size = 11;
        job.in.settings.Orientation_map_portrait = 1;
        job.in.settings.Print_transparent_text = 1;
        FakeTarget fake;
        fake.quality = r.quality;
        fake.page.setTransparentText(false);
        job.env.printer = [&fake]() -> std::unique_ptr<PrintTarget> { return std::make_unique<Forward>(fake); };
        ChartPrinter printer;
        ASSERT_EQ(printer.PrintChart(job.in, job.env), PrintOutcome::Printed) << r.name;
        EXPECT_TRUE(fake.colour);
        EXPECT_EQ(fake.paper, 11);
        EXPECT_TRUE(fake.portrait);
        EXPECT_TRUE(fake.highQualitySet) << "the best quality for the job";
        EXPECT_EQ(printer.state().PrintHighResolution, r.highResolution) << r.name;
        EXPECT_TRUE(fake.page.transparentText);
        // "Impression en cours...", the hourglass and two repaints before the long drawing.
        EXPECT_EQ(job.statuses, (std::vector<int>{16, 1})) << r.name;
        EXPECT_EQ(job.busy, (std::vector<bool>{true, false})) << r.name;
        EXPECT_EQ(job.refreshes, 2) << r.name;
    }
}

TEST(PrintTargets, AFailedDocumentLeavesNoFile)
{
    QTemporaryDir dir;
    // A PDF file: written beside itself and renamed at the end; abandoned, nothing stays.
    const QString pdf = dir.filePath(QStringLiteral("page.pdf"));
    {
        PdfTarget target(pdf, 300, 15, 15);
        ASSERT_TRUE(target.setPaperSize(9));
        chart::ChartSurface *page = target.beginDocument();
        ASSERT_NE(page, nullptr);
        page->line(0, 0, 1440, 1440, qRgb(0, 0, 0));
        target.abortDocument();
    }
    EXPECT_FALSE(QFileInfo::exists(pdf));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty()) << "no temporary file either";
    {
        PdfTarget target(pdf, 300, 15, 15);
        ASSERT_NE(target.beginDocument(), nullptr);
        EXPECT_TRUE(target.endDocument());
    }
    ASSERT_TRUE(QFileInfo::exists(pdf));
    EXPECT_TRUE(qor::test::readFile(pdf).startsWith("%PDF-"));
    EXPECT_FALSE(PdfTarget(pdf, 300, 15, 15).setPaperSize(0)) << "no paper: refused";
    EXPECT_FALSE(PdfTarget(pdf, 300, 15, 15).setPaperSize(42));

    // A printer writing a file: abort() and the painter ended, the file taken away.
    const QString printed = dir.filePath(QStringLiteral("printer.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(printed);
    PrinterTarget target(printer, 15, 15);
    ASSERT_TRUE(target.setPaperSize(11));
    EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::A5);
    ASSERT_TRUE(target.setOrientation(true));
    const QSizeF twips = target.pageTwips();
    EXPECT_GT(twips.height(), twips.width());
    chart::ChartSurface *page = target.beginDocument();
    ASSERT_NE(page, nullptr);
    page->box(100, 100, 2000, 2000, qRgb(0, 0, 0));
    target.abortDocument();
    EXPECT_FALSE(QFileInfo::exists(printed));
}

// A printer's page reaches beyond its printable area (Qt's PDF output keeps margins of 10
// points, as a printer its unprintable edges): the layers drawn before the white margins run
// beyond the frame, and nothing of them may stay outside the printable area, where the white
// bands do not go. The printed chart of a 60-degree field with its grid and reference lines,
// then strokes across every edge drawn on the page itself, read back with pdftoppm.
TEST(PrintTargets, NothingPrintsOutsideThePrintableArea)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        GTEST_SKIP() << "poppler-utils missing";
    QTemporaryDir dir;
    const int dpi = 72;
    // Dark pixels of the page outside the printable rectangle (points), two pixels of
    // smoothing kept off its edges.
    auto outside = [&](const QString &pdf, const QRectF &printable) {
        QProcess p;
        p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"),
                                              QStringLiteral("-singlefile"), pdf, dir.filePath(QStringLiteral("page"))});
        EXPECT_TRUE(p.waitForFinished(60000));
        const QImage page = QImage(dir.filePath(QStringLiteral("page.png"))).convertToFormat(QImage::Format_RGB32);
        EXPECT_FALSE(page.isNull());
        const QRect inside = QRectF(printable.topLeft() * dpi / 72.0, printable.size() * dpi / 72.0)
                                 .toAlignedRect()
                                 .adjusted(-2, -2, 2, 2);
        int dark = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                if (!inside.contains(x, y) && qGray(page.pixel(x, y)) < 200)
                    ++dark;
        return dark;
    };

    struct Case {
        const char *name;
        bool chart; // the printed chart, else strokes drawn on the page
    };
    for (const Case c : {Case{"printed chart", true}, Case{"strokes across the edges", false}}) {
        const QString pdf = dir.filePath(QStringLiteral("%1.pdf").arg(c.chart ? "chart" : "strokes"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        ASSERT_GT(printer.pageLayout().paintRectPoints().left(), 5.0) << "the page keeps margins";
        if (c.chart) {
            Job job;
            job.c.settings.Grid_displayed = 1;
            job.c.settings.Solsys_ecliptic = 1;
            job.c.settings.Solsys_equator = 1;
            job.c.settings.Meridian_displayed = 1;
            job.in.settings.Color_printing = 0;
            job.in.settings.Color_max_contrast = 1;
            job.env.printer = [&printer]() -> std::unique_ptr<PrintTarget> {
                return std::make_unique<PrinterTarget>(printer, 15, 15);
            };
            ChartPrinter printing;
            ASSERT_EQ(printing.PrintChart(job.in, job.env), PrintOutcome::Printed) << c.name;
        } else {
            PrinterTarget target(printer, 15, 15);
            ASSERT_TRUE(target.setPaperSize(9));
            const QSizeF page = target.pageTwips();
            chart::ChartSurface *s = target.beginDocument();
            ASSERT_NE(s, nullptr);
            const float w = float(page.width()), h = float(page.height());
            s->setDrawWidth(3);
            s->line(-3000, h / 2, w + 3000, h / 2, qRgb(0, 0, 0));
            s->line(w / 3, -3000, w / 3, h + 3000, qRgb(0, 0, 0));
            s->line(-3000, -3000, w + 3000, h + 3000, qRgb(0, 0, 0));
            s->circle(w / 2, h / 2, std::max(w, h) * 0.6f, qRgb(0, 0, 0));
            s->filledBox(-1000, h - 500, 1000, h + 1000, qRgb(0, 0, 0));
            ASSERT_TRUE(target.endDocument());
        }
        // The page as the print left it (paper and orientation from the print's settings).
        EXPECT_EQ(outside(pdf, printer.pageLayout().paintRectPoints()), 0) << c.name << ": dark pixels beyond the printable area";
    }
}
