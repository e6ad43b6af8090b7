#include "core/settings/inifile.h"

#include "core/textcodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>

namespace qor::core {

namespace {
constexpr int kSettingsKeptAsBackup = 9533;
} // namespace

int maxIniValueLength(ParamTable table)
{
    switch (table) {
    case ParamTable::Int: return 15;
    case ParamTable::Sng: return 31;
    case ParamTable::Dbl: return 63;
    case ParamTable::Str: return 1023;
    case ParamTable::Lng: return 31;
    }
    return 0;
}

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

QStringView trimBlanks(QStringView s)
{
    while (!s.isEmpty() && isBlank(s.front()))
        s = s.mid(1);
    while (!s.isEmpty() && isBlank(s.back()))
        s.chop(1);
    return s;
}

// Lines of a text whose lines end in CR LF, LF or CR alone (older Macintosh editors).
QList<QStringView> splitLines(QStringView text)
{
    QList<QStringView> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\n' && text[i] != u'\r')
            continue;
        lines.append(text.mid(start, i - start));
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    lines.append(text.mid(start));
    return lines;
}

// Keys of the wanted section, folded to lower case, with their values. The first of
// duplicate keys wins, as with the profile reader; every section of that name counts.
// Keys above the first section line belong to the wanted section: the file has only that
// one, and a hand-edited file that lost its section line keeps its settings.
QHash<QString, QString> readSection(const QString &fileText, const QString &section)
{
    QHash<QString, QString> values;
    const QString wanted = section.toLower();
    bool inSection = true;
    for (QStringView line : splitLines(fileText)) {
        const QStringView trimmed = trimBlanks(line);
        if (trimmed.startsWith(u'[')) {
            const qsizetype close = trimmed.indexOf(u']');
            const QStringView name = close > 0 ? trimmed.mid(1, close - 1) : trimmed.mid(1);
            inSection = trimBlanks(name).toString().toLower() == wanted;
            continue;
        }
        if (!inSection || trimmed.isEmpty() || trimmed.startsWith(u';'))
            continue;
        const qsizetype eq = trimmed.indexOf(u'=');
        if (eq <= 0)
            continue;
        const QString key = trimBlanks(trimmed.left(eq)).toString().toLower();
        QStringView value = trimBlanks(trimmed.mid(eq + 1));
        // A value in matching double quotes loses them.
        if (value.size() >= 2 && value.front() == u'"' && value.back() == u'"')
            value = value.mid(1, value.size() - 2);
        if (!key.isEmpty() && !values.contains(key))
            values.insert(key, value.toString());
    }
    return values;
}

} // namespace

ParamsFileRead ReadParamsFile(ParamStore &store, const QString &section, const QString &path, QChar decimalSeparator)
{
    ParamsFileRead result;
    QFile file(path);
    result.readable = file.open(QIODevice::ReadOnly);
    const QByteArray bytes = result.readable ? file.readAll() : QByteArray();
    if (result.readable && file.error() != QFileDevice::NoError)
        result.readable = false;
    result.size = bytes.size();
    const QHash<QString, QString> values = readSection(decodeAnsiText(bytes), section);
    for (ParamTable table : kParamTables) {
        const int count = paramCount(table);
        const int limit = maxIniValueLength(table);
        for (int i = 0; i < count; ++i) {
            const auto found = values.constFind(QString::fromLatin1(paramKey(table, i)).toLower());
            const QString &defaultText = store.defaultText(table, i);
            if (found != values.constEnd())
                ++result.settingsRead;
            QString value = found == values.constEnd() ? defaultText : *found;
            value = CutAtNulParam(value.left(limit));
            // A stored value that does not convert, or lies outside the setting's meaningful
            // range, falls back to the default text, so that start-up always ends with every
            // setting holding a usable value of its type.
            if (!store.setValueFromText(table, i, value, decimalSeparator))
                store.setValueFromText(table, i, CutAtNulParam(defaultText.left(limit)), decimalSeparator);
        }
    }
    return result;
}

bool ReadParams(ParamStore &store, const QString &section, const QString &path, QChar decimalSeparator)
{
    return ReadParamsFile(store, section, path, decimalSeparator).readable;
}

QString KeepUnreadSettingsFile(const ParamsFileRead &read, const QString &path)
{
    if (!read.readable || read.size == 0 || read.settingsRead > 0)
        return QString();
    const QString backup = path + QStringLiteral(".bak");
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = in.readAll();
    // Already kept (a second start-up run of the same session, or a file still unread since
    // the last one): nothing new to say.
    QFile old(backup);
    if (old.open(QIODevice::ReadOnly) && old.readAll() == bytes)
        return QString();
    // Through a temporary renamed into place: an older backup gives way to a whole one only.
    QSaveFile out(backup);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) {
        out.cancelWriting();
        out.commit();
        return QString();
    }
    return out.commit() ? backup : QString();
}

void ReadSettingsAtStart(ParamStore &store, Messages &messages, const QString &section, const QString &path)
{
    const QString backup = KeepUnreadSettingsFile(ReadParamsFile(store, section, path), path);
    if (!backup.isEmpty())
        messages.MsgResText(kSettingsKeptAsBackup, backup, 0);
}

QStringList RemoveStaleTemporaries(const QString &path)
{
    // QSaveFile names its temporary after the file: the file's name, ".", six letters or
    // digits. One left behind means a write was killed before its rename.
    const QFileInfo info(path);
    const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(info.fileName()) + QStringLiteral("\\.[A-Za-z0-9]{6}")));
    QStringList removed;
    for (const QFileInfo &entry : info.absoluteDir().entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (entry.isSymLink() || !entry.isFile() || !pattern.match(entry.fileName()).hasMatch())
            continue;
        if (QFile::remove(entry.absoluteFilePath()))
            removed << entry.absoluteFilePath();
    }
    return removed;
}

QString paramsFileText(const ParamStore &store, const QString &section, QChar decimalSeparator)
{
    static const QString kCrLf = QStringLiteral("\r\n");
    QString text;
    text.reserve(64 * 1024);
    text += u'[' + section + u']' + kCrLf;
    for (ParamTable table : kParamTables) {
        const int count = paramCount(table);
        for (int i = 0; i < count; ++i) {
            text += QLatin1StringView(paramKey(table, i));
            text += u'=';
            text += store.valueText(table, i, decimalSeparator);
            text += kCrLf;
        }
    }
    text += kCrLf;
    return text;
}

bool WriteParams(const ParamStore &store, const QString &section, const QString &path, QChar decimalSeparator,
                 QString *failure)
{
    const QByteArray bytes = encodeAnsiText(paramsFileText(store, section, decimalSeparator));
    QSaveFile file(path);
    bool written = file.open(QIODevice::WriteOnly);
    if (written && file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        written = false;
    }
    if (written)
        written = file.commit();
    else
        file.commit(); // drops the temporary file
    if (!written && failure)
        *failure = file.errorString();
    return written;
}

} // namespace qor::core
