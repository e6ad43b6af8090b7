// The program asked to end while work waits with the window's events running: an import of an
// element file (650,000 MPCORB records read off the window's thread), a web or FTP import held
// by a server that takes the connection and never answers, the automatic download and the
// batch update held the same way, and the import dialog left open over the element window
// (a modal dialog of a window the exit unloads, one level or two). Each is ended by "quit;" on
// the command socket and by SIGTERM. The program ends as File > Quitter does: exit code 0,
// the question about the unsaved element edits asked once, the session's settings and the
// dialog's last source written to qor.ini, no scratch file (vur.act, vur.aci, vur.acu) left
// behind.
//
// The program runs in a child process (this test program under a filter, which runs the
// start-up and the event loop as the program's main does, on Qt's own boxes), on the offscreen
// platform. The child says on its standard output when the case's wait is under way; the test
// then sends the request or the signal.
#include "app/application.h"
#include "app/mainwindow.h"
#include "app/services.h"
#include "core/settings/paramstore.h"
#include "elements/acrepository.h"
#include "elements/wiring/elementdatabase.h"
#include "support/childsteps.h"
#include "support/clickable.h"
#include "support/killedwrite.h"
#include "support/mpcorblines.h"
#include "support/muteserver.h"
#include "support/socketrequest.h"
#include "support/testsupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>

using namespace qor;

namespace {

constexpr const char *kCaseVariable = "QOR_EXITWAIT_CASE";
constexpr const char *kFolderVariable = "QOR_EXITWAIT_FOLDER";
constexpr const char *kSourceVariable = "QOR_EXITWAIT_SOURCE";

enum class Wait { FileImport, WebImport, FtpImport, AutomaticDownload, BatchUpdate, ImportDialogOpen, RecentListOverImport };

struct Case {
    const char *name;
    Wait wait;
    // The line of qor.ini the session leaves (the dialog's last source), "" for none.
    const char *writtenKey;
};

const Case kCases[] = {
    {"FileImport", Wait::FileImport, "Ac_imp_a_file="},
    {"WebImport", Wait::WebImport, "Ac_imp_a_url="},
    {"FtpImport", Wait::FtpImport, "Ac_imp_a_ftp_server="},
    {"AutomaticDownload", Wait::AutomaticDownload, ""},
    {"BatchUpdate", Wait::BatchUpdate, ""},
    {"ImportDialogOpen", Wait::ImportDialogOpen, ""},
    {"RecentListOverImport", Wait::RecentListOverImport, ""},
};

const Case *caseNamed(const QString &name)
{
    for (const Case &c : kCases)
        if (name == QLatin1String(c.name))
            return &c;
    return nullptr;
}

void say(const QString &line) { test::SayStep(line); }

template <typename T>
T *child(QWidget *in, const char *name)
{
    return in ? in->findChild<T *>(QString::fromLatin1(name)) : nullptr;
}

void click(QWidget *in, const char *name)
{
    if (auto *b = child<QAbstractButton>(in, name))
        QTest::mouseClick(b, Qt::LeftButton);
    else
        say(QStringLiteral("MISSING ") + QLatin1String(name));
}

QWidget *shownWindow(const char *name)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == QLatin1String(name))
            return w;
    return nullptr;
}

// MPCORB records of numbered asteroids, each its own designation.
void writeMpcorb(const QString &path, int count) { test::writeFile(path, test::MpcorbLines(count)); }

} // namespace

// The child: the program as its main runs it, the case's wait begun through the windows, the
// lines the parent reads on standard output.
TEST(ExitInsideWaitChild, RunsTheProgram)
{
    const Case *c = caseNamed(qEnvironmentVariable(kCaseVariable));
    if (!c)
        GTEST_SKIP() << "runs only as the child of ExitInsideAWait";
    const QString source = qEnvironmentVariable(kSourceVariable);
    app::AppEnvironment env;
    env.programFolder = env.workFolder = env.documentsFolder = qEnvironmentVariable(kFolderVariable);
    app::Application qor({QStringLiteral("qor")}, nullptr, env);
    qor.onUnload = [] { QCoreApplication::quit(); };
    // The loop-back peer is the network, whatever the machine says of its connection.
    qor.hooks.internetConnected = [] { return true; };
    enum Step { Start, Opened, Filled, Ready } step = Start;
    bool told = false;
    int questions = 0;
    QPointer<QWidget> waiting;
    QTimer watch;
    const auto level = [] { return QThread::currentThread()->loopLevel(); };
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        // The exit's question about the element database: answered No, as a user who does not
        // keep the edits.
        if (auto *box = qobject_cast<QMessageBox *>(modal);
            box && box->windowTitle() == qor.texts().text(757) && test::Clickable(box->button(QMessageBox::No))) {
            ++questions;
            say(QStringLiteral("QUESTION %1").arg(questions));
            QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
            return;
        }
        switch (step) {
        case Start: {
            // The running program's own loop, no window waiting: the element window, an edit
            // not saved, a setting of the session, then the case's window.
            if (level() != 1 || modal || !qor.mainWindow() || !qor.mainWindow()->isVisible() || qor.exiting())
                return;
            step = Opened;
            QTimer::singleShot(0, [&qor, c] {
                elements::ElementDatabaseService &db = qor.services()->elementDatabase();
                db.openers.elementWindow();
                db.repository().HasChanged = true;
                qor.params().set(core::IntKey::Saveparam_msg, 0);
                QWidget *window = shownWindow("fmToolAC");
                switch (c->wait) {
                case Wait::AutomaticDownload: click(window, "cmdAutoImport"); break;
                case Wait::BatchUpdate: db.openers.batchUpdate(); break;
                default: click(window, "cmdACimport"); break;
                }
            });
            return;
        }
        case Opened: {
            QWidget *dialog = c->wait == Wait::AutomaticDownload ? shownWindow("fmToolACautoImport")
                              : c->wait == Wait::BatchUpdate     ? shownWindow("fmToolACupdate")
                                                                 : shownWindow("fmToolACimport");
            if (!dialog)
                return;
            waiting = dialog;
            step = Filled;
            // Clicked from an event of its own: the wait runs inside that click.
            QTimer::singleShot(0, [dialog, c, source] {
                switch (c->wait) {
                case Wait::FileImport:
                    click(dialog, "optAorC0");
                    click(dialog, "optImportSource0");
                    child<QLineEdit>(dialog, "txtFile")->setText(source);
                    if (auto *format = child<QComboBox>(dialog, "cmbFormat"))
                        format->setCurrentIndex(format->findData(546));
                    click(dialog, "cmdOk");
                    break;
                case Wait::WebImport:
                    click(dialog, "optAorC0");
                    click(dialog, "optImportSource1");
                    child<QLineEdit>(dialog, "txtUrl")->setText(source + QStringLiteral("/MPCORB.DAT"));
                    click(dialog, "cmdOk");
                    break;
                case Wait::FtpImport:
                    click(dialog, "optAorC0");
                    click(dialog, "optImportSource2");
                    child<QLineEdit>(dialog, "txtFtpServer")->setText(source);
                    child<QLineEdit>(dialog, "txtFtpFile")->setText(QStringLiteral("MPCORB.DAT"));
                    click(dialog, "cmdOk");
                    break;
                case Wait::AutomaticDownload:
                    for (QCheckBox *b : dialog->findChildren<QCheckBox *>())
                        b->setChecked(b->objectName() == QLatin1String("chkCometMPC"));
                    click(dialog, "cmdUpdate");
                    break;
                case Wait::BatchUpdate:
                    for (QCheckBox *b : dialog->findChildren<QCheckBox *>())
                        b->setChecked(b->objectName() == QLatin1String("chkSelect7"));
                    child<QLineEdit>(dialog, "txtOutputDir")->setText(qEnvironmentVariable(kFolderVariable));
                    child<QLineEdit>(dialog, "txtComObs")->setText(source + QStringLiteral("/comets.txt"));
                    click(dialog, "cmdUpdate");
                    break;
                case Wait::ImportDialogOpen: break;
                case Wait::RecentListOverImport:
                    click(dialog, "optAorC0");
                    click(dialog, "optImportSource1");
                    click(dialog, "cmdRecentURLs");
                    break;
                }
            });
            return;
        }
        case Filled: {
            // The case's wait under way: the import's reading or transfer (OK greyed, a loop
            // inside the dialog's), the download's transfer (Cancel usable), a dialog over
            // the dialog.
            bool under = false;
            switch (c->wait) {
            case Wait::FileImport:
            case Wait::WebImport:
            case Wait::FtpImport: {
                auto *ok = child<QPushButton>(waiting, "cmdOk");
                under = ok && !ok->isEnabled() && level() >= 3;
                break;
            }
            case Wait::AutomaticDownload:
            case Wait::BatchUpdate: {
                auto *cancel = child<QPushButton>(waiting, "cmdCancelTransfer");
                under = cancel && cancel->isEnabled() && level() >= 2;
                break;
            }
            case Wait::ImportDialogOpen: under = waiting && waiting->isVisible() && level() == 2; break;
            case Wait::RecentListOverImport: under = modal && modal != waiting && level() == 3; break;
            }
            if (under) {
                step = Ready;
                say(QStringLiteral("READY %1").arg(level()));
            }
            return;
        }
        case Ready:
            // The exit arrived while the reading still ran: its dialog was closed meanwhile.
            if (!told && c->wait == Wait::FileImport && waiting && !waiting->isVisible() && level() >= 3) {
                told = true;
                say(QStringLiteral("ASKED INSIDE THE WAIT"));
            }
            return;
        }
    });
    watch.start(20);
    const int code = qor.run();
    say(QStringLiteral("ENDED %1").arg(code));
}

namespace {

enum class Way { SocketQuit, Sigterm };

// The rows' names in the test's messages (found through the row's own types).
[[maybe_unused]] void PrintTo(const std::tuple<Way, Case> &row, std::ostream *os)
{
    *os << (std::get<0>(row) == Way::SocketQuit ? "quit;" : "SIGTERM") << " during " << std::get<1>(row).name;
}

class ExitInsideAWait : public ::testing::TestWithParam<std::tuple<Way, Case>> {};

} // namespace

TEST_P(ExitInsideAWait, EndsAsTheFileMenuDoes)
{
    const auto &[way, c] = GetParam();
    if (!QFileInfo::exists(test::dataDir() + QStringLiteral("/vur.b98")))
        GTEST_SKIP() << "no catalogue data in " << test::dataDir().toStdString();
    QTemporaryDir dir, sources;
    ASSERT_TRUE(dir.isValid() && sources.isValid());
    // A command socket of the child's own: test programs run side by side.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    // A server that takes every connection and never answers (web, FTP, HTTPS alike).
    test::MuteServer mute;
    ASSERT_GT(mute.port, 0);
    const QString server = QStringLiteral("127.0.0.1:%1").arg(mute.port);
    QString source;
    switch (c.wait) {
    case Wait::FileImport:
        source = sources.filePath(QStringLiteral("MPCORB.DAT"));
        writeMpcorb(source, 650000);
        break;
    case Wait::WebImport:
    case Wait::BatchUpdate: source = QStringLiteral("http://") + server; break;
    case Wait::FtpImport: source = server; break;
    default: break;
    }
    const QString ini = dir.filePath(QStringLiteral("qor.ini"));
    test::writeFile(ini, QStringLiteral("[qor]\r\nCatalog_path=%1\r\nCommand_socket_port=%2\r\n"
                                        "Display_welcome_window=0\r\nSaveparam_msg=1\r\n"
                                        "Oe_path_astbrgt=http://%3/iau/lists/Bright.html\r\n")
                             .arg(test::dataDir())
                             .arg(port)
                             .arg(server)
                             .toUtf8());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QLatin1String(kCaseVariable), QLatin1String(c.name));
    env.insert(QLatin1String(kFolderVariable), dir.path());
    env.insert(QLatin1String(kSourceVariable), source);
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=ExitInsideWaitChild.RunsTheProgram")});
    ASSERT_TRUE(child.waitForStarted(10000));
    QString output;
    const auto readUntil = [&](const QString &line, int ms) { return test::ReadStepsUntil(child, output, line, ms); };
    // Bounds for a loaded machine, not measures of its speed.
    ASSERT_TRUE(readUntil(QStringLiteral("READY"), 180000)) << "the case's wait never began:\n" << output.toStdString();
    if (way == Way::SocketQuit)
        EXPECT_EQ(test::SocketRequest(port, "quit;"), QByteArray("OK\r\n"));
    else
        ::kill(pid_t(child.processId()), SIGTERM);
    const bool ended = readUntil(QStringLiteral("ENDED"), 120000) && child.waitForFinished(30000);
    if (!ended) {
        child.kill();
        child.waitForFinished(5000);
    }
    output += QString::fromUtf8(child.readAllStandardOutput());
    ASSERT_TRUE(ended) << "the program still runs:\n" << output.toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << "ended by a signal:\n" << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("ENDED 0"))) << output.toStdString();
    if (c.wait == Wait::FileImport) {
        EXPECT_TRUE(output.contains(QStringLiteral("ASKED INSIDE THE WAIT"))) << "the reading ended first:\n"
                                                                             << output.toStdString();
    }
    EXPECT_TRUE(output.contains(QStringLiteral("QUESTION 1")) && !output.contains(QStringLiteral("QUESTION 2")))
        << "the unsaved element edits are asked about once:\n"
        << output.toStdString();
    const QByteArray written = test::readFile(ini);
    EXPECT_TRUE(written.contains("Saveparam_msg=0")) << "the session's settings were not written";
    if (*c.writtenKey) {
        EXPECT_TRUE(written.contains(c.writtenKey)) << written.left(400).toStdString();
    }
    for (const char *scratch : {"vur.act", "vur.aci", "vur.acu"})
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QLatin1String(scratch)))) << scratch << " left behind";
    EXPECT_TRUE(test::WriterTemporaries(dir.path()).isEmpty()) << test::WriterTemporaries(dir.path()).join(u' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(EveryWait, ExitInsideAWait,
                         ::testing::Combine(::testing::Values(Way::SocketQuit, Way::Sigterm), ::testing::ValuesIn(kCases)),
                         [](const ::testing::TestParamInfo<std::tuple<Way, Case>> &i) {
                             return std::string(std::get<0>(i.param) == Way::SocketQuit ? "Quit" : "Sigterm") + "_"
                                    + std::get<1>(i.param).name;
                         });
