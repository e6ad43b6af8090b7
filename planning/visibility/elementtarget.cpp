/*
 * Places an asteroid or comet orbit on the sky and words the titles of graph targets. The
 * functions share no state. The place comes from the vur position routines; a title comes from a
 * record's number and name or from an image-atlas lookup.
 */
#include "planning/visibility/elementtarget.h"

#include "core/textcodec.h"
#include "vur/acposition.h"
#include "vur/imageatlas.h"

#include <cstring>

namespace qor::planning {

bool ElementPlaceAt(const ElementOrbit &orbit, double julianDay, const vur::ObserverSite &site,
                    const std::string &theoryPath, double &ra, double &dec)
{
    // Equator and equinox J2000, seen from the Earth's centre; the chart view is irrelevant
    // (only the plane coordinates depend on it).
    vur::ACPositionContext context;
    vur::PrepareACPositionContext(0, 0, julianDay, site, 0.0, 0.0, 1.0, 0.0, 0, theoryPath.c_str(), context);
    float pRA = 0, pDE = 0, x = 0, y = 0, magnitude = 0, distance = 0;
    if (vur::ComputeACObjectPositionAt(context, orbit.isAsteroid, orbit.elements, orbit.h, orbit.g,
                                       orbit.magnitudeLaw, pRA, pDE, x, y, magnitude, distance) < 0)
        return false;
    // Copied only after success, so a failed computation leaves the caller's ra and dec as they
    // were. The results pass through single precision.
    ra = pRA;
    dec = pDE;
    return true;
}

QString ElementRecordTitle(std::int32_t number, const QString &name)
{
    QString title;
    if (number > 0)
        title = QStringLiteral("(%1) ").arg(number);
    return title + name;
}

QString AtlasObjectTitle(float ra, float dec, std::int16_t ignoreWithoutMagnitude)
{
    char name[9] = {}, other[10] = {}, comment[14] = {}, image[9] = {};
    std::int16_t number = 0;
    std::int32_t error = 0;
    if (vur::InfoBTinField(ra, dec, ignoreWithoutMagnitude, name, other, comment, image, number, error) == -1)
        return {};
    // strnlen stops at the array's size, so a field without a terminator is not read past its end.
    auto text = [](const char *b, std::size_t n) { return core::decodeWindows1252(QByteArray(b, int(strnlen(b, n)))); };
    if (name[0] != '\0')
        return text(name, sizeof name);
    if (other[0] != '\0')
        return text(other, sizeof other);
    return text(comment, sizeof comment);
}

} // namespace qor::planning
