// Printing through a real CUPS scheduler: a private cupsd started by the test on 127.0.0.1
// at a free port, with a temporary ServerRoot and its queues (support/privatecups.h), one of
// them a raw queue whose backend writes each job to a file. Qt's CUPS plug-in reaches it
// through CUPS_SERVER. The queue is listed by
// the printer session, the page set-up's OK stores it and makes it current, and a printed
// chart lands in the queue's file as the PDF document Qt sends.
#include "output/printtestsupport.h"
#include "output/cupsjobs.h"
#include "output/printersession.h"
#include "output/windows/pagesetupservice.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "support/privatecups.h"
#include "support/testsupport.h"

#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <map>

using namespace qor;
using namespace qor::output;
using core::StrKey;

namespace {

constexpr const char *kQueue = qor::test::kAcceptingQueue;
constexpr const char *kRefusing = qor::test::kRefusingQueue;
constexpr const char *kCancelling = qor::test::kCancellingQueue;
constexpr const char *kStopped = qor::test::kStoppedQueue;
using qor::test::PrivateCups;

// One scheduler for the test program: libcups reads CUPS_SERVER once, at its first use.
class Cups : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_cups = std::make_unique<PrivateCups>();
        if (s_cups->skip().isEmpty())
            qputenv("CUPS_SERVER", s_cups->server().toUtf8());
    }
    static void TearDownTestSuite() { s_cups.reset(); }
    static std::unique_ptr<PrivateCups> s_cups;
};
std::unique_ptr<PrivateCups> Cups::s_cups;

} // namespace

TEST_F(Cups, QueueListedAndStoredByOk)
{
    PrivateCups &c = *s_cups;
    if (!c.skip().isEmpty())
        GTEST_SKIP() << c.skip().toStdString();
    PrinterSession session;
    EXPECT_TRUE(session.printerNames().contains(QLatin1String(kQueue))) << session.printerNames().join(',').toStdString();

    core::UiTexts texts = core::UiTexts::fromTsv(QString::fromUtf8(qor::test::readFile(qor::test::sourceDir() + "/resources/ui-texts.tsv")));
    core::ParamStore params;
    PageSetupService service(params, texts, session);
    QTimer::singleShot(0, [&] {
        PageSetupDialog &d = service.pageSetupDialog();
        auto *printers = d.findChild<QComboBox *>(QStringLiteral("cmbPrinters"));
        printers->setCurrentIndex(printers->findText(QLatin1String(kQueue)));
        QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("cmdPaperSizeOk")), Qt::LeftButton);
    });
    EXPECT_TRUE(service.ShowPageSetup(false));
    EXPECT_EQ(params.get(StrKey::Printer_default), QLatin1String(kQueue));
    EXPECT_EQ(session.currentPrinter(), QLatin1String(kQueue));
    EXPECT_EQ(session.newPrinter()->printerName(), QLatin1String(kQueue));
}

namespace {

// The chart of the tests printed on a queue through the printer session's printer.
struct QueuePrint {
    PrintOutcome outcome = PrintOutcome::Cancelled;
    std::vector<int> messages, statuses;
};
QueuePrint printOn(const QString &queue)
{
    PrinterSession session;
    QueuePrint r;
    if (!session.SelectDefaultPrinter(queue)) {
        ADD_FAILURE() << "no queue " << queue.toStdString();
        return r;
    }
    chart::test::TestChart chart{84, 0, 60, 60};
    chart.add(88.79, 7.41, 0, 1, "SAO 113271").Magnitude = 0.5f;
    chart.ready();
    PrintChartInput in;
    in.frame = &chart.frame;
    in.pictureWidth = 1920 * 15;
    in.pictureHeight = 1080 * 15;
    in.dateCaption = QStringLiteral("15/01/2024 21:00:00 TU");
    PrintEnvironment env;
    env.pageSetup = [] { return true; };
    std::unique_ptr<QPrinter> printer = session.newPrinter();
    env.printer = [&printer]() -> std::unique_ptr<PrintTarget> {
        return std::make_unique<PrinterTarget>(*printer, 15, 15);
    };
    env.message = [&r](int t) { r.messages.push_back(t); };
    env.status = [&r](std::int16_t code) { r.statuses.push_back(code); };
    ChartPrinter printing;
    r.outcome = printing.PrintChart(in, env);
    return r;
}

} // namespace

TEST_F(Cups, PrintedChartLandsAsPdf)
{
    PrivateCups &c = *s_cups;
    if (!c.skip().isEmpty())
        GTEST_SKIP() << c.skip().toStdString();
    QFile::remove(c.output());
    const QueuePrint r = printOn(QLatin1String(kQueue));
    ASSERT_EQ(r.outcome, PrintOutcome::Printed);
    EXPECT_TRUE(r.messages.empty());

    // The scheduler hands the job to the queue's backend, which writes it whole.
    const QDeadlineTimer deadline(30000);
    while (!QFileInfo::exists(c.output()) && !deadline.hasExpired())
        QTest::qWait(100);
    ASSERT_TRUE(QFileInfo::exists(c.output())) << "the job in the queue's file";
    const QByteArray job = qor::test::readFile(c.output());
    EXPECT_TRUE(job.startsWith("%PDF-")) << job.left(16).toStdString();
    if (!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {c.output(), QStringLiteral("-")});
        ASSERT_TRUE(text.waitForFinished(30000));
        EXPECT_TRUE(QString::fromUtf8(text.readAllStandardOutput()).contains(QStringLiteral("15/01/2024")))
            << "the date box of the printed page";
    }
}

// A queue that refuses jobs, and one whose scheduler cancels the job it made: the print ends
// with "Problème lors de l'impression" (UI text 302, the failure of the document's end), then
// "Prêt"; no job waits in the queue.
TEST_F(Cups, ARefusingOrCancellingQueueReportsTheFailedPrint)
{
    PrivateCups &c = *s_cups;
    if (!c.skip().isEmpty())
        GTEST_SKIP() << c.skip().toStdString();
    for (const char *queue : {kRefusing, kCancelling}) {
        SCOPED_TRACE(queue);
        const QueuePrint r = printOn(QLatin1String(queue));
        EXPECT_EQ(r.outcome, PrintOutcome::Failed);
        EXPECT_EQ(r.messages, std::vector<int>{302});
        ASSERT_FALSE(r.statuses.empty());
        EXPECT_EQ(r.statuses.back(), 1) << "Prêt";
        for (const QString &job : c.jobs(QLatin1String(queue), QStringLiteral("not-completed")))
            ADD_FAILURE() << "a job left in the queue: " << job.toStdString();
    }

    // The same print on the accepting queue goes through: the check leaves good prints alone.
    const QueuePrint good = printOn(QLatin1String(kQueue));
    EXPECT_EQ(good.outcome, PrintOutcome::Printed);
    EXPECT_TRUE(good.messages.empty());
}

// A stopped queue still takes the job and keeps it until it starts again: nothing is lost,
// the print is reported done.
TEST_F(Cups, AStoppedQueueKeepsTheJob)
{
    PrivateCups &c = *s_cups;
    if (!c.skip().isEmpty())
        GTEST_SKIP() << c.skip().toStdString();
    const int before = int(c.jobs(QLatin1String(kStopped)).size());
    const QueuePrint r = printOn(QLatin1String(kStopped));
    EXPECT_EQ(r.outcome, PrintOutcome::Printed);
    EXPECT_TRUE(r.messages.empty());
    EXPECT_EQ(int(c.jobs(QLatin1String(kStopped)).size()), before + 1) << "the job waits in the queue";
    EXPECT_FALSE(QFileInfo::exists(c.output(QStringLiteral("stopped.pdf")))) << "and is not printed yet";
}

// A job waiting in a queue stopped before it came (never sent to its printer) is no failure:
// its follower says nothing of it and gives it up at its bound. A job whose printer stopped
// on it is a failure; a job printed is told printed.
TEST_F(Cups, TheFollowerTellsAStopOnTheJobFromAQueueStoppedBefore)
{
    PrivateCups &c = *s_cups;
    if (!c.skip().isEmpty())
        GTEST_SKIP() << c.skip().toStdString();
    PrinterSession session;
    PrintJobFollower &follower = session.jobFollower();
    follower.bound = std::chrono::seconds(3);
    std::map<QString, QString> outcome;
    follower.ended = [&outcome](const CupsJob &job, bool printed) {
        outcome[job.queue] = printed ? QStringLiteral("printed") : QStringLiteral("failed");
    };
    follower.givenUp = [&outcome](const CupsJob &job) { outcome[job.queue] = QStringLiteral("given up"); };
    ASSERT_TRUE(c.restart(QLatin1String(qor::test::kStoppingQueue)));
    for (const char *queue : {kStopped, qor::test::kStoppingQueue, kQueue}) {
        ASSERT_TRUE(session.SelectDefaultPrinter(QLatin1String(queue)));
        std::unique_ptr<QPrinter> printer = session.newPrinter();
        QPainter painter;
        ASSERT_TRUE(painter.begin(printer.get()));
        painter.drawText(QPointF(100, 100), QStringLiteral("Qor"));
        ASSERT_TRUE(EndPrinterDocument(*printer, [&painter] { return painter.end(); })) << queue;
    }
    const QDeadlineTimer deadline(60000);
    while (follower.following() > 0 && !deadline.hasExpired())
        QTest::qWait(50);
    QTest::qWait(50);
    EXPECT_EQ(outcome[QLatin1String(kStopped)], QStringLiteral("given up"));
    EXPECT_EQ(outcome[QLatin1String(qor::test::kStoppingQueue)], QStringLiteral("failed"));
    EXPECT_EQ(outcome[QLatin1String(kQueue)], QStringLiteral("printed"));
}
