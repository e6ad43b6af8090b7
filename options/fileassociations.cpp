#include "options/fileassociations.h"
#include "core/fileio.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTextStream>

namespace qor::options {

namespace {

const QString kSection = QStringLiteral("[Default Applications]");

QString mimeAppsPath(const XdgFolders &f)
{
    return f.configHome + QStringLiteral("/mimeapps.list");
}

QStringList readLines(const QString &path)
{
    QByteArray bytes;
    if (core::ReadRegularFile(path, bytes) != core::FileReadStatus::Read)
        return {};
    bytes.replace("\r\n", "\n");
    return QString::fromUtf8(bytes).split(QLatin1Char('\n'));
}

bool writeText(const QString &path, const QString &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    core::SaveFile file(path, core::Durability::Kept);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text.toUtf8());
    return file.commit();
}

// The default application of a type in mimeapps.list ("" when none).
QString defaultFor(const QStringList &lines, const QString &type)
{
    bool inSection = false;
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('[')))
            inSection = line == kSection;
        else if (inSection && line.startsWith(type + QLatin1Char('=')))
            return line.mid(type.size() + 1).section(QLatin1Char(';'), 0, 0).trimmed();
    }
    return {};
}

// Quotes an Exec argument the way desktop entries read it: the path in double quotes with
// its quote, backslash, backquote and dollar escaped, and "%" doubled.
QString execQuoted(const QString &path)
{
    QString q = path;
    q.replace(QLatin1Char('\\'), QStringLiteral("\\\\\\\\"));
    q.replace(QLatin1Char('"'), QStringLiteral("\\\\\""));
    q.replace(QLatin1Char('`'), QStringLiteral("\\\\`"));
    q.replace(QLatin1Char('$'), QStringLiteral("\\\\$"));
    q.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

} // namespace

XdgFolders XdgFolders::fromEnvironment()
{
    XdgFolders f;
    f.dataHome = qEnvironmentVariable("XDG_DATA_HOME", QDir::homePath() + QStringLiteral("/.local/share"));
    f.configHome = qEnvironmentVariable("XDG_CONFIG_HOME", QDir::homePath() + QStringLiteral("/.config"));
    return f;
}

bool IsAssociated(int entry, const XdgFolders &folders)
{
    if (entry < 0 || entry >= static_cast<int>(kAssociations.size()))
        return false;
    return defaultFor(readLines(mimeAppsPath(folders)), QLatin1String(kAssociations[entry].mimeType)) == kDesktopFileName;
}

QString WriteAssociations(const std::array<bool, 5> &ticked, const QString &programPath, const XdgFolders &folders,
                          const std::function<void(const QString &, const QStringList &)> &run)
{
    // Types Qor should be the default of, and those it should give up.
    QStringList wanted, given;
    for (std::size_t i = 0; i < kAssociations.size(); ++i) {
        const QString type = QLatin1String(kAssociations[i].mimeType);
        if (ticked[i] && !wanted.contains(type))
            wanted << type;
    }
    for (const AssociationEntry &e : kAssociations) {
        const QString type = QLatin1String(e.mimeType);
        if (!wanted.contains(type) && !given.contains(type))
            given << type;
    }

    const QString desktop = folders.dataHome + QStringLiteral("/applications/") + kDesktopFileName;
    QStringList types;
    for (const AssociationEntry &e : kAssociations)
        if (!types.contains(QLatin1String(e.mimeType)))
            types << QLatin1String(e.mimeType);
    const QString entry = QStringLiteral("[Desktop Entry]\nType=Application\nName=Qor Planetarium\n"
                                         "Comment=Planétarium et poste d'observation\nExec=%1 %f\n"
                                         "Icon=qor\nTerminal=false\nCategories=Science;Astronomy;\n"
                                         "MimeType=%2;\n")
                              .arg(execQuoted(programPath), types.join(QLatin1Char(';')));
    if (!writeText(desktop, entry))
        return desktop;

    const QString package = folders.dataHome + QStringLiteral("/mime/packages/qor.xml");
    const QString xml = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
        "  <mime-type type=\"application/x-qor-configuration\">\n"
        "    <comment>Fichier de configuration Qor</comment>\n"
        "    <glob pattern=\"*.ccf\"/>\n"
        "  </mime-type>\n"
        "  <mime-type type=\"image/x-qor-pic\">\n"
        "    <comment>Image PIC</comment>\n"
        "    <glob pattern=\"*.pic\"/>\n"
        "  </mime-type>\n"
        "</mime-info>\n");
    if (!writeText(package, xml))
        return package;

    // mimeapps.list: our defaults set or removed, every other line kept.
    QStringList lines = readLines(mimeAppsPath(folders));
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    int section = lines.indexOf(kSection);
    if (section < 0) {
        lines << kSection;
        section = static_cast<int>(lines.size()) - 1;
    }
    int end = section + 1;
    while (end < lines.size() && !lines[end].trimmed().startsWith(QLatin1Char('[')))
        ++end;
    for (int i = end - 1; i > section; --i) {
        const QString type = lines[i].section(QLatin1Char('='), 0, 0).trimmed();
        const QString app = lines[i].section(QLatin1Char('='), 1).section(QLatin1Char(';'), 0, 0).trimmed();
        if (wanted.contains(type) || (given.contains(type) && app == kDesktopFileName)) {
            lines.removeAt(i);
            --end;
        }
    }
    for (const QString &type : wanted)
        lines.insert(end++, type + QLatin1Char('=') + kDesktopFileName);
    if (!writeText(mimeAppsPath(folders), lines.join(QLatin1Char('\n')) + QLatin1Char('\n')))
        return mimeAppsPath(folders);

    if (run) {
        run(QStringLiteral("update-mime-database"), {folders.dataHome + QStringLiteral("/mime")});
        run(QStringLiteral("update-desktop-database"), {folders.dataHome + QStringLiteral("/applications")});
    }
    return {};
}

} // namespace qor::options
