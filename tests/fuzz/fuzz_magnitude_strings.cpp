// The band-priority and compound-magnitude strings as qor.ini or a .ccf file hands them over:
// read for every catalogue, re-ranked from each band and written back.
#include "options/magnitudebands.h"

#include <QLocale>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QLocale locale(QLocale::French, QLocale::France);
    for (int catalogue = 1; catalogue <= 5; ++catalogue) {
        const int bands = static_cast<int>(qor::options::MagnitudeCatalogueByNumber(catalogue)->bands.size());
        std::vector<int> ranks = qor::options::PriorityRanks(text, bands);
        for (int band = 0; band < bands; ++band)
            qor::options::Rerank(ranks, band, (band * 7) % bands);
        (void)qor::options::PriorityRanksText(ranks);
        QStringList cells;
        for (double v : qor::options::CompoundCells(text, bands))
            cells << QString::number(v, 'g', 17);
        (void)qor::options::CompoundCellsText(cells, locale);
    }
    return 0;
}
