// The folder index of the atlas's GIF edition (see imageatlas.h): kept apart from the rest
// of the atlas's look-ups, which need the data folder's index.
#include "vur/imageatlas.h"

#include <charconv>

namespace vur {

namespace {

// Finds an image's text in a string of back-to-back records, each a header line "*name size" and
// then exactly size bytes, matching names without regard to ASCII case.
bool sameNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if ((x >= 'a' && x <= 'z' ? x - 32 : x) != (y >= 'a' && y <= 'z' ? y - 32 : y))
            return false;
    }
    return true;
}

} // namespace

bool FindInfInIndex(std::string_view index, std::string_view imageBase, std::string &inf)
{
    while (!index.empty()) {
        const std::size_t eol = index.find('\n');
        if (eol == std::string_view::npos || index.front() != '*')
            return false;
        std::string_view head = index.substr(1, eol - 1);
        if (!head.empty() && head.back() == '\r')
            head.remove_suffix(1);
        // The last blank divides the header, so a name may hold blanks itself: "a b 12" gives "a
        // b" and 12.
        const std::size_t blank = head.rfind(' ');
        if (blank == std::string_view::npos)
            return false;
        const std::string_view name = head.substr(0, blank), sizeText = head.substr(blank + 1);
        std::size_t size = 0;
        const auto r = std::from_chars(sizeText.data(), sizeText.data() + sizeText.size(), size);
        // from_chars reads "12x" as 12 without an error, so the end pointer must be checked too.
        if (sizeText.empty() || r.ec != std::errc() || r.ptr != sizeText.data() + sizeText.size())
            return false;
        index.remove_prefix(eol + 1);
        // remove_prefix below is undefined past the end, so a size larger than what remains ends
        // the search.
        if (size > index.size())
            return false;
        if (sameNoCase(name, imageBase)) {
            inf.assign(index.substr(0, size));
            return true;
        }
        // Skipping by size keeps a '*' line inside the body from passing for a header.
        index.remove_prefix(size);
    }
    return false;
}

} // namespace vur
