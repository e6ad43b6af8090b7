// Readers of the published asteroid and comet element formats and the writer of our own.
#include "vur/acparsers.h"
#include "vur/acdomain.h"
#include "vur/atomicfile.h"
#include "vur/regularfile.h"
#include "vur/decimaltext.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vur {

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr double Deg = Pi / 180.0;
constexpr std::size_t MaxLine = 4096;
constexpr std::size_t MaxRecords = 2000000;
constexpr std::size_t MaxInput = std::size_t(1) << 30;

// ---------------------------------------------------------------- small text helpers
[[gnu::always_inline]] inline std::string_view trim(std::string_view s)
{
    // Fixed-width fields end in runs of blanks: eight at a time first.
    constexpr std::uint64_t eightBlanks = 0x2020202020202020ULL;
    std::uint64_t w = 0;
    while (s.size() >= 8 && (std::memcpy(&w, s.data(), 8), w == eightBlanks))
        s.remove_prefix(8);
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (s.size() >= 8 && (std::memcpy(&w, s.data() + s.size() - 8, 8), w == eightBlanks))
        s.remove_suffix(8);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Whether trim leaves nothing of a line: tested on its first character first, which for nearly
// every line of a file settles it.
inline bool blankLine(std::string_view s)
{
    if (!s.empty() && s.front() != ' ' && s.front() != '\t' && s.front() != '\r')
        return false;
    return trim(s).empty();
}

// Columns first..last (1-based, inclusive) of a line, empty beyond its end.
[[gnu::always_inline]] inline std::string_view cols(std::string_view line, std::size_t first, std::size_t last)
{
    if (first - 1 >= line.size())
        return {};
    return line.substr(first - 1, std::min(last, line.size()) - (first - 1));
}

bool toDouble(std::string_view s, double &v)
{
    if (!s.empty() && ReadPlainDecimal(s, v))
        return true;
    s = trim(s);
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    if (s.empty())
        return false;
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && p == s.data() + s.size() && std::isfinite(v);
}

bool toInt(std::string_view s, long long &v)
{
    s = trim(s);
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    if (s.empty())
        return false;
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && p == s.data() + s.size();
}

// Optional magnitude parameter: blank gives -1000.
bool toOptionalFloat(std::string_view s, float &v)
{
    if (trim(s).empty()) {
        v = -1000.0F;
        return true;
    }
    double d = 0;
    if (!toDouble(s, d))
        return false;
    v = static_cast<float>(d);
    return true;
}

std::vector<std::string_view> tokens(std::string_view s, char separator = 0)
{
    std::vector<std::string_view> out;
    if (separator) {
        std::size_t start = 0;
        for (;;) {
            const std::size_t p = s.find(separator, start);
            out.push_back(trim(s.substr(start, p == std::string_view::npos ? std::string_view::npos : p - start)));
            if (p == std::string_view::npos)
                break;
            start = p + 1;
        }
        return out;
    }
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r'))
            ++i;
        const std::size_t start = i;
        while (i < s.size() && s[i] != ' ' && s[i] != '\t' && s[i] != '\r')
            ++i;
        if (i > start)
            out.push_back(s.substr(start, i - start));
    }
    return out;
}

bool isNumber(std::string_view s)
{
    double v = 0;
    return toDouble(s, v);
}

// Julian day of a Gregorian calendar date with a fractional day (Meeus ch. 7).
double calendarJd(int year, int month, double day)
{
    if (month < 1 || month > 12 || !(day >= 0.0 && day < 32.0))
        return 0.0;
    if (month <= 2) {
        year -= 1;
        month += 12;
    }
    const int a = year / 100;
    const int b = 2 - a + a / 4;
    return std::floor(365.25 * (year + 4716)) + std::floor(30.6001 * (month + 1)) + day + b - 1524.5;
}

// "YYYYMMDD.ddddd" (JPL perihelion times, Bowell epochs) to a Julian day; 0 when invalid.
double compactDateJd(std::string_view s)
{
    double v = 0;
    if (!toDouble(s, v) || v < 10000101.0 || v > 30001231.99999)
        return 0.0;
    const double whole = std::floor(v);
    const long long ymd = static_cast<long long>(whole);
    const int year = static_cast<int>(ymd / 10000), month = static_cast<int>(ymd / 100 % 100);
    const double day = static_cast<double>(ymd % 100) + (v - whole);
    if (day < 1.0)
        return 0.0;
    return calendarJd(year, month, day);
}

int base62(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 36;
    return -1;
}

// Windows-1252 from UTF-8 for the characters of the Latin-1 range and the 1252 extras that
// names use; other bytes are kept as they are (a file already in Windows-1252).
std::string toAnsi(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0xC2 && c <= 0xC3 && i + 1 < text.size()) {
            const auto d = static_cast<unsigned char>(text[i + 1]);
            if ((d & 0xC0) == 0x80) {
                out.push_back(static_cast<char>(((c & 0x1F) << 6) | (d & 0x3F)));
                ++i;
                continue;
            }
        }
        out.push_back(static_cast<char>(c));
    }
    return out;
}

// ---------------------------------------------------------------- the reading loop
// The lines of a file read in blocks into one buffer that stays in the cache (a mapping of
// the whole file costs a page-table walk per 4 KiB page read). A line longer than the buffer
// grows it; at most the size the file had when opened is read.
class LineSource {
public:
    ~LineSource()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool open(const char *path)
    {
        files::ReadStatus why = files::ReadStatus::Read;
        std::uint64_t size = 0;
        const int fd = files::OpenRegular(path, &size, &why);
        if (fd < 0 && (why == files::ReadStatus::Missing || why == files::ReadStatus::CannotOpen))
            return false;
        m_opened = true;
        // A special file in the input's place reads as an empty one.
        if (fd < 0)
            return true;
        if (size > MaxInput) {
            ::close(fd);
            return true;
        }
        m_fd = fd;
        m_left = size;
        m_read = true;
        return true;
    }
    bool opened() const { return m_opened; }
    bool read() const { return m_read; }
    // True when a read failed before the end of the file (the lines given so far are all).
    bool failed() const { return m_failed; }
    // Next line without its end; false at the end of the text.
    bool next(std::string_view &line)
    {
        if (!nextRaw(line))
            return false;
        if (m_number == 1 && line.size() >= 3 && line.substr(0, 3) == "\xEF\xBB\xBF")
            line.remove_prefix(3);
        return true;
    }
    std::int32_t number() const { return m_number; }
    // Skips a header ending in a line of dashes within the first 60 lines, when there is one.
    void skipDashedHeader()
    {
        m_keep = true; // the lines read here are read again when no dashes come
        m_kept = m_pos;
        std::string_view l;
        for (int n = 0; n < 60 && nextRaw(l); ++n)
            if (l.substr(0, 5) == "-----") {
                m_keep = false;
                return;
            }
        m_pos = m_scan = m_kept;
        m_number = 0;
        m_keep = false;
    }

private:
    static constexpr std::size_t Block = std::size_t(256) * 1024;
    bool nextRaw(std::string_view &line)
    {
        const char *nl = nullptr;
        while (!(nl = static_cast<const char *>(std::memchr(m_buffer.get() + m_scan, '\n', m_end - m_scan)))) {
            m_scan = m_end;
            if (!fill()) {
                if (m_pos >= m_end)
                    return false;
                break;
            }
        }
        const std::size_t stop = nl ? std::size_t(nl - m_buffer.get()) : m_end;
        line = std::string_view(m_buffer.get() + m_pos, stop - m_pos);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        m_pos = m_scan = nl ? stop + 1 : stop;
        ++m_number;
        return true;
    }
    // Moves the unread text to the front and reads the next block after it; false when
    // nothing more came.
    bool fill()
    {
        if (m_left == 0 || m_failed)
            return false;
        const std::size_t from = m_keep ? m_kept : m_pos;
        if (from > 0) {
            std::memmove(m_buffer.get(), m_buffer.get() + from, m_end - from);
            m_end -= from;
            m_pos -= from;
            m_scan -= from;
            m_kept -= m_keep ? from : 0;
        }
        if (m_capacity - m_end < Block) {
            const std::size_t capacity = std::max(m_capacity * 2, m_end + Block);
            auto grown = std::make_unique_for_overwrite<char[]>(capacity);
            if (m_end > 0)
                std::memcpy(grown.get(), m_buffer.get(), m_end);
            m_buffer = std::move(grown);
            m_capacity = capacity;
        }
        const std::uint64_t want = std::min<std::uint64_t>(m_left, m_capacity - m_end);
        std::uint64_t done = 0;
        if (files::ReadOpened(m_fd, m_buffer.get() + m_end, want, done) != files::ReadStatus::Read)
            m_failed = true;
        m_end += std::size_t(done);
        // Fewer bytes than asked: the file shrank meanwhile, or a read failed.
        m_left = done < want ? 0 : m_left - done;
        return done > 0;
    }
    int m_fd = -1;
    std::uint64_t m_left = 0; // bytes of the file still to read
    std::unique_ptr<char[]> m_buffer = std::make_unique_for_overwrite<char[]>(1);
    std::size_t m_capacity = 0;
    std::size_t m_end = 0;  // text in the buffer
    std::size_t m_pos = 0;  // start of the next line
    std::size_t m_scan = 0; // where the search for its end goes on
    std::size_t m_kept = 0; // with m_keep, the text from there stays in the buffer
    bool m_keep = false;
    std::int32_t m_number = 0;
    bool m_opened = false, m_read = false, m_failed = false;
};

// Writes records to the output file in blocks, through a temporary file renamed over it at
// the end (a FIFO or a device in its place is refused); the output file is removed when the
// parse fails or finds nothing. The output is the program's scratch file, read at once: it is
// not flushed to the disk.
class RecordSink {
public:
    ~RecordSink()
    {
        if (m_file.IsOpen()) {
            m_file.Discard();
            ::unlink(m_path.c_str());
        }
    }
    bool open(const char *path)
    {
        if (!path)
            return false;
        m_path = path;
        if (!m_file.Open(m_path))
            return false;
        m_buffer = std::make_unique_for_overwrite<unsigned char[]>(BlockRecords * ACRecordSize);
        return true;
    }
    void add(const ACRecord &r)
    {
        EncodeACRecord(r, m_buffer.get() + m_used);
        advance();
    }
    // Every place of the block made the file form of `fixed`, for addVarying.
    void prefill(const ACRecord &fixed)
    {
        for (std::size_t at = 0; at < BlockRecords * ACRecordSize; at += ACRecordSize)
            EncodeACRecord(fixed, m_buffer.get() + at);
    }
    // A record that differs from the prefilled one only in its name, number, elements, H and
    // G (bytes 5 to 136 of the file form, the only ones written).
    void addVarying(const ACRecord &r)
    {
        unsigned char *p = m_buffer.get() + m_used;
        std::memcpy(p + 5, r.Name.Bytes, ACNameSize);
        acdetail::put(p + 53, r.Number);
        std::memcpy(p + 57, &r.Elements, 72);
        acdetail::put(p + 129, r.H);
        acdetail::put(p + 133, r.G);
        advance();
    }
    std::size_t count() const { return m_count; }
    bool full() const { return m_count >= MaxRecords; }
    // Completes the file; false when writing failed (the file is then removed).
    bool commit()
    {
        flush();
        if (m_file.Commit())
            return true;
        ::unlink(m_path.c_str());
        return false;
    }

private:
    static constexpr std::size_t BlockRecords = 8192;
    void advance()
    {
        m_used += ACRecordSize;
        ++m_count;
        if (m_used == BlockRecords * ACRecordSize)
            flush();
    }
    void flush()
    {
        // The block's disk space reserved in one call before it is written: ext4 otherwise
        // reserves it page by page within the write (about a tenth of the write's time). A
        // failure here (a file system without it, a full disk) is left to the write to report.
        if (m_file.Error() == 0 && m_used > 0)
            (void)::fallocate(m_file.Descriptor(), FALLOC_FL_KEEP_SIZE, static_cast<off_t>(m_written),
                              static_cast<off_t>(m_used));
        m_written += m_used;
        m_file.Write(m_buffer.get(), m_used);
        m_used = 0;
    }
    files::AtomicFile m_file{files::Durability::Scratch};
    std::string m_path;
    std::unique_ptr<unsigned char[]> m_buffer;
    std::size_t m_used = 0;
    std::uint64_t m_written = 0; // bytes of the blocks given to the file so far
    std::size_t m_count = 0;
};

enum class LineResult { Record, Skip, Bad };

void noteIgnored(ACIgnoredLines *lines, std::int32_t number)
{
    if (lines && lines->size() < ACIgnoredLinesKept)
        lines->push_back(number);
}

// Runs a line reader over a file and writes the output file; the shared part of every parser.
// With `fixed`, the reader is given the same record for every line, first a copy of *fixed, and
// sets only its name, number, elements, H and G (all of them whenever it gives a record).
template <class Reader>
std::int16_t runParser(const char *inPath, const char *outPath, std::int16_t ignoreErrors, bool dashedHeader,
                       std::int32_t &line, std::int32_t &ignored, ACIgnoredLines *ignoredLines, Reader &&reader,
                       const ACRecord *fixed = nullptr)
{
    line = 0;
    ignored = 0;
    LineSource src;
    if (!inPath || !src.open(inPath))
        return -1;
    if (!src.read())
        return -2;
    if (dashedHeader)
        src.skipDashedHeader();
    RecordSink sink;
    if (!sink.open(outPath))
        return -3;
    std::string_view text;
    // One line read into r; false when it stops the parse.
    const auto readLine = [&](ACRecord &r, bool varying) __attribute__((always_inline)) {
        const LineResult result = text.size() > MaxLine ? LineResult::Bad : reader(text, src.number(), r);
        if (result == LineResult::Record) {
            if (varying)
                sink.addVarying(r);
            else
                sink.add(r);
        } else if (result == LineResult::Bad) {
            if (ignoreErrors != 1) {
                line = src.number();
                return false;
            }
            ++ignored;
            noteIgnored(ignoredLines, src.number());
        }
        return true;
    };
    if (fixed) {
        ACRecord same = *fixed;
        sink.prefill(same);
        while (!sink.full() && src.next(text))
            if (!blankLine(text) && !readLine(same, true))
                return -4;
    } else {
        while (!sink.full() && src.next(text)) {
            if (blankLine(text))
                continue;
            ACRecord r;
            if (!readLine(r, false))
                return -4;
        }
    }
    if (src.failed())
        return -2;
    if (sink.count() == 0)
        return -5;
    return sink.commit() ? 1 : -3;
}

ACRecord blankRecord(bool asteroid)
{
    ACRecord r;
    r.InUse = 1;
    r.IsAsteroid = asteroid ? 1 : 0;
    r.MagnitudeLaw = asteroid ? MagnitudeLawHG : MagnitudeLawComet;
    r.TrajectoryStepUnit = 3; // days
    return r;
}

// A record in use of the given kind, nothing else set.
const ACRecord &readyRecord(bool asteroid)
{
    static const ACRecord asteroidRecord = blankRecord(true), cometRecord = blankRecord(false);
    return asteroid ? asteroidRecord : cometRecord;
}

// One copy of a ready record per line.
void newRecord(ACRecord &r, bool asteroid) { r = readyRecord(asteroid); }

} // namespace

// ---------------------------------------------------------------- building blocks
void SetACName(ACRecord &r, std::string_view text)
{
    text = trim(text);
    std::memset(r.Name.Bytes, 0, ACNameSize);
    // Plain ASCII (no byte with its high bit set), eight bytes at a time.
    std::uint64_t high = 0, w = 0;
    if (text.size() >= 8) {
        for (std::size_t i = 0; i + 8 < text.size(); i += 8) {
            std::memcpy(&w, text.data() + i, 8);
            high |= w;
        }
        // The last eight bytes, overlapping the words before: no loop over single bytes.
        std::memcpy(&w, text.data() + text.size() - 8, 8);
        high |= w;
    } else {
        for (char c : text)
            high |= static_cast<unsigned char>(c);
    }
    if ((high & 0x8080808080808080ULL) == 0) {
        std::memcpy(r.Name.Bytes, text.data(), std::min<std::size_t>(text.size(), ACNameSize));
        return;
    }
    const std::string ansi = toAnsi(text);
    std::memcpy(r.Name.Bytes, ansi.data(), std::min<std::size_t>(ansi.size(), ACNameSize));
}

std::int32_t UnpackMpcNumber(std::string_view p)
{
    p = trim(p);
    if (p.size() == 5 && p[0] == '~') {
        long long v = 0;
        for (std::size_t i = 1; i < 5; ++i) {
            const int d = base62(p[i]);
            if (d < 0)
                return -1;
            v = v * 62 + d;
        }
        return static_cast<std::int32_t>(620000 + v);
    }
    if (p.size() != 5)
        return -1;
    const int head = base62(p[0]);
    // Four digits after the base-62 head.
    std::uint64_t rest = 0;
    if (head < 0 || !ReadEightDigits<4>(p.data() + 1, rest))
        return -1;
    return head * 10000 + static_cast<std::int32_t>(rest);
}

std::string UnpackMpcDesignation(std::string_view p)
{
    p = trim(p);
    if (p.size() != 7)
        return {};
    // Survey designations: PLS2040 -> 2040 P-L, T1S3138 -> 3138 T-1.
    if (p.substr(0, 3) == "PLS" || p.substr(0, 3) == "T1S" || p.substr(0, 3) == "T2S" || p.substr(0, 3) == "T3S") {
        const std::string survey = p[0] == 'P' ? "P-L" : std::string("T-") + p[1];
        return std::string(p.substr(3)) + " " + survey;
    }
    const int century = p[0] == 'I' ? 18 : p[0] == 'J' ? 19 : p[0] == 'K' ? 20 : -1;
    if (century < 0 || p[1] < '0' || p[1] > '9' || p[2] < '0' || p[2] > '9' || p[3] < 'A' || p[3] > 'Z' ||
        p[6] < 'A' || p[6] > 'Z')
        return {};
    const int tens = base62(p[4]);
    if (tens < 0 || p[5] < '0' || p[5] > '9')
        return {};
    const int cycle = tens * 10 + (p[5] - '0');
    std::string out = std::to_string(century) + std::string(p.substr(1, 2)) + " " + p[3] + p[6];
    if (cycle > 0)
        out += std::to_string(cycle);
    return out;
}

double UnpackMpcEpoch(std::string_view p)
{
    p = trim(p);
    if (p.size() != 5)
        return 0.0;
    // Nearly every line of a file has the same epoch: the last one is kept (per thread, as
    // imports run on worker threads).
    thread_local char lastPacked[5] = {};
    thread_local double lastJd = 0.0;
    if (lastJd != 0.0 && std::memcmp(p.data(), lastPacked, 5) == 0)
        return lastJd;
    const int century = p[0] == 'I' ? 18 : p[0] == 'J' ? 19 : p[0] == 'K' ? 20 : p[0] == 'L' ? 21 : -1;
    if (century < 0 || p[1] < '0' || p[1] > '9' || p[2] < '0' || p[2] > '9')
        return 0.0;
    const int month = base62(p[3]), day = base62(p[4]);
    if (month < 1 || month > 12 || day < 1 || day > 31)
        return 0.0;
    const int year = century * 100 + (p[1] - '0') * 10 + (p[2] - '0');
    const double jd = calendarJd(year, month, day);
    std::memcpy(lastPacked, p.data(), 5);
    lastJd = jd;
    return jd;
}

namespace {
// An asteroid's perihelion distance and the perihelion time nearest its epoch, from a, e, M and
// the epoch (a > 0, 0 <= e < 1).
[[gnu::always_inline]] inline void completeAsteroidOrbit(OrbitalElements &el)
{
    const double a = el.SemiMajorAxis;
    el.PerihelionDistance = a * (1.0 - el.Eccentricity);
#if defined(__SSE2__)
    // The processor's square root, correctly rounded as std::sqrt's, without the library call
    // the compiler makes for errno's sake (a line's time is a few hundred cycles).
    const double root = _mm_cvtsd_f64(_mm_sqrt_sd(_mm_setzero_pd(), _mm_set_sd(a)));
#else
    const double root = std::sqrt(a);
#endif
    const double n = GaussK / (a * root) / Deg; // degrees / day
    // remainder(M, 360), which for the usual 0..360 needs no library call: M or M - 360,
    // both exact (ties at 180 and 540 go the library's way: to the even quotient). Which of
    // the two is chosen by arithmetic, not a jump: M is as often above 180 as below.
    const double m = el.MeanAnomaly;
    const double reduced = m >= -180.0 && m < 540.0 ? m - 360.0 * static_cast<double>(m > 180.0)
                                                    : std::remainder(m, 360.0);
    el.PerihelionTime = el.Epoch - reduced / n;
}
} // namespace

bool CompleteACElements(ACRecord &r)
{
    OrbitalElements &el = r.Elements;
    // All six tested at once (no copy of them to loop over, no jump per value).
    if (!(std::isfinite(el.MeanAnomaly) & std::isfinite(el.ArgumentOfPerihelion) & std::isfinite(el.AscendingNode) &
          std::isfinite(el.Inclination) & std::isfinite(el.PerihelionTime) & std::isfinite(el.Epoch)))
        return false;
    if (!(el.Eccentricity >= 0.0) || !std::isfinite(el.Eccentricity) || el.Eccentricity > 1000.0)
        return false;
    if (!(el.Inclination >= 0.0 && el.Inclination <= 180.0))
        return false;
    if (r.IsAsteroid == 1) {
        if (!(el.SemiMajorAxis > 0.0) || !std::isfinite(el.SemiMajorAxis) || el.Eccentricity >= 1.0)
            return false;
        completeAsteroidOrbit(el);
    } else {
        if (!(el.PerihelionDistance > 0.0) || !std::isfinite(el.PerihelionDistance))
            return false;
        if (el.Epoch == 0.0)
            el.Epoch = el.PerihelionTime;
        if (el.Eccentricity < 1.0) {
            const double a = el.PerihelionDistance / (1.0 - el.Eccentricity);
            el.SemiMajorAxis = a;
            const double n = GaussK / (a * std::sqrt(a)) / Deg;
            double m = std::fmod(n * (el.Epoch - el.PerihelionTime), 360.0);
            if (m < 0)
                m += 360.0;
            el.MeanAnomaly = m;
        } else {
            el.SemiMajorAxis = 0.0;
            el.MeanAnomaly = 0.0;
        }
    }
    // Values no orbit has (a of 1e11 AU, M of 1e300 degrees, an epoch beyond the year 10000,
    // H of 1e39) would only fail later, at every computation of the chart.
    return ACElementsAllowed(r.IsAsteroid == 1, el, r.H, r.G);
}

namespace {
// float(n / 100.0) for the n of a "%5.2f" field (0 to 9999), as a division would give it: the
// two magnitude parameters of every line without two divisions.
// (Filled when the library is loaded: no first-use test on every line.)
const std::array<float, 10000> HundredthsAsFloat = [] {
    std::array<float, 10000> t{};
    for (std::size_t i = 0; i < t.size(); ++i)
        t[i] = static_cast<float>(static_cast<double>(i) / ExactPowersOfTen[2]);
    return t;
}();
inline float hundredthsAsFloat(std::uint64_t n) { return HundredthsAsFloat[n]; }
} // namespace

namespace {
// The line into r, whose fields other than the name, number, elements, H and G are already
// those of a ready asteroid record and stay so; a record given has all of those set. The same r
// serves line after line: its elements are cleared first, as the checks read the perihelion time
// before it is computed, and a refused line may have left it infinite.
bool readMpcAsteroidLine(std::string_view line, ACRecord &r)
{
    r.Elements = OrbitalElements();
    if (line.size() < 103)
        return false;
    const std::string_view packed = trim(cols(line, 1, 7));
    if (packed.empty())
        return false;
    // Fixed columns of the MPC export format (MPC, "Export Format for Minor-Planet Orbits"):
    // each field read in its printed layout first, in any other writing after.
    const char *c = line.data() - 1; // c[n] is column n
    const auto magnitude = [&](std::size_t first, float &v) __attribute__((always_inline)) {
        std::uint64_t hundredths = 0;
        if (ReadFixedDigits<5, 2>(c + first, hundredths)) {
            v = hundredthsAsFloat(hundredths);
            return true;
        }
        return toOptionalFloat(cols(line, first, first + 4), v);
    };
    if (!magnitude(9, r.H) || !magnitude(15, r.G))
        return false;
    OrbitalElements &el = r.Elements;
    el.Epoch = UnpackMpcEpoch(cols(line, 21, 25));
    if (el.Epoch == 0.0)
        return false;
    // The mean motion is only checked for its form (the orbit is given by a): its digits, not
    // its value, in the printed layout.
    double n = 0;
    std::uint64_t nDigits = 0;
    if (!(ReadFixedDecimal<9, 5>(c + 27, el.MeanAnomaly) || toDouble(cols(line, 27, 35), el.MeanAnomaly)) ||
        !(ReadFixedDecimal<9, 5>(c + 38, el.ArgumentOfPerihelion) ||
          toDouble(cols(line, 38, 46), el.ArgumentOfPerihelion)) ||
        !(ReadFixedDecimal<9, 5>(c + 49, el.AscendingNode) || toDouble(cols(line, 49, 57), el.AscendingNode)) ||
        !(ReadFixedDecimal<9, 5>(c + 60, el.Inclination) || toDouble(cols(line, 60, 68), el.Inclination)) ||
        !(ReadFixedDecimal<9, 7>(c + 71, el.Eccentricity) || toDouble(cols(line, 71, 79), el.Eccentricity)) ||
        !(ReadFixedDigits<11, 8>(c + 81, nDigits) || toDouble(cols(line, 81, 91), n)) ||
        !(ReadFixedDecimal<11, 7>(c + 93, el.SemiMajorAxis) || toDouble(cols(line, 93, 103), el.SemiMajorAxis)))
        return false;
    // The blanks between the fields (the line holds at least 103 columns).
    const auto blank = [c](std::size_t column) { return c[column] == ' ' || c[column] == '\t' || c[column] == '\r'; };
    if (!(blank(36) && blank(37) && blank(47) && blank(48) && blank(58) && blank(59) && blank(69) && blank(70) &&
          c[80] == ' ' && c[92] == ' '))
        return false;
    // The number: packed (5 characters) or none (a provisional designation).
    r.Number = 0;
    std::string name;
    if (packed.size() == 5) {
        const std::int32_t number = UnpackMpcNumber(packed);
        if (number < 0)
            return false;
        r.Number = number;
    } else {
        name = UnpackMpcDesignation(packed);
        if (name.empty())
            return false;
    }
    // The readable designation, "(1) Ceres" or "2007 TA418", when the line has it.
    std::string_view readable = trim(cols(line, 167, 194));
    if (!readable.empty()) {
        if (readable.front() == '(') {
            const std::size_t close = readable.find(')');
            if (close != std::string_view::npos)
                readable = trim(readable.substr(close + 1));
        }
        if (!readable.empty()) {
            SetACName(r, readable);
            return CompleteACElements(r);
        }
    }
    if (name.empty())
        name = std::to_string(r.Number);
    SetACName(r, name);
    return CompleteACElements(r);
}
} // namespace

namespace {
// The MPCORB line as the MPC prints it, read without the general reader's care for other
// writings: every field in its printed layout (blanks only before the digits of a number, single
// blanks between the fields), a packed number or provisional designation, a readable
// designation in plain ASCII. Such a line gives exactly the record readMpcAsteroidLine makes of
// it, as the same digits make the same doubles and the orbit is completed by the same code; any
// other line, and any line that reader would refuse, is left to it (false). The epoch of the
// previous line is kept in `epoch`.
struct EpochMemo {
    char packed[5] = {};
    double jd = 0.0;
};

#if defined(__SSE2__)
// The 16 bytes from p as a vector (the caller keeps them within the line).
[[gnu::always_inline]] inline __m128i load16(const char *p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
}

// Bit i set where byte i of v equals c.
[[gnu::always_inline]] inline unsigned bytesEqual(__m128i v, char c)
{
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(c))));
}

// Bytes 0..n-1 all ones, the others zero.
template <int N> [[gnu::always_inline]] inline __m128i firstBytes()
{
    static_assert(N >= 0 && N <= 16);
    alignas(16) static constexpr unsigned char ones[32] = {
        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    // The window of `ones` that starts 16 - N bytes before its zeros.
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(ones + 16 - N));
}

// Eight digit values (0..9, the first in the lowest byte) as one number: Lemire's three
// multiplications, as in ReadEightDigits.
[[gnu::always_inline]] inline std::uint64_t eightDigitValues(std::uint64_t w)
{
    w = w * 2561 >> 8;
    w = (w & 0x00FF00FF00FF00FFULL) * 6553601 >> 16;
    return ((w & 0x0000FFFF0000FFFFULL) * 42949672960001ULL >> 32) & 0xFFFFFFFFULL;
}

// A "%Width.Decimalsf" field at p followed by `Blanks` blanks (the separator before the next
// field), read from one 16-byte load: true, with its digits as one integer, exactly where
// ReadFixedDigits<Width, Decimals> reads it and the blanks are there.
template <int Width, int Decimals, int Blanks>
[[gnu::always_inline]] inline bool printedField(const char *p, std::uint64_t &digits)
{
    static_assert(Width + Blanks <= 16 && Width - 1 <= 15 && Decimals >= 1 && Decimals < Width);
    constexpr int Whole = Width - Decimals - 1;
    const __m128i v = load16(p);
    const __m128i d = _mm_sub_epi8(v, _mm_set1_epi8('0'));
    const __m128i isDigit = _mm_cmpeq_epi8(_mm_min_epu8(d, _mm_set1_epi8(9)), d);
    const unsigned digitBits = static_cast<unsigned>(_mm_movemask_epi8(isDigit));
    const unsigned blankBits = bytesEqual(v, ' ');
    constexpr unsigned wholeBits = (1U << Whole) - 1;
    constexpr unsigned fractionBits = ((1U << Width) - 1) & ~((2U << Whole) - 1);
    constexpr unsigned afterBits = ((1U << (Width + Blanks)) - 1) & ~((1U << Width) - 1);
    const unsigned leading = blankBits & wholeBits;
    // Digits or blanks before the point, the blanks first; digits after it.
    if (((digitBits | blankBits) & wholeBits) != wholeBits || (leading & (leading + 1)) != 0 ||
        (digitBits & fractionBits) != fractionBits || p[Whole] != '.' || (blankBits & afterBits) != afterBits)
        return false;
    // The digit values (blanks and the point as 0), the whole part moved up over the point, the
    // last digit in byte 15: the number's digits fill the vector's end, most significant first.
    const __m128i values = _mm_and_si128(d, isDigit);
    const __m128i joined = _mm_or_si128(_mm_slli_si128(_mm_and_si128(values, firstBytes<Whole>()), 1),
                                        _mm_andnot_si128(firstBytes<Whole + 1>(), _mm_and_si128(values, firstBytes<Width>())));
    const __m128i aligned = _mm_slli_si128(joined, 16 - Width);
    const std::uint64_t low = eightDigitValues(static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_srli_si128(aligned, 8))));
    if constexpr (Width - 1 <= 8) {
        digits = low;
    } else {
        const auto high = static_cast<std::uint64_t>(_mm_cvtsi128_si64(aligned));
        digits = eightDigitValues(high) * 100000000ULL + low;
    }
    return true;
}

// The designation columns 167-194 (readable name) as readMpcAsteroidLine reads them: trimmed,
// and after a closing parenthesis when it starts with "(". False where this reading cannot
// stand in for it: a tab, a carriage return, a byte beyond ASCII or no text.
[[gnu::always_inline]] inline bool printedReadableName(const char *s, std::string_view &name)
{
    // Columns 167-182 and 179-194: 28 bytes in two overlapping loads.
    const __m128i a = load16(s + 166), b = load16(s + 178);
    constexpr unsigned all = (1U << 28) - 1;
    const auto bits = [&](char c) { return (bytesEqual(a, c) | (bytesEqual(b, c) << 12)) & all; };
    const unsigned highBits = static_cast<unsigned>(_mm_movemask_epi8(a) | (_mm_movemask_epi8(b) << 12)) & all;
    if ((bits('\t') | bits('\r') | highBits) != 0)
        return false;
    unsigned text = ~bits(' ') & all;
    if (text == 0)
        return false;
    const int last = 31 - __builtin_clz(text);
    int first = __builtin_ctz(text);
    if (s[166 + first] == '(') {
        // The first ")" of the text; the name is what follows it, trimmed.
        const unsigned close = bits(')') & text & ~((2U << first) - 1);
        if (close != 0) {
            text &= ~((2U << __builtin_ctz(close)) - 1);
            if (text == 0)
                return false;
            first = __builtin_ctz(text);
        }
    }
    name = std::string_view(s + 166 + first, static_cast<std::size_t>(last - first + 1));
    return true;
}

// Whether UnpackMpcDesignation gives a designation for the seven characters at p (none of them
// blank).
[[gnu::always_inline]] inline bool packedDesignation(const char *p)
{
    if ((p[0] == 'P' && p[1] == 'L' && p[2] == 'S') || (p[0] == 'T' && p[1] >= '1' && p[1] <= '3' && p[2] == 'S'))
        return true;
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    const auto capital = [](char c) { return c >= 'A' && c <= 'Z'; };
    return (p[0] == 'I' || p[0] == 'J' || p[0] == 'K') && digit(p[1]) && digit(p[2]) && capital(p[3]) &&
           base62(p[4]) >= 0 && digit(p[5]) && capital(p[6]);
}

bool readPrintedMpcAsteroidLine(std::string_view line, ACRecord &r, EpochMemo &epoch)
{
    // The readable designation ends at column 194: every load below stays within the line.
    if (line.size() < 194)
        return false;
    const char *s = line.data();
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    // The packed number (five characters then two blanks) or provisional designation (seven).
    std::int32_t number = 0;
    if (blank(s[0]))
        return false;
    if (s[5] == ' ' && s[6] == ' ' && !blank(s[4])) {
        std::uint64_t rest = 0;
        const int head = base62(s[0]);
        if (head < 0 || !ReadEightDigits<4>(s + 1, rest))
            return false;
        number = head * 10000 + static_cast<std::int32_t>(rest);
    } else if (blank(s[6]) || !packedDesignation(s)) {
        return false;
    }
    // H and G (then a blank each, the one before the epoch).
    std::uint64_t h = 0, g = 0;
    if (!printedField<5, 2, 1>(s + 8, h) || !printedField<5, 2, 1>(s + 14, g))
        return false;
    // The epoch: nearly every line has the previous line's.
    if (std::memcmp(s + 20, epoch.packed, 5) != 0 || epoch.jd == 0.0) {
        if (blank(s[20]) || blank(s[24]))
            return false;
        const double jd = UnpackMpcEpoch(std::string_view(s + 20, 5));
        if (jd == 0.0)
            return false;
        std::memcpy(epoch.packed, s + 20, 5);
        epoch.jd = jd;
    }
    // M, peri, node, incl (then two blanks each), e (one blank), n (its form only; one blank), a.
    std::uint64_t m = 0, peri = 0, node = 0, incl = 0, e = 0, n = 0, a = 0;
    if (!printedField<9, 5, 2>(s + 26, m) || !printedField<9, 5, 2>(s + 37, peri) ||
        !printedField<9, 5, 2>(s + 48, node) || !printedField<9, 5, 2>(s + 59, incl) ||
        !printedField<9, 7, 1>(s + 70, e) || !printedField<11, 8, 1>(s + 80, n) || !printedField<11, 7, 0>(s + 92, a))
        return false;
    std::string_view name;
    if (!printedReadableName(s, name))
        return false;
    // The ranges of acdomain.h that printed digits can leave (no digits are negative, H and G
    // stay below 100), on the digits: the quotients below are correctly rounded, so M <= 720
    // exactly when its digits are at most 72,000,000, and so on. Epochs of the packed form lie in
    // the years 1800-2199.
    if (m > 72000000 || peri > 72000000 || node > 72000000 || incl > 18000000 || e >= 10000000 || a == 0 ||
        a > 1000000000000ULL || !(epoch.jd > 0.0 && epoch.jd <= ACJulianDayMax))
        return false;
    OrbitalElements el;
    el.MeanAnomaly = static_cast<double>(m) / ExactPowersOfTen[5];
    el.ArgumentOfPerihelion = static_cast<double>(peri) / ExactPowersOfTen[5];
    el.AscendingNode = static_cast<double>(node) / ExactPowersOfTen[5];
    el.Inclination = static_cast<double>(incl) / ExactPowersOfTen[5];
    el.Eccentricity = static_cast<double>(e) / ExactPowersOfTen[7];
    el.SemiMajorAxis = static_cast<double>(a) / ExactPowersOfTen[7];
    el.Epoch = epoch.jd;
    // With a from 1e-7 to 1e5 AU the mean motion lies between 3e-8 and 4e7 degrees a day: the
    // perihelion time and distance are finite, as the record's checks want them.
    completeAsteroidOrbit(el);
    // SetACName of plain ASCII: the name's bytes, then NULs.
    std::memset(r.Name.Bytes, 0, ACNameSize);
    std::memcpy(r.Name.Bytes, name.data(), name.size());
    r.Number = number;
    r.H = hundredthsAsFloat(h);
    r.G = hundredthsAsFloat(g);
    r.Elements = el;
    return true;
}
#else
bool readPrintedMpcAsteroidLine(std::string_view, ACRecord &, EpochMemo &) { return false; }
#endif
} // namespace

bool ParseMpcAsteroidLine(std::string_view line, ACRecord &r)
{
    newRecord(r, true);
    return readMpcAsteroidLine(line, r);
}

bool ParseMpcCometLine(std::string_view line, ACRecord &r)
{
    newRecord(r, false);
    if (line.size() < 79)
        return false;
    const auto t = tokens(cols(line, 15, 79));
    if (t.size() != 8)
        return false;
    long long year = 0, month = 0;
    double day = 0;
    OrbitalElements &el = r.Elements;
    if (!toInt(t[0], year) || !toInt(t[1], month) || !toDouble(t[2], day) || !toDouble(t[3], el.PerihelionDistance) ||
        !toDouble(t[4], el.Eccentricity) || !toDouble(t[5], el.ArgumentOfPerihelion) ||
        !toDouble(t[6], el.AscendingNode) || !toDouble(t[7], el.Inclination))
        return false;
    if (year < -4000 || year > 10000)
        return false;
    el.PerihelionTime = calendarJd(static_cast<int>(year), static_cast<int>(month), day);
    if (el.PerihelionTime == 0.0)
        return false;
    const std::string_view epoch = trim(cols(line, 82, 89));
    if (!epoch.empty()) {
        el.Epoch = compactDateJd(epoch);
        if (el.Epoch == 0.0)
            return false;
    }
    if (!toOptionalFloat(cols(line, 92, 95), r.H) || !toOptionalFloat(cols(line, 97, 100), r.G))
        return false;
    std::string_view name = trim(cols(line, 103, 158));
    if (name.empty()) {
        // No readable name: the periodic number and orbit type, then the packed designation.
        name = trim(cols(line, 1, 12));
        if (name.empty())
            return false;
    }
    long long periodic = 0;
    if (toInt(cols(line, 1, 4), periodic))
        r.Number = static_cast<std::int32_t>(periodic);
    SetACName(r, name);
    return CompleteACElements(r);
}

// ---------------------------------------------------------------- MPC
std::int16_t ParseACmpc(std::int16_t kind, std::int16_t ignoreErrors, const char *inPath, const char *outPath,
                        double, std::int32_t &line, std::int32_t &ignored,
                        ACIgnoredLines *ignoredLines)
{
    if (kind == 1)
        return runParser(
            inPath, outPath, ignoreErrors, true, line, ignored, ignoredLines,
            [epoch = EpochMemo()](std::string_view text, std::int32_t, ACRecord &r) mutable {
                return readPrintedMpcAsteroidLine(text, r, epoch) || readMpcAsteroidLine(text, r) ? LineResult::Record
                                                                                                 : LineResult::Bad;
            },
            &readyRecord(true));
    return runParser(inPath, outPath, ignoreErrors, true, line, ignored, ignoredLines,
                     [](std::string_view text, std::int32_t, ACRecord &r) {
                         return ParseMpcCometLine(text, r) ? LineResult::Record : LineResult::Bad;
                     });
}

// ---------------------------------------------------------------- JPL
namespace {
bool parseJplLine(std::string_view text, bool asteroid, bool numbered, ACRecord &r)
{
    newRecord(r, asteroid);
    const auto t = tokens(text);
    // The numeric block: epoch a e i w node M (H G optional) for asteroids, epoch q e i w node Tp
    // for comets; everything before it is the number and the name.
    const std::size_t need = 7;
    std::size_t start = 0;
    bool found = false;
    for (std::size_t i = numbered ? 1 : 0; i + need <= t.size(); ++i) {
        bool all = true;
        for (std::size_t k = 0; k < need && all; ++k)
            all = isNumber(t[i + k]);
        if (all) {
            start = i;
            found = true;
            break;
        }
    }
    if (!found)
        return false;
    std::size_t first = 0;
    if (numbered) {
        long long number = 0;
        if (!toInt(t[0], number) || number < 1 || number > 100000000)
            return false;
        r.Number = static_cast<std::int32_t>(number);
        first = 1;
    }
    std::string name;
    for (std::size_t i = first; i < start; ++i) {
        if (!name.empty())
            name += ' ';
        name += std::string(t[i]);
    }
    if (name.empty())
        name = r.Number > 0 ? std::to_string(r.Number) : std::string();
    if (name.empty())
        return false;
    if (!asteroid) {
        // A numbered periodic comet: "1P/Halley" carries its number in the name.
        long long periodic = 0;
        const std::size_t slash = name.find_first_of("PD");
        if (slash != std::string::npos && slash > 0 && toInt(std::string_view(name).substr(0, slash), periodic))
            r.Number = static_cast<std::int32_t>(periodic);
    }
    SetACName(r, name);
    OrbitalElements &el = r.Elements;
    double mjd = 0;
    toDouble(t[start], mjd);
    el.Epoch = mjd + 2400000.5;
    if (asteroid) {
        toDouble(t[start + 1], el.SemiMajorAxis);
        toDouble(t[start + 2], el.Eccentricity);
        toDouble(t[start + 3], el.Inclination);
        toDouble(t[start + 4], el.ArgumentOfPerihelion);
        toDouble(t[start + 5], el.AscendingNode);
        toDouble(t[start + 6], el.MeanAnomaly);
        double v = 0;
        if (start + 7 < t.size() && toDouble(t[start + 7], v))
            r.H = static_cast<float>(v);
        if (start + 8 < t.size() && toDouble(t[start + 8], v))
            r.G = static_cast<float>(v);
    } else {
        toDouble(t[start + 1], el.PerihelionDistance);
        toDouble(t[start + 2], el.Eccentricity);
        toDouble(t[start + 3], el.Inclination);
        toDouble(t[start + 4], el.ArgumentOfPerihelion);
        toDouble(t[start + 5], el.AscendingNode);
        el.PerihelionTime = compactDateJd(t[start + 6]);
        if (el.PerihelionTime == 0.0)
            return false;
    }
    return CompleteACElements(r);
}
} // namespace

std::int16_t ParseACjpl(std::int16_t kind, std::int16_t numbered, std::int16_t ignoreErrors, const char *inPath,
                        const char *outPath, double, std::int32_t &line, std::int32_t &ignored,
                        ACIgnoredLines *ignoredLines)
{
    const bool asteroid = kind == 1;
    const bool withNumber = asteroid && numbered == 1;
    return runParser(inPath, outPath, ignoreErrors, true, line, ignored, ignoredLines,
                     [&](std::string_view text, std::int32_t, ACRecord &r) {
                         return parseJplLine(text, asteroid, withNumber, r) ? LineResult::Record : LineResult::Bad;
                     });
}

// ---------------------------------------------------------------- Bowell (astorb.dat)
namespace {
bool parseBowellLine(std::string_view text, ACRecord &r)
{
    newRecord(r, true);
    if (text.size() < 170)
        return false;
    long long number = 0;
    const std::string_view num = trim(cols(text, 1, 6));
    if (!num.empty() && !toInt(num, number))
        return false;
    r.Number = static_cast<std::int32_t>(number);
    const std::string_view name = trim(cols(text, 8, 25));
    if (name.empty())
        return false;
    SetACName(r, name);
    if (!toOptionalFloat(cols(text, 43, 47), r.H) || !toOptionalFloat(cols(text, 49, 53), r.G))
        return false;
    // From the arc length on the fields are separated by blanks; the epoch is the first
    // eight-digit date, then M, peri, node, incl, e, a.
    const auto t = tokens(cols(text, 96, text.size()));
    std::size_t i = 0;
    while (i < t.size() && !(t[i].size() == 8 && compactDateJd(t[i]) != 0.0))
        ++i;
    if (i + 6 >= t.size())
        return false;
    OrbitalElements &el = r.Elements;
    el.Epoch = compactDateJd(t[i]);
    if (!toDouble(t[i + 1], el.MeanAnomaly) || !toDouble(t[i + 2], el.ArgumentOfPerihelion) ||
        !toDouble(t[i + 3], el.AscendingNode) || !toDouble(t[i + 4], el.Inclination) ||
        !toDouble(t[i + 5], el.Eccentricity) || !toDouble(t[i + 6], el.SemiMajorAxis))
        return false;
    return CompleteACElements(r);
}

bool sameAsciiNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}
} // namespace

std::int16_t ParseACBowell(std::int16_t ignoreErrors, std::int16_t mode, const char *name, const char *inPath,
                           const char *outPath, double, std::int32_t &line, std::int32_t &ignored,
                        ACIgnoredLines *ignoredLines)
{
    const std::string wanted = toAnsi(trim(name ? std::string_view(name) : std::string_view()));
    long long wantedNumber = -1;
    toInt(wanted, wantedNumber);
    long long taken = 0;
    bool done = false;
    return runParser(inPath, outPath, ignoreErrors, false, line, ignored, ignoredLines,
                     [&](std::string_view text, std::int32_t, ACRecord &r) {
                         if (done)
                             return LineResult::Skip;
                         if (!parseBowellLine(text, r))
                             return LineResult::Bad;
                         if (mode > 0) {
                             if (++taken >= mode)
                                 done = true;
                             return LineResult::Record;
                         }
                         if (wanted.empty())
                             return LineResult::Record;
                         const std::string_view recName(r.Name.Bytes, static_cast<std::size_t>(ACNameLength(r.Name.Bytes)));
                         if (sameAsciiNoCase(trim(recName), wanted) || (wantedNumber > 0 && r.Number == wantedNumber)) {
                             done = true;
                             return LineResult::Record;
                         }
                         return LineResult::Skip;
                     });
}

// ---------------------------------------------------------------- TheSky (Soft06)
namespace {
// A date "MM/DD/YYYY[.fraction of day]" or "YYYY MM DD.ddd" or a plain Julian day.
double theSkyDate(std::string_view s)
{
    s = trim(s);
    double jd = 0;
    if (toDouble(s, jd))
        return jd > 100000.0 ? jd : 0.0;
    const auto slash = tokens(s, '/');
    if (slash.size() == 3) {
        long long m = 0, d = 0;
        double y = 0;
        if (toInt(slash[0], m) && toInt(slash[1], d) && toDouble(slash[2], y))
            return calendarJd(static_cast<int>(std::floor(y)), static_cast<int>(m), static_cast<double>(d));
        return 0.0;
    }
    const auto t = tokens(s);
    if (t.size() == 3) {
        long long y = 0, m = 0;
        double d = 0;
        if (toInt(t[0], y) && toInt(t[1], m) && toDouble(t[2], d) && y > -4000 && y < 10000)
            return calendarJd(static_cast<int>(y), static_cast<int>(m), d);
    }
    return 0.0;
}

bool parseTheSkyLine(std::string_view text, bool asteroid, ACRecord &r)
{
    newRecord(r, asteroid);
    const auto f = tokens(text, '|');
    if (f.size() < (asteroid ? 11u : 10u) || f[0].empty())
        return false;
    const char type = f[1].empty() ? ' ' : f[1].front();
    if ((asteroid && type != 'A') || (!asteroid && type != 'C'))
        return false;
    std::string_view name = f[0];
    long long number = 0;
    // "1 Ceres": a leading number.
    const std::size_t blank = name.find(' ');
    if (asteroid && blank != std::string_view::npos && toInt(name.substr(0, blank), number) && number > 0) {
        r.Number = static_cast<std::int32_t>(number);
        name = trim(name.substr(blank + 1));
    }
    SetACName(r, name);
    if (!toOptionalFloat(f[2], r.H) || !toOptionalFloat(f[3], r.G))
        return false;
    OrbitalElements &el = r.Elements;
    if (asteroid) {
        el.Epoch = theSkyDate(f[4]);
        if (el.Epoch == 0.0 || !toDouble(f[5], el.MeanAnomaly) || !toDouble(f[6], el.ArgumentOfPerihelion) ||
            !toDouble(f[7], el.AscendingNode) || !toDouble(f[8], el.Inclination) || !toDouble(f[9], el.Eccentricity) ||
            !toDouble(f[10], el.SemiMajorAxis))
            return false;
    } else {
        el.PerihelionTime = theSkyDate(f[4]);
        if (el.PerihelionTime == 0.0 || !toDouble(f[5], el.PerihelionDistance) || !toDouble(f[6], el.Eccentricity) ||
            !toDouble(f[7], el.ArgumentOfPerihelion) || !toDouble(f[8], el.AscendingNode) ||
            !toDouble(f[9], el.Inclination))
            return false;
    }
    return CompleteACElements(r);
}
} // namespace

std::int16_t ParseACTheSky(std::int16_t kind, std::int16_t ignoreErrors, const char *inPath, const char *outPath,
                           double, std::int32_t &line, std::int32_t &ignored,
                        ACIgnoredLines *ignoredLines)
{
    const bool asteroid = kind == 1;
    return runParser(inPath, outPath, ignoreErrors, false, line, ignored, ignoredLines,
                     [&](std::string_view text, std::int32_t, ACRecord &r) {
                         if (trim(text).front() == '#' || trim(text).front() == ';')
                             return LineResult::Skip;
                         return parseTheSkyLine(text, asteroid, r) ? LineResult::Record : LineResult::Bad;
                     });
}

// ---------------------------------------------------------------- IAU orbit block
namespace {
const char *MonthNames[] = {"jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};

// "2000 Jan. 1.0 TT" or "2020 July  3.68233 TT" -> Julian day.
double iauDate(const std::vector<std::string_view> &t, std::size_t at)
{
    if (at + 2 >= t.size())
        return 0.0;
    long long year = 0;
    double day = 0;
    if (!toInt(t[at], year) || !toDouble(t[at + 2], day))
        return 0.0;
    std::string m(t[at + 1].substr(0, 3));
    for (char &c : m)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    for (int i = 0; i < 12; ++i)
        if (m == MonthNames[i])
            return calendarJd(static_cast<int>(year), i + 1, day);
    return 0.0;
}

// Value after a keyword among the tokens ("Peri." 178.8); false when absent.
bool valueAfter(const std::vector<std::string_view> &t, std::string_view key, double &v)
{
    for (std::size_t i = 0; i + 1 < t.size(); ++i)
        if (t[i] == key)
            return toDouble(t[i + 1], v);
    return false;
}

struct IauBlock {
    std::string name;
    std::int32_t firstLine = 0;
    std::vector<std::string> lines;
};

bool parseIauBlock(const IauBlock &b, bool asteroid, ACRecord &r)
{
    newRecord(r, asteroid);
    std::string_view name = trim(b.name);
    if (name.empty())
        return false;
    if (asteroid && name.front() == '(') {
        const std::size_t close = name.find(')');
        long long number = 0;
        if (close != std::string_view::npos && toInt(name.substr(1, close - 1), number))
            r.Number = static_cast<std::int32_t>(number);
        if (close != std::string_view::npos && !trim(name.substr(close + 1)).empty())
            name = trim(name.substr(close + 1));
    }
    SetACName(r, name);
    OrbitalElements &el = r.Elements;
    bool haveEpoch = false, haveM = false, haveA = false, haveQ = false, haveT = false, haveE = false;
    bool havePeri = false, haveNode = false, haveIncl = false;
    for (const std::string &l : b.lines) {
        const auto t = tokens(l);
        if (t.empty())
            continue;
        if (t[0] == "Epoch") {
            // "Epoch 2000 Jan. 1.0 TT = JDT 2451544.5"
            double jd = 0;
            if (valueAfter(t, "JDT", jd))
                el.Epoch = jd;
            else
                el.Epoch = iauDate(t, 1);
            haveEpoch = el.Epoch != 0.0;
        } else if (t[0] == "T") {
            el.PerihelionTime = iauDate(t, 1);
            haveT = el.PerihelionTime != 0.0;
        } else if (t[0] == "M" && t.size() > 1) {
            haveM = toDouble(t[1], el.MeanAnomaly);
        } else if (t[0] == "a" && t.size() > 1) {
            haveA = toDouble(t[1], el.SemiMajorAxis);
        } else if (t[0] == "q" && t.size() > 1) {
            haveQ = toDouble(t[1], el.PerihelionDistance);
        } else if (t[0] == "e" && t.size() > 1) {
            haveE = toDouble(t[1], el.Eccentricity);
        }
        double v = 0;
        if (valueAfter(t, "Peri.", v)) {
            el.ArgumentOfPerihelion = v;
            havePeri = true;
        }
        if (valueAfter(t, "Node", v)) {
            el.AscendingNode = v;
            haveNode = true;
        }
        if (valueAfter(t, "Incl.", v)) {
            el.Inclination = v;
            haveIncl = true;
        }
        if (valueAfter(t, "H", v))
            r.H = static_cast<float>(v);
        if (valueAfter(t, "G", v))
            r.G = static_cast<float>(v);
    }
    if (!(havePeri && haveNode && haveIncl && haveE))
        return false;
    if (asteroid && !(haveEpoch && haveM && haveA))
        return false;
    if (!asteroid && !(haveT && haveQ))
        return false;
    return CompleteACElements(r);
}

// A line that opens a block: not an element line, not indented.
bool isIauElementLine(std::string_view l)
{
    const auto t = tokens(l);
    if (t.empty())
        return true;
    static const std::string_view keys[] = {"Epoch", "T", "M", "n", "a", "e", "q", "z", "P", "From", "+/-"};
    for (auto k : keys)
        if (t[0] == k)
            return true;
    return l.front() == ' ';
}
} // namespace

std::int16_t ParseACiau(std::int16_t kind, std::int16_t ignoreErrors, const char *inPath, const char *outPath,
                        double, std::int32_t &line, std::int32_t &ignored,
                        ACIgnoredLines *ignoredLines)
{
    line = 0;
    ignored = 0;
    LineSource src;
    if (!inPath || !src.open(inPath))
        return -1;
    if (!src.read())
        return -2;
    const bool asteroid = kind == 1;
    RecordSink sink;
    if (!sink.open(outPath))
        return -3;
    IauBlock block;
    bool open = false;
    auto finish = [&]() -> bool {
        if (!open)
            return true;
        open = false;
        ACRecord r;
        if (parseIauBlock(block, asteroid, r)) {
            sink.add(r);
            return true;
        }
        if (ignoreErrors == 1) {
            ++ignored;
            noteIgnored(ignoredLines, block.firstLine);
            return true;
        }
        line = block.firstLine;
        return false;
    };
    std::string_view text;
    while (!sink.full() && src.next(text)) {
        if (trim(text).empty())
            continue;
        if (text.size() > MaxLine) {
            if (ignoreErrors == 1) {
                ++ignored;
                noteIgnored(ignoredLines, src.number());
                continue;
            }
            line = src.number();
            return -4;
        }
        if (!isIauElementLine(text)) {
            if (!finish())
                return -4;
            block = IauBlock();
            block.name = std::string(trim(text));
            block.firstLine = src.number();
            open = true;
        } else if (open) {
            if (block.lines.size() < 16)
                block.lines.emplace_back(text);
        } else if (ignoreErrors == 1) {
            ++ignored;
            noteIgnored(ignoredLines, src.number());
        } else {
            line = src.number();
            return -4;
        }
    }
    if (!finish())
        return -4;
    if (src.failed())
        return -2;
    if (sink.count() == 0)
        return -5;
    return sink.commit() ? 1 : -3;
}

// ---------------------------------------------------------------- Qor's own format
namespace {
constexpr std::string_view QorHeader = "QOR-ELEMENTS 1";

void appendDouble(std::string &out, double v)
{
    char buf[32];
    const auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, ec == std::errc() ? static_cast<std::size_t>(p - buf) : 0);
}

// A single-precision value as the shortest text that reads back to it (3.33, where its
// double would write 3.3299999237060547).
void appendSingle(std::string &out, float v)
{
    char buf[32];
    const auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, ec == std::errc() ? static_cast<std::size_t>(p - buf) : 0);
}

bool parseQorLine(std::string_view text, ACRecord &r)
{
    const auto f = tokens(text, ';');
    if (f.size() != 19)
        return false;
    long long kind = 0, number = 0, law = 0, steps = 0, unit = 0;
    if (!toInt(f[0], kind) || (kind != 0 && kind != 1) || !toInt(f[1], number) || number < -2147483647LL ||
        number > 2147483647LL)
        return false;
    newRecord(r, kind == 1);
    r.Number = static_cast<std::int32_t>(number);
    SetACName(r, f[2]);
    OrbitalElements &e = r.Elements;
    double values[9];
    for (int i = 0; i < 9; ++i)
        if (!toDouble(f[3 + i], values[i]))
            return false;
    SetElementBlock(e, values);
    double h = 0, g = 0, from = 0, to = 0;
    if (!toDouble(f[12], h) || !toDouble(f[13], g) || !toInt(f[14], law) || !toDouble(f[15], from) ||
        !toDouble(f[16], to) || !toInt(f[17], steps) || !toInt(f[18], unit))
        return false;
    if (law < -32768 || law > 32767 || steps < -32768 || steps > 32767 || unit < -32768 || unit > 32767)
        return false;
    r.H = static_cast<float>(h);
    r.G = static_cast<float>(g);
    r.MagnitudeLaw = static_cast<std::int16_t>(law);
    r.TrajectoryFrom = from;
    r.TrajectoryTo = to;
    r.TrajectorySteps = static_cast<std::int16_t>(steps);
    r.TrajectoryStepUnit = static_cast<std::int16_t>(unit);
    // The stored elements are kept exactly; only values no orbit or trajectory has are refused.
    return ACElementsAllowed(r.IsAsteroid == 1, e, r.H, r.G) && ACTrajectoryAllowed(from, to, steps, unit);
}
} // namespace

std::int16_t ParseACQor(std::int16_t kind, std::int16_t ignoreErrors, const char *inPath, const char *outPath,
                        std::int32_t &line, std::int32_t &ignored,
                        ACIgnoredLines *ignoredLines)
{
    bool headerSeen = false;
    return runParser(inPath, outPath, ignoreErrors, false, line, ignored, ignoredLines,
                     [&](std::string_view text, std::int32_t number, ACRecord &r) {
                         const std::string_view t = trim(text);
                         if (t.front() == '#')
                             return LineResult::Skip;
                         if (!headerSeen) {
                             headerSeen = true;
                             if (number == 1 || t.substr(0, 12) == "QOR-ELEMENTS")
                                 return t == QorHeader ? LineResult::Skip : LineResult::Bad;
                         }
                         if (!parseQorLine(text, r))
                             return LineResult::Bad;
                         return (r.IsAsteroid == 1) == (kind == 1) ? LineResult::Record : LineResult::Skip;
                     });
}

std::int32_t ExportACQor(const char *acPath, std::int16_t kind, std::int16_t onlyShown, std::int16_t append,
                         const char *outPath, int *error)
{
    // The element file holds at most 1.6 million records of 179 bytes.
    std::vector<unsigned char> table;
    if (files::ReadWhole(acPath ? acPath : "", table, std::uint64_t(400) << 20) != files::ReadStatus::Read)
        return -1;
    // Through a temporary file renamed over the output: a kill or a full disk leaves the old
    // file whole, and a FIFO or a device in its place is neither written into nor replaced.
    // Appending starts the temporary file with the old file's bytes. The export is the
    // user's: flushed to the disk before its rename.
    files::AtomicFile file(files::Durability::Kept);
    if (!file.Open(outPath ? outPath : "", append == 1)) {
        if (error)
            *error = file.Error();
        return -3;
    }
    std::string out;
    bool needHeader = true;
    if (append == 1) {
        struct stat st {};
        needHeader = ::fstat(file.Descriptor(), &st) != 0 || st.st_size == 0;
    }
    if (needHeader) {
        out.append(QorHeader);
        out += "\r\n";
    }
    std::int32_t written = 0;
    for (std::size_t at = 0; at + ACRecordSize <= table.size(); at += ACRecordSize) {
        ACRecord r;
        DecodeACRecord(table.data() + at, r);
        if (r.InUse != 1 || (kind != 2 && (r.IsAsteroid == 1) != (kind == 1)) || (onlyShown == 1 && r.FilteredOut == 1))
            continue;
        out += r.IsAsteroid == 1 ? '1' : '0';
        out += ';';
        out += std::to_string(r.Number);
        out += ';';
        std::string name(r.Name.Bytes, static_cast<std::size_t>(ACNameLength(r.Name.Bytes)));
        std::replace(name.begin(), name.end(), ';', ',');
        std::replace(name.begin(), name.end(), '\n', ' ');
        std::replace(name.begin(), name.end(), '\r', ' ');
        out += trim(name);
        const OrbitalElements &e = r.Elements;
        for (double v : {e.MeanAnomaly, e.SemiMajorAxis, e.PerihelionDistance, e.Eccentricity, e.ArgumentOfPerihelion,
                         e.AscendingNode, e.Inclination, e.PerihelionTime, e.Epoch}) {
            out += ';';
            appendDouble(out, v);
        }
        // H and G are stored single: written as the values typed, not as their doubles.
        for (float v : {r.H, r.G}) {
            out += ';';
            appendSingle(out, v);
        }
        out += ';';
        out += std::to_string(r.MagnitudeLaw);
        out += ';';
        appendDouble(out, r.TrajectoryFrom);
        out += ';';
        appendDouble(out, r.TrajectoryTo);
        out += ';';
        out += std::to_string(r.TrajectorySteps);
        out += ';';
        out += std::to_string(r.TrajectoryStepUnit);
        out += "\r\n";
        ++written;
    }
    if (!file.Write(out) || !file.Commit()) {
        if (error)
            *error = file.Error();
        return -3;
    }
    return written;
}

} // namespace vur
