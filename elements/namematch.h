#pragma once
// Stored names (48 Windows-1252 bytes, cut at the first NUL, padding blanks left out) tested for a contained text and
// folded to lower case (FoldNameByte) sixteen bytes at a time. A full table holds 1.6 M
// names, so the filter and the name index work on the record's bytes in place: no string per
// record, one pass over the 48 bytes, the slow compare only where the first and last bytes of
// the text both match.
#include "vur/acrecord.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace qor::elements {

// Length of the stored name (up to the first NUL, without the blanks that pad it:
// vur::ACNameShownLength) and, in out (48 bytes), all 48 bytes folded by FoldNameByte.
int FoldStoredName(const char *bytes, char *out);

// Whether a stored name contains a text, bytes compared as stored (matchCase) or both folded
// by FoldNameByte. The text is not empty; a text with a NUL or longer than the field is in no
// name.
class StoredNameMatcher {
public:
    StoredNameMatcher(std::string_view text, bool matchCase);
    bool matches(const char *bytes) const;

private:
    std::string m_key; // folded unless matchCase
    bool m_fold;
    bool m_never;
};

} // namespace qor::elements
