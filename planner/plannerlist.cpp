#include "planner/plannerlist.h"

#include "core/chartinstant.h"
#include "core/textcodec.h"

#include <cstring>

namespace qor::planner {

namespace {

// The names of a user catalogue keep the bytes of its file (Windows-1252 or UTF-8).
QString fieldText(const char *field, std::size_t width)
{
    return core::decodeCatalogueField(field, width);
}

vur::PlannerCriteria noBounds()
{
    vur::PlannerCriteria c = vur::EmptyPlannerCriteria();
    c.CentreRA = c.CentreDE = -1000;
    c.AzMin = c.AzMax = c.AltMin = c.AltMax = -1000;
    c.MagPrimMin = c.MagPrimMax = 1000;
    return c;
}

} // namespace

QString EntryName(const vur::PlannerEntry &e) { return fieldText(e.Name, sizeof e.Name); }
QString EntryName2(const vur::PlannerEntry &e) { return fieldText(e.Name2, sizeof e.Name2); }
QString EntrySpectralType(const vur::PlannerEntry &e) { return fieldText(e.SpectralType, sizeof e.SpectralType); }

void SetEntryText(char *field, std::size_t width, const QString &text)
{
    // The field needs no NUL when full; its reader drops a character the field cut.
    const QByteArray b = core::encodeCatalogueField(text, width, width);
    std::memset(field, 0, width);
    std::memcpy(field, b.constData(), std::min<std::size_t>(width, std::size_t(b.size())));
}

bool IsDeepSkyType(int kind)
{
    return kind == 8 || kind == 10 || kind == 11 || kind == 12 || kind == 14 || kind == 16;
}

bool AppendPlannerEntry(PlannerList &list, const NewPlannerEntry &n, const vur::PlannerSky &sky,
                        std::int16_t southOrigin)
{
    if (list.count >= kPlannerCapacity)
        return false;
    vur::PlannerEntry &e = list.at(list.count);
    e = vur::PlannerEntry();
    e.RA = n.ra;
    e.DE = n.de;
    const vur::PlannerCriteria c = noBounds();
    vur::PlannerTest(c, sky, southOrigin).horizon(n.ra, n.de, e.Azimuth, e.Altitude);
    e.Kind = n.kind;
    e.Catalogue = 11;
    e.Magnitude = n.magnitude;
    e.Magnitude2 = n.magnitude2;
    e.Size = n.size;
    e.Distance = n.distance;
    e.Separation = n.separation;
    e.BodyIndex = -1;
    e.ElementIndex = -1;
    SetEntryText(e.Name, sizeof e.Name, n.name);
    SetEntryText(e.Name2, sizeof e.Name2, n.name2);
    SetEntryText(e.SpectralType, sizeof e.SpectralType, n.spectralType);
    ++list.count;
    return true;
}

void DeletePlannerEntries(PlannerList &list, int first, int last)
{
    if (first < 1 || last < first || first > list.count)
        return;
    last = std::min<int>(last, list.count);
    const int n = last - first + 1;
    for (int i = last; i < list.count; ++i)
        list.at(i - n) = list.at(i);
    list.count -= n;
}

void RefreshPlannerPositions(PlannerList &list, const vur::PlannerSky &sky, const core::ParamStore &params)
{
    const vur::PlannerCriteria c = noBounds();
    const vur::PlannerTest test(c, sky, params.get(core::IntKey::South_origin_az));
    for (int i = 0; i < list.count; ++i) {
        vur::PlannerEntry &e = list.at(i);
        // The test carries a J2000 place to the date: a body found of date goes back first.
        double ra = 0, de = 0;
        core::StoredPlaceAtJ2000(e.Catalogue, params, sky.JulianDay, e.RA, e.DE, ra, de);
        test.horizon(ra, de, e.Azimuth, e.Altitude);
    }
}

} // namespace qor::planner
