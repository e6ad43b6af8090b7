// GCVS 5 text file: decoding of a line into the library's 156-byte record, the
// folder's cache and the look-up by designation.
#include "vur/gcvstext.h"
#include "vur/regularfile.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <unordered_map>
#include <vector>

#include "vur/catalogstore.h"
#include "vur/findsearch.h"

namespace vur {

namespace {

// The published file is about 14 MB.
constexpr std::streamoff MaxFileBytes = std::streamoff(64) << 20;
// A longer line is neither indexed by eachLine nor decoded by decodeGcvs5Line, so both must go by
// the same limit.
constexpr std::size_t MaxLineBytes = 1024;
// Whatever follows the fortieth field is dropped, which bounds the vector that fields() builds for
// a line full of bars.
constexpr std::size_t MaxFields = 40;

// Returns a view into the caller's text, so that text must outlive it. Stripping '\r' lets files
// with CRLF line ends decode like the others, since lineAt cuts at '\n' only.
std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Empty fields are kept so that column numbers hold: "a||b" gives three fields, and a line ending
// in a bar gives a last empty one. The views are untrimmed and point into the line.
std::vector<std::string_view> fields(std::string_view line)
{
    std::vector<std::string_view> out;
    std::size_t start = 0;
    while (out.size() < MaxFields) {
        const std::size_t bar = line.find('|', start);
        out.push_back(line.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
        if (bar == std::string_view::npos)
            break;
        start = bar + 1;
    }
    return out;
}

template <std::size_t N>
void setText(char (&field)[N], std::string_view text)
{
    // Clearing first and copying at most N - 1 bytes keeps the text NUL-padded with a final NUL; a
    // 12-byte field holds 11 characters and longer text is cut.
    std::memset(field, 0, N);
    if (!text.empty()) // an empty view may hold no pointer at all
        std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

// A value with the catalogue's marks around it: "<", ">" or "(" before it; ":", ")",
// "*N", "/N" and letters of another photometric system after it.
struct Marked {
    char lead = 0;
    bool has = false;
    double value = 0.0;
    bool uncertain = false;
    char relation = 0;
    std::string letters;
};

// Takes the leading mark, then the number, then scans the rest for marks. "(0.35:)" gives lead
// '(', value 0.35 and uncertain set, the closing bracket being ignored; "<16.5p" gives lead '<',
// 16.5 and letters "p". A blank field leaves everything at its default, so callers test `has`
// before using the value.
Marked marked(std::string_view field)
{
    Marked m;
    std::string_view f = trimmed(field);
    if (!f.empty() && (f.front() == '<' || f.front() == '>' || f.front() == '(')) {
        m.lead = f.front();
        f = trimmed(f.substr(1));
    }
    // The number: digits, one point, a sign in front.
    std::size_t n = 0;
    if (n < f.size() && (f[n] == '-' || f[n] == '+'))
        ++n;
    bool digits = false;
    while (n < f.size() && (std::isdigit(static_cast<unsigned char>(f[n])) || f[n] == '.')) {
        digits = digits || f[n] != '.';
        ++n;
    }
    // A lone sign or point is no number, and a run of more than 24 characters is not converted.
    if (digits && n <= 24) {
        const std::string text(f.substr(0, n));
        char *end = nullptr;
        const double v = std::strtod(text.c_str(), &end);
        // strtod has to consume the whole run: "1.2.3" stops at the second point, so `has` stays
        // false.
        if (end == text.c_str() + text.size() && std::isfinite(v)) {
            m.has = true;
            m.value = v;
        }
    }
    // Without digits the scan starts from the beginning, so a field holding just ":" or letters
    // still yields its marks. The first '*' or '/' is the one kept, and letters after it are not
    // collected; a ':' counts wherever it stands.
    for (std::size_t i = digits ? n : 0; i < f.size(); ++i) {
        const char c = f[i];
        if (c == ':')
            m.uncertain = true;
        else if ((c == '*' || c == '/') && !m.relation)
            m.relation = c;
        else if (std::isalpha(static_cast<unsigned char>(c)) && m.letters.size() < 3 && !m.relation)
            m.letters += c;
    }
    return m;
}

struct Loaded {
    std::string path;
    std::string text;
    // Offsets rather than views, so they stay valid when `text` is moved into the cache.
    std::unordered_map<std::string, std::size_t> lines; // folded name -> line start
};

Loaded &cache()
{
    static Loaded loaded;
    return loaded;
}

// Index keys and wanted names both pass through here; a change on one side alone would make
// look-ups miss.
std::string fold(const std::string &designation) { return FoldName(NormaliseDesignation(designation)); }

std::string_view lineAt(std::string_view all, std::size_t start)
{
    std::size_t end = all.find('\n', start);
    if (end == std::string_view::npos)
        end = all.size();
    return all.substr(start, end - start);
}

// Each line's designation, the first line of a name kept.
template <typename Add>
void eachLine(std::string_view all, Add add)
{
    std::size_t start = 0;
    while (start < all.size()) {
        const std::string_view line = lineAt(all, start);
        // The line's own start must be saved before `start` steps past the newline, as it is what
        // the callback stores for lineAt.
        const std::size_t here = start;
        start += line.size() + 1;
        if (line.size() > MaxLineBytes)
            continue;
        const std::size_t bar = line.find('|');
        if (bar == std::string_view::npos)
            continue;
        const std::size_t next = line.find('|', bar + 1);
        std::string name(trimmed(line.substr(bar + 1, next == std::string_view::npos ? line.npos : next - bar - 1)));
        // The trailing '*' is no part of the name. Removing it can uncover a blank, hence the
        // second trim: "R And *" becomes "R And".
        if (!name.empty() && name.back() == '*')
            name.pop_back();
        if (!trimmed(name).empty())
            add(fold(std::string(trimmed(name))), here);
    }
}

} // namespace

// Splits the line, takes the name from field 1 and fills the record by column number. Returns
// false for an overlong line, fewer than two fields or an empty designation; the record has by
// then been reset, so nothing of its former content survives.
bool decodeGcvs5Line(std::string_view line, std::string &name, GcvsRecord &r)
{
    r = GcvsRecord{};
    // Zero is a real magnitude and a real rise duration, so missing values need markers of their
    // own, set before any field is read.
    r.maxMagnitude = r.minMagnitude = -1000.0f;
    r.riseDuration = -1;
    name.clear();
    if (line.size() > MaxLineBytes)
        return false;
    const std::vector<std::string_view> f = fields(line);
    if (f.size() < 2)
        return false;
    auto at = [&](std::size_t i) { return i < f.size() ? trimmed(f[i]) : std::string_view(); };
    std::string_view designation = at(1);
    if (!designation.empty() && designation.back() == '*')
        designation = trimmed(designation.substr(0, designation.size() - 1));
    name = NormaliseDesignation(std::string(designation));
    if (name.empty())
        return false;
    // Constellation from the abbreviation, number from the letters before it.
    const std::size_t blank = name.rfind(' ');
    // The last blank parts the two halves: "V335 And" gives "V335" for the number and "And" for
    // the constellation.
    if (blank != std::string::npos) {
        const std::int16_t c = ConstellationIndex(name.substr(blank + 1).c_str());
        r.constellation = c >= 0 ? c : 0;
        r.number = GcvsNameNumber(name.substr(0, blank).c_str());
    }
    // Component: the character after the six digits of the number.
    const std::string_view number = f[0];
    // Field 0 is used untrimmed because the position counts: in "010001A" the character at index 6
    // gives component 10. Any other letter gives 11, a blank 0.
    if (number.size() >= 7) {
        const char c = number[6];
        r.component = c >= '1' && c <= '9' ? std::int16_t(c - '0')
                      : c == 'A'           ? std::int16_t(10)
                      : std::isalpha(static_cast<unsigned char>(c)) ? std::int16_t(11)
                                                                     : std::int16_t(0);
    }
    const std::string_view place = at(2);
    r.positionPrecision = !place.empty() && place.back() == ':' ? 1 : 0;
    setText(r.variabilityType, at(3));

    const Marked max = marked(at(4));
    // A value outside the range leaves the -1000 that means none.
    if (max.has && max.value > -1000.0 && max.value < 100.0)
        r.maxMagnitude = float(max.value);
    r.maxKind = max.lead == '>' ? 1 : max.lead == '<' ? 2 : max.lead == '(' ? 3 : 0;
    r.maxFlag = max.uncertain ? 1 : 0;
    r.maxAlternativeSystem = max.letters.empty() ? 0 : 1;

    const Marked min = marked(at(5));
    if (min.has && min.value > -1000.0 && min.value < 100.0)
        r.minMagnitude = float(min.value);
    // With '(' the number is an amplitude: "(0.35)" stores 0.35 in minMagnitude and 3 in minKind,
    // so readers must check the kind before using the value as a magnitude.
    r.minKind = min.lead == '>' ? 1 : min.lead == '<' ? 2 : min.lead == '(' ? 3 : 0;
    r.minFlag = min.uncertain ? 1 : 0;
    setText(r.minAlternativeSystem, min.letters);
    setText(r.photometricSystem, at(7));

    // Epoch: JD - 2400000, its qualifier after it.
    const std::string_view epochField = at(8);
    const Marked epoch = marked(epochField);
    // For example, 52500.3 becomes Julian day 2452500.3; zero, negative or huge values leave 0,
    // none.
    if (epoch.has && epoch.value > 0.0 && epoch.value < 1e6)
        r.epoch = epoch.value + 2400000.0;
    if (!epochField.empty() && epoch.has) {
        // Marked does not keep a trailing '+' or '-', so the qualifier is read from the raw field.
        const char q = epochField.back();
        r.epochQualifier = q == ':' ? 1 : q == '+' ? 2 : (q == '-' && epochField.size() > 1) ? 3 : 0;
    }
    const Marked year = marked(at(9));
    // Only a whole year that fits 16 bits is taken; 1975.5 leaves 0.
    if (year.has && year.value >= 1.0 && year.value <= 32767.0 && year.value == std::floor(year.value))
        r.novaYear = std::int16_t(year.value);
    r.novaYearFlag = year.uncertain ? 1 : 0;

    const Marked period = marked(at(10));
    if (period.has && period.value > 0.0)
        r.period = period.value;
    // The numbering runs opposite to maxKind: here '<' is 1 and '>' is 2.
    r.periodQualifier = period.lead == '<' ? 1 : period.lead == '>' ? 2 : period.lead == '(' ? 3 : 0;
    r.periodUncertain = period.uncertain ? 1 : 0;
    r.periodRelation = period.relation == '*' ? 1 : period.relation == '/' ? 2 : 0;

    const Marked rise = marked(at(11));
    // The fraction is cut off, 12.9 giving 12, and a rise of 0 stays distinct from the -1 of a
    // missing one.
    if (rise.has && rise.value >= 0.0 && rise.value <= 32767.0)
        r.riseDuration = std::int16_t(rise.value);
    r.riseDurationUncertain = rise.uncertain ? 1 : 0;

    setText(r.spectralType, at(12));
    setText(r.starReference, at(13));
    setText(r.chartReference, at(14));
    // The last field that is not blank, when it names the star otherwise.
    for (std::size_t i = f.size(); i > 15; --i) {
        // The search runs backwards and ends at index 15, so the reference columns before it are
        // never mistaken for a name.
        const std::string other = NormaliseDesignation(std::string(at(i - 1)));
        if (other.empty())
            continue;
        // A name that merely repeats the star's own is not stored, and the search ends there all
        // the same.
        if (fold(other) != fold(name))
            setText(r.otherName, other);
        break;
    }
    return true;
}

// Searches a text directly, without the cache. The first matching line wins, as in InfoGcvs5, and
// an empty designation matches nothing. When no line matches, the record is left untouched.
std::int16_t InfoGcvs5Text(std::string_view text, const std::string &designation, GcvsRecord &record,
                           std::int32_t &error)
{
    const std::string wanted = fold(designation);
    std::size_t found = std::string_view::npos;
    eachLine(text, [&](const std::string &name, std::size_t start) {
        if (found == std::string_view::npos && !wanted.empty() && name == wanted)
            found = start;
    });
    std::string name;
    if (found == std::string_view::npos || !decodeGcvs5Line(lineAt(text, found), name, record)) {
        error = GcvsNotFound;
        return -1;
    }
    error = 0;
    return 0;
}

std::int16_t InfoGcvs5(const std::string &designation, const std::string &folder, GcvsRecord &record,
                       std::int32_t &error)
{
    // An empty folder means the library's own data folder.
    const std::string base = folder.empty() ? catalog::libraryStore().folder() : folder;
    Loaded &l = cache();
    bool ready = false;
    for (const char *file : {"gcvs5.txt", "gcvs-subset.txt"}) {
        const std::string path = base + "/" + file;
        // A file already held is used without reading the disk again, so later changes to it are
        // not seen while it stays cached.
        if (l.path == path) {
            ready = true;
            break;
        }
        // Built apart and moved in only once complete, so a failed read leaves the previously
        // cached file usable.
        Loaded fresh;
        if (files::ReadWhole(path, fresh.text, std::uint64_t(MaxFileBytes)) != files::ReadStatus::Read)
            continue;
        // emplace ignores a key already present, which keeps the first line of a duplicated name.
        eachLine(fresh.text, [&](const std::string &name, std::size_t start) { fresh.lines.emplace(name, start); });
        fresh.path = path;
        l = std::move(fresh);
        ready = true;
        break;
    }
    if (!ready) {
        error = CannotOpenGcvs;
        return -1;
    }
    const auto it = l.lines.find(fold(designation));
    std::string name;
    if (it == l.lines.end() || !decodeGcvs5Line(lineAt(l.text, it->second), name, record)) {
        error = GcvsNotFound;
        return -1;
    }
    error = 0;
    return 0;
}

} // namespace vur
