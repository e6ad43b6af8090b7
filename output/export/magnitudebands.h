#pragma once
// The magnitude-band columns of the object export: one astrometric catalogue per file,
// chosen from the chart list, whose stars get their catalogue magnitudes from the
// computation library; every other line gets one "-" per band column, so that all lines
// keep the header's columns.
#include "vur/chartrecords.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace qor::output {

// How a designation (its 24 bytes cut at the first NUL) becomes the look-up key.
enum class BandKeyRule : std::uint8_t {
    NomadZone,     // "zzzz-nnnnnnn": split at "-", exactly two numeric parts
    ZoneFirst3Last6, // zone = first 3 characters, running number = last 6 (UCAC3, UCAC4, URAT1)
    PpmxlIdentifier, // the second part when the text splits at "-" into two, else the whole text
    WholeDesignation,
    None,
};
// "-" for -1000 or less (FormatValueOrDash), or for 20 or more (FormatMagnitudeOrDash).
enum class BandFormatter : std::uint8_t { ValueOrDash, MagnitudeOrDash };

inline constexpr int kMaxBandColumns = 10;

struct MagnitudeBandCatalogue {
    std::int16_t code = 0; // vur::CatalogueCode
    const char *name = "";
    int columnCount = 0;
    std::array<const char *, kMaxBandColumns> titles{};
    BandKeyRule key = BandKeyRule::None;
    BandFormatter formatter = BandFormatter::ValueOrDash;
};

// The seven band catalogues: NOMAD 18, UCAC3 22, PPMXL 27, UCAC4 28, CMC15 32, URAT1 33
// and Gaia 36 (no band columns).
std::span<const MagnitudeBandCatalogue> MagnitudeBandTable();
// The table's row of a catalogue code; null for any other code (0 included).
const MagnitudeBandCatalogue *BandCatalogueOf(std::int16_t code);

// The key of a band look-up.
struct BandKey {
    std::int16_t zone = 0;
    std::int32_t number = 0;
    std::string identifier; // PPMXL and CMC15
};
// The key of a designation by the catalogue's rule; false when it cannot be made (a part
// that is not a number, a NOMAD designation without exactly one "-").
bool MakeBandKey(BandKeyRule rule, const char designation[24], BandKey &key);

// The catalogue magnitudes of one star, in the table's column order.
class BandLookup {
public:
    virtual ~BandLookup() = default;
    // Fills values[0 .. columnCount - 1]; false when the star is not found or the look-up
    // fails.
    virtual bool lookUp(std::int16_t catalogue, const BandKey &key, float ra, float de, float *values) = 0;
};

// The look-ups of the computation library (InfoNOMAD, InfoUcac3, InfoPpmxl, InfoUcac4,
// InfoCmc15, InfoUrat1) on the folders of the last chart computation.
class LibraryBandLookup : public BandLookup {
public:
    bool lookUp(std::int16_t catalogue, const BandKey &key, float ra, float de, float *values) override;
};

// The band catalogue of an export: 0 unless `exportMagBands` is 1; else the catalogue of
// the first object of the list that belongs to one of the seven (whatever its kind), 0
// when none does.
std::int16_t SelectBandCatalogue(std::int16_t exportMagBands, std::span<const vur::ChartObject> objects);

// The band part of one export, fixed once its catalogue and separator are chosen.
class BandColumns {
public:
    BandColumns(std::int16_t catalogue, std::string separator, char decimalSeparator, BandLookup *lookup);

    std::int16_t catalogue() const { return m_catalogue; }
    int columnCount() const { return m_row ? m_row->columnCount : 0; }
    // The magnitude part M of the header: "Mag" (`magText`) without band columns, else
    // "Magnitude" and, for each title, the separator and the title.
    std::string header(const std::string &magText) const;
    // The separator and "-" once per band column; empty without band columns.
    const std::string &filler() const { return m_filler; }
    // Appends the cells of a chart object: nothing without band columns, the filler for an
    // object of another catalogue, a key that cannot be made or a look-up that fails, else
    // the separator and the formatted value of each column.
    void appendCells(std::string &out, const vur::ChartObject &object) const;

private:
    std::int16_t m_catalogue = 0;
    const MagnitudeBandCatalogue *m_row = nullptr;
    std::string m_separator;
    char m_decimal = '.';
    BandLookup *m_lookup = nullptr;
    std::string m_filler;
};

} // namespace qor::output
