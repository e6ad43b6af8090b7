/*
 * Finds and hands out the lines of right-ascension-sorted text files that fall in a requested
 * field. open() fixes the folder and decides whether the accelerator is usable, so it has to run
 * before readLines(). readLines() picks the bands by declination and splits a range through 0h,
 * then readBand() turns right ascension into a byte interval, from an accelerator row or through
 * lowerBound(), and scans it in chunks. Writing an accelerator row runs the same bisection once
 * per degree, so both routes give line starts of the same kind.
 */
#include "vur/textzones.h"

#include "vur/atomicfile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace vur::catalog {

namespace {

constexpr char Magic[8] = {'Q', 'O', 'R', 'T', 'X', 'I', '1', '\0'};
constexpr std::size_t HeaderBytes = 16;
// One row is the file size, 360 degree offsets and the end offset: 362 words, or 2896 bytes. Rows
// have a fixed length, so a band's row is found by multiplication alone.
constexpr std::size_t RowWords = 1 + TextZoneCatalogue::RaBins + 1;
constexpr std::size_t ChunkBytes = 1 << 16;

std::string join(const std::string &folder, const std::string &name)
{
    if (folder.empty())
        return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// Builds the value from the highest byte down, so the result does not depend on the machine's byte
// order or on the alignment of p.
std::uint64_t le64(const unsigned char *p)
{
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

void put64(unsigned char *p, std::uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        p[i] = std::uint8_t(v >> (8 * i));
}

} // namespace

// Succeeds only when the whole trimmed field is one finite number: "12.5 " reads as 12.5, while
// "12 5" fails because from_chars stops at the inner blank. `value` may already have been changed
// when the result is false, so read it only on true.
bool columnNumber(std::string_view line, std::size_t first, std::size_t width, double &value)
{
    if (first < 1 || first - 1 >= line.size())
        return false;
    std::string_view f = line.substr(first - 1, width);
    // from_chars accepts no leading blank or plus sign, so both are removed first.
    while (!f.empty() && (f.front() == ' ' || f.front() == '+'))
        f.remove_prefix(1);
    while (!f.empty() && (f.back() == ' ' || f.back() == '\r'))
        f.remove_suffix(1);
    if (f.empty())
        return false;
    const auto r = std::from_chars(f.data(), f.data() + f.size(), value);
    return r.ec == std::errc() && r.ptr == f.data() + f.size() && std::isfinite(value);
}

bool TextZoneCatalogue::open(const std::string &folder, const std::string &acceleratorPath)
{
    m_folder = folder;
    m_accelerator.clear();
    bool any = false;
    for (std::size_t b = 0; b < m_bands.size() && !any; ++b)
        any = m_files.size(path(int(b))) >= 0;
    // The exact size is required: for two bands, 16 + 2 * 2896 = 5808 bytes. On any mismatch here
    // or in the header m_accelerator stays empty, and reads fall back to bisection.
    const auto expected = std::int64_t(HeaderBytes + m_bands.size() * RowWords * 8);
    if (!acceleratorPath.empty() && m_files.size(acceleratorPath) == expected) {
        unsigned char h[HeaderBytes];
        if (m_files.read(acceleratorPath, 0, h, sizeof h) && std::memcmp(h, Magic, 8) == 0 &&
            leu32(h + 8) == m_bands.size() && leu32(h + 12) == std::uint32_t(RaBins))
            m_accelerator = acceleratorPath;
    }
    return any;
}

std::string TextZoneCatalogue::path(int band) const
{
    return join(m_folder, m_bands[std::size_t(band)].name);
}

bool TextZoneCatalogue::lineStart(const std::string &file, std::uint64_t size, std::uint64_t at,
                                  std::uint64_t &start)
{
    if (at == 0 || at >= size) {
        start = std::min(at, size);
        return true;
    }
    // The first line starting at or after `at`: past the first LF at or after at - 1.
    char buf[256];
    // Starting one byte early keeps a position that is already a line start. In "ab\ncd\n", at = 3
    // finds the LF at byte 2 and gives 3, while at = 4 runs on to the end, 6.
    std::uint64_t p = at - 1;
    const std::uint64_t limit = std::min(size, at - 1 + MaxLine);
    while (p < limit) {
        const std::size_t n = std::size_t(std::min<std::uint64_t>(sizeof buf, limit - p));
        if (!m_files.read(file, p, buf, n))
            return false;
        if (const void *nl = std::memchr(buf, '\n', n)) {
            start = p + std::uint64_t(static_cast<const char *>(nl) - buf) + 1;
            return true;
        }
        p += n;
    }
    if (limit == size) {
        start = size;
        return true;
    }
    return false;  // a line longer than any of the catalogue's
}

// Bisects over bytes, not lines, keeping the answer within lo..hi. With three 10-byte lines of RA
// 10, 20 and 30 and ra = 15, lo ends at 1, the first byte whose next line is the one of RA 20, and
// the closing lineStart() turns it into offset 10.
bool TextZoneCatalogue::lowerBound(const std::string &file, std::uint64_t size, double ra, std::uint64_t &at,
                                   bool &damaged)
{
    // The smallest byte p whose next line has RA >= ra (the end of the file counts as
    // such): the predicate grows with p in a file sorted by right ascension.
    std::uint64_t lo = 0, hi = size;
    char buf[MaxLine];
    while (lo < hi) {
        const std::uint64_t mid = lo + (hi - lo) / 2;
        std::uint64_t s = 0;
        if (!lineStart(file, size, mid, s))
            return false;
        // Stays true when the loop runs off the end of the file, which moves hi down as a line
        // beyond ra would.
        bool atOrAfter = true;
        // A line that does not read is passed over for the next (a few at most); a
        // damaged last line counts as the end.
        for (int tries = 0; s < size; ++tries) {
            // Most lines are short: a first small read, the longest line when needed.
            std::size_t n = std::size_t(std::min<std::uint64_t>(256, size - s));
            if (!m_files.read(file, s, buf, n))
                return false;
            const void *nl = std::memchr(buf, '\n', n);
            if (!nl && n < size - s) {
                n = std::size_t(std::min<std::uint64_t>(MaxLine, size - s));
                if (!m_files.read(file, s, buf, n))
                    return false;
                nl = std::memchr(buf, '\n', n);
            }
            const std::size_t len = nl ? std::size_t(static_cast<const char *>(nl) - buf) : n;
            double lineRa = 0.0;
            if (m_raOf(std::string_view(buf, len), lineRa)) {
                atOrAfter = lineRa >= ra;
                break;
            }
            if (!nl && s + len >= size)
                break;
            // Sixteen unreadable lines in a row are passed over; the seventeenth, or a line
            // without an end within MaxLine bytes, stops the search as damage.
            if (tries == 16 || !nl) {
                damaged = true;
                return false;
            }
            s += len + 1;
        }
        if (atOrAfter)
            hi = mid;
        else
            lo = mid + 1;
    }
    return lineStart(file, size, lo, at);
}

// False with `damaged` unset means there is no usable row and the caller may bisect; false with
// `damaged` set makes readBand() give up with the accelerator error.
bool TextZoneCatalogue::acceleratorRow(int band, std::int64_t size, std::vector<std::uint64_t> &row, bool &damaged)
{
    if (m_accelerator.empty())
        return false;
    unsigned char raw[RowWords * 8];
    if (!m_files.read(m_accelerator, HeaderBytes + std::uint64_t(band) * sizeof raw, raw, sizeof raw)) {
        damaged = true;
        return false;
    }
    if (std::int64_t(le64(raw)) != size)
        return false;  // stale: the file changed since the accelerator was built
    row.resize(RaBins + 1);
    std::uint64_t previous = 0;
    for (int i = 0; i <= RaBins; ++i) {
        row[std::size_t(i)] = le64(raw + 8 * (i + 1));
        if (row[std::size_t(i)] < previous || row[std::size_t(i)] > std::uint64_t(size)) {
            damaged = true;
            return false;
        }
        previous = row[std::size_t(i)];
    }
    return true;
}

std::int16_t TextZoneCatalogue::readBand(int band, double raMin, double raMax, const LineVisit &visit,
                                         bool &skipped)
{
    const std::string file = path(band);
    const std::int64_t size = m_files.size(file);
    if (size <= 0)
        return 0;  // a partial copy
    const auto usize = std::uint64_t(size);
    std::uint64_t first = 0, last = usize;
    std::vector<std::uint64_t> row;
    bool damaged = false;
    if (acceleratorRow(band, size, row, damaged)) {
        // Offsets are per whole degree, so the interval is widened: 10.2 to 12.7 reads from the
        // offset of degree 10 up to that of degree 13. The scan below drops the surplus lines.
        first = row[std::size_t(std::clamp(int(std::floor(raMin)), 0, RaBins))];
        last = row[std::size_t(std::clamp(int(std::floor(raMax)) + 1, 0, RaBins))];
    } else if (damaged) {
        return m_errors.accelerator;
    } else {
        if (!lowerBound(file, usize, raMin, first, damaged))
            return m_errors.dataRead;
        // nextafter gives the smallest double above raMax, so lines equal to raMax stay inside the
        // interval. From 360 up, the end of the file already serves.
        if (raMax < 360.0) {
            // Past the last line of raMax: the first line beyond it.
            if (!lowerBound(file, usize, std::nextafter(raMax, 400.0), last, damaged))
                return m_errors.dataRead;
        }
    }
    // The interval, chunk by chunk; a line cut by a chunk's end starts the next chunk.
    std::uint64_t at = first;
    while (at < last) {
        const std::size_t n = std::size_t(std::min<std::uint64_t>(ChunkBytes, last - at));
        m_buffer.resize(n);
        if (!m_files.read(file, at, m_buffer.data(), n))
            return m_errors.dataRead;
        std::size_t pos = 0;
        while (pos < n) {
            const void *nl = std::memchr(m_buffer.data() + pos, '\n', n - pos);
            if (!nl && at + n < last)
                break;  // the rest of the line is in the next chunk
            const std::size_t end = nl ? std::size_t(static_cast<const char *>(nl) - m_buffer.data()) : n;
            std::string_view line(m_buffer.data() + pos, end - pos);
            double ra = 0.0;
            if (!m_raOf(line, ra))
                skipped = skipped || !line.empty();
            else if (ra >= raMin && ra <= raMax)
                visit(line, band);
            pos = end + 1;
        }
        if (pos == 0)
            return m_errors.dataRead;  // no line end within a whole chunk
        // pos is n + 1 after a last line without LF, hence the cap at n. After a cut line pos is
        // that line's start, so the next chunk rereads it whole.
        at += std::min<std::uint64_t>(pos, n);
    }
    return 0;
}

std::int16_t TextZoneCatalogue::readLines(double decMin, double decMax, double raMin, double raMax,
                                          const LineVisit &visit)
{
    // Written as a negation so that a NaN declination bound also ends here, with nothing visited.
    if (!(decMin <= decMax) || !std::isfinite(raMin) || !std::isfinite(raMax))
        return 0;
    bool skipped = false;
    for (std::size_t b = 0; b < m_bands.size(); ++b) {
        const TextBand &band = m_bands[b];
        if (band.decMax < decMin || band.decMin > decMax)
            continue;
        std::int16_t e = 0;
        if (raMin <= raMax) {
            e = readBand(int(b), raMin, raMax, visit, skipped);
        } else {
            // A range of 350 to 10 becomes 350 to 360, then 0 to 10, within each band before the
            // next band is opened.
            e = readBand(int(b), raMin, 360.0, visit, skipped);
            if (e == 0)
                e = readBand(int(b), 0.0, raMax, visit, skipped);
        }
        if (e != 0)
            return e;
    }
    return skipped ? m_errors.dataRead : 0;
}

std::int16_t TextZoneCatalogue::writeAcceleratorRow(int band, const std::string &partPath)
{
    if (band < 0 || std::size_t(band) >= m_bands.size())
        return m_errors.accelerator;
    unsigned char raw[RowWords * 8] = {};
    const std::string file = path(band);
    const std::int64_t size = m_files.size(file);
    // A size of -1 is stored as all one bits, and the offsets of such a row stay zero.
    put64(raw, std::uint64_t(size));
    if (size >= 0) {
        bool damaged = false;
        for (int i = 0; i <= RaBins; ++i) {
            // The last of the 361 offsets keeps this value, the end of the file; the others are
            // searched.
            std::uint64_t at = std::uint64_t(size);
            if (i < RaBins && !lowerBound(file, std::uint64_t(size), double(i), at, damaged))
                return m_errors.dataRead;
            put64(raw + 8 * (i + 1), at);
        }
    }
    // A regular file only: a FIFO put in its place would hold the open.
    const int fd = files::OpenRegularForWriting(partPath, files::WriteMode::Update);
    if (fd < 0)
        return m_errors.accelerator;
    unsigned char h[HeaderBytes];
    std::memcpy(h, Magic, 8);
    for (int i = 0; i < 4; ++i) {
        h[8 + i] = std::uint8_t(m_bands.size() >> (8 * i));
        h[12 + i] = std::uint8_t(std::uint32_t(RaBins) >> (8 * i));
    }
    const off_t total = off_t(HeaderBytes + m_bands.size() * sizeof raw);
    // ftruncate sets the full size whichever band comes first, and bytes it adds read as zero. A
    // row not yet written therefore claims size 0, which acceleratorRow() refuses as stale for a
    // file with content.
    const bool ok = ::ftruncate(fd, total) == 0 && ::pwrite(fd, h, sizeof h, 0) == ssize_t(sizeof h) &&
                    ::pwrite(fd, raw, sizeof raw, off_t(HeaderBytes + std::size_t(band) * sizeof raw)) ==
                        ssize_t(sizeof raw);
    // Closed on its own line so that the descriptor is released even after a failed write, and a
    // failing close still counts as an error.
    const bool closed = ::close(fd) == 0;
    return ok && closed ? 0 : m_errors.accelerator;
}

} // namespace vur::catalog
