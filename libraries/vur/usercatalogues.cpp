/*
 * Reads user catalogues in three formats, chosen by the ending of the file name, into one record
 * form, and finds records in them by index, place, name or sky region. A load compares the file's
 * size and time with a cache guarded by one mutex, and if needed reads, parses and indexes the
 * file by declination band and right ascension. Bad records are counted and dropped, with the
 * first error kept, so that the rest of a catalogue stays usable. The lookups by path go through
 * that load and copy records out, since the cache owns the catalogues. Angles in the records are
 * radians.
 */
#include "vur/usercatalogues.h"

#include "vur/chartrecords.h"
#include "vur/regularfile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

namespace vur {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Eight characters without a terminating zero, so it is compared and written by its size, not as a
// C string.
constexpr char kSignature[8] = {'Q', 'O', 'R', 'C', 'C', 'C', '0', '1'};
// Fixed width of the description in a compiled file. Descriptions are cut to 127 bytes so that a
// zero byte still ends them.
constexpr std::size_t kDescriptionBytes = 128;

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Calls `line(text, number)` for every line (CR LF or LF), numbered from 1.
template <typename F> void forEachLine(std::string_view text, F &&line)
{
    std::int32_t number = 0;
    // A line feed at the very end opens no further line: two lines that both end in one give two
    // calls, not three. Blank lines are passed on and counted, so the numbers match the file.
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view l = text.substr(0, end);
        if (!l.empty() && l.back() == '\r')
            l.remove_suffix(1);
        ++number;
        line(l, number);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
}

// A decimal number, "." or "," as the separator; the whole text must be the number.
bool readNumber(std::string_view s, double &value)
{
    s = trimmed(s);
    // The limit keeps the text within the 48-byte buffer below, where commas are replaced.
    if (s.empty() || s.size() > 40)
        return false;
    char buffer[48];
    std::size_t n = 0;
    for (char c : s)
        buffer[n++] = c == ',' ? '.' : c;
    const char *first = buffer;
    // from_chars does not accept a leading plus sign.
    if (*first == '+')
        ++first;
    // from_chars wants "0.5" or ".5" alike; it takes both.
    const auto [end, ec] = std::from_chars(first, buffer + n, value);
    // Refuses trailing text, as in "12x", and also "inf" and "nan", which from_chars does accept.
    return ec == std::errc() && end == buffer + n && std::isfinite(value);
}

// Lower-case ASCII of a French text: accented Latin letters in UTF-8 or Windows-1252 lose
// their accents, so that "Nébuleuse" in either code matches "nebuleuse".
std::string folded(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // In UTF-8 these letters are 0xC3 and a second byte that lies 0x40 below their
        // Windows-1252 code: é is C3 A9, and A9 + 40 = E9. From here on both encodings use the
        // same table.
        if (c == 0xC3 && i + 1 < s.size()) {
            c = static_cast<unsigned char>(static_cast<unsigned char>(s[i + 1]) + 0x40);
            ++i;
        }
        if (c >= 0xC0) {
            // One letter for each code from 0xC0 to 0xFF, 32 to a row. The string must keep its 64
            // characters because c is the only index. E9 is position 41, an "e".
            static const char accents[] = "aaaaaaaceeeeiiiidnooooo/ouuuuyps"
                                          "aaaaaaaceeeeiiiidnooooo/ouuuuypy";
            c = static_cast<unsigned char>(accents[c - 0xC0]);
        }
        out.push_back(static_cast<char>(std::tolower(c)));
    }
    return out;
}

// The tally grows with each call, but only the first error and its place are kept. Zero in
// firstError means that nothing has been noted yet, so an error number passed here must not be
// zero.
void noteBad(UserCatalogue &out, std::int16_t error, std::int32_t line)
{
    ++out.badRecords;
    if (out.firstError == 0) {
        out.firstError = error;
        out.firstErrorLine = line;
    }
}

std::string cut(std::string_view s, std::size_t n)
{
    return std::string(s.substr(0, std::min(s.size(), n)));
}

// "hh mm ss" (blanks or ":" between) to radians; false outside 0..24 h.
bool readSexagesimal(std::string_view s, bool signedValue, double scale, double &radians)
{
    // scale turns the first unit into degrees: 15 for hours, 1 for degrees. "05 34 30" with 15
    // gives 5.575 x 15 = 83.625 degrees, then radians. The upper limit of the result is left to
    // the caller.
    s = trimmed(s);
    bool negative = false;
    if (signedValue && !s.empty() && (s.front() == '+' || s.front() == '-')) {
        // The sign is kept apart from the number because a first part of zero would lose it: "-00
        // 30 00" must give -0.5 degree.
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    double parts[3] = {0, 0, 0};
    int count = 0;
    while (!s.empty()) {
        while (!s.empty() && (s.front() == ' ' || s.front() == ':'))
            s.remove_prefix(1);
        if (s.empty())
            break;
        std::size_t end = 0;
        while (end < s.size() && s[end] != ' ' && s[end] != ':')
            ++end;
        // A fourth part or a negative one fails the whole text. Parts left out count as zero, so
        // "5.5" alone is accepted.
        if (count == 3 || !readNumber(s.substr(0, end), parts[count]) || parts[count] < 0)
            return false;
        ++count;
        s.remove_prefix(end);
    }
    if (count == 0 || parts[1] >= 60 || parts[2] >= 60)
        return false;
    const double value = parts[0] + parts[1] / 60.0 + parts[2] / 3600.0;
    radians = (negative ? -value : value) * scale * kPi / 180.0;
    return true;
}

// The planner's type words (ObjectKind 0..20).
constexpr std::array<const char *, 21> kTypeWords = {
    "etoile", "etoile simple", "etoile binaire", "etoile triple", "etoile multiple", "asteroide", "comet",
    "satellite", "galaxie", "amas galaxies", "amas ouvert", "amas globulaire", "nebuleuse diffuse",
    "nebuleuse obscure", "nebuleuse planetaire", "amas ouvert + nebuleuse diffuse",
    "nebuleuse diffuse + galaxie", "supernova", "pulsar", "quasar", "objet"};

// The field export's type texts (folded) and their kinds, longest first so that a text
// that begins another one does not take its place.
struct TypeText {
    const char *text;
    std::int16_t kind;
};
// Built and sorted once, on the first call. Several texts may share one kind. The order by length
// matters most when the separator is a blank: "etoile" would otherwise match the start of "etoile
// binaire" and leave "binaire" to be read as the magnitude.
const std::vector<TypeText> &exportTypeTexts()
{
    static const std::vector<TypeText> table = [] {
        std::vector<TypeText> t = {
            {"etoile", 0}, {"etoile simple", 1}, {"etoile binaire", 2}, {"etoile triple", 3},
            {"etoile multiple", 4}, {"asteroide", 5}, {"comete", 6}, {"satellite", 7}, {"galaxie", 8},
            {"amas de galaxies", 9}, {"amas ouvert", 10}, {"amas globulaire", 11}, {"nebuleuse diffuse", 12},
            {"nebuleuse obscure", 13}, {"nebuleuse planetaire", 14}, {"amas ouvert et nebuleuse diffuse", 15},
            {"nebuleuse diffuse dans galaxie", 16}, {"supernovae", 17}, {"pulsar", 18}, {"quasar", 19},
            {"objet utilisateur", 20}, {"inconnu", 21}, {"objet du systeme solaire", 22}, {"asterisme", 23},
            {"pluie de meteores", 24}, {"frame", 25}, {"amas globulaire dans une galaxie", 26},
            {"amas avec nebulosite dans une galaxie", 27}, {"satellite artificiel", 28}, {"etoile be", 0},
            {"etoile avec exoplanete", 0}, {"objet non stellaire", 0}};
        std::stable_sort(t.begin(), t.end(),
                         [](const TypeText &a, const TypeText &b) { return std::strlen(a.text) > std::strlen(b.text); });
        return t;
    }();
    return table;
}

// Parses one line such as: galaxie,00 42 44,+41 16 09,3.4,190 60 35,"M 31". The quoted name is set
// aside first, so commas in it do no harm; the rest is split at commas, which therefore cannot
// serve as decimal signs here. On failure error is set and r may be partly filled, so the caller
// must drop it.
bool parseObjectListLine(std::string_view line, UserCatalogueRecord &r, std::int16_t &error)
{
    const std::size_t quote = line.find('"');
    if (quote == std::string_view::npos) {
        error = UserCatalogueError::BadName;
        return false;
    }
    // The name runs from the first quote to the last, so it may hold quotes itself. Only blanks
    // may follow it.
    const std::size_t closing = line.rfind('"');
    if (closing == quote || !trimmed(line.substr(closing + 1)).empty()) {
        error = UserCatalogueError::BadName;
        return false;
    }
    std::string_view head = line.substr(0, quote);
    std::vector<std::string_view> fields;
    while (true) {
        const std::size_t comma = head.find(',');
        fields.push_back(trimmed(head.substr(0, comma)));
        if (comma == std::string_view::npos)
            break;
        head.remove_prefix(comma + 1);
    }
    // Six fields: the last one, before the quote, is empty.
    if (fields.size() != 6 || !fields[5].empty()) {
        // Too few fields are reported as a bad magnitude or size, surplus fields or text right
        // before the quote as a bad name.
        error = fields.size() < 6 ? UserCatalogueError::BadMagnitudeOrSize : UserCatalogueError::BadName;
        return false;
    }
    const std::string word = folded(fields[0]);
    const auto found = std::find(kTypeWords.begin(), kTypeWords.end(), word);
    if (found == kTypeWords.end()) {
        error = UserCatalogueError::UnknownType;
        return false;
    }
    // The position in kTypeWords is the kind, so that list must keep its order: "galaxie" is at
    // position 8.
    r.kind = static_cast<std::int16_t>(found - kTypeWords.begin());
    if (!readSexagesimal(fields[1], false, 15.0, r.rightAscension) || r.rightAscension >= 2 * kPi) {
        error = UserCatalogueError::BadRightAscension;
        return false;
    }
    // The small tolerance lets a declination of 90 degrees pass despite rounding in the
    // conversion.
    if (!readSexagesimal(fields[2], true, 1.0, r.declination) || std::fabs(r.declination) > kPi / 2 + 1e-12) {
        error = UserCatalogueError::BadDeclination;
        return false;
    }
    // -1000 stands for a magnitude given as "?". It lies outside the accepted range of -30 to 40,
    // so a given magnitude cannot be mistaken for it.
    double mag = -1000.0;
    if (fields[3] != "?" && (!readNumber(fields[3], mag) || mag < -30 || mag > 40)) {
        error = UserCatalogueError::BadMagnitudeOrSize;
        return false;
    }
    r.magnitude = static_cast<float>(mag);
    // Major size, minor size and inclination. The first is required; the others keep their start
    // values when left out, so "190 60" gives an inclination of -1.
    double size[3] = {0, 0, -1};
    int count = 0;
    std::string_view s = fields[4];
    while (!(s = trimmed(s)).empty()) {
        const std::size_t blank = s.find(' ');
        if (count == 3 || !readNumber(s.substr(0, blank), size[count])) {
            error = UserCatalogueError::BadMagnitudeOrSize;
            return false;
        }
        ++count;
        s = blank == std::string_view::npos ? std::string_view() : s.substr(blank);
    }
    if (count == 0 || size[0] < 0 || size[0] > 100000 || size[1] < 0 || size[1] > 100000 || size[2] < -1
        || size[2] > 360) {
        error = UserCatalogueError::BadMagnitudeOrSize;
        return false;
    }
    r.majorSize = static_cast<float>(size[0]);
    r.minorSize = static_cast<float>(size[1]);
    r.inclination = static_cast<float>(size[2]);
    const std::string_view name = line.substr(quote + 1, closing - quote - 1);
    if (name.size() > MaxUserCatalogueName) {
        error = UserCatalogueError::BadName;
        return false;
    }
    r.name = std::string(name);
    return true;
}

// Reads "05h34m31.94s" at the start of s; moves s past it.
bool takeExportRa(std::string_view &s, double &radians)
{
    // All three units must be there, each after a number. The work is done on a copy, so s stays
    // where it was when the text does not fit.
    double v[3];
    const char units[3] = {'h', 'm', 's'};
    std::string_view t = s;
    for (int i = 0; i < 3; ++i) {
        const std::size_t u = t.find(units[i]);
        if (u == std::string_view::npos || u == 0 || u > 20 || !readNumber(t.substr(0, u), v[i]) || v[i] < 0)
            return false;
        t.remove_prefix(u + 1);
    }
    if (v[0] >= 24 || v[1] >= 60 || v[2] >= 60)
        return false;
    radians = (v[0] + v[1] / 60.0 + v[2] / 3600.0) * 15.0 * kPi / 180.0;
    s = t;
    return true;
}

// Reads "+22°00'52\"" (° in UTF-8 or Windows-1252) at the start of s; moves s past it.
bool takeExportDe(std::string_view &s, double &radians)
{
    std::string_view t = s;
    bool negative = false;
    if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
        negative = t.front() == '-';
        t.remove_prefix(1);
    }
    // The UTF-8 form has to be sought first: its second byte is 0xB0 as well, so a search for the
    // single byte would leave 0xC2 at the end of the number.
    std::size_t degreeEnd = t.find("\xC2\xB0");
    std::size_t markLength = 2;
    if (degreeEnd == std::string_view::npos) {
        degreeEnd = t.find('\xB0');
        markLength = 1;
    }
    double d, m, sec;
    if (degreeEnd == std::string_view::npos || degreeEnd == 0 || degreeEnd > 4 || !readNumber(t.substr(0, degreeEnd), d))
        return false;
    t.remove_prefix(degreeEnd + markLength);
    const std::size_t minuteEnd = t.find('\'');
    if (minuteEnd == std::string_view::npos || minuteEnd == 0 || minuteEnd > 4 || !readNumber(t.substr(0, minuteEnd), m))
        return false;
    t.remove_prefix(minuteEnd + 1);
    const std::size_t secondEnd = t.find('"');
    if (secondEnd == std::string_view::npos || secondEnd == 0 || secondEnd > 20
        || !readNumber(t.substr(0, secondEnd), sec))
        return false;
    t.remove_prefix(secondEnd + 1);
    // The first sign has been taken off already, so a second minus makes d negative and is refused
    // here.
    if (d < 0 || d > 90 || m < 0 || m >= 60 || sec < 0 || sec >= 60)
        return false;
    const double value = d + m / 60.0 + sec / 3600.0;
    // Refuses 90 degrees with minutes or seconds added, which passes the checks of the single
    // parts.
    if (value > 90.0)
        return false;
    radians = (negative ? -value : value) * kPi / 180.0;
    s = t;
    return true;
}

// Parses one exported line: right ascension, declination, type, magnitude, name. The separator is
// not fixed; it is learned from the text between the two coordinates and then required between the
// other fields. The line has no sizes, so those fields of r keep the values they came with.
bool parseExportLine(std::string_view line, UserCatalogueRecord &r, std::int16_t &error)
{
    std::string_view s = trimmed(line);
    if (!takeExportRa(s, r.rightAscension)) {
        error = UserCatalogueError::BadRightAscension;
        return false;
    }
    // The separator is what stands between the two coordinates.
    std::size_t sepLength = 0;
    // A sign or a digit starts the declination, so all that stands before it is the separator. In
    // "31.94s; +22" it is a semicolon and a blank. More than four bytes are not accepted as one.
    while (sepLength < s.size() && s[sepLength] != '+' && s[sepLength] != '-'
           && !std::isdigit(static_cast<unsigned char>(s[sepLength])))
        ++sepLength;
    if (sepLength > 4) {
        error = UserCatalogueError::BadDeclination;
        return false;
    }
    const std::string separator(s.substr(0, sepLength));
    s.remove_prefix(sepLength);
    if (!takeExportDe(s, r.declination)) {
        error = UserCatalogueError::BadDeclination;
        return false;
    }
    auto takeSeparator = [&](std::string_view &t) {
        // An empty separator does not match, so a line whose coordinates touch is reported as an
        // unknown type.
        if (separator.empty() || t.substr(0, separator.size()) != separator)
            return false;
        t.remove_prefix(separator.size());
        return true;
    };
    if (!takeSeparator(s)) {
        error = UserCatalogueError::UnknownType;
        return false;
    }
    // Folding the start is enough: the longest type text has 37 characters, which fit in 200 bytes
    // even at two bytes a letter.
    const std::string rest = folded(s.substr(0, std::min<std::size_t>(s.size(), 200)));
    bool typed = false;
    for (const TypeText &t : exportTypeTexts()) {
        const std::size_t n = std::strlen(t.text);
        if (rest.compare(0, n, t.text) != 0)
            continue;
        // The folded text has as many characters as the original only for ASCII; count
        // the original's bytes that make n folded characters.
        std::size_t bytes = 0, chars = 0;
        // An É in UTF-8 is two bytes but one folded letter, so "Étoile" counts 6 characters and 7
        // bytes.
        while (chars < n && bytes < s.size()) {
            bytes += static_cast<unsigned char>(s[bytes]) == 0xC3 ? 2 : 1;
            ++chars;
        }
        std::string_view after = s.substr(bytes);
        // The type must end at a separator. If it does not, the loop goes on to the shorter texts.
        if (!takeSeparator(after))
            continue;
        r.kind = t.kind;
        s = after;
        typed = true;
        break;
    }
    if (!typed) {
        error = UserCatalogueError::UnknownType;
        return false;
    }
    // The magnitude runs to the next separator (a "," separator never stands inside a
    // number: a comma decimal is followed by a digit, the separator by a blank).
    std::size_t magEnd = separator.empty() ? std::string_view::npos : s.find(separator);
    // With "," alone as the separator, "8,5,M 42" passes over the first comma, which a digit
    // follows, and stops at the second, so the magnitude is 8.5.
    while (magEnd != std::string_view::npos && separator == "," && magEnd + 1 < s.size()
           && std::isdigit(static_cast<unsigned char>(s[magEnd + 1])))
        magEnd = s.find(separator, magEnd + 1);
    if (magEnd == std::string_view::npos) {
        error = UserCatalogueError::BadName;
        return false;
    }
    const std::string_view magText = trimmed(s.substr(0, magEnd));
    double mag = -1000.0;
    // A lone "-" means no magnitude and leaves -1000, as "?" does in an object list.
    if (magText != "-" && (!readNumber(magText, mag) || mag < -30 || mag > 40)) {
        error = UserCatalogueError::BadMagnitudeOrSize;
        return false;
    }
    r.magnitude = static_cast<float>(mag);
    // The name is the whole rest of the line, so it may contain the separator.
    const std::string_view name = s.substr(magEnd + separator.size());
    if (name.empty() || name.size() > MaxUserCatalogueName) {
        error = UserCatalogueError::BadName;
        return false;
    }
    r.name = std::string(name);
    return true;
}

// Copies with memcpy because fields in the file are not aligned, and takes the bytes in the
// machine's own order, as put writes them. When too few bytes are left, nothing is consumed.
template <typename T> bool take(std::string_view &bytes, T &value)
{
    if (bytes.size() < sizeof(T))
        return false;
    std::memcpy(&value, bytes.data(), sizeof(T));
    bytes.remove_prefix(sizeof(T));
    return true;
}

// Counterpart of take. The width written follows from T, so writer and reader must use the same
// type for the same field.
template <typename T> void put(std::string &out, T value)
{
    char b[sizeof(T)];
    std::memcpy(b, &value, sizeof(T));
    out.append(b, sizeof(T));
}

// Looks for both kinds of slash, so a path with backslashes is cut as well. A path without either
// is returned whole.
std::string fileNameOf(const std::string &path)
{
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// One loaded file with the size and modification time it had then. A difference in one of them
// makes LoadUserCatalogue read the file again. A null catalogue means that there is no successful
// load to reuse.
struct CacheEntry {
    std::uint64_t size = 0;
    std::int64_t modifiedSeconds = 0, modifiedNanoseconds = 0;
    std::unique_ptr<UserCatalogue> catalogue;
};

// Guards the map below. Both are created on first use, so they do not depend on the order of
// static initialisation.
std::mutex &cacheMutex()
{
    static std::mutex m;
    return m;
}
// Keyed by the path as given, so two spellings of one file are two entries. Entries of a std::map
// stay in place when others are added.
std::map<std::string, CacheEntry> &cache()
{
    static std::map<std::string, CacheEntry> c;
    return c;
}

// Case is ignored but accents count, unlike in folded. Only name is trimmed here, so wanted must
// come already trimmed.
bool nameMatches(const std::string &name, const std::string &wanted)
{
    const std::string_view n = trimmed(name);
    return n.size() == wanted.size()
        && std::equal(n.begin(), n.end(), wanted.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

} // namespace

// Each line holds a flag, one separating character and the path: "1 /data/a.txt" gives that path
// as shown. A line of one character, or more entries than a 16-bit count can hold, ends the
// reading with false, and the entries before it stay in list. When no entry is read the arrays
// keep their earlier contents, so CatalogueCount is the number to go by.
bool ReadUserCatalogueListText(std::string_view text, UserCatalogueList &list)
{
    list.CatalogueCount = 0;
    bool complete = true;
    forEachLine(text, [&](std::string_view line, std::int32_t) {
        if (!complete || line.empty())
            return;
        if (line.size() == 1 || list.CatalogueCount == INT16_MAX) {
            complete = false;
            return;
        }
        const std::size_t i = static_cast<std::size_t>(list.CatalogueCount);
        list.CataloguePaths.resize(i + 1);
        list.CatalogueDisplayed.resize(i + 1);
        list.CataloguePaths[i] = std::string(line.substr(2));
        // Shown is stored as -1 and hidden as 0. A flag other than "1" counts as hidden.
        list.CatalogueDisplayed[i] = line[0] == '1' ? -1 : 0;
        ++list.CatalogueCount;
    });
    return complete;
}

bool ReadUserCatalogueList(const std::string &path, UserCatalogueList &list)
{
    // Reset before the read, so that a file that cannot be read leaves a count of zero instead of
    // the previous list.
    list.CatalogueCount = 0;
    std::string text;
    if (files::ReadWhole(path, text, 4u << 20) != files::ReadStatus::Read)
        return false;
    return ReadUserCatalogueListText(text, list);
}

// Writes the form that ReadUserCatalogueListText reads. A path without its own entry in shown is
// written as hidden.
std::string UserCatalogueListText(const std::vector<std::string> &paths, const std::vector<bool> &shown)
{
    std::string out;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        out += i < shown.size() && shown[i] ? "1 " : "0 ";
        out += paths[i];
        out += "\r\n";
    }
    return out;
}

// Folding also lowers the case, so "STARS.CCC" is a compiled catalogue. A name with neither ending
// is taken as an object list; no name is refused.
std::int16_t UserCatalogueKindOf(const std::string &path)
{
    const std::string name = folded(fileNameOf(path));
    auto endsWith = [&](const char *e) {
        const std::size_t n = std::strlen(e);
        return name.size() >= n && name.compare(name.size() - n, n, e) == 0;
    };
    if (endsWith(".ccc"))
        return UserCatalogueKind::Compiled;
    if (endsWith(".txt"))
        return UserCatalogueKind::Text;
    return UserCatalogueKind::ObjectList;
}

// Lines that begin with "#" are comments, and the first of them gives the description, even an
// empty one. The numbers passed to noteBad count blank and comment lines too, so they can be
// looked up in the file.
void ParseObjectListCatalogue(std::string_view text, UserCatalogue &out)
{
    out = UserCatalogue{};
    out.kind = UserCatalogueKind::ObjectList;
    bool described = false;
    forEachLine(text, [&](std::string_view line, std::int32_t number) {
        const std::string_view t = trimmed(line);
        if (t.empty())
            return;
        if (t.front() == '#') {
            if (!described) {
                out.description = cut(trimmed(t.substr(1)), kDescriptionBytes - 1);
                described = true;
            }
            return;
        }
        UserCatalogueRecord r;
        std::int16_t error = 0;
        if (parseObjectListLine(t, r, error))
            out.records.push_back(std::move(r));
        else
            noteBad(out, error, number);
    });
}

// No description is looked for in the text; the file name takes its place.
void ParseTextCatalogue(std::string_view text, const std::string &fileName, UserCatalogue &out)
{
    out = UserCatalogue{};
    out.kind = UserCatalogueKind::Text;
    out.description = cut(fileName, kDescriptionBytes - 1);
    forEachLine(text, [&](std::string_view line, std::int32_t number) {
        const std::string_view t = trimmed(line);
        if (t.empty() || (number == 1 && t.substr(0, 2) == "AD"))
            return;
        UserCatalogueRecord r;
        std::int16_t error = 0;
        if (parseExportLine(t, r, error))
            out.records.push_back(std::move(r));
        else
            noteBad(out, error, number);
    });
}

// Returns false only when the signature, or the 128 + 4 bytes of description and count after it,
// are not there. A file that breaks off within the records still returns true, with the good
// records before the break kept and the rest counted as bad.
bool ParseCompiledCatalogue(std::string_view bytes, UserCatalogue &out)
{
    out = UserCatalogue{};
    out.kind = UserCatalogueKind::Compiled;
    if (bytes.size() < sizeof kSignature || std::memcmp(bytes.data(), kSignature, sizeof kSignature) != 0) {
        out.firstError = UserCatalogueError::NotCompiled;
        return false;
    }
    bytes.remove_prefix(sizeof kSignature);
    std::uint32_t count = 0;
    if (bytes.size() < kDescriptionBytes + sizeof count) {
        out.firstError = UserCatalogueError::Damaged;
        return false;
    }
    const std::string_view description = bytes.substr(0, kDescriptionBytes);
    // Without a zero byte find gives npos, and the limit of 127 bytes applies.
    out.description = std::string(description.substr(0, std::min(description.find('\0'), kDescriptionBytes - 1)));
    bytes.remove_prefix(kDescriptionBytes);
    take(bytes, count);
    // Each record takes at least 39 bytes: a count the file cannot hold is damage, and
    // nothing is reserved beyond what the file can hold.
    constexpr std::size_t kFixed = 2 + 8 + 8 + 4 * 4 + 2 + 1 + 2;
    // With 3,900 bytes left, a count of 1,000,000 reserves only 100 records.
    out.records.reserve(std::min<std::size_t>(count, bytes.size() / kFixed));
    for (std::uint32_t i = 0; i < count; ++i) {
        UserCatalogueRecord r;
        std::int16_t frame = 0;
        std::uint8_t nameLength = 0;
        std::uint16_t textLength = 0;
        // The order and types of these fields are the file format and must match
        // CompiledCatalogueBytes. The chain stops at the first field that does not fit, and both
        // lengths are checked before name and text are cut out.
        const bool complete = take(bytes, r.kind) && take(bytes, r.rightAscension) && take(bytes, r.declination)
            && take(bytes, r.magnitude) && take(bytes, r.majorSize) && take(bytes, r.minorSize)
            && take(bytes, r.inclination) && take(bytes, frame) && take(bytes, nameLength) && take(bytes, textLength)
            && nameLength <= MaxUserCatalogueName && textLength <= MaxUserCatalogueText
            && bytes.size() >= std::size_t(nameLength) + textLength;
        if (!complete) {
            // Lengths out of range or a cut file: what follows cannot be found again.
            noteBad(out, UserCatalogueError::Damaged, std::int32_t(i + 1));
            // The count is the file's word: up to 2^32 - 1, more than the tally can hold.
            const std::int64_t rest = std::int64_t(out.badRecords) + std::int64_t(count) - std::int64_t(i) - 1;
            // With a count of 10, a break at i = 3 and no bad record before, rest is 1 + 10 - 3 -
            // 1 = 7: the record just noted and the six after it.
            out.badRecords = std::int32_t(std::min<std::int64_t>(rest, std::numeric_limits<std::int32_t>::max()));
            return true;
        }
        r.name = std::string(bytes.substr(0, nameLength));
        r.text = std::string(bytes.substr(nameLength, textLength));
        bytes.remove_prefix(std::size_t(nameLength) + textLength);
        // The lengths were good, so the next record can still be found, and a record with bad
        // values is dropped alone. The magnitude need only be finite, which lets the -1000 of an
        // unknown one pass.
        const bool valid = frame == 0 && r.kind >= 0 && r.kind <= ObjectKind::ArtificialSatellite
            && std::isfinite(r.rightAscension) && r.rightAscension >= 0 && r.rightAscension < 2 * kPi
            && std::isfinite(r.declination) && std::fabs(r.declination) <= kPi / 2 && std::isfinite(r.magnitude)
            && std::isfinite(r.majorSize) && r.majorSize >= 0 && std::isfinite(r.minorSize) && r.minorSize >= 0
            && std::isfinite(r.inclination);
        if (valid)
            out.records.push_back(std::move(r));
        else
            noteBad(out, UserCatalogueError::Damaged, std::int32_t(i + 1));
    }
    return true;
}

std::string CompiledCatalogueBytes(const std::string &description, const std::vector<UserCatalogueRecord> &records)
{
    std::string out(kSignature, sizeof kSignature);
    // At most 127 bytes of text, then zeros up to the full width, so at least one zero follows it.
    std::string d = cut(description, kDescriptionBytes - 1);
    d.resize(kDescriptionBytes, '\0');
    out += d;
    put(out, static_cast<std::uint32_t>(records.size()));
    for (const UserCatalogueRecord &r : records) {
        // Cut before the lengths are written, so that each length agrees with the bytes that
        // follow and stays within the limits the reader checks.
        const std::string name = cut(r.name, MaxUserCatalogueName);
        const std::string text = cut(r.text, MaxUserCatalogueText);
        put(out, r.kind);
        put(out, r.rightAscension);
        put(out, r.declination);
        put(out, r.magnitude);
        put(out, r.majorSize);
        put(out, r.minorSize);
        put(out, r.inclination);
        // This is the frame field; the reader drops a record in which it is not 0.
        put(out, std::int16_t(0));
        put(out, static_cast<std::uint8_t>(name.size()));
        put(out, static_cast<std::uint16_t>(text.size()));
        out += name;
        out += text;
    }
    return out;
}

namespace {
// The record's unit vector exactly as the chart computation makes it from the angles in
// degrees, so that the placed objects do not depend on the index.
void unitVector(const UserCatalogueRecord &r, double &x, double &y, double &z)
{
    // The factors seem to cancel, but each step rounds. Simplifying them could change the last
    // bits and with them the placed objects.
    const double ra = r.rightAscension * 180.0 / kPi * kPi / 180.0, dec = r.declination * 180.0 / kPi * kPi / 180.0;
    x = std::cos(dec) * std::cos(ra);
    y = std::cos(dec) * std::sin(ra);
    z = std::sin(dec);
}

// Bands are one degree high and counted from the south pole: declination -89.5 gives band 0, and 0
// gives band 90. The outer clamp keeps the north pole, where dec + 90 reaches 180, in the last
// band.
int bandOf(double z)
{
    if (!std::isfinite(z))
        return 0;
    // Rounding can carry z slightly beyond 1, where asin has no value.
    const double dec = std::asin(std::clamp(z, -1.0, 1.0)) * 180.0 / kPi;
    return std::clamp(int(std::floor(dec + 90.0)), 0, UserCatalogueSkyIndex::Bands - 1);
}
} // namespace

// Fills c.sky: places in record order, and order, the record numbers sorted by band and then right
// ascension, with orderRA running beside it. Band b holds the positions from bandStart[b] up to,
// but not including, bandStart[b + 1]. It must run again after a change to c.records, because the
// index holds record positions and copied values.
void BuildUserCatalogueSkyIndex(UserCatalogue &c)
{
    UserCatalogueSkyIndex &s = c.sky;
    const std::size_t n = c.records.size();
    s.places.resize(n);
    std::vector<std::pair<std::uint64_t, double>> keyed(n); // band, then right ascension
    for (std::size_t i = 0; i < n; ++i) {
        UserCatalogueSkyIndex::Place &p = s.places[i];
        unitVector(c.records[i], p.x, p.y, p.z);
        // As the chart computation places a vector (computeobjects.cpp, placeVectorInView).
        double shown = std::atan2(p.y, p.x);
        if (shown < 0.0)
            shown += 2.0 * kPi;
        p.shownRA = shown;
        p.shownDE = std::atan2(p.z, std::hypot(p.x, p.y));
        p.magnitude = c.records[i].magnitude;
        p.kind = c.records[i].kind;
        double ra = std::atan2(p.y, p.x);
        // The negated test also catches NaN, which would break the ordering that the sort below
        // relies on.
        if (!(ra >= 0.0))
            ra = ra < 0.0 ? ra + 2.0 * kPi : 0.0; // NaN angles go first in band 0
        keyed[i] = {std::uint64_t(bandOf(p.z)), ra};
    }
    s.order.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        s.order[i] = std::uint32_t(i);
    std::stable_sort(s.order.begin(), s.order.end(), [&keyed](std::uint32_t a, std::uint32_t b) {
        return keyed[a].first != keyed[b].first ? keyed[a].first < keyed[b].first : keyed[a].second < keyed[b].second;
    });
    s.orderRA.resize(n);
    s.bandStart.fill(std::uint32_t(n));
    // Going backwards, the last write for a band is its lowest position, which is where the band
    // starts.
    for (std::size_t k = n; k-- > 0;) {
        s.orderRA[k] = keyed[s.order[k]].second;
        s.bandStart[keyed[s.order[k]].first] = std::uint32_t(k);
    }
    // An empty band takes the start of the next one. With two records in band 10 and three in band
    // 12, band 11 gets 2, so its range from 2 to 2 is empty, while the bands above 12 keep 5.
    for (int b = UserCatalogueSkyIndex::Bands - 1; b >= 0; --b)
        s.bandStart[std::size_t(b)] = std::min(s.bandStart[std::size_t(b)], s.bandStart[std::size_t(b) + 1]);
}

// Gives, in ascending order, the numbers of the records that may lie within radius (radians) of
// the unit vector centre. This is a preselection that can hold records farther out, so an exact
// limit needs a distance test afterwards. It relies on the index made by
// BuildUserCatalogueSkyIndex; without one the result is empty.
void UserCatalogueRecordsNear(const UserCatalogue &c, const double centre[3], double radius,
                              std::vector<std::uint32_t> &out)
{
    out.clear();
    const UserCatalogueSkyIndex &s = c.sky;
    const std::size_t n = s.order.size();
    if (n == 0)
        return;
    // Half a degree more on every side: the bands' edges and rounding never lose a record.
    const double r = radius + 0.5 * kPi / 180.0;
    const double dec0 = std::asin(std::clamp(centre[2], -1.0, 1.0));
    double ra0 = std::atan2(centre[1], centre[0]);
    if (ra0 < 0.0)
        ra0 += 2.0 * kPi;
    const double lowDeg = (dec0 - r) * 180.0 / kPi, highDeg = (dec0 + r) * 180.0 / kPi;
    const int first = std::clamp(int(std::floor(lowDeg + 90.0)), 0, UserCatalogueSkyIndex::Bands - 1);
    const int last = std::clamp(int(std::floor(highDeg + 90.0)), 0, UserCatalogueSkyIndex::Bands - 1);
    // Right-ascension half-width of a cap that holds no pole: asin(sin r / cos dec0).
    const bool pole = r >= kPi / 2.0 || std::fabs(dec0) + r >= kPi / 2.0;
    // For dec0 = 60 and r = 10 degrees the half-width is asin(0.1736 / 0.5) = 20.3 degrees, about
    // twice r, because meridians draw together towards the pole. A quotient of 1 or more has no
    // useful arcsine, so then the whole circle is taken.
    const double sr = std::sin(std::min(r, kPi / 2.0)), cd = std::cos(dec0);
    const bool allRA = pole || sr >= cd;
    const double half = allRA ? kPi : std::asin(sr / cd);
    // One bit a record: the marked ones are then read out in record order, a word at a time.
    std::vector<std::uint64_t> marks((n + 63) / 64, 0);
    std::size_t marked = 0;
    const auto markRange = [&](std::size_t from, std::size_t to) {
        for (std::size_t k = from; k < to; ++k)
            marks[s.order[k] >> 6] |= std::uint64_t(1) << (s.order[k] & 63);
        // The marked ranges do not overlap, so the sum is the exact number of results for the
        // reserve below.
        marked += to - from;
    };
    for (int b = first; b <= last; ++b) {
        const std::size_t lo = s.bandStart[std::size_t(b)], hi = s.bandStart[std::size_t(b) + 1];
        if (allRA || half >= kPi) {
            markRange(lo, hi);
            continue;
        }
        const auto begin = s.orderRA.begin();
        const auto at = [&](double a) {
            // First position in this band whose right ascension is not below a, or hi when there
            // is none.
            return std::size_t(std::lower_bound(begin + std::ptrdiff_t(lo), begin + std::ptrdiff_t(hi), a) - begin);
        };
        const double a = ra0 - half, z = ra0 + half;
        // An interval across 0h is two runs in the sorted band. Centre 5 with half-width 20
        // degrees goes from -15 to 25: marked are 345 to the band's end, then the band's start to
        // 25.
        if (a < 0.0) {
            markRange(at(a + 2.0 * kPi), hi);
            markRange(lo, std::max(lo, std::size_t(std::upper_bound(begin + std::ptrdiff_t(lo), begin + std::ptrdiff_t(hi), z) - begin)));
        } else if (z >= 2.0 * kPi) {
            // The same at the upper end: centre 350 with half-width 20 degrees reaches 370, so 330
            // to the band's end and the band's start to 10 are marked.
            markRange(at(a), hi);
            markRange(lo, std::max(lo, std::size_t(std::upper_bound(begin + std::ptrdiff_t(lo), begin + std::ptrdiff_t(hi), z - 2.0 * kPi) - begin)));
        } else {
            markRange(at(a), std::max(at(a), std::size_t(std::upper_bound(begin + std::ptrdiff_t(lo), begin + std::ptrdiff_t(hi), z) - begin)));
        }
    }
    out.reserve(marked);
    // Each step reads the lowest set bit and then clears it. Record 130 is bit 2 of word 2 and
    // comes back as 2 x 64 + 2. The loop condition keeps zero away from __builtin_ctzll, which is
    // undefined for it.
    for (std::size_t w = 0; w < marks.size(); ++w)
        for (std::uint64_t bits = marks[w]; bits != 0; bits &= bits - 1)
            out.push_back(std::uint32_t(w * 64 + std::size_t(__builtin_ctzll(bits))));
}

// Returns the catalogue of path, or null with error set. The cache keeps ownership: the pointer
// holds until a later call for the same path finds the file changed and drops the old catalogue,
// so copy what must last longer. The lock covers reading and parsing too, so two threads do not
// load the same file at once.
const UserCatalogue *LoadUserCatalogue(const std::string &path, std::int16_t &error, int *reason)
{
    error = 0;
    int ignored = 0;
    int &why = reason ? *reason : ignored;
    why = 0;
    // Only a name that leads nowhere is a catalogue not found: a loop of links, a file in the
    // path or a folder without access is one that cannot be opened, with the system's reason.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        why = errno;
        error = why == ENOENT ? UserCatalogueError::NotFound : UserCatalogueError::CannotOpen;
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(cacheMutex());
    CacheEntry &entry = cache()[path];
    if (entry.catalogue && entry.size == std::uint64_t(st.st_size) && entry.modifiedSeconds == st.st_mtim.tv_sec
        && entry.modifiedNanoseconds == st.st_mtim.tv_nsec)
        return entry.catalogue.get();
    // Dropped before the read, so that a failed load leaves no outdated catalogue in the entry and
    // the next call tries again.
    entry.catalogue.reset();
    std::string bytes;
    int readError = 0;
    const files::ReadStatus status = files::ReadWhole(path, bytes, MaxUserCatalogueBytes, &readError);
    if (status != files::ReadStatus::Read) {
        why = files::ReadFailureNumber(status, readError);
        // The file can vanish between stat and the read, so "not found" has to be told apart here
        // once more.
        error = status == files::ReadStatus::Missing ? UserCatalogueError::NotFound : UserCatalogueError::CannotOpen;
        return nullptr;
    }
    auto catalogue = std::make_unique<UserCatalogue>();
    switch (UserCatalogueKindOf(path)) {
    case UserCatalogueKind::Compiled:
        // Only a file without a usable header fails the load. Bad records within it are left to
        // the catalogue's own tally.
        if (!ParseCompiledCatalogue(bytes, *catalogue)) {
            error = catalogue->firstError;
            return nullptr;
        }
        break;
    case UserCatalogueKind::Text:
        ParseTextCatalogue(bytes, fileNameOf(path), *catalogue);
        break;
    default:
        ParseObjectListCatalogue(bytes, *catalogue);
        break;
    }
    BuildUserCatalogueSkyIndex(*catalogue);
    // These values come from the stat made before the read. If the file was changed in between,
    // the next call can see the difference and load it again; values taken after the read would
    // hide it.
    entry.size = std::uint64_t(st.st_size);
    entry.modifiedSeconds = st.st_mtim.tv_sec;
    entry.modifiedNanoseconds = st.st_mtim.tv_nsec;
    entry.catalogue = std::move(catalogue);
    return entry.catalogue.get();
}

// Returns 0, or the error number of the load with the three outputs untouched. count covers the
// usable records only, not the dropped ones.
std::int16_t GetUserCatalogueInfo(const std::string &path, std::string &description, std::int16_t &kind,
                                  std::int32_t &count)
{
    std::int16_t error = 0;
    const UserCatalogue *c = LoadUserCatalogue(path, error);
    if (!c)
        return error;
    description = c->description;
    kind = c->kind;
    count = std::int32_t(c->records.size());
    return 0;
}

// index is the position in records, from 0, after bad records were dropped, so it is not a line
// number. The hits of SearchUserCatalogues and PlannerRecords carry the same position. A failed
// load and an index out of range both give -1.
std::int16_t InfoUserCatalogueObject(const std::string &path, std::int32_t index, UserCatalogueRecord &record)
{
    std::int16_t error = 0;
    const UserCatalogue *c = LoadUserCatalogue(path, error);
    if (!c || index < 0 || std::size_t(index) >= c->records.size())
        return -1;
    record = c->records[std::size_t(index)];
    return 0;
}

std::int16_t InfoTextCatalogueObject(const std::string &path, double rightAscension, double declination,
                                     std::int16_t kind, UserCatalogueRecord &record)
{
    std::int16_t error = 0;
    const UserCatalogue *c = LoadUserCatalogue(path, error);
    if (!c)
        return -1;
    const UserCatalogueRecord *best = nullptr;
    // Cosines are compared instead of angles, and the larger one is the nearer. Starting from the
    // cosine of 0.01 degree (36 arcseconds) refuses records at or beyond that distance; of two
    // equally near ones the first is kept.
    double bestCos = std::cos(0.01 * kPi / 180.0);
    for (const UserCatalogueRecord &r : c->records) {
        if (r.kind != kind)
            continue;
        const double cosDistance = std::sin(r.declination) * std::sin(declination)
            + std::cos(r.declination) * std::cos(declination) * std::cos(r.rightAscension - rightAscension);
        if (cosDistance > bestCos) {
            bestCos = cosDistance;
            best = &r;
        }
    }
    if (!best)
        return -1;
    record = *best;
    return 0;
}

// Returns the number of hits, 0 for a blank text, or -1 when the list cannot be read to its end.
// Names are compared as a whole, not in part, and hidden catalogues are left out.
std::int32_t SearchUserCatalogues(const std::string &listPath, const std::string &text,
                                  std::vector<UserCatalogueHit> &hits)
{
    hits.clear();
    UserCatalogueList list;
    if (!ReadUserCatalogueList(listPath, list))
        return -1;
    const std::string wanted(trimmed(text));
    if (wanted.empty())
        return 0;
    for (std::int16_t i = 0; i < list.CatalogueCount; ++i) {
        if (list.CatalogueDisplayed[std::size_t(i)] == 0)
            continue;
        std::int16_t error = 0;
        const UserCatalogue *c = LoadUserCatalogue(list.CataloguePaths[std::size_t(i)], error);
        // A catalogue that does not load is passed over, so that one missing file does not end the
        // search.
        if (!c)
            continue;
        for (std::size_t k = 0; k < c->records.size(); ++k)
            if (nameMatches(c->records[k].name, wanted))
                hits.push_back({i, std::int32_t(k), c->records[k]});
    }
    return std::int32_t(hits.size());
}

// Walks the shown catalogues as SearchUserCatalogues does, but without a name test: the result
// holds each usable record, in list order and then record order. Records are copied, so they stay
// valid when the cache reloads a file.
std::int32_t PlannerRecords(const std::string &listPath, std::vector<UserCatalogueHit> &records)
{
    records.clear();
    UserCatalogueList list;
    if (!ReadUserCatalogueList(listPath, list))
        return -1;
    for (std::int16_t i = 0; i < list.CatalogueCount; ++i) {
        if (list.CatalogueDisplayed[std::size_t(i)] == 0)
            continue;
        std::int16_t error = 0;
        const UserCatalogue *c = LoadUserCatalogue(list.CataloguePaths[std::size_t(i)], error);
        if (!c)
            continue;
        // The list position i and the record position k together lead back to the record, through
        // the path in the list and InfoUserCatalogueObject.
        for (std::size_t k = 0; k < c->records.size(); ++k)
            records.push_back({i, std::int32_t(k), c->records[k]});
    }
    return std::int32_t(records.size());
}

} // namespace vur
