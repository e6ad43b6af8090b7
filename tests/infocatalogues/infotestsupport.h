#pragma once
// What the catalogue-information tests share: the UI texts, the last write of a panel
// row and the first detail line with a given start.
#include <QString>

#include "core/uitexts.h"
#include "info/catalogues/catalogueinfo.h"

namespace qor::info::test {

inline const core::UiTexts &texts()
{
    static const core::UiTexts t;
    return t;
}

// The last write of `row`, or nullptr.
inline const InfoCell *cell(const CatalogueInfo &i, int row)
{
    const InfoCell *found = nullptr;
    for (const InfoCell &c : i.cells)
        if (c.row == row)
            found = &c;
    return found;
}

// The first detail line that begins with `start`, or "<none>".
inline QString lineStarting(const CatalogueInfo &i, const QString &start)
{
    for (const QString &l : i.detailLines)
        if (l.startsWith(start))
            return l;
    return QStringLiteral("<none>");
}

} // namespace qor::info::test
