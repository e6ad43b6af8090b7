#pragma once
// Catalogues published as text files of declination bands, one star a line, lines sorted
// by right ascension (PPMXL, CMC15). A field reads only the bytes of its interval: from
// the catalogue's accelerator (the byte offset of each degree of right ascension in each
// file), else by bisection on the lines of the file. Lines may end in LF or CR LF.
//
// The accelerator file: "QORTXI1" and a NUL (8 bytes), the number of files and of
// right-ascension bins (two little-endian 32-bit words), then per file its size in bytes
// (64-bit, -1 when absent) and 361 64-bit offsets (the first line of each degree, then the
// end). A row whose size differs from the file's is stale and ignored (bisection); a row
// whose offsets run backwards or past the end is damage.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "vur/publishedfiles.h"

namespace vur::catalog {

struct TextBand {
    std::string name;          // file name in the folder ("n00a.dat")
    double decMin, decMax;     // degrees, the band the file's stars lie in
};

struct TextZoneErrors {
    std::int16_t cannotAccess;     // no file of the catalogue in the folder
    std::int16_t dataRead;         // a damaged or truncated file
    std::int16_t accelerator;      // a damaged accelerator, or one that cannot be written
    std::int16_t notFound;
};

class TextZoneCatalogue {
public:
    static constexpr int RaBins = 360;
    static constexpr std::size_t MaxLine = 4096;

    // `raOf` gives the right ascension (degrees) of a line, false when the line does not
    // hold one.
    using RaOf = bool (*)(std::string_view line, double &ra);
    TextZoneCatalogue(FileLayer &files, std::vector<TextBand> bands, RaOf raOf, TextZoneErrors errors)
        : m_files(files), m_bands(std::move(bands)), m_raOf(raOf), m_errors(errors) {}

    // False when no file of the catalogue is in `folder`. `acceleratorPath` may be empty.
    bool open(const std::string &folder, const std::string &acceleratorPath);
    const std::string &folder() const { return m_folder; }
    const std::vector<TextBand> &bands() const { return m_bands; }
    const TextZoneErrors &errors() const { return m_errors; }

    // Every line of the files the band touches whose right ascension lies in [raMin,
    // raMax] (degrees; raMin > raMax runs through 0h), with the index of its band. The
    // visitor checks the declination. Returns 0 or an error number; lines that do not
    // read are skipped, and the catalogue's read error is returned at the end.
    using LineVisit = std::function<void(std::string_view line, int band)>;
    std::int16_t readLines(double decMin, double decMax, double raMin, double raMax, const LineVisit &visit);

    // Writes the accelerator row of band `band` into `partPath` (created at the full size
    // when missing). Returns 0 or the accelerator error.
    std::int16_t writeAcceleratorRow(int band, const std::string &partPath);

private:
    std::string path(int band) const;
    std::int16_t readBand(int band, double raMin, double raMax, const LineVisit &visit, bool &skipped);
    bool lineStart(const std::string &path, std::uint64_t size, std::uint64_t at, std::uint64_t &start);
    bool lowerBound(const std::string &path, std::uint64_t size, double ra, std::uint64_t &at, bool &damaged);
    bool acceleratorRow(int band, std::int64_t size, std::vector<std::uint64_t> &row, bool &damaged);

    FileLayer &m_files;
    std::vector<TextBand> m_bands;
    RaOf m_raOf;
    TextZoneErrors m_errors;
    std::string m_folder, m_accelerator;
    std::vector<char> m_buffer;
};

// Calls `visit(line)` for each line of a text (LF or CR LF, the last line may lack its
// end) until it returns false.
template <class Visit>
void forEachTextLine(std::string_view text, Visit &&visit)
{
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!visit(line) || end == std::string_view::npos)
            return;
        text.remove_prefix(end + 1);
    }
}

// Numbers of fixed columns of a text line (1-based first column, width): false when the
// field is blank, lies past the line or does not read.
bool columnNumber(std::string_view line, std::size_t first, std::size_t width, double &value);

} // namespace vur::catalog
