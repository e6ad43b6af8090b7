// Published catalogues on the chart: which zones a view touches, the carriage of each
// star to the chart epoch and its record.
#include "vur/publishedstars.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "vur/computeobjects_internal.h"

namespace vur {

namespace {

constexpr double Deg = M_PI / 180.0;
constexpr double MasToDeg = 1.0 / 3.6e6;

struct PublishedState {
    catalog::SystemFileLayer system;
    catalog::FileLayer *layer = &system;
    std::unique_ptr<catalog::Ucac4Catalogue> ucac4;
    std::string ucac4Folder;   // of the last chart request
};

PublishedState &state()
{
    static PublishedState s;
    return s;
}

catalog::Ucac4Catalogue *ucac4(const std::string &folder)
{
    PublishedState &s = state();
    if (s.ucac4 && s.ucac4->folder() == folder)
        return s.ucac4.get();
    auto c = std::make_unique<catalog::Ucac4Catalogue>(*s.layer);
    if (!c->open(folder)) {
        s.ucac4.reset();
        return nullptr;
    }
    s.ucac4 = std::move(c);
    return s.ucac4.get();
}

// Size class 1 (faint) .. 25 (bright), as for the library's own stars.
std::int16_t sizeClass(float mag)
{
    const int c = int(23.25f - 1.5f * mag + 100.0f) - 100;
    return std::int16_t(c < 1 ? 1 : (c > 25 ? 25 : c));
}

// Chart flag bits of a UCAC4 star: 1 a double star, 2 a high-proper-motion star, 4 a
// star taken from the Hipparcos/Tycho-2 (FK6) source.
std::uint8_t ucac4Flags(const catalog::Ucac4Star &s)
{
    std::uint8_t f = 0;
    if (s.doubleStarFlag != 0)
        f |= 1;
    if (s.objectType == 1)
        f |= 2;
    if (s.catalogueFlags / 100000000 != 0)
        f |= 4;
    return f;
}

} // namespace

namespace detail {

void fieldBounds(double centreRA, double centreDE, double radius, double &raMin, double &raMax,
                 double &decMin, double &decMax)
{
    const double dc = centreDE / Deg, r = radius / Deg;
    decMin = std::max(-90.0, dc - r);
    decMax = std::min(90.0, dc + r);
    if (decMax >= 90.0 || decMin <= -90.0 || r >= 90.0) {
        raMin = 0.0;
        raMax = 360.0;
        return;
    }
    // Widest right-ascension reach of a small circle: sin(h) = sin(r) / cos(dec).
    const double s = std::sin(radius) / std::cos(centreDE);
    if (s >= 1.0) {
        raMin = 0.0;
        raMax = 360.0;
        return;
    }
    const double h = std::asin(s) / Deg;
    double ra = std::fmod(centreRA / Deg, 360.0);
    if (ra < 0.0)
        ra += 360.0;
    raMin = ra - h;
    raMax = ra + h;
    if (raMin < 0.0)
        raMin += 360.0;
    if (raMax >= 360.0)
        raMax -= 360.0;
}

std::int16_t writeUcac4Stars(const ChartFrame &frame, const ChartRequest &request, float limit,
                             StarOutput out, std::string &detail)
{
    catalog::Ucac4Catalogue *cat = ucac4(request.Ucac4_path);
    state().ucac4Folder = request.Ucac4_path;
    if (!cat) {
        detail = request.Ucac4_path;
        return catalog::Ucac4Error::CannotAccess;
    }
    double raMin, raMax, decMin, decMax;
    // Whole catalogues are never listed (113 million stars): the view is read.
    fieldBounds(frame.projection.centreRA, frame.projection.centreDE,
                std::min(frame.cornerAngle, M_PI / 2), raMin, raMax, decMin, decMax);
    // Proper motion moves a star by at most a few arcminutes over the chart's centuries.
    const double margin = 0.1;
    decMin = std::max(-90.0, decMin - margin);
    decMax = std::min(90.0, decMax + margin);
    const double years = frame.years;
    const bool withoutMagnitude = request.Staradv_ucac4inms != 0;
    const std::int16_t e = cat->readField(decMin, decMax, raMin, raMax, [&](const catalog::Ucac4Star &s) {
        if (out.full)
            return;
        float m = s.modelMagnitude < 20.0f ? s.modelMagnitude : s.apertureMagnitude;
        if (m >= 20.0f) {
            if (!withoutMagnitude)
                return;
        } else if (m > limit) {
            return;
        }
        const double dec = (s.dec + s.pmDec * MasToDeg * years) * Deg;
        const double cd0 = std::cos(s.dec * Deg);
        const double ra = (s.ra + (cd0 > 1e-9 ? s.pmRa / cd0 : 0.0) * MasToDeg * years) * Deg;
        const double cd = std::cos(dec);
        double v[3] = {cd * std::cos(ra), cd * std::sin(ra), std::sin(dec)};
        frame.shown(v);
        double x = 0.0, y = 0.0;
        if (!frame.toPlane(v, x, y) || (frame.fieldOnly && !frame.nearView(x, y)))
            return;
        if (out.count >= out.capacity) {
            out.full = true;
            return;
        }
        ChartObject &o = out.objects[out.count++];
        o = ChartObject{};
        o.X = float(x);
        o.Y = float(y);
        o.Kind = ObjectKind::Star;
        o.Catalogue = CatalogueCode::Ucac4;
        double shownRa = std::atan2(v[1], v[0]);
        if (shownRa < 0.0)
            shownRa += 2.0 * M_PI;
        o.RightAscension = shownRa;
        o.Declination = std::atan2(v[2], std::hypot(v[0], v[1]));
        o.Attribute1 = sizeClass(m >= 20.0f ? 20.0f : m);
        o.Attribute4 = -1;
        o.Number = s.uniqueNumber;
        o.Magnitude = m >= 20.0f ? -1000.0f : m;
        o.SecondValue = -1000.0f;
        std::snprintf(o.Designation, sizeof o.Designation, "%03d-%06d", s.zone, s.number);
        o.Flags = ucac4Flags(s);
    });
    if (e != 0)
        detail = request.Ucac4_path;
    return e;
}

} // namespace detail

std::int16_t LookUpUcac4(const std::string &identifier, const std::string &folder,
                         catalog::Ucac4Star &star, std::int32_t &error)
{
    int zone = 0, number = 0;
    if (!catalog::Ucac4Catalogue::parseIdentifier(identifier, zone, number)) {
        error = catalog::Ucac4Error::NotFound;
        return -1;
    }
    catalog::Ucac4Catalogue *cat = ucac4(folder.empty() ? state().ucac4Folder : folder);
    if (!cat) {
        error = catalog::Ucac4Error::CannotAccess;
        return -1;
    }
    const std::int16_t e = cat->lookUp(zone, number, star);
    if (e != 0) {
        error = e;
        return -1;
    }
    error = 0;
    return 0;
}

bool PublishedCatalogueReadable(std::int16_t code, const ChartRequest &request)
{
    if (code == CatalogueCode::Ucac4)
        return !request.Ucac4_path.empty() && ucac4(request.Ucac4_path) != nullptr;
    return false;
}

void SetPublishedFileLayer(catalog::FileLayer *layer)
{
    PublishedState &s = state();
    s.ucac4.reset();
    s.system.closeAll();
    s.layer = layer ? layer : &s.system;
}

} // namespace vur
