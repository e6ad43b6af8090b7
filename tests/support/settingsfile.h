#pragma once
// The keys of a settings file as written: one per "key=value" line, in the file's order.
// A value that broke its line shows as a key too many (or a line without "=").
#include "core/settings/paramkeys.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace qor::test {

// Every line but the section line and the empty ones: the text before its first "=" (the
// whole line when it has none).
inline QStringList settingsFileKeys(const QByteArray &bytes)
{
    QStringList keys;
    const QList<QByteArray> lines = bytes.split('\n');
    for (QByteArray line : lines) {
        // Any line end the reader knows splits a line: CR alone too.
        for (const QByteArray &piece : line.split('\r')) {
            if (piece.isEmpty() || piece.startsWith('['))
                continue;
            const qsizetype eq = piece.indexOf('=');
            keys << QString::fromLatin1(eq < 0 ? piece : piece.left(eq));
        }
    }
    return keys;
}

// The keys the writer puts, in its order: every table's keys in table order.
inline QStringList storeKeys()
{
    QStringList keys;
    for (core::ParamTable table : core::kParamTables)
        for (int i = 0; i < core::paramCount(table); ++i)
            keys << QString::fromLatin1(core::paramKey(table, i));
    return keys;
}

} // namespace qor::test
