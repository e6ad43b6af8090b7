// Every print path of the program against a private CUPS scheduler (support/privatecups.h):
// the chart, the planner's and the observation list's listings (through the page set-up and
// the printing service, as the program wires them), the ephemeris table, and the picture
// that the picture window and the image atlas print. A queue that refuses the job and one
// whose scheduler cancels it each make the path say "Problème lors de l'impression" (UI text
// 302); the accepting queue takes one job and nothing is said. A job taken, then cancelled,
// aborted or stopped on at the printer is said too, once the printer has failed it, while
// the window goes on.
#include "chart/compute/vurchartengine.h"
#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "images/windows/pictureprint.h"
#include "obslist/windows/schedulerwindow.h"
#include "output/chartprint.h"
#include "output/cupsjobs.h"
#include "output/printersession.h"
#include "output/printtarget.h"
#include "output/printtestsupport.h"
#include "output/windows/pagesetupdialog.h"
#include "output/windows/pagesetupservice.h"
#include "output/wiring/printingservice.h"
#include "planner/windows/plannerwindow.h"
#include "planning/ephemeris/ephemerisprint.h"
#include "support/privatecups.h"
#include "support/servicefixture.h"
#include "support/testsupport.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPrinter>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>

#include <functional>
#include <memory>

using namespace qor;

namespace {

// What a print showed: the UI texts of its messages.
using Shown = std::vector<int>;

class Context : public test::ServiceFixture {
public:
    chart::VurChartEngine chart{
        chart::ChartEngineContext{params, messages, nullptr, instant, site, QString(), workFolder}};
    output::PrintingService printing{context, chart.engine, {}};

    // The UI-text numbers of the boxes shown so far (from the `from`th on), found back from
    // their texts.
    Shown boxes(std::size_t from = 0) const
    {
        Shown out;
        for (std::size_t i = from; i < sink.boxes().size(); ++i) {
            const QString &text = sink.boxes()[i].text;
            out.push_back(text == texts.text(302) ? 302 : text == texts.text(303) ? 303 : -1);
        }
        return out;
    }
    // The page set-up's OK on `queue` once it shows.
    void pageSetupOkOn(const QString &queue)
    {
        QTimer::singleShot(0, [this, queue] {
            output::PageSetupDialog &d = printing.pageSetup().pageSetupDialog();
            auto *printers = d.findChild<QComboBox *>(QStringLiteral("cmbPrinters"));
            printers->setCurrentIndex(printers->findText(queue));
            QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("cmdPaperSizeOk")), Qt::LeftButton);
        });
    }
    // A printer of the program's printer session, as every print path takes one.
    std::unique_ptr<QPrinter> printerOn(const QString &queue)
    {
        output::PrinterSession &session = printing.printers();
        EXPECT_TRUE(session.SelectDefaultPrinter(queue)) << queue.toStdString();
        return session.newPrinter();
    }
    // The boxes once the jobs handed over have ended (the job follower is done), the window's
    // events running meanwhile; false when it was not done within `ms`.
    bool jobsEnded(int ms = 60000)
    {
        QElapsedTimer t;
        t.start();
        while (printing.printers().jobFollower().following() > 0 && t.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::processEvents();
        return printing.printers().jobFollower().following() == 0;
    }
};

struct PathRow {
    const char *name;
    std::function<Shown(Context &, const QString &queue)> print;
};
void PrintTo(const PathRow &row, std::ostream *os) { *os << row.name; }

Shown printChart(Context &c, const QString &queue)
{
    chart::test::TestChart chart{84, 0, 60, 60};
    chart.add(88.79, 7.41, 0, 1, "SAO 113271").Magnitude = 0.5f;
    chart.ready();
    output::PrintChartInput in;
    in.frame = &chart.frame;
    in.pictureWidth = 1920 * 15;
    in.pictureHeight = 1080 * 15;
    output::PrintEnvironment env;
    env.pageSetup = [] { return true; };
    std::unique_ptr<QPrinter> printer = c.printerOn(queue);
    env.printer = [&printer]() -> std::unique_ptr<output::PrintTarget> {
        return std::make_unique<output::PrinterTarget>(*printer, 15, 15);
    };
    Shown shown;
    env.message = [&shown](int t) { shown.push_back(t); };
    output::ChartPrinter printing;
    printing.PrintChart(in, env);
    return shown;
}

Shown printPlannerListing(Context &c, const QString &queue)
{
    planner::PlannerList list;
    planner::PlannerWindow window(list, c.params, c.texts, c.messages);
    window.hooks.printLines = [&c](const QStringList &lines) { c.printing.PrintListing(lines); };
    planner::NewPlannerEntry m42;
    m42.ra = float(83.82 * M_PI / 180);
    m42.de = float(-5.39 * M_PI / 180);
    m42.kind = 12;
    m42.magnitude = 4;
    m42.name = QStringLiteral("NGC 1976");
    window.AddObject(m42);
    c.sink.clear();
    c.pageSetupOkOn(queue);
    QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("cmdPlnrPrint")), Qt::LeftButton);
    return c.boxes();
}

Shown printObservationList(Context &c, const QString &queue)
{
    obslist::ObservationList list;
    obslist::SchedulerWindow window(list, c.params, c.texts, c.messages, c.workFolder);
    window.hooks.printLines = [&c](const QStringList &lines) { c.printing.PrintListing(lines); };
    obslist::ObservationListItem m42;
    m42.Name = QStringLiteral("M 42");
    m42.RightAscension = 1.463;
    m42.Declination = -0.094;
    window.AddToObservationList(m42, -1, 0, -1);
    c.sink.clear();
    c.sink.presetAnswer(core::No); // every item, not only the selected ones
    c.pageSetupOkOn(queue);
    QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("cmdSchedulerPrint")), Qt::LeftButton);
    Shown shown = c.boxes();
    shown.erase(shown.begin()); // the export's question
    return shown;
}

Shown printEphemerisTable(Context &c, const QString &queue)
{
    std::unique_ptr<QPrinter> printer = c.printerOn(queue);
    const QStringList lines = planning::EphemerisTextLines(
        "Soleil\r\nDate et heure TU    AD            DE\r\n2024-01-15 / 00:00:00  19h46m52s  -21\xb0" "07'10\"\r\n");
    const int shown = planning::PrintEphemerisLines(*printer, lines, planning::EphemerisPrintSettings{});
    return shown == 0 ? Shown{} : Shown{shown};
}

Shown printPicture(Context &c, const QString &queue)
{
    std::unique_ptr<QPrinter> printer = c.printerOn(queue);
    output::PrinterTarget target(*printer, 15, 15);
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(qRgb(20, 20, 20));
    const int shown = images::PrintPicture(target, picture, images::PicturePrintSettings{});
    return shown == 0 ? Shown{} : Shown{shown};
}

const PathRow kPaths[] = {
    {"Chart", printChart},
    {"PlannerListing", printPlannerListing},
    {"ObservationListListing", printObservationList},
    {"EphemerisTable", printEphemerisTable},
    // The picture window's and the image atlas's print command both print through it.
    {"Picture", printPicture},
};

// One scheduler for the test program: libcups reads CUPS_SERVER once, at its first use.
class PrintQueues : public ::testing::TestWithParam<PathRow> {
protected:
    static void SetUpTestSuite()
    {
        s_cups = std::make_unique<test::PrivateCups>();
        if (s_cups->skip().isEmpty())
            qputenv("CUPS_SERVER", s_cups->server().toUtf8());
    }
    static void TearDownTestSuite() { s_cups.reset(); }
    static std::unique_ptr<test::PrivateCups> s_cups;
};
std::unique_ptr<test::PrivateCups> PrintQueues::s_cups;

} // namespace

TEST_P(PrintQueues, RefusedOrCancelledJobsAreReported)
{
    test::PrivateCups &cups = *s_cups;
    if (!cups.skip().isEmpty())
        GTEST_SKIP() << cups.skip().toStdString();
    const PathRow &path = GetParam();
    for (const char *queue : {test::kRefusingQueue, test::kCancellingQueue}) {
        SCOPED_TRACE(queue);
        Context c;
        c.params.set(core::StrKey::Printer_default, QLatin1String(queue));
        EXPECT_EQ(path.print(c, QLatin1String(queue)), Shown{302}) << "Problème lors de l'impression";
        for (const QString &job : cups.jobs(QLatin1String(queue), QStringLiteral("not-completed")))
            ADD_FAILURE() << "a job waits in the queue: " << job.toStdString();
    }
    // The accepting queue takes the job, and nothing is said.
    Context c;
    const QString good = QLatin1String(test::kAcceptingQueue);
    c.params.set(core::StrKey::Printer_default, good);
    const qsizetype before = cups.jobs(good).size();
    EXPECT_EQ(path.print(c, good), Shown{});
    EXPECT_EQ(cups.jobs(good).size(), before + 1) << "one job sent";
}

// A queue that takes the job and whose printer then fails it: its backend cancels it, fails
// under the abort-job policy, or stops the printer (the job stays in the stopped queue). The
// print first ends as a print handed over, then says "Problème lors de l'impression" once
// the scheduler tells the job's end; the events ran meanwhile. The accepting queue's job is
// followed to its end and nothing is said.
TEST_P(PrintQueues, JobsThePrinterFailsAfterTheHandOverAreReported)
{
    test::PrivateCups &cups = *s_cups;
    if (!cups.skip().isEmpty())
        GTEST_SKIP() << cups.skip().toStdString();
    const PathRow &path = GetParam();
    for (const char *queue : {test::kCancelledAtPrinterQueue, test::kAbortingQueue, test::kStoppingQueue}) {
        SCOPED_TRACE(queue);
        ASSERT_TRUE(cups.restart(QLatin1String(queue)));
        Context c;
        c.params.set(core::StrKey::Printer_default, QLatin1String(queue));
        int ticks = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
        ticker.start(20);
        // A printer that fails the job before the print has ended (a busy machine lets its
        // backend run first) is said by the print itself, as a refused job is; otherwise
        // once the scheduler tells the job's end. Either way the user is told once.
        const Shown atHandOver = path.print(c, QLatin1String(queue));
        EXPECT_TRUE(atHandOver == Shown{} || atHandOver == Shown{302}) << "the queue took the job";
        const std::size_t handedOver = c.sink.boxes().size();
        const int ticksAtHandOver = ticks;
        ASSERT_TRUE(c.jobsEnded()) << "the job was not followed to its end";
        // Told at the hand-over (by a box, or by the message the print returns to its
        // window) plus the boxes after it.
        const Shown after = c.boxes(handedOver);
        EXPECT_EQ(std::count(atHandOver.begin(), atHandOver.end(), 302) + std::count(after.begin(), after.end(), 302), 1)
            << "Problème lors de l'impression, once";
        if (atHandOver.empty()) {
            EXPECT_GT(ticks, ticksAtHandOver) << "the window waited for the job";
            EXPECT_EQ(c.boxes(handedOver), Shown{302});
            EXPECT_EQ(c.windows.statusLine.m_text, c.texts.text(5)) << "the failure box, then Prêt";
        }
    }
    Context c;
    const QString good = QLatin1String(test::kAcceptingQueue);
    c.params.set(core::StrKey::Printer_default, good);
    EXPECT_EQ(path.print(c, good), Shown{});
    const std::size_t handedOver = c.sink.boxes().size();
    ASSERT_TRUE(c.jobsEnded());
    EXPECT_EQ(c.boxes(handedOver), Shown{});
    EXPECT_EQ(c.windows.statusLine.m_text, c.texts.text(5)) << "Prêt";
}

INSTANTIATE_TEST_SUITE_P(EveryPath, PrintQueues, ::testing::ValuesIn(kPaths),
                         [](const ::testing::TestParamInfo<PathRow> &i) { return std::string(i.param.name); });
