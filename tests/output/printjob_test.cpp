// The print job: the page set-up first, the printer prepared, the frame that starts the
// document, the layers, the end of the document, and the message of each failure stage on a
// printer that fails where it is told to.
#include "output/printtestsupport.h"

#include "support/testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinter>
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
