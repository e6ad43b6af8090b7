#pragma once
// A private CUPS scheduler for the printing tests: cupsd started on 127.0.0.1 at a free port,
// with a temporary ServerRoot, reached through CUPS_SERVER (which libcups reads once, at its
// first use in the process: a test program sets it before any printer is made). Its queues:
//   QorTest        takes every job; its backend writes the job to out/job.pdf
//   QorRefusing    refuses jobs (cupsreject): the submit fails
//   QorCancelling  a driver that takes no document the program sends: the scheduler creates
//                  the job, refuses its document and the job ends cancelled
//   QorStopped     stopped (cupsdisable): takes the jobs and keeps them until it starts again
// and three queues that take the job, whose backend then fails it at the printer:
//   QorCancelledAtPrinter  the backend cancels the job ("Job canceled at printer")
//   QorAborting            the backend fails under printer-error-policy=abort-job ("Job
//                          aborted due to backend errors")
//   QorStopping            the backend stops the printer: the job stays, the queue stops
#include "support/testsupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <utility>

namespace qor::test {

inline constexpr const char *kAcceptingQueue = "QorTest";
inline constexpr const char *kRefusingQueue = "QorRefusing";
inline constexpr const char *kCancellingQueue = "QorCancelling";
inline constexpr const char *kStoppedQueue = "QorStopped";
inline constexpr const char *kCancelledAtPrinterQueue = "QorCancelledAtPrinter";
inline constexpr const char *kAbortingQueue = "QorAborting";
inline constexpr const char *kStoppingQueue = "QorStopping";

class PrivateCups {
public:
    PrivateCups()
    {
        const QString cupsd = QStringLiteral("/usr/sbin/cupsd");
        const QString lpadmin = QStandardPaths::findExecutable(QStringLiteral("lpadmin"), {QStringLiteral("/usr/sbin")});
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
        writeFile(root + QStringLiteral("/cupsd.conf"),
                  QStringLiteral("Listen 127.0.0.1:%1\nLogLevel warn\nServerName 127.0.0.1\nWebInterface No\n"
                                 "Browsing Off\nDefaultAuthType None\n"
                                 "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                 "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
                                 "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n")
                      .arg(m_port)
                      .toUtf8());
        writeFile(root + QStringLiteral("/cups-files.conf"),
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
        writeFile(backend, "#!/bin/sh\n"
                           "if [ $# -eq 0 ]; then echo 'file qorpdf \"Unknown\" \"Qor test file\"'; exit 0; fi\n"
                           "out=\"${DEVICE_URI#qorpdf:}\"\n"
                           "if [ -n \"$6\" ]; then cat \"$6\" > \"$out.part\"; else cat > \"$out.part\"; fi\n"
                           "mv \"$out.part\" \"$out\"\n");
        QFile::setPermissions(backend, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // A backend that takes the whole job, then ends with the status its device names
        // ("qorfail:5"): 1 failed, 4 stop the printer, 5 cancel the job (CUPS's backend codes).
        const QString failing = root + QStringLiteral("/bin/backend/qorfail");
        writeFile(failing, "#!/bin/sh\n"
                           "if [ $# -eq 0 ]; then echo 'file qorfail \"Unknown\" \"Qor failing printer\"'; exit 0; fi\n"
                           "if [ -n \"$6\" ]; then cat \"$6\" > /dev/null; else cat > /dev/null; fi\n"
                           "exit \"${DEVICE_URI#qorfail:}\"\n");
        QFile::setPermissions(failing, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // A driver whose only input is a type nothing converts to: a PDF document is refused
        // after the job was created, and the job is cancelled.
        const QString ppd = root + QStringLiteral("/nothing.ppd");
        writeFile(ppd, "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n"
                       "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n*PCFileName: \"QORNONE.PPD\"\n"
                       "*Manufacturer: \"Qor\"\n*Product: \"(Qor test)\"\n*ModelName: \"Qor test\"\n"
                       "*ShortNickName: \"Qor test\"\n*NickName: \"Qor test\"\n*PSVersion: \"(3010.000) 0\"\n"
                       "*LanguageLevel: \"3\"\n*ColorDevice: False\n*DefaultColorSpace: Gray\n*FileSystem: False\n"
                       "*Throughput: \"1\"\n*LandscapeOrientation: Plus90\n*TTRasterizer: Type42\n"
                       "*cupsFilter2: \"application/vnd.qor-nothing application/vnd.cups-raw 0 -\"\n"
                       "*OpenUI *PageSize: PickOne\n*DefaultPageSize: A4\n*PageSize A4/A4: \"\"\n"
                       "*CloseUI: *PageSize\n*DefaultImageableArea: A4\n*ImageableArea A4/A4: \"0 0 595 842\"\n"
                       "*DefaultPaperDimension: A4\n*PaperDimension A4/A4: \"595 842\"\n");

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
        const struct {
            const char *queue, *file, *state;
            bool driver;
            const char *failure = nullptr; // the failing backend's status, with its error policy
            const char *policy = nullptr;
        } queues[] = {{kAcceptingQueue, "job.pdf", nullptr, false},
                      {kRefusingQueue, "refused.pdf", "cupsreject", false},
                      {kCancellingQueue, "cancelled.pdf", nullptr, true},
                      {kStoppedQueue, "stopped.pdf", "cupsdisable", false},
                      {kCancelledAtPrinterQueue, nullptr, nullptr, false, "5"},
                      {kAbortingQueue, nullptr, nullptr, false, "1", "abort-job"},
                      {kStoppingQueue, nullptr, nullptr, false, "4"}};
        for (const auto &q : queues) {
            QProcess admin;
            QStringList arguments{QStringLiteral("-h"), server(), QStringLiteral("-p"), QLatin1String(q.queue),
                                  QStringLiteral("-E"), QStringLiteral("-v"),
                                  q.failure ? QStringLiteral("qorfail:") + QLatin1String(q.failure)
                                            : QStringLiteral("qorpdf:") + output(QLatin1String(q.file)),
                                  q.driver ? QStringLiteral("-P") : QStringLiteral("-m"),
                                  q.driver ? ppd : QStringLiteral("raw")};
            if (q.policy)
                arguments << QStringLiteral("-o") << QStringLiteral("printer-error-policy=") + QLatin1String(q.policy);
            admin.start(lpadmin, arguments);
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
    PrivateCups(const PrivateCups &) = delete;
    PrivateCups &operator=(const PrivateCups &) = delete;

    // Why the scheduler could not be had (the test is then skipped); empty when it runs.
    QString skip() const { return m_skip; }
    QString server() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }
    QString output(const QString &file = QStringLiteral("job.pdf")) const
    {
        return m_dir.filePath(QStringLiteral("out/") + file);
    }
    // Starts a queue again with no job in it (a queue its backend stopped).
    bool restart(const QString &queue) const
    {
        for (const auto &[tool, arguments] :
             {std::pair{QStringLiteral("cancel"), QStringList{QStringLiteral("-a"), QStringLiteral("-h"), server(), queue}},
              std::pair{QStringLiteral("cupsenable"), QStringList{QStringLiteral("-h"), server(), queue}}}) {
            const QString program =
                QStandardPaths::findExecutable(tool, {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")});
            QProcess p;
            p.start(program, arguments);
            if (program.isEmpty() || !p.waitForFinished(15000) || p.exitCode() != 0)
                return false;
        }
        return true;
    }
    // The jobs the scheduler lists for a queue (lpstat), one line each: every job it knows of
    // ("all") or those not ended yet ("not-completed").
    QStringList jobs(const QString &queue, const QString &which = QStringLiteral("all")) const
    {
        QProcess p;
        p.start(QStringLiteral("lpstat"), {QStringLiteral("-h"), server(), QStringLiteral("-W"), which,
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

} // namespace qor::test
