#pragma once
// A desktop of the test's own for the program's one opener, set in this process's
// environment while it lives: private data and config folders (desktop entries,
// mimeapps.list, the file types), a private search path with the test's programs, a display named (the
// programs are scripts that draw nothing). Programs write their arguments, one a line, to
// "<name>.args" in the folder. Nothing of the machine's own desktop is read.
#include "support/testsupport.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <map>

namespace qor::test {

class PrivateDesktop {
public:
    PrivateDesktop()
    {
        for (const char *d : {"bin", "data/applications", "data/mime/packages", "home", "config", "etc"})
            QDir().mkpath(path(QString::fromLatin1(d)));
        // The file types the program opens, in the shared MIME-info format that Qt reads from
        // the data folders (the machine's own database is outside them).
        writeFile(path(QStringLiteral("data/mime/packages/qor-test.xml")),
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                  "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                  "  <mime-type type=\"text/plain\"><glob pattern=\"*.txt\"/><glob pattern=\"*.log\"/></mime-type>\n"
                  "  <mime-type type=\"text/html\"><sub-class-of type=\"text/plain\"/>"
                  "<glob pattern=\"*.html\"/><glob pattern=\"*.htm\"/></mime-type>\n"
                  "</mime-info>\n");
        set("XDG_DATA_HOME", path(QStringLiteral("home")));
        set("XDG_DATA_DIRS", path(QStringLiteral("data")));
        set("XDG_CONFIG_HOME", path(QStringLiteral("config")));
        set("XDG_CONFIG_DIRS", path(QStringLiteral("etc")));
        set("PATH", path(QStringLiteral("bin")));
        set("DISPLAY", QStringLiteral(":97"));
        set("WAYLAND_DISPLAY", QString());
        set("XDG_CURRENT_DESKTOP", QString());
        set("TERMINAL", QString());
    }
    ~PrivateDesktop()
    {
        for (const auto &[name, value] : m_saved) {
            if (value.isNull())
                qunsetenv(name.constData());
            else
                qputenv(name.constData(), value);
        }
    }
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // A program of the private search path that writes its arguments and ends with `code`.
    void program(const QString &name, int code = 0)
    {
        const QString script = path(QStringLiteral("bin/") + name);
        writeFile(script, QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1.args'\nexit %2\n")
                              .arg(path(name))
                              .arg(code)
                              .toUtf8());
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // A desktop entry of the program for these MIME types ("text/html;...").
    void entry(const QString &name, const QString &mimeTypes, bool terminal)
    {
        writeFile(path(QStringLiteral("data/applications/%1.desktop").arg(name)),
                  QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%1 %u\nMimeType=%2\nTerminal=%3\n")
                      .arg(name, mimeTypes, terminal ? QStringLiteral("true") : QStringLiteral("false"))
                      .toUtf8());
    }
    // A graphical browser, or lynx alone (a terminal browser, no terminal emulator).
    void graphicalBrowser() { browser(QStringLiteral("firefox"), false); }
    void textBrowserOnly() { browser(QStringLiteral("lynx"), true); }
    // The last argument the program received; empty when it did not run.
    QString received(const QString &name) const
    {
        const QStringList lines =
            QString::fromUtf8(readFile(path(name + QStringLiteral(".args")))).split(u'\n', Qt::SkipEmptyParts);
        return lines.isEmpty() ? QString() : lines.last();
    }

private:
    void browser(const QString &name, bool terminal)
    {
        program(name);
        entry(name, QStringLiteral("text/html;x-scheme-handler/http;x-scheme-handler/https;"), terminal);
    }
    void set(const char *name, const QString &value)
    {
        if (!m_saved.count(name))
            m_saved[name] = qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray();
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value.toLocal8Bit());
    }

    QTemporaryDir m_dir;
    std::map<QByteArray, QByteArray> m_saved;
};

} // namespace qor::test
