// The import dialog's web and FTP sources against loopback servers started by the test: a
// Qor file imported, a 404, an "error" page, a stalled reply cancelled from the dialog, an
// anonymous FTP file; failures touch neither the table nor vur.ac. And the recent sources
// (vur.ref) with their dialog.
#include "elements/windows/importdialog.h"
#include "elements/windows/recentdialog.h"
#include "elements/windows/transferprogress.h"

#include "support/testsupport.h"

#include "elementsenv.h"
#include "elementstestpeers.h"
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <vector>

namespace {

using namespace qor;
using core::IntKey;
using core::StrKey;

const QByteArray QorFile = "QOR-ELEMENTS 1\r\n1;5;Astraea;0;2.57;2.3;0.19;358;141;5.4;2460000;2460000;8.7;0.15;0;0;0;0;3\r\n";

const char *HttpServer = R"(
import http.server, socketserver, sys, time
body = open(sys.argv[1], 'rb').read()
class H(http.server.BaseHTTPRequestHandler):
    def log_message(self, *a): pass
    def do_GET(self):
        if self.path == '/ast.qor':
            self.send_response(200); self.send_header('Content-Length', str(len(body))); self.end_headers()
            self.wfile.write(body)
        elif self.path == '/errorpage':
            page = b'<html>Errors: no such list</html>' + b' ' * 2000
            self.send_response(200); self.send_header('Content-Length', str(len(page))); self.end_headers()
            self.wfile.write(page)
        elif self.path == '/silent':
            time.sleep(30)
        elif self.path == '/pieces':
            self.send_response(200); self.send_header('Content-Length', str(len(body) * 40)); self.end_headers()
            for k in range(40):
                self.wfile.write(body); self.wfile.flush(); time.sleep(0.01)
        elif self.path == '/stall':
            self.send_response(200); self.send_header('Content-Length', '100000'); self.end_headers()
            self.wfile.write(b'x' * 10); self.wfile.flush(); time.sleep(30)
        else:
            self.send_response(404); self.send_header('Content-Length', '9'); self.end_headers(); self.wfile.write(b'not found')
class S(socketserver.ThreadingMixIn, http.server.HTTPServer): daemon_threads = True
s = S(('127.0.0.1', 0), H)
print(s.server_address[1], flush=True)
s.serve_forever()
)";



struct Env : test::ElementsEnv {
    elements::ElementImport import{repo, params, messages, {dir.path(), [] { return 2460000.5; }, {}}};
    std::unique_ptr<elements::ImportDialog> dialog;
    QString storedPassword;
    Env()
    {
        params.set(IntKey::Ac_mem_imp_asteroid, 1);
        params.set(IntKey::Ac_imp_a_url_format, 0); // Qor
        params.set(IntKey::Ac_imp_a_ftp_format, 0);
        elements::ImportDialog::Hooks h;
        h.storePassword = [this](std::int16_t, const QString &p) { storedPassword = p; };
        h.mpcHost = QStringLiteral("https://mpc.example");
        dialog = std::make_unique<elements::ImportDialog>(import, repo, params, messages, dir.path(), std::move(h));
    }
    QLineEdit *box(const char *name) { return dialog->findChild<QLineEdit *>(QString::fromLatin1(name)); }
    // Every text the legend takes, in order.
    QStringList legends;
    void recordLegends()
    {
        QObject::connect(box("txtLegend"), &QLineEdit::textChanged, [this](const QString &t) { legends << t; });
    }
    void web(const QString &url)
    {
        dialog->findChild<QRadioButton *>(QStringLiteral("optImportSource1"))->setChecked(true);
        box("txtUrl")->setText(url);
    }
};

// The test's web server (HttpServer above), ast.qor in a folder of its own.
struct QorWebServer {
    QTemporaryDir served;
    test::PythonServer server{HttpServer, {written()}};
    QString url(const char *path) const { return QStringLiteral("http://127.0.0.1:%1/").arg(server.port) + QLatin1String(path); }

private:
    QString written()
    {
        const QString file = served.filePath(QStringLiteral("ast.qor"));
        test::writeFile(file, QorFile);
        return file;
    }
};

TEST(ImportTransfer, WebSources)
{
    Env env;
    QorWebServer web;
    ASSERT_GT(web.server.port, 0);
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(web.server.port);

    // A 404: UI text 631 with the code, nothing imported, no vur.aci left.
    env.web(base + QStringLiteral("/missing"));
    EXPECT_FALSE(env.dialog->runImport());
    ASSERT_EQ(env.sink.boxes().size(), 1u);
    EXPECT_TRUE(env.sink.boxes()[0].text.startsWith(env.texts.text(631))) << env.sink.boxes()[0].text.toStdString();
    EXPECT_TRUE(env.sink.boxes()[0].text.contains(QStringLiteral("404 : Not Found")));
    EXPECT_EQ(env.repo.ElementCount(), 0);
    EXPECT_FALSE(QFile::exists(env.dir.filePath(QStringLiteral("vur.aci"))));

    // A page saying "Errors": UI text 634.
    env.web(base + QStringLiteral("/errorpage"));
    EXPECT_FALSE(env.dialog->runImport());
    EXPECT_EQ(env.sink.boxes().back().text, env.texts.text(634));
    EXPECT_EQ(env.repo.ElementCount(), 0);

    // The file, with "HTTP" in capitals: imported, the address stored and made recent.
    env.web(QStringLiteral("HTTP://127.0.0.1:%1/ast.qor").arg(web.server.port));
    EXPECT_TRUE(env.dialog->runImport());
    ASSERT_EQ(env.repo.ElementCount(), 1);
    EXPECT_EQ(env.table.record(1).Name.text(), QStringLiteral("Astraea"));
    EXPECT_EQ(env.params.get(IntKey::Ac_imp_a_source), 1);
    EXPECT_EQ(env.params.get(StrKey::Ac_imp_a_url), QStringLiteral("HTTP://127.0.0.1:%1/ast.qor").arg(web.server.port));
    EXPECT_EQ(env.box("txtSize")->text(), QStringLiteral("0 Ko"));
    EXPECT_FALSE(QFile::exists(env.dir.filePath(QStringLiteral("vur.aci"))));
    const auto lists = elements::ReadRecentSources(env.dir.filePath(QStringLiteral("vur.ref")));
    EXPECT_EQ(lists[1][0].value, QStringLiteral("HTTP://127.0.0.1:%1/ast.qor").arg(web.server.port));

    // A stalled reply, cancelled from the dialog while the window keeps running: nothing
    // imported, the address still recorded.
    env.web(base + QStringLiteral("/stall"));
    QTimer::singleShot(300, [&] {
        EXPECT_TRUE(env.dialog->transferActive());
        env.dialog->findChild<QPushButton *>(QStringLiteral("cmdCancel"))->click();
    });
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(env.dialog->runImport());
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(env.repo.ElementCount(), 1);
    EXPECT_EQ(elements::ReadRecentSources(env.dir.filePath(QStringLiteral("vur.ref")))[1][0].value,
              base + QStringLiteral("/stall"));
}

// A web address that is no address, typed into the import dialog and sent with its OK: the
// box says the address is not valid and names it, not to check the Internet connection;
// nothing is sent, nothing imported.
TEST(ImportTransfer, AnAddressThatIsNoneIsSaidAsSuch)
{
    for (const char *address : {"mpc.example/ast.qor", "htp://mpc.example/ast.qor", "http://"}) {
        SCOPED_TRACE(address);
        Env env;
        env.web(QString::fromLatin1(address));
        env.dialog->show();
        auto *buttons = env.dialog->findChild<QDialogButtonBox *>();
        ASSERT_NE(buttons, nullptr);
        QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
        ASSERT_EQ(env.sink.boxes().size(), 1u);
        const QString said = env.sink.boxes()[0].text;
        EXPECT_TRUE(said.contains(QStringLiteral("« %1 »").arg(QString::fromLatin1(address)))) << said.toStdString();
        EXPECT_FALSE(said.contains(QStringLiteral("connexion Internet"))) << said.toStdString();
        EXPECT_EQ(env.repo.ElementCount(), 0);
    }
}

// The legend follows the connection through each of its stages, in order, from the name
// looked up to the connection closed.
// A peer that is no web server: it accepts, reads the request and closes without a word.
const char *ClosingServer = R"(
import socket
s = socket.socket(); s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(('127.0.0.1', 0)); s.listen(8)
print(s.getsockname()[1], flush=True)
while True:
    c, _ = s.accept()
    c.recv(65536)
    c.close()
)";

// The "Connexion Internet" box of a transfer that failed in the library says what happened
// in French and keeps the library's code; the library's English words never reach it.
TEST(ImportTransfer, AFailedConnectionIsSaidInFrenchWithTheLibrarysCode)
{
    Env env;
    test::PythonServer closing(ClosingServer, {});
    ASSERT_GT(closing.port, 0);
    env.web(QStringLiteral("http://127.0.0.1:%1/ast.qor").arg(closing.port));
    env.dialog->show();
    auto *buttons = env.dialog->findChild<QDialogButtonBox *>();
    ASSERT_NE(buttons, nullptr);
    QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    ASSERT_EQ(env.sink.boxes().size(), 1u);
    const auto &box = env.sink.boxes()[0];
    EXPECT_EQ(box.title, env.texts.text(632));
    const std::string said = box.text.toStdString();
    EXPECT_TRUE(box.text.startsWith(env.texts.text(631))) << said;
    EXPECT_TRUE(box.text.contains(QStringLiteral("sans rien répondre"))) << said;
    EXPECT_TRUE(box.text.contains(QStringLiteral("libcurl 52"))) << said;
    EXPECT_FALSE(box.text.contains(QStringLiteral("Empty reply"), Qt::CaseInsensitive)) << said;
    EXPECT_FALSE(box.text.contains(QStringLiteral("server"), Qt::CaseInsensitive)) << said;
    EXPECT_EQ(env.repo.ElementCount(), 0);
}

TEST(ImportTransfer, TheLegendNamesEachStageOfTheConnection)
{
    Env env;
    QorWebServer web;
    ASSERT_GT(web.server.port, 0);
    env.recordLegends();
    const QStringList &legends = env.legends;
    env.web(web.url("ast.qor"));
    ASSERT_TRUE(env.dialog->runImport());
    qsizetype last = -1;
    for (int text = 618; text <= 627; ++text) {
        const qsizetype at = legends.indexOf(env.texts.text(text), last + 1);
        EXPECT_GT(at, last) << "UI text " << text << " in " << legends.join(QStringLiteral(" | ")).toStdString();
        if (at > last)
            last = at;
    }
}

// A server that takes the request and keeps silent: once the request is out, the legend says
// so ("Requête envoyée à l'ordinateur distant") for as long as the server is silent.
TEST(ImportTransfer, TheLegendSaysTheRequestSentToASilentServer)
{
    Env env;
    QorWebServer web;
    ASSERT_GT(web.server.port, 0);
    QStringList legends;
    const QString sent = QStringLiteral("Requête envoyée à l'ordinateur distant");
    auto *cancel = env.dialog->findChild<QPushButton *>(QStringLiteral("cmdCancel"));
    QObject::connect(env.box("txtLegend"), &QLineEdit::textChanged, [&](const QString &t) {
        legends << t;
        // The request is out: the user gives up on the silent server.
        if (t == sent)
            QTimer::singleShot(0, cancel, &QPushButton::click);
    });
    // A deadline for a legend that never says it while the server is silent (the stages left
    // are named at once when the transfer ends).
    bool gaveUp = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, cancel, [&] {
        gaveUp = true;
        cancel->click();
    });
    deadline.start(10000);
    env.web(web.url("silent"));
    EXPECT_FALSE(env.dialog->runImport());
    EXPECT_FALSE(gaveUp) << "no legend said the request sent while the server was silent: "
                         << legends.join(QStringLiteral(" | ")).toStdString();
    const qsizetype at = legends.indexOf(sent);
    ASSERT_GE(at, 0) << legends.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(legends.value(at - 1), QStringLiteral("Envoi d'une requête à l'ordinateur distant"));
    EXPECT_EQ(env.repo.ElementCount(), 0);
}

// While the data arrive the legend says the response is being received, up to the response
// received.
TEST(ImportTransfer, TheLegendSaysTheResponseIsReceivedWhileDataArrive)
{
    Env env;
    QorWebServer web;
    ASSERT_GT(web.server.port, 0);
    env.recordLegends();
    const QStringList &legends = env.legends;
    env.web(web.url("pieces"));
    env.dialog->runImport();
    const qsizetype receiving = legends.indexOf(QStringLiteral("Réception de la réponse de l'ordinateur distant..."));
    const qsizetype received = legends.indexOf(QStringLiteral("Réponse de l'ordinateur distant reçue"));
    ASSERT_GE(receiving, 0) << legends.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(received, receiving + 1) << legends.join(QStringLiteral(" | ")).toStdString();
}

// The batch update's and the automatic import's downloads name the same stages: the request
// sent to a silent server, the response being received while data arrive.
TEST(ImportTransfer, TheUpdateWindowsLegendsFollowTheStages)
{
    Env env;
    QorWebServer web;
    ASSERT_GT(web.server.port, 0);
    const QString sent = QStringLiteral("Requête envoyée à l'ordinateur distant");
    const QString receiving = QStringLiteral("Réception de la réponse de l'ordinateur distant...");
    const QString received = QStringLiteral("Réponse de l'ordinateur distant reçue");
    QWidget window;
    QLineEdit size;
    std::atomic<bool> cancel{false};
    QStringList legends;
    core::TransferRequest request(core::Durability::Scratch);
    request.target = web.served.filePath(QStringLiteral("down.txt"));
    request.limitSeconds = 30;
    const auto legend = [&](const QString &t) {
        legends << t;
        if (t == sent && request.url.endsWith(QLatin1String("/silent")))
            cancel = true;
    };
    // A deadline for a legend that never says it while the server is silent.
    bool gaveUp = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [&] {
        gaveUp = true;
        cancel = true;
    });

    request.url = web.url("silent");
    deadline.start(10000);
    elements::RunWindowTransfer(window, request, cancel, size, env.texts, legend);
    deadline.stop();
    EXPECT_FALSE(gaveUp) << legends.join(QStringLiteral(" | ")).toStdString();
    qsizetype at = legends.indexOf(sent);
    ASSERT_GE(at, 0) << legends.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(legends.value(at - 1), QStringLiteral("Envoi d'une requête à l'ordinateur distant"));

    legends.clear();
    request.url = web.url("pieces");
    deadline.start(10000);
    const core::TransferResult r = elements::RunWindowTransfer(window, request, cancel, size, env.texts, legend);
    EXPECT_EQ(r.state, core::TransferState::Complete);
    at = legends.indexOf(receiving);
    ASSERT_GE(at, 0) << legends.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(legends.indexOf(received), at + 1) << legends.join(QStringLiteral(" | ")).toStdString();
}

TEST(ImportTransfer, AnonymousFtpAndThePasswordOutsideTheSettings)
{
    Env env;
    QTemporaryDir served;
    test::writeFile(served.filePath(QStringLiteral("pub/ast.qor")), QorFile);
    test::PythonServer server(test::AnonymousFtpServer, {served.path()});
    if (server.port == 0)
        GTEST_SKIP() << "python3-pyftpdlib is not installed";
    env.dialog->findChild<QRadioButton *>(QStringLiteral("optImportSource2"))->setChecked(true);
    env.box("txtFtpServer")->setText(QStringLiteral("127.0.0.1:%1").arg(server.port));
    env.box("txtFtpFile")->setText(QStringLiteral("pub/ast.qor"));
    env.box("txtFtpUserName")->setText(QStringLiteral("anonymous"));
    env.box("txtFtpPassword")->setText(QStringLiteral("guest@example.org"));
    EXPECT_TRUE(env.dialog->runImport());
    EXPECT_EQ(env.repo.ElementCount(), 1);
    EXPECT_TRUE(env.params.get(StrKey::Ac_imp_a_ftp_password).isEmpty());
    EXPECT_EQ(env.storedPassword, QStringLiteral("guest@example.org"));
    EXPECT_EQ(elements::ReadRecentSources(env.dir.filePath(QStringLiteral("vur.ref")))[2][0].value,
              QStringLiteral("127.0.0.1:%1 | pub/ast.qor").arg(server.port));
    // A missing remote file: 631, the table kept.
    env.box("txtFtpFile")->setText(QStringLiteral("pub/none.qor"));
    EXPECT_FALSE(env.dialog->runImport());
    EXPECT_EQ(env.repo.ElementCount(), 1);
    EXPECT_TRUE(env.sink.boxes().back().text.startsWith(env.texts.text(631)));
}

TEST(ImportTransfer, PasswordReadOnlyOnceFtpIsTheSource)
{
    // Reading the stored password may make the desktop ask to unlock its keyring: a dialog
    // opened for a web address never asks for it.
    test::ElementsEnv env;
    elements::ElementImport import{env.repo, env.params, env.messages, {env.dir.path(), {}, {}}};
    env.params.set(IntKey::Ac_mem_imp_asteroid, 1);
    env.params.set(IntKey::Ac_imp_a_source, 1);
    std::vector<std::int16_t> reads;
    elements::ImportDialog::Hooks h;
    h.loadPassword = [&reads](std::int16_t kind) {
        reads.push_back(kind);
        return kind == 1 ? QStringLiteral("pa") : QStringLiteral("pc");
    };
    elements::ImportDialog d(import, env.repo, env.params, env.messages, env.dir.path(), std::move(h));
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    EXPECT_TRUE(reads.empty());
    auto *ftp = d.findChild<QRadioButton *>(QStringLiteral("optImportSource2"));
    QTest::mouseClick(ftp, Qt::LeftButton, {}, QPoint(5, ftp->height() / 2));
    auto *password = d.findChild<QLineEdit *>(QStringLiteral("txtFtpPassword"));
    EXPECT_EQ(reads, std::vector<std::int16_t>{1});
    EXPECT_EQ(password->text(), QStringLiteral("pa"));
    // Back to the web and to FTP again: the box keeps what it holds, no second read.
    auto *web = d.findChild<QRadioButton *>(QStringLiteral("optImportSource1"));
    password->setText(QStringLiteral("typed"));
    QTest::mouseClick(web, Qt::LeftButton, {}, QPoint(5, web->height() / 2));
    QTest::mouseClick(ftp, Qt::LeftButton, {}, QPoint(5, ftp->height() / 2));
    EXPECT_EQ(reads.size(), 1u);
    EXPECT_EQ(password->text(), QStringLiteral("typed"));
}

TEST(RecentSources, HeadOfTheListAndTheFile)
{
    QTemporaryDir dir;
    const QString ref = dir.filePath(QStringLiteral("vur.ref"));
    for (int i = 1; i <= 11; ++i)
        elements::AddRecentSource(ref, QStringLiteral("AFIL"), QStringLiteral("f%1").arg(i), std::int16_t(i % 5));
    auto lists = elements::ReadRecentSources(ref);
    ASSERT_EQ(lists[0].size(), 10u);
    EXPECT_EQ(lists[0][0].value, QStringLiteral("f11"));
    EXPECT_EQ(lists[0][9].value, QStringLiteral("f2")); // f1 dropped
    // The third moves to the head, the others keep their order.
    elements::AddRecentSource(ref, QStringLiteral("AFIL"), QStringLiteral("f9"), 4);
    lists = elements::ReadRecentSources(ref);
    EXPECT_EQ(lists[0][0].value, QStringLiteral("f9"));
    EXPECT_EQ(lists[0][1].value, QStringLiteral("f11"));
    EXPECT_EQ(lists[0][2].value, QStringLiteral("f10"));
    EXPECT_EQ(lists[0][3].value, QStringLiteral("f8"));
    EXPECT_EQ(test::readFile(ref).count("\r\n"), 60);
    EXPECT_TRUE(test::readFile(ref).contains("CFTP 0 \r\n"));
    // An unknown key writes nothing; a key line without value adds no row.
    elements::AddRecentSource(ref, QStringLiteral("XXXX"), QStringLiteral("v"), 0);
    test::writeFile(ref, "AURL 3 \r\nAURL 1 http://a\r\n");
    EXPECT_EQ(elements::RecentSourcesOfType(ref, 2, QStringLiteral("https://h")).size(), 1u);
}

TEST(RecentSources, DialogSeedsTheWebListsAndResets)
{
    test::ElementsEnv env;
    const QString ref = env.dir.filePath(QStringLiteral("vur.ref"));
    elements::RecentDialog d(env.messages, ref, QStringLiteral("https://mpc.example"));
    QTimer::singleShot(100, [&] {
        auto *list = d.findChild<QListWidget *>(QStringLiteral("lstRecent"));
        EXPECT_EQ(list->count(), 1);
        EXPECT_EQ(d.windowTitle(), env.texts.text(689));
        d.findChild<QPushButton *>(QStringLiteral("cmdOk"))->click();
    });
    const elements::RecentSource chosen = d.run(2);
    EXPECT_EQ(chosen.value, QStringLiteral("https://mpc.example/iau/Ephemerides/Bright/2001/Soft06Bright.txt"));
    EXPECT_EQ(chosen.format, 3);
    EXPECT_EQ(test::readFile(ref).count("\r\n"), 60);
    // The comet files list is empty; Reset after Yes deletes vur.ref.
    env.sink.presetAnswer(core::Yes);
    QTimer::singleShot(100, [&] {
        EXPECT_EQ(d.findChild<QListWidget *>(QStringLiteral("lstRecent"))->count(), 0);
        d.findChild<QPushButton *>(QStringLiteral("cmdReset"))->click();
        d.findChild<QPushButton *>(QStringLiteral("cmdCancel"))->click();
    });
    EXPECT_EQ(d.run(4).format, -1);
    EXPECT_FALSE(QFile::exists(ref));
}

} // namespace

namespace {

// A click on an option's indicator (a wide option button takes clicks on its box and text only).
void clickOption(QRadioButton *b)
{
    ASSERT_NE(b, nullptr);
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
    ASSERT_TRUE(b->isChecked()) << b->objectName().toStdString();
}

// The file source's default names (Exemple_asteroides.qor, Exemple_cometes.qor) are not in the
// current folder: the dialog finds them in the data folder and imports them, and the user's
// example file stays where it is.
TEST(ImportTransfer, ExampleFilesFromTheDataFolder)
{
    const QString data = test::dataDir();
    if (data.isEmpty() || !QFile::exists(QDir(data).filePath(QStringLiteral("Exemple_cometes.qor"))))
        GTEST_SKIP() << "no data folder with the example element files (tools/build-data.sh)";
    test::ElementsEnv base;
    elements::ElementImport import{base.repo, base.params, base.messages, {base.dir.path(), [] { return 2460000.5; }, {}}};
    elements::ImportDialog::Hooks h;
    h.exampleFolder = data;
    elements::ImportDialog dialog(import, base.repo, base.params, base.messages, base.dir.path(), std::move(h));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    clickOption(dialog.findChild<QRadioButton *>(QStringLiteral("optImportSource0")));
    ASSERT_EQ(dialog.findChild<QLineEdit *>(QStringLiteral("txtFile"))->text(), QStringLiteral("Exemple_asteroides.qor"));
    ASSERT_FALSE(QFile::exists(QStringLiteral("Exemple_asteroides.qor")));
    EXPECT_TRUE(dialog.runImport()) << (base.sink.boxes().empty() ? std::string() : base.sink.boxes().back().text.toStdString());
    const std::int32_t asteroids = base.repo.ElementCount();
    EXPECT_GE(asteroids, 40);
    // Then the comets, chosen with a click on the kind.
    clickOption(dialog.findChild<QRadioButton *>(QStringLiteral("optAorC1")));
    clickOption(dialog.findChild<QRadioButton *>(QStringLiteral("optImportSource0")));
    ASSERT_EQ(dialog.findChild<QLineEdit *>(QStringLiteral("txtFile"))->text(), QStringLiteral("Exemple_cometes.qor"));
    EXPECT_TRUE(dialog.runImport());
    EXPECT_GE(base.repo.ElementCount(), asteroids + 40);
    EXPECT_TRUE(QFile::exists(QDir(data).filePath(QStringLiteral("Exemple_asteroides.qor"))));
    EXPECT_TRUE(QFile::exists(QDir(data).filePath(QStringLiteral("Exemple_cometes.qor"))));
}

} // namespace
