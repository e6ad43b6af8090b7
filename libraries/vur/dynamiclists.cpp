#include "vur/dynamiclists.h"

#include "vur/textzones.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <vector>

namespace vur {

namespace {

bool readSmallFile(const std::string &path, std::string &text)
{
    std::ifstream f(path, std::ios::binary);
    if (!f)
        return false;
    f.seekg(0, std::ios::end);
    const std::streamoff size = f.tellg();
    if (size < 0 || size > MaxListBytes)
        return false;
    f.seekg(0);
    text.resize(std::size_t(size));
    return bool(f.read(text.data(), size));
}

std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// A field without its blanks and surrounding double quotes.
std::string_view unquoted(std::string_view s)
{
    s = trim(s);
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"')
        s = trim(s.substr(1, s.size() - 2));
    return s;
}

std::vector<std::string_view> split(std::string_view line, char separator)
{
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = line.find(separator, start);
        out.push_back(line.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos)
            return out;
        start = at + 1;
    }
}


bool number(std::string_view s, double &v)
{
    s = unquoted(s);
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    if (s.empty())
        return false;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(v);
}

bool integer(std::string_view s, long long &v)
{
    double d = 0.0;
    if (!number(s, d) || d != std::floor(d) || std::fabs(d) > 2e9)
        return false;
    v = static_cast<long long>(d);
    return true;
}

std::string cut(std::string_view s, std::size_t n) { return std::string(s.substr(0, n)); }

// Header names compared without case and blanks.
std::string key(std::string_view s)
{
    std::string k;
    for (char c : s)
        if (c != ' ' && c != '\t' && c != '"')
            k += char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return k;
}

} // namespace

std::int16_t InfoIAUMetorShowerText(std::string_view text, std::int16_t iauNumber, std::int16_t additionalNumber,
                                    MeteorShowerInfo &shower, std::int32_t &error)
{
    enum Column { Iau, Ad, Name, DRa, DDe, Vg, Parent, Count };
    const char *names[Count] = {"iauno", "adno", "showername", "dra", "dde", "vg", "parentbody"};
    long columns[Count];
    std::fill(std::begin(columns), std::end(columns), -1L);
    bool header = false, found = false;
    catalog::forEachTextLine(text, [&](std::string_view line) {
        if (!line.empty() && line.front() == ':') {
            if (line.size() > 3 && key(line.substr(1, 3)) == "lp|") {
                const auto fields = split(line.substr(1), '|');
                std::fill(std::begin(columns), std::end(columns), -1L);
                for (std::size_t i = 0; i < fields.size(); ++i)
                    for (int c = 0; c < Count; ++c)
                        if (columns[c] < 0 && key(fields[i]) == names[c])
                            columns[c] = long(i);
                header = columns[Iau] >= 0 && columns[Ad] >= 0;
            }
            return true;
        }
        if (!header)
            return true;
        const auto fields = split(line, '|');
        auto field = [&](int c) -> std::string_view {
            return columns[c] >= 0 && std::size_t(columns[c]) < fields.size() ? fields[std::size_t(columns[c])]
                                                                                : std::string_view();
        };
        long long iau = 0, ad = 0;
        if (!integer(field(Iau), iau) || !integer(field(Ad), ad) || iau != iauNumber || ad != additionalNumber)
            return true;
        MeteorShowerInfo s;
        s.name = cut(unquoted(field(Name)), 40);
        s.parentBody = cut(unquoted(field(Parent)), 40);
        for (const auto &[c, out] : {std::pair{DRa, &s.raMotion}, {DDe, &s.deMotion}, {Vg, &s.velocity}})
            if (!number(field(c), *out))
                *out = -1000.0;
        shower = std::move(s);
        found = true;
        return false;
    });
    if (found) {
        error = 0;
        return 0;
    }
    error = header ? ListError::NotFound : ListError::NoHeader;
    return -1;
}

std::int16_t InfoIAUMetorShower(const std::string &path, std::int16_t iauNumber, std::int16_t additionalNumber,
                                MeteorShowerInfo &shower, std::int32_t &error)
{
    std::string text;
    if (!readSmallFile(path, text)) {
        error = ListError::CannotOpen;
        return -1;
    }
    return InfoIAUMetorShowerText(text, iauNumber, additionalNumber, shower, error);
}

std::int16_t SearchETDbyNumText(std::string_view text, std::int16_t number_, EtdEntry &entry, std::int32_t &error)
{
    bool found = false;
    catalog::forEachTextLine(text, [&](std::string_view line) {
        const auto f = split(line, ';');
        long long n = 0, count = 0;
        if (f.size() != 15 || !integer(f[0], n) || n != number_ || !integer(f[4], count))
            return true;
        EtdEntry e;
        double *reals[] = {&e.rightAscension, &e.declination, &e.firstInput, &e.epoch,
                           &e.firstAfter,     &e.secondAfter, &e.duration};
        for (std::size_t i = 0; i < 7; ++i)
            if (!number(f[8 + i], *reals[i]))
                return true;
        e.number = std::int16_t(n);
        e.name = cut(f[1], 23);
        e.page = cut(f[2], 127);
        e.constellation = cut(f[3], 15);
        e.dataCount = std::int32_t(count);
        e.firstMeasure = cut(f[5], 31);
        e.lastMeasure = cut(f[6], 31);
        e.lastChange = cut(f[7], 63);
        entry = std::move(e);
        found = true;
        return false;
    });
    error = found ? 0 : ListError::NotFound;
    return found ? 0 : -1;
}

std::int16_t SearchETDbyNum(const std::string &path, std::int16_t number_, EtdEntry &entry, std::int32_t &error)
{
    std::string text;
    if (!readSmallFile(path, text)) {
        error = ListError::CannotOpen;
        return -1;
    }
    return SearchETDbyNumText(text, number_, entry, error);
}

} // namespace vur
