#include "options/magnitudebands.h"

#include "chart/compute/automagnitude.h"
#include "options/numbertext.h"

namespace qor::options {

using core::IntKey;
using core::StrKey;

const MagnitudeCatalogue *MagnitudeCatalogueByNumber(int number)
{
    static const std::array<MagnitudeCatalogue, 5> catalogues{{
        {QStringLiteral("UCAC3"),
         {QStringLiteral("Fit Mod. (V-R)"), QStringLiteral("Aperture (V-R)"), QStringLiteral("2MASS J"),
          QStringLiteral("2MASS H"), QStringLiteral("2MASS K_s")},
         StrKey::Compoundmag_p_ucac3, StrKey::Compoundmag_i_ucac3, IntKey::Staradv_ucac3mag},
        {QStringLiteral("UCAC4"),
         {QStringLiteral("Fit Mod. (V-R)"), QStringLiteral("Aperture (V-R)"), QStringLiteral("2MASS J"),
          QStringLiteral("2MASS H"), QStringLiteral("2MASS K_s"), QStringLiteral("APASS B"), QStringLiteral("APASS V"),
          QStringLiteral("APASS g"), QStringLiteral("APASS r"), QStringLiteral("APASS i")},
         StrKey::Compoundmag_p_ucac4, StrKey::Compoundmag_i_ucac4, IntKey::Staradv_ucac4mag},
        {QStringLiteral("NOMAD"),
         {QStringLiteral("B"), QStringLiteral("V"), QStringLiteral("R"), QStringLiteral("J"), QStringLiteral("H"),
          QStringLiteral("K")},
         StrKey::Compoundmag_p_nomad, StrKey::Compoundmag_i_nomad, IntKey::Staradv_nomadmag},
        {QStringLiteral("PPMXL"),
         {QStringLiteral("2MASS Jmag"), QStringLiteral("2MASS Hmag"), QStringLiteral("2MASS Kmag"),
          QStringLiteral("USNO-B b1mag"), QStringLiteral("USNO-B b2mag"), QStringLiteral("USNO-B r1mag"),
          QStringLiteral("USNO-B r2mag"), QStringLiteral("USNO-B imag")},
         StrKey::Compoundmag_p_ppmxl, StrKey::Compoundmag_i_ppmxl, IntKey::Staradv_ppmxlmag},
        {QStringLiteral("URAT1"),
         {QStringLiteral("URAT1 Fit Mod."), QStringLiteral("2MASS J"), QStringLiteral("2MASS H"),
          QStringLiteral("2MASS K"), QStringLiteral("APASS B"), QStringLiteral("APASS V"), QStringLiteral("APASS g"),
          QStringLiteral("APASS r"), QStringLiteral("APASS i")},
         StrKey::Compoundmag_p_urat1, StrKey::Compoundmag_i_urat1, IntKey::Staradv_urat1mag},
    }};
    if (number < 1 || number > 5)
        return nullptr;
    return &catalogues[static_cast<std::size_t>(number - 1)];
}

std::vector<int> PriorityRanks(const QString &text, int bands)
{
    std::vector<int> order(static_cast<std::size_t>(bands));
    for (int i = 0; i < bands; ++i)
        order[static_cast<std::size_t>(i)] = i;
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != bands)
        return order;
    std::vector<int> ranks;
    std::vector<bool> used(static_cast<std::size_t>(bands), false);
    for (const QString &p : parts) {
        bool ok = false;
        const int r = p.trimmed().toInt(&ok);
        if (!ok || r < 0 || r >= bands || used[static_cast<std::size_t>(r)])
            return order; // not a permutation: the dialog never writes one
        used[static_cast<std::size_t>(r)] = true;
        ranks.push_back(r);
    }
    return ranks;
}

QString PriorityRanksText(const std::vector<int> &ranks)
{
    QStringList parts;
    for (int r : ranks)
        parts << QString::number(r);
    return parts.join(QLatin1Char(','));
}

void Rerank(std::vector<int> &ranks, int band, int rank)
{
    const int n = static_cast<int>(ranks.size());
    if (band < 0 || band >= n)
        return;
    ranks[static_cast<std::size_t>(band)] = rank;
    for (int i = 0; i < n; ++i) {
        if (i == band || ranks[static_cast<std::size_t>(i)] != rank)
            continue;
        int freeRank = 0;
        for (int p = 0; p < n; ++p) {
            bool taken = false;
            for (int r : ranks)
                taken = taken || r == p;
            if (!taken) {
                freeRank = p;
                break;
            }
        }
        ranks[static_cast<std::size_t>(i)] = freeRank;
        break; // only the first duplicate
    }
}

std::vector<double> CompoundCells(const QString &text, int bands)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != kCompoundRows * (bands + 1))
        return {};
    std::vector<double> cells;
    cells.reserve(static_cast<std::size_t>(parts.size()));
    for (const QString &p : parts) {
        QString t = p;
        t.remove(QLatin1Char(' '));
        cells.push_back(LeadingNumber(t));
    }
    return cells;
}

QString CompoundCellsText(const QStringList &cells, const QLocale &locale)
{
    QStringList parts;
    for (const QString &c : cells) {
        const std::optional<double> v = RegionalNumber(c, locale);
        // An empty or unreadable box is "0"; a typed number, 0 included, keeps the stored form.
        parts << (v ? chart::writeMagnitudeList({*v}) : QStringLiteral("0"));
    }
    return parts.join(QLatin1Char(','));
}

} // namespace qor::options
