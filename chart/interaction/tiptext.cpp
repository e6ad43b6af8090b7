#include "chart/interaction/tiptext.h"

namespace qor::chart {

QString SaoTipName(const QString &designation, const SaoTipSources &s)
{
    vur::SaoStarRecord record;
    QString proper;
    const std::int32_t sao = designation.mid(4).trimmed().toInt();
    if (!s.infoSao || !s.infoSao(sao, record, proper))
        return designation;
    if (!proper.isEmpty())
        return proper;
    const int constellation = record.ConstellationNumber;
    if (constellation < 0)
        return designation;
    const QString form = s.constellationForm ? s.constellationForm(constellation) : QString();
    if (record.BayerLetter >= 0) {
        QString text = s.greekName ? s.greekName(record.BayerLetter) : QString();
        if (record.BayerIndex >= 0)
            text += QLatin1Char(' ') + QString::number(record.BayerIndex);
        return text + QLatin1Char(' ') + form;
    }
    if (record.FlamsteedNumber >= 1 && record.FlamsteedNumber <= 999)
        return QString::number(record.FlamsteedNumber) + QLatin1Char(' ') + form;
    return designation;
}

QString UserCatalogueTipText(const QString &designation, const std::optional<UserCatalogueObject> &lookup,
                             const QString &unknown)
{
    if (!designation.isEmpty())
        return designation;
    if (!lookup)
        return unknown;
    const QString prefix = lookup->description.isEmpty() ? QString() : lookup->description + QStringLiteral("\r\n");
    return prefix + (lookup->name ? *lookup->name : unknown);
}

} // namespace qor::chart
