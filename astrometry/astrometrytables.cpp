/*
 * Fixed tables that translate catalogue codes and colour band codes into texts, settings and
 * message numbers. The catalogue functions go through kRows, where the position of a row is its
 * code, and the band functions index two parallel lists the same way. Nothing here changes at run
 * time; only CatalogueFolderFor reads a setting.
 */
#include "astrometry/astrometrytables.h"

#include "core/settings/paramstore.h"

#include <array>

namespace qor::astrometry {

namespace {
using core::StrKey;
// CatalogueFor indexes by code, so the rows must stay in code order without gaps. The engine value
// is a separate number: code 2 has 1, but code 3 has 3.
const std::array<CatalogueRow, 11> kRows{{
    {0, "", -1, std::nullopt, 6105, nullptr},
    {1, "Guide Star V1.1", 0, StrKey::FITS_path_guide_star_1_1, 6262, "Guide Star 1.1"},
    {2, "USNO SA2.0", 1, StrKey::FITS_path_usno_sa_2_0, 6263, "USNO SA2.0"},
    {3, "Guide Star ACT", 3, StrKey::FITS_path_guide_star_act, 6264, "Guide Star 1.1 ACT"},
    {4, "Tycho-2", 4, StrKey::FITS_path_tycho2, 6265, "Tycho-2"},
    {5, "USNO A2.0", 5, StrKey::FITS_path_usno_a_2_0, 6266, "USNO A2.0"},
    {6, "UCAC2", 6, StrKey::FITS_path_ucac2, 6267, "UCAC2"},
    {7, "USNO B1.0", 7, StrKey::FITS_path_usno_b_1_0, 6268, "USNO B1.0"},
    {8, "USNO B1.0 int.", 8, std::nullopt, 0, "USNO B on Internet"},
    {9, "NOMAD int.", 9, std::nullopt, 0, "NOMAD on Internet"},
    {10, "UCAC3", 10, StrKey::FITS_path_ucac3, 8419, "UCAC3"},
}};
// The two lists differ only in the last band, whose kept name is longer than its list text.
const std::array<const char *, 6> kBandList{"U-Band", "B-Band", "V-Band", "R-Band", "I-Band", "Pseudo band 1-shot color"};
const std::array<const char *, 6> kBandNames{"U-Band", "B-Band", "V-Band", "R-Band", "I-Band",
                                             "Pseudo-band for 1-shot color"};
} // namespace

const CatalogueRow *CatalogueFor(int code)
{
    if (code < 0 || code > 10)
        return nullptr;
    return &kRows[std::size_t(code)];
}

QStringList CatalogueListTexts()
{
    QStringList l;
    for (const CatalogueRow &r : kRows)
        l << QString::fromUtf8(r.listText);
    return l;
}

QString CatalogueFolderFor(int code, const core::ParamStore &params)
{
    // Codes outside the table and rows without a folder setting, such as 8 and 9, both end in an
    // empty string.
    const CatalogueRow *r = CatalogueFor(code);
    if (r == nullptr || !r->folder)
        return {};
    return params.get(*r->folder);
}

QStringList BandListTexts()
{
    QStringList l;
    for (const char *t : kBandList)
        l << QString::fromUtf8(t);
    return l;
}

QString BandKeptName(int code)
{
    if (code < 0 || code > 5)
        return {};
    return QString::fromUtf8(kBandNames[std::size_t(code)]);
}

} // namespace qor::astrometry
