/*
 * Fills a VisibilityTarget from a chart object or from given values, builds the graph title from
 * it, and converts the ten body ticks to and from their stored text. RightAscension decides
 * whether there is a target to title at all; FromChartObject then decides whether the given name
 * stands as it is or the catalogue number picks the wording.
 */
#include "planning/visibility/visibilitytarget.h"

#include "core/textcodec.h"

#include <QStringList>

namespace qor::planning {

void SetVisibilityTarget(VisibilityTarget &t, int mode, const vur::ChartObject *o, const TargetValues &v)
{
    switch (mode) {
    case 0:
        t = VisibilityTarget{};
        break;
    case 1:
    case 4:
        // Without an object the previous target stays as it was.
        if (o == nullptr)
            return;
        t.FromChartObject = -1;
        t.Name = core::decodeCatalogueField(o->Designation, sizeof o->Designation);
        t.RightAscension = float(o->RightAscension);
        t.Declination = float(o->Declination);
        t.Kind = o->Kind;
        t.Catalogue = o->Catalogue;
        t.StarFlags = o->Attribute3;
        // Attribute1 feeds both indexes; the catalogue decides which one VisibilityTitle reads:
        // BodyIndex for 7 and 10, ExtendedIndex for 29.
        t.BodyIndex = o->Attribute1;
        t.ExtendedIndex = o->Attribute1;
        t.SourceIndex = o->Number;
        break;
    case 2:
        t.FromChartObject = 0;
        t.Name = v.name;
        t.Kind = v.kind;
        t.Catalogue = v.catalogue;
        t.RightAscension = v.rightAscension;
        t.Declination = v.declination;
        t.BodyIndex = v.bodyIndex;
        t.SourceIndex = v.sourceIndex;
        // Resets what an earlier chart object may have left, since this mode assigns the fields
        // one by one.
        t.StarFlags = t.ExtendedIndex = -1;
        break;
    default:
        break;
    }
}

QString VisibilityTitle(const VisibilityTarget &t, const TitleLookups &l)
{
    if (!t.drawable())
        return {};
    if (t.FromChartObject != -1)
        return t.Name;
    auto text = [&l](int n) { return l.texts ? l.texts(n) : QString(); };
    const QString &n = t.Name;
    switch (t.Catalogue) {
    case 1: case 6: case 11: case 14: case 21: case 24: case 25: case 34:
        return n;
    case 2:
        // A name starting with four blanks gets text 160; otherwise its first five characters give
        // way to "GSC ".
        return n.left(4) != QStringLiteral("    ") ? QStringLiteral("GSC ") + n.mid(5) : text(160);
    case 3: return text(332);
    case 4: return text(701) + n;
    case 5: return l.atlasObjectName ? l.atlasObjectName(t.RightAscension, t.Declination) : n;
    case 7: case 10: return l.bodyName ? l.bodyName(t.BodyIndex) : n;
    case 8: case 9: return l.elementTitle ? l.elementTitle(t.SourceIndex) : n;
    case 12: return text(5028) + n;
    case 15: return (t.StarFlags < 0 ? text(5705) : text(5678)) + n;
    case 16: return text(5993);
    case 17: return text(6139) + n;
    case 18: return text(6141);
    case 19: return text(6343) + n;
    case 20: return text(6426) + n;
    case 22: return text(6738) + n;
    case 23: return text(6826) + n;
    case 27: return text(7117) + n;
    case 28: return text(7226) + n;
    // Unlike the body and element lookups, this one does not fall back to the name: unset, it
    // gives an empty title.
    case 29: return l.extendedObjectName ? l.extendedObjectName(t.ExtendedIndex) : QString();
    case 31: return text(7934) + n;
    case 32: return text(8236) + n;
    case 33: return text(8486) + n;
    case 36: return text(8795) + n;
    default: return {};
    }
}

std::array<bool, 10> BodiesFromSetting(const QString &text)
{
    std::array<bool, 10> b{};
    const QStringList parts = text.split(u',');
    if (parts.size() != 10)
        return b;
    // " 1" counts as ticked; "2" or text that is no number does not.
    for (int i = 0; i < 10; ++i)
        b[std::size_t(i)] = parts[i].trimmed().toInt() == 1;
    return b;
}

QString BodiesToSetting(const std::array<bool, 10> &bodies)
{
    QStringList parts;
    for (bool on : bodies)
        parts << (on ? QStringLiteral("1") : QStringLiteral("0"));
    return parts.join(u',');
}

} // namespace qor::planning
