#pragma once
// The photometric bands of the five multi-band star catalogues and the two settings strings
// of each: the priority order of its bands and the compound (instrumental) magnitude table
// of 16 rows of band coefficients and a constant.
#include "core/settings/paramstore.h"

#include <QLocale>
#include <QStringList>
#include <array>
#include <vector>

namespace qor::options {

struct MagnitudeCatalogue {
    QString name;
    QStringList bands; // band 1 first
    core::StrKey priorities;
    core::StrKey compound;
    core::IntKey choice; // 0..n-1 a band, n the priority order, n+1 the compound magnitude
};

constexpr int kCompoundRows = 16;

// Catalogue numbers 1 (UCAC3) to 5 (URAT1); nullptr outside.
const MagnitudeCatalogue *MagnitudeCatalogueByNumber(int number);

// The rank (0 first) chosen for each band. A string whose count of entries differs from the
// band count, or that is not a permutation of 0..n-1, gives the band order.
std::vector<int> PriorityRanks(const QString &text, int bands);
QString PriorityRanksText(const std::vector<int> &ranks);
// The user picked rank `rank` for band `band`: the first other band holding that rank takes
// the lowest rank no band uses (0 when all are used), so a permutation stays one.
void Rerank(std::vector<int> &ranks, int band, int rank);

// The 16 x (n + 1) cells read leniently ("." decimal point, reading stops at the first
// character that cannot continue a number); empty when the count differs.
std::vector<double> CompoundCells(const QString &text, int bands);
// The cells as typed (regional numbers) back to the stored form: "." decimal point, a
// blank before a value that is not negative, "0" for an empty or unreadable cell.
QString CompoundCellsText(const QStringList &cells, const QLocale &locale);

} // namespace qor::options
