#pragma once
// What the catalogue-builder tests share: the UI texts, a chart object of a designation,
// and readers of a builder's result (last write of a cell, line starts, a dump).
#include <QString>
#include <algorithm>
#include <cstring>
#include <string>

#include "core/uitexts.h"
#include "info/catalogues/catalogueinfo.h"

namespace builder_fixture {

inline const qor::core::UiTexts &texts()
{
    static const qor::core::UiTexts t;
    return t;
}

inline qor::info::InfoObject objectOf(const char *designation)
{
    qor::info::InfoObject o;
    std::memcpy(o.designation, designation, std::min(std::strlen(designation), sizeof o.designation));
    return o;
}

// The last write of panel row `row`, nullptr when none.
inline const qor::info::InfoCell *cell(const qor::info::CatalogueInfo &i, int row)
{
    const qor::info::InfoCell *found = nullptr;
    for (const qor::info::InfoCell &c : i.cells)
        if (c.row == row)
            found = &c;
    return found;
}

// The text of that write, "<none>" when the row was not written.
inline QString cellText(const qor::info::CatalogueInfo &i, int row)
{
    const qor::info::InfoCell *c = cell(i, row);
    return c ? c->text : QStringLiteral("<none>");
}

inline bool hasLineStarting(const qor::info::CatalogueInfo &i, const QString &start)
{
    return std::any_of(i.detailLines.begin(), i.detailLines.end(),
                       [&](const QString &l) { return l.startsWith(start); });
}

inline std::string dump(const qor::info::CatalogueInfo &i)
{
    return i.detailLines.join(QLatin1Char('\n')).toStdString();
}

} // namespace builder_fixture
