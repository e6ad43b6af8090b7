/*
 * Keeps the names at the even positions of the stored pair list and joins them in the form Qt's
 * file dialogs take.
 */
#include "output/filedialogfilter.h"

#include <QStringList>

namespace qor::output {

QString QtFileDialogFilter(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList names;
    for (qsizetype i = 0; i < parts.size(); i += 2)
        names << QString(parts[i]).replace(QStringLiteral("(*.*)"), QStringLiteral("(*)"));
    return names.join(QStringLiteral(";;"));
}

} // namespace qor::output
