// The program's one opener against desktops built by the test: private data and config
// folders (desktop entries, mimeapps.list) and a private search path, with a graphical
// program, a terminal program (lynx's kind), a terminal emulator or none. The programs are
// scripts that write what they were given; nothing of the machine's own desktop is read.
#include "core/desktopopener.h"
#include "core/folders.h"
#include "support/testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using namespace qor::core;

namespace {

// A desktop of the test's own: every folder and program lives under one temporary folder.
class Desktop {
public:
    Desktop()
    {
        for (const char *d : {"bin", "data/applications", "home/applications", "config", "etc"})
            QDir().mkpath(path(d));
        search.dataHome = path("home");
        search.dataDirs = {path("data")};
        search.configHome = path("config");
        search.configDirs = {path("etc")};
        search.path = {path("bin")};
        search.graphicalSession = true;
    }
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // A program in the private search path that writes its arguments, one a line, to
    // "<name>.args", waits while "hold" exists and ends with `code`.
    QString program(const QString &name, int code = 0)
    {
        const QString script = path(QStringLiteral("bin/") + name);
        qor::test::writeFile(script, QStringLiteral("#!/bin/sh\n"
                                                    "printf '%s\\n' \"$@\" > '%1.args'\n"
                                                    "while [ -e '%2' ]; do /bin/sleep 0.02; done\n"
                                                    "exit %3\n")
                                         .arg(path(name), path(QStringLiteral("hold")))
                                         .arg(code)
                                         .toUtf8());
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return script;
    }
    // A desktop entry under data/applications (or a sub-folder of it).
    void entry(const QString &file, const QString &name, const QString &exec, const QString &mimeTypes,
               bool terminal = false)
    {
        qor::test::writeFile(path(QStringLiteral("data/applications/") + file),
                             QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\nMimeType=%3\nTerminal=%4\n")
                                 .arg(name, exec, mimeTypes, terminal ? QStringLiteral("true") : QStringLiteral("false"))
                                 .toUtf8());
    }
    void mimeapps(const QByteArray &text) { qor::test::writeFile(path("config/mimeapps.list"), text); }
    QStringList argsOf(const QString &name) const
    {
        const QString text = QString::fromUtf8(qor::test::readFile(path(name + QStringLiteral(".args"))));
        return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    bool ran(const QString &name) const { return QFileInfo::exists(path(name + QStringLiteral(".args"))); }

    DesktopSearch search;

private:
    QTemporaryDir m_dir;
};

bool waitFor(const std::function<bool()> &done, int ms = 10000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// No program started by the opener still runs.
bool openedProgramsEnded()
{
    return RunningOpenerCount() == 0;
}

const QString kPage = QStringLiteral("https://example.org/qor");

// Vim as Debian installs it: a terminal program for plain text, here the user's default.
void vimForPlainText(Desktop &d)
{
    d.program(QStringLiteral("vim"));
    d.entry(QStringLiteral("vim.desktop"), QStringLiteral("Vim"), QStringLiteral("vim %F"), QStringLiteral("text/plain;"),
            true);
    d.mimeapps("[Default Applications]\ntext/plain=vim.desktop;\n");
}

} // namespace

// Which program opens a page or a file, by the desktop's associations.
TEST(DesktopOpener, TheAssociatedProgramIsFoundAndToldApart)
{
    struct Row {
        const char *name;
        std::function<void(Desktop &)> prepare;
        QString target; // empty: the help page written by the test
        DesktopOpenerKind kind;
        const char *program; // the program started, or the text program that cannot be ("" when none)
    };
    const Row rows[] = {
        {"a graphical browser named for web addresses",
         [](Desktop &d) {
             d.program(QStringLiteral("firefox"));
             d.entry(QStringLiteral("firefox.desktop"), QStringLiteral("Firefox"), QStringLiteral("firefox %u"),
                     QStringLiteral("text/html;x-scheme-handler/http;x-scheme-handler/https;"));
         },
         kPage, DesktopOpenerKind::Graphical, "firefox"},
        {"a help page opens in the browser associated with HTML files",
         [](Desktop &d) {
             d.program(QStringLiteral("firefox"));
             d.entry(QStringLiteral("firefox.desktop"), QStringLiteral("Firefox"), QStringLiteral("firefox %u"),
                     QStringLiteral("text/html;"));
         },
         QString(), DesktopOpenerKind::Graphical, "firefox"},
        {"only a terminal browser, no terminal emulator",
         [](Desktop &d) {
             d.program(QStringLiteral("lynx"));
             d.entry(QStringLiteral("lynx.desktop"), QStringLiteral("Lynx"), QStringLiteral("lynx %u"),
                     QStringLiteral("text/html;x-scheme-handler/http;x-scheme-handler/https;"), true);
         },
         kPage, DesktopOpenerKind::TextOnly, "lynx"},
        {"a terminal browser shown in the terminal emulator",
         [](Desktop &d) {
             d.program(QStringLiteral("lynx"));
             d.program(QStringLiteral("x-terminal-emulator"));
             d.entry(QStringLiteral("lynx.desktop"), QStringLiteral("Lynx"), QStringLiteral("lynx %u"),
                     QStringLiteral("text/html;"), true);
         },
         QString(), DesktopOpenerKind::InTerminal, "x-terminal-emulator"},
        {"the user's default is a terminal browser without a terminal: the graphical one shows the page",
         [](Desktop &d) {
             d.program(QStringLiteral("lynx"));
             d.program(QStringLiteral("epiphany"));
             d.entry(QStringLiteral("lynx.desktop"), QStringLiteral("Lynx"), QStringLiteral("lynx %u"),
                     QStringLiteral("x-scheme-handler/https;"), true);
             d.entry(QStringLiteral("org.gnome.Epiphany.desktop"), QStringLiteral("Web"),
                     QStringLiteral("epiphany %U"), QStringLiteral("x-scheme-handler/https;"));
             d.mimeapps("[Default Applications]\nx-scheme-handler/https=lynx.desktop;\n");
         },
         kPage, DesktopOpenerKind::Graphical, "epiphany"},
        {"the default named in mimeapps.list wins over another association",
         [](Desktop &d) {
             d.program(QStringLiteral("firefox"));
             d.program(QStringLiteral("chromium"));
             d.entry(QStringLiteral("firefox.desktop"), QStringLiteral("Firefox"), QStringLiteral("firefox %u"),
                     QStringLiteral("x-scheme-handler/https;"));
             d.entry(QStringLiteral("chromium.desktop"), QStringLiteral("Chromium"), QStringLiteral("chromium %U"),
                     QStringLiteral("x-scheme-handler/https;"));
             d.mimeapps("[Default Applications]\nx-scheme-handler/https=chromium.desktop\n");
         },
         kPage, DesktopOpenerKind::Graphical, "chromium"},
        {"a default whose program is not installed is passed over",
         [](Desktop &d) {
             d.program(QStringLiteral("firefox"));
             d.entry(QStringLiteral("gone.desktop"), QStringLiteral("Gone"), QStringLiteral("not-installed %u"),
                     QStringLiteral("x-scheme-handler/https;"));
             d.entry(QStringLiteral("firefox.desktop"), QStringLiteral("Firefox"), QStringLiteral("firefox %u"),
                     QStringLiteral("x-scheme-handler/https;"));
             d.mimeapps("[Default Applications]\nx-scheme-handler/https=gone.desktop;firefox.desktop;\n");
         },
         kPage, DesktopOpenerKind::Graphical, "firefox"},
        {"a removed association is not used",
         [](Desktop &d) {
             d.program(QStringLiteral("firefox"));
             d.entry(QStringLiteral("firefox.desktop"), QStringLiteral("Firefox"), QStringLiteral("firefox %u"),
                     QStringLiteral("x-scheme-handler/https;"));
             d.mimeapps("[Removed Associations]\nx-scheme-handler/https=firefox.desktop;\n");
         },
         kPage, DesktopOpenerKind::None, ""},
        {"an entry in a vendor sub-folder is found by its desktop-file id",
         [](Desktop &d) {
             d.program(QStringLiteral("konqueror"));
             QDir().mkpath(d.path(QStringLiteral("data/applications/kde4")));
             d.entry(QStringLiteral("kde4/konqueror.desktop"), QStringLiteral("Konqueror"),
                     QStringLiteral("konqueror %u"), QString());
             d.mimeapps("[Default Applications]\nx-scheme-handler/https=kde4-konqueror.desktop\n");
         },
         kPage, DesktopOpenerKind::Graphical, "konqueror"},
        {"Debian's graphical browser alternative when nothing is associated",
         [](Desktop &d) { d.program(QStringLiteral("x-www-browser")); }, kPage, DesktopOpenerKind::Graphical,
         "x-www-browser"},
        // A help page is text/html, which derives from text/plain: a text editor is no browser.
        {"a text editor for plain text is no web browser, even as the default",
         [](Desktop &d) { vimForPlainText(d); }, QString(), DesktopOpenerKind::None, ""},
        {"a text editor for plain text and Debian's graphical browser: the browser",
         [](Desktop &d) {
             vimForPlainText(d);
             d.program(QStringLiteral("x-www-browser"));
         },
         QString(), DesktopOpenerKind::Graphical, "x-www-browser"},
        {"a text editor for plain text and a browser for web addresses only: the browser",
         [](Desktop &d) {
             vimForPlainText(d);
             d.program(QStringLiteral("epiphany"));
             d.entry(QStringLiteral("org.gnome.Epiphany.desktop"), QStringLiteral("Web"),
                     QStringLiteral("epiphany %U"), QStringLiteral("x-scheme-handler/http;x-scheme-handler/https;"));
         },
         QString(), DesktopOpenerKind::Graphical, "epiphany"},
        {"Debian's text-mode browser alternative shown in the terminal emulator",
         [](Desktop &d) {
             vimForPlainText(d);
             d.program(QStringLiteral("www-browser"));
             d.program(QStringLiteral("x-terminal-emulator"));
         },
         QString(), DesktopOpenerKind::InTerminal, "x-terminal-emulator"},
        {"Debian's text-mode browser alternative without a terminal emulator",
         [](Desktop &d) { d.program(QStringLiteral("www-browser")); }, kPage, DesktopOpenerKind::TextOnly,
         "www-browser"},
        {"a plain text file still opens in the text editor",
         [](Desktop &d) {
             vimForPlainText(d);
             d.program(QStringLiteral("x-terminal-emulator"));
             d.program(QStringLiteral("x-www-browser"));
         },
         QStringLiteral("notes.txt"), DesktopOpenerKind::InTerminal, "x-terminal-emulator"},
        {"nothing at all", [](Desktop &) {}, kPage, DesktopOpenerKind::None, ""},
        {"no graphical session",
         [](Desktop &d) {
             d.program(QStringLiteral("firefox"));
             d.entry(QStringLiteral("firefox.desktop"), QStringLiteral("Firefox"), QStringLiteral("firefox %u"),
                     QStringLiteral("x-scheme-handler/https;"));
             d.search.graphicalSession = false;
         },
         kPage, DesktopOpenerKind::NoDisplay, ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Desktop d;
        row.prepare(d);
        const QString help = d.path(QStringLiteral("9.html"));
        qor::test::writeFile(help, "<html><body>Aide</body></html>");
        QString target = row.target.isEmpty() ? help : row.target;
        if (!target.isEmpty() && !target.contains(QStringLiteral("://")) && !QFileInfo(target).isAbsolute()) {
            target = d.path(target);
            qor::test::writeFile(target, "Notes\n");
        }
        const DesktopOpener o = FindDesktopOpener(target, MimeTypesOfTarget(target), d.search);
        EXPECT_EQ(int(o.kind), int(row.kind));
        EXPECT_EQ(QFileInfo(o.program).fileName(), QString::fromLatin1(row.program));
        if (o.kind == DesktopOpenerKind::Graphical || o.kind == DesktopOpenerKind::InTerminal) {
            EXPECT_EQ(o.arguments.last(), target) << o.arguments.join(u' ').toStdString();
        }
    }
}

// The Exec line's quoting and field codes, as desktop files write them.
TEST(DesktopOpener, ExecLineQuotingAndFieldCodes)
{
    Desktop d;
    d.program(QStringLiteral("viewer"));
    qor::test::writeFile(d.path(QStringLiteral("data/applications/viewer.desktop")),
                         "[Desktop Entry]\nType=Application\nName=Visionneuse\nIcon=viewer-icon\n"
                         "Exec=viewer --title \"Une page\\\\\\\\ et \\\"plus\\\"\" %i --name=%c --percent=100%% %F\n"
                         "MimeType=text/html;\n");
    const QString page = d.path(QStringLiteral("index.html"));
    qor::test::writeFile(page, "<html></html>");
    const DesktopOpener o = FindDesktopOpener(page, MimeTypesOfTarget(page), d.search);
    ASSERT_EQ(int(o.kind), int(DesktopOpenerKind::Graphical));
    EXPECT_EQ(o.name, QStringLiteral("Visionneuse"));
    EXPECT_EQ(o.arguments, (QStringList{QStringLiteral("--title"), QStringLiteral("Une page\\ et \"plus\""),
                                        QStringLiteral("--icon"), QStringLiteral("viewer-icon"),
                                        QStringLiteral("--name=Visionneuse"), QStringLiteral("--percent=100%"), page}));
}

// What the user sees: the program started with the page, or the reason in French, at once
// when nothing could start and when the program ends in error.
TEST(Shell, OpensWithTheAssociatedProgramOrSaysWhyNot)
{
    struct Row {
        const char *name;
        std::function<void(Desktop &)> prepare;
        bool help;           // the local help page rather than the web address
        const char *started; // the program that received the target, or nullptr
        const char *reason;  // a part of the reason given, or nullptr when none
    };
    const auto graphical = [](int code) {
        return [code](Desktop &d) {
            d.program(QStringLiteral("firefox"), code);
            d.entry(QStringLiteral("firefox.desktop"), QStringLiteral("Firefox"), QStringLiteral("firefox %u"),
                    QStringLiteral("text/html;x-scheme-handler/http;x-scheme-handler/https;"));
        };
    };
    const auto textOnly = [](Desktop &d) {
        d.program(QStringLiteral("lynx"));
        d.entry(QStringLiteral("lynx.desktop"), QStringLiteral("Lynx"), QStringLiteral("lynx %u"),
                QStringLiteral("text/html;x-scheme-handler/http;x-scheme-handler/https;"), true);
    };
    const Row rows[] = {
        {"a web page the browser opens", graphical(0), false, "firefox", nullptr},
        {"the local help page the browser opens", graphical(0), true, "firefox", nullptr},
        {"a web page whose browser ends in error", graphical(3), false, "firefox", "s'est arrêté en erreur"},
        {"the help page with a text browser only", textOnly, true, nullptr, "fonctionne dans un terminal"},
        {"a web page with a text browser only", textOnly, false, nullptr, "Lynx"},
        {"the help page with a text browser and a terminal",
         [textOnly](Desktop &d) {
             textOnly(d);
             d.program(QStringLiteral("x-terminal-emulator"));
         },
         true, "x-terminal-emulator", nullptr},
        {"a help page without a browser", [](Desktop &) {}, true, nullptr, "aucun navigateur web"},
        {"a help page with only a text editor for plain text", [](Desktop &d) { vimForPlainText(d); }, true, nullptr,
         "aucun navigateur web"},
        {"a help page with a text editor, a terminal and Debian's text-mode browser",
         [](Desktop &d) {
             vimForPlainText(d);
             d.program(QStringLiteral("x-terminal-emulator"));
             d.program(QStringLiteral("www-browser"));
         },
         true, "x-terminal-emulator", nullptr},
        {"no graphical session",
         [graphical](Desktop &d) {
             graphical(0)(d);
             d.search.graphicalSession = false;
         },
         true, nullptr, "aucune session graphique"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Desktop d;
        row.prepare(d);
        const QString help = d.path(QStringLiteral("help/9.html"));
        qor::test::writeFile(help, "<html><body>Aide</body></html>");
        const QString target = row.help ? help : kPage;
        QStringList reasons;
        const int result = ShellOpen(target, [&reasons](const QString &r) { reasons << r; }, d.search);
        EXPECT_EQ(result > 32, row.started != nullptr);
        ASSERT_TRUE(waitFor(openedProgramsEnded));
        QCoreApplication::processEvents();
        if (row.started) {
            ASSERT_TRUE(d.ran(QString::fromLatin1(row.started)));
            EXPECT_EQ(d.argsOf(QString::fromLatin1(row.started)).last(), target);
        }
        EXPECT_FALSE(d.ran(QStringLiteral("lynx")) && !row.started) << "a text browser ran with no terminal";
        EXPECT_FALSE(d.ran(QStringLiteral("vim"))) << "the page went to a text editor";
        for (const QString &r : reasons)
            EXPECT_FALSE(r.contains(QStringLiteral("Vim"))) << "a text editor named as the browser: " << r.toStdString();
        if (!row.reason) {
            EXPECT_TRUE(reasons.isEmpty()) << reasons.join(u' ').toStdString();
            continue;
        }
        ASSERT_EQ(reasons.size(), 1);
        EXPECT_TRUE(reasons[0].contains(QString::fromUtf8(row.reason))) << reasons[0].toStdString();
        EXPECT_TRUE(reasons[0].contains(QDir::toNativeSeparators(target))) << reasons[0].toStdString();
    }
}

// A document named relative to the folder the program runs in reaches the program that shows
// it (a browser may already run in a folder of its own) as its whole path.
TEST(Shell, ADocumentNamedRelativeToTheProgramsFolderIsHandedOnWhole)
{
    Desktop d;
    d.program(QStringLiteral("firefox"), 0);
    d.entry(QStringLiteral("firefox.desktop"), QStringLiteral("Firefox"), QStringLiteral("firefox %u"),
            QStringLiteral("text/html;x-scheme-handler/http;x-scheme-handler/https;"));
    const QString help = d.path(QStringLiteral("help/9.html"));
    qor::test::writeFile(help, "<html><body>Aide</body></html>");
    const QString started = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(QFileInfo(help).absolutePath()));
    QStringList reasons;
    const int result = ShellOpen(QStringLiteral("9.html"), [&reasons](const QString &r) { reasons << r; }, d.search);
    QDir::setCurrent(started);
    EXPECT_GT(result, 32) << reasons.join(u' ').toStdString();
    ASSERT_TRUE(waitFor(openedProgramsEnded));
    QCoreApplication::processEvents();
    ASSERT_TRUE(d.ran(QStringLiteral("firefox")));
    EXPECT_EQ(QFileInfo(d.argsOf(QStringLiteral("firefox")).last()).canonicalFilePath(),
              QFileInfo(help).canonicalFilePath());
    EXPECT_TRUE(QFileInfo(d.argsOf(QStringLiteral("firefox")).last()).isAbsolute())
        << d.argsOf(QStringLiteral("firefox")).last().toStdString();
}

// A file that is not there, or that no program opens, is said at once.
TEST(Shell, AMissingFileOrOneNoProgramOpensIsSaid)
{
    Desktop d;
    QStringList reasons;
    EXPECT_EQ(ShellOpen(d.path(QStringLiteral("absent.txt")), [&](const QString &r) { reasons << r; }, d.search), 2);
    const QString picture = d.path(QStringLiteral("M 31.xyz"));
    qor::test::writeFile(picture, "?");
    EXPECT_EQ(ShellOpen(picture, [&](const QString &r) { reasons << r; }, d.search), 2);
    ASSERT_EQ(reasons.size(), 2);
    EXPECT_TRUE(reasons[0].contains(QStringLiteral("n'existe pas"))) << reasons[0].toStdString();
    EXPECT_TRUE(reasons[1].contains(QStringLiteral("aucun programme n'est associé"))) << reasons[1].toStdString();
    EXPECT_TRUE(reasons[1].contains(picture)) << reasons[1].toStdString();
}

// The window thread does not wait for the program (a browser stays while the user reads):
// ShellOpen returns while it still runs, and its normal end says nothing.
TEST(Shell, DoesNotWaitForTheProgram)
{
    Desktop d;
    d.program(QStringLiteral("firefox"));
    d.entry(QStringLiteral("firefox.desktop"), QStringLiteral("Firefox"), QStringLiteral("firefox %u"),
            QStringLiteral("x-scheme-handler/https;"));
    qor::test::writeFile(d.path(QStringLiteral("hold")), "");
    QStringList reasons;
    EXPECT_GT(ShellOpen(kPage, [&](const QString &r) { reasons << r; }, d.search), 32);
    ASSERT_TRUE(waitFor([&] { return d.ran(QStringLiteral("firefox")); }));
    EXPECT_FALSE(openedProgramsEnded());
    QFile::remove(d.path(QStringLiteral("hold")));
    ASSERT_TRUE(waitFor(openedProgramsEnded));
    EXPECT_TRUE(reasons.isEmpty());
}
