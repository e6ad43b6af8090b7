/*
 * Adds the magnitude bands of one star catalogue as extra columns to an exported object list.
 * SelectBandCatalogue picks the catalogue from the objects, and BandColumns then writes the header
 * and, for each object, its cells. For a cell row the object's designation is turned into a key by
 * the rule in the catalogue's table row, the lookup fetches the star's values, and the row's
 * formatter decides which of them count as missing. Titles in the table and values from the lookup
 * are matched by position alone, so both must keep the same order.
 */
#include "output/export/magnitudebands.h"

#include "output/export/numberbytes.h"
#include "vur/publishedstars.h"

#include <charconv>
#include <cstring>
#include <string_view>

namespace qor::output {

namespace {

using K = BandKeyRule;
using F = BandFormatter;

// The K band is spelled three ways, as each catalogue's documentation names it.
constexpr MagnitudeBandCatalogue kBandTable[] = {
    {18, "NOMAD", 6, {"Mag B", "Mag V", "Mag R", "Mag J", "Mag H", "Mag K"}, K::NomadZone, F::ValueOrDash},
    {22, "UCAC3", 5, {"Fit Model Mag", "Aperture Mag", "2MASS J", "2MASS H", "2MASS K_s"}, K::ZoneFirst3Last6,
     F::ValueOrDash},
    {27, "PPMXL", 8, {"Jmag", "Hmag", "Kmag", "b1mag", "b2mag", "r1mag", "r2mag", "imag"}, K::PpmxlIdentifier,
     F::ValueOrDash},
    {28, "UCAC4", 10,
     {"Fit Model Mag", "Aperture Mag", "2MASS J", "2MASS H", "2MASS K_s", "APASS B", "APASS V", "APASS g",
      "APASS r", "APASS i"},
     K::ZoneFirst3Last6, F::MagnitudeOrDash},
    {32, "CMC15", 4, {"Sloan r'", "2MASS J", "2MASS H", "2MASS Ks"}, K::WholeDesignation, F::ValueOrDash},
    {33, "URAT1", 9,
     {"Fit Model Mag", "2MASS J", "2MASS H", "2MASS K", "APASS B", "APASS V", "APASS g", "APASS r", "APASS i"},
     K::ZoneFirst3Last6, F::MagnitudeOrDash},
    {36, "Gaia", 0, {}, K::None, F::ValueOrDash},
};

// A designation that fills its 24 bytes has no terminator, so the search for one must stop at the
// end of the field.
std::string_view designationOf(const char designation[24])
{
    const void *nul = std::memchr(designation, 0, 24);
    return {designation, nul ? std::size_t(static_cast<const char *>(nul) - designation) : 24u};
}

// A whole decimal number with an optional sign, nothing else.
template <typename T> bool parseNumber(std::string_view text, T &out)
{
    // std::from_chars reads a minus sign but refuses a plus.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return false;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), out);
    // Both tests are needed: the first refuses a number too large for T, the second a text such as
    // "12a", whose digits alone would pass.
    return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

// The two parts of a text split at "-"; false unless it holds exactly one "-".
bool splitAtDash(std::string_view text, std::string_view &first, std::string_view &second)
{
    const auto dash = text.find('-');
    if (dash == std::string_view::npos || text.find('-', dash + 1) != std::string_view::npos)
        return false;
    first = text.substr(0, dash);
    // Either part may be empty, as for "12-"; parseNumber then refuses it.
    second = text.substr(dash + 1);
    return true;
}

} // namespace

// The span points at a table of static storage, so it stays valid for the whole run.
std::span<const MagnitudeBandCatalogue> MagnitudeBandTable()
{
    return kBandTable;
}

const MagnitudeBandCatalogue *BandCatalogueOf(std::int16_t code)
{
    for (const MagnitudeBandCatalogue &row : kBandTable)
        if (row.code == code)
            return &row;
    return nullptr;
}

// Use `key` only after true: when the zone can be read and the number cannot, the zone is already
// set.
bool MakeBandKey(BandKeyRule rule, const char designation[24], BandKey &key)
{
    const std::string_view d = designationOf(designation);
    key = BandKey{};
    switch (rule) {
    // "0123-0456789" gives zone 123 and number 456789.
    case K::NomadZone: {
        std::string_view zone, number;
        return splitAtDash(d, zone, number) && parseNumber(zone, key.zone) && parseNumber(number, key.number);
    }
    case K::ZoneFirst3Last6:
        // What stands between the two parts is not looked at: "123-045678" gives zone 123 and
        // number 45678. The size test keeps both substr calls within the text.
        return d.size() >= 6 && parseNumber(d.substr(0, 3), key.zone) && parseNumber(d.substr(d.size() - 6), key.number);
    case K::PpmxlIdentifier: {
        std::string_view first, second;
        // The part after a single dash is the identifier; with no dash, or with several, the whole
        // designation is taken.
        key.identifier = std::string(splitAtDash(d, first, second) ? second : d);
        return true;
    }
    case K::WholeDesignation:
        key.identifier = std::string(d);
        return true;
    case K::None:
        break;
    }
    return false;
}

// Fills `v` in the order of the catalogue's titles, so it needs room for as many floats as the row
// has columns. When the star is not found, `v` is left untouched.
bool LibraryBandLookup::lookUp(std::int16_t catalogue, const BandKey &key, float ra, float de, float *v)
{
    namespace cat = vur::catalog;
    std::int32_t error = 0;
    switch (catalogue) {
    case 18: {
        cat::NomadStar s;
        if (vur::InfoNOMAD(key.zone, key.number, ra, de, s, error) != 0)
            return false;
        std::copy(s.magnitudes, s.magnitudes + 6, v);
        return true;
    }
    case 22: {
        cat::Ucac3Star s;
        if (vur::InfoUcac3(key.zone, key.number, ra, de, s, error) != 0)
            return false;
        const float values[] = {s.modelMagnitude, s.apertureMagnitude, s.j, s.h, s.k};
        std::copy(std::begin(values), std::end(values), v);
        return true;
    }
    case 27: {
        cat::PpmxlStar s;
        if (vur::InfoPpmxl(key.identifier, ra, de, s, error) != 0)
            return false;
        const float values[] = {s.j, s.h, s.k, s.b1, s.b2, s.r1, s.r2, s.i};
        std::copy(std::begin(values), std::end(values), v);
        return true;
    }
    case 28: {
        cat::Ucac4Star s;
        if (vur::InfoUcac4(key.zone, key.number, ra, de, s, error) != 0)
            return false;
        // The record keeps its magnitudes in millimagnitudes.
        const int mmag[] = {s.modelMmag, s.apertureMmag, s.j, s.h, s.k,
                            s.apass[0], s.apass[1], s.apass[2], s.apass[3], s.apass[4]};
        // 12345 becomes 12.345. A stored 20000 becomes 20.0, which the MagnitudeOrDash formatter
        // of this catalogue shows as a dash.
        for (std::size_t i = 0; i < std::size(mmag); ++i)
            v[i] = float(mmag[i]) / 1000.0f;
        return true;
    }
    case 32: {
        cat::Cmc15Star s;
        if (vur::InfoCmc15(key.identifier, ra, de, s, error) != 0)
            return false;
        const float values[] = {s.r, s.j, s.h, s.k};
        std::copy(std::begin(values), std::end(values), v);
        return true;
    }
    case 33: {
        cat::Urat1Star s;
        if (vur::InfoUrat1(key.zone, key.number, ra, de, s, error) != 0)
            return false;
        const float values[] = {s.magnitude, s.j, s.h, s.k};
        std::copy(std::begin(values), std::end(values), v);
        // The five APASS values follow the four before them, which makes the nine columns of the
        // row.
        std::copy(s.apass, s.apass + 5, v + 4);
        return true;
    }
    default:
        return false;
    }
}

// The first object from a listed catalogue decides for the whole export; objects of other
// catalogues get dashes later. 0 stands for no catalogue, as no table row has that code.
std::int16_t SelectBandCatalogue(std::int16_t exportMagBands, std::span<const vur::ChartObject> objects)
{
    if (exportMagBands != 1)
        return 0;
    for (const vur::ChartObject &o : objects)
        if (BandCatalogueOf(o.Catalogue))
            return o.Catalogue;
    return 0;
}

BandColumns::BandColumns(std::int16_t catalogue, std::string separator, char decimalSeparator, BandLookup *lookup)
    : m_catalogue(catalogue), m_row(BandCatalogueOf(catalogue)), m_separator(std::move(separator)),
      m_decimal(decimalSeparator), m_lookup(lookup)
{
    // The cells of an object without values are the same each time, so they are built once: four
    // columns with ";" give ";-;-;-;-".
    for (int i = 0; i < columnCount(); ++i)
        m_filler += m_separator + "-";
}

std::string BandColumns::header(const std::string &magText) const
{
    // Without band columns the caller's own heading stays as it is.
    if (columnCount() == 0)
        return magText;
    std::string m = "Magnitude";
    for (int i = 0; i < columnCount(); ++i)
        m += m_separator + m_row->titles[std::size_t(i)];
    return m;
}

// Each cell brings its separator in front, so the row so far must end without one.
void BandColumns::appendCells(std::string &out, const vur::ChartObject &object) const
{
    const int n = columnCount();
    if (n == 0)
        return;
    BandKey key;
    float values[kMaxBandColumns];
    // The tests run from left to right: the lookup is asked only with a key that could be made,
    // and `values` is read only after it succeeded.
    if (object.Catalogue != m_catalogue || !m_lookup || !MakeBandKey(m_row->key, object.Designation, key)
        || !m_lookup->lookUp(m_catalogue, key, float(object.RightAscension), float(object.Declination), values)) {
        out += m_filler;
        return;
    }
    for (int i = 0; i < n; ++i) {
        out += m_separator;
        const float v = values[i];
        // The two formatters mark a gap at opposite ends: ValueOrDash prints 25.0 and hides -1000
        // and below, MagnitudeOrDash prints 19.9 and hides 20.0 and above.
        const bool missing = m_row->formatter == F::ValueOrDash ? v <= -1000.0f : v >= 20.0f;
        if (missing)
            out.push_back('-');
        else
            AppendSingleText(out, v, m_decimal);
    }
}

} // namespace qor::output
