#include "core/settings/inifile.h"

#include "core/textcodec.h"

#include <QFile>
#include <QHash>
#include <QSaveFile>

namespace qor::core {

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

// Keys of the wanted section, folded to lower case, with their values. The first of
// duplicate keys wins, as with the profile reader; every section of that name counts.
QHash<QString, QString> readSection(const QString &fileText, const QString &section)
{
    QHash<QString, QString> values;
    const QString wanted = section.toLower();
    bool inSection = false;
    const auto lines = QStringView(fileText).split(u'\n');
    for (QStringView line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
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

bool ReadParams(ParamStore &store, const QString &section, const QString &path, QChar decimalSeparator)
{
    QFile file(path);
    bool readable = file.open(QIODevice::ReadOnly);
    const QString text = readable ? decodeAnsiText(file.readAll()) : QString();
    if (readable && file.error() != QFileDevice::NoError)
        readable = false;
    const QHash<QString, QString> values = readSection(text, section);
    for (ParamTable table : kParamTables) {
        const int count = paramCount(table);
        const int limit = maxIniValueLength(table);
        for (int i = 0; i < count; ++i) {
            const auto found = values.constFind(QString::fromLatin1(paramKey(table, i)).toLower());
            const QString &defaultText = store.defaultText(table, i);
            QString value = found == values.constEnd() ? defaultText : *found;
            value = CutAtNulParam(value.left(limit));
            // A stored value that does not convert falls back to the default text, so that
            // start-up always ends with every setting holding a value of its type.
            if (!store.setValueFromText(table, i, value, decimalSeparator))
                store.setValueFromText(table, i, CutAtNulParam(defaultText.left(limit)), decimalSeparator);
        }
    }
    return readable;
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

bool WriteParams(const ParamStore &store, const QString &section, const QString &path, QChar decimalSeparator)
{
    const QByteArray bytes = encodeAnsiText(paramsFileText(store, section, decimalSeparator));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        file.commit();
        return false;
    }
    return file.commit();
}

} // namespace qor::core
