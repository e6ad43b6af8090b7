// Printing through a real CUPS scheduler: a private cupsd started by the test on 127.0.0.1
// at a free port, with a temporary ServerRoot and one raw queue whose backend writes each
// job to a file. Qt's CUPS plug-in reaches it through CUPS_SERVER. The queue is listed by
// the printer session, the page set-up's OK stores it and makes it current, and a printed
// chart lands in the queue's file as the PDF document Qt sends.
#include "output/printtestsupport.h"
#include "output/printersession.h"
#include "output/windows/pagesetupservice.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "support/testsupport.h"

#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

using namespace qor;
using namespace qor::output;
using core::StrKey;

namespace {

constexpr const char *kQueue = "QorTest";
constexpr const char *kRefusing = "QorRefusing";
constexpr const char *kStopped = "QorStopped";

class PrivateCups {
public:
    PrivateCups()
    {
        const QString cupsd = QStringLiteral("/usr/sbin/cupsd");
        const QString lpadmin = QStandardPaths::findExecutable(QStringLiteral("lpadmin"));
        if (!QFileInfo::exists(cupsd) || lpadmin.isEmpty() || !m_dir.isValid()) {
            m_skip = QStringLiteral("cups-daemon or cups-client missing");
            return;
        }
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        m_port = probe.serverPort();
        probe.close();
        const QString root = m_dir.path();
        for (const char *sub : {"spool", "tmp", "cache", "state", "out", "ppd", "bin/backend"})
            QDir(root).mkpath(QString::fromLatin1(sub));
        QFile::setPermissions(root + QStringLiteral("/out"), QFileDevice::Permissions(0x7777));
        QFile::setPermissions(root + QStringLiteral("/tmp"), QFileDevice::Permissions(0x7777));
        qor::test::writeFile(root + QStringLiteral("/cupsd.conf"),
                        QStringLiteral("Listen 127.0.0.1:%1\nLogLevel warn\nServerName 127.0.0.1\nWebInterface No\n"
                                       "Browsing Off\nDefaultAuthType None\n"
                                       "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                       "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
                                       "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n")
                            .arg(m_port)
                            .toUtf8());
        qor::test::writeFile(root + QStringLiteral("/cups-files.conf"),
                        QStringLiteral("ServerRoot %1\nRequestRoot %1/spool\nTempDir %1/tmp\nCacheDir %1/cache\n"
                                       "StateDir %1/state\nErrorLog %1/error_log\nAccessLog %1/access_log\n"
                                       "PageLog %1/page_log\nServerBin %1/bin\nFileDevice Yes\nSystemGroup root\n"
                                       "Sandboxing Relaxed\n")
                            .arg(root)
                            .toUtf8());
        // The scheduler's own helpers, and a backend that writes the job to the queue's file
        // (a raw queue on a file: device sends nothing since CUPS 2.4).
        for (const char *helper : {"daemon", "filter", "notifier"})
            QFile::link(QStringLiteral("/usr/lib/cups/") + QLatin1String(helper),
                        root + QStringLiteral("/bin/") + QLatin1String(helper));
        const QString backend = root + QStringLiteral("/bin/backend/qorpdf");
        qor::test::writeFile(backend, "#!/bin/sh\n"
                                 "if [ $# -eq 0 ]; then echo 'file qorpdf \"Unknown\" \"Qor test file\"'; exit 0; fi\n"
                                 "out=\"${DEVICE_URI#qorpdf:}\"\n"
                                 "if [ -n \"$6\" ]; then cat \"$6\" > \"$out.part\"; else cat > \"$out.part\"; fi\n"
                                 "mv \"$out.part\" \"$out\"\n");
        QFile::setPermissions(backend, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        m_cupsd.setProcessChannelMode(QProcess::MergedChannels);
        m_cupsd.start(cupsd, {QStringLiteral("-f"), QStringLiteral("-c"), root + QStringLiteral("/cupsd.conf"),
                              QStringLiteral("-s"), root + QStringLiteral("/cups-files.conf")});
        if (!m_cupsd.waitForStarted(5000)) {
            m_skip = QStringLiteral("cupsd does not start");
            return;
        }
        if (!waitForPort()) {
            m_skip = QStringLiteral("cupsd does not listen: ") + QString::fromUtf8(m_cupsd.readAll());
            return;
        }
        // The test queue; one that refuses jobs (cupsreject); one stopped (cupsdisable) that
        // still takes them and keeps them until it starts again.
        const struct {
            const char *queue, *file, *state;
        } queues[] = {{kQueue, "job.pdf", nullptr},
                      {kRefusing, "refused.pdf", "cupsreject"},
                      {kStopped, "stopped.pdf", "cupsdisable"}};
        for (const auto &q : queues) {
            QProcess admin;
            admin.start(lpadmin, {QStringLiteral("-h"), server(), QStringLiteral("-p"), QLatin1String(q.queue),
                                  QStringLiteral("-E"), QStringLiteral("-v"),
                                  QStringLiteral("qorpdf:") + output(QLatin1String(q.file)), QStringLiteral("-m"),
                                  QStringLiteral("raw")});
            if (!admin.waitForFinished(15000) || admin.exitCode() != 0) {
                m_skip = QStringLiteral("lpadmin failed: ") + QString::fromUtf8(admin.readAllStandardError());
                return;
            }
            if (!q.state)
                continue;
            const QString tool = QStandardPaths::findExecutable(QLatin1String(q.state),
                                                                {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")});
            QProcess state;
            state.start(tool, {QStringLiteral("-h"), server(), QLatin1String(q.queue)});
            if (tool.isEmpty() || !state.waitForFinished(15000) || state.exitCode() != 0) {
                m_skip = QLatin1String(q.state) + QStringLiteral(" failed: ") + QString::fromUtf8(state.readAllStandardError());
                return;
            }
        }
    }
    ~PrivateCups()
    {
        if (m_cupsd.state() != QProcess::NotRunning) {
            m_cupsd.terminate();
            if (!m_cupsd.waitForFinished(5000))
                m_cupsd.kill();
            m_cupsd.waitForFinished(2000);
        }
    }
    QString skip() const { return m_skip; }
    QString server() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }
    QString output(const QString &file = QStringLiteral("job.pdf")) const { return m_dir.filePath(QStringLiteral("out/") + file); }
    // The jobs the scheduler lists for a queue (lpstat), one line each.
    QStringList jobs(const QString &queue) const
    {
        QProcess p;
        p.start(QStringLiteral("lpstat"), {QStringLiteral("-h"), server(), QStringLiteral("-W"), QStringLiteral("all"),
                                           QStringLiteral("-o"), queue});
        p.waitForFinished(15000);
        return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    bool waitForPort()
    {
        const QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired()) {
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, m_port);
            if (s.waitForConnected(200))
                return true;
            QThread::msleep(100);
        }
        return false;
    }

    QTemporaryDir m_dir;
    QProcess m_cupsd;
    quint16 m_port = 0;
    QString m_skip;
};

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

// A queue that refuses jobs: the print ends with "Problème lors de l'impression" (UI text
// 302, the failure of the document's end), then "Prêt"; the scheduler holds no job.
TEST_F(Cups, ARefusingQueueReportsTheFailedPrint)
{
    PrivateCups &c = *s_cups;
    if (!c.skip().isEmpty())
        GTEST_SKIP() << c.skip().toStdString();
    const QueuePrint r = printOn(QLatin1String(kRefusing));
    EXPECT_EQ(r.outcome, PrintOutcome::Failed);
    EXPECT_EQ(r.messages, std::vector<int>{302});
    ASSERT_FALSE(r.statuses.empty());
    EXPECT_EQ(r.statuses.back(), 1) << "Prêt";
    EXPECT_TRUE(c.jobs(QLatin1String(kRefusing)).isEmpty()) << c.jobs(QLatin1String(kRefusing)).join('\n').toStdString();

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
