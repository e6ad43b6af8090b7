// The asterism and artificial-satellite information: entries of the program's own
// tables, named by the object's 1-based index (0: an artificial satellite gone from the
// positions).
#include "info/catalogues/catalogueinfo.h"

#include <cmath>

#include "core/numbertext.h"
#include "core/uitexts.h"

namespace qor::info {

namespace {

// "Ce satellite n'a plus de position pour la date de la carte ..."
constexpr int kTextSatelliteGone = 11041;

} // namespace

CatalogueInfo BuildAsterismInformation(const InfoObject &object, const CatalogueInfoServices &sv)
{
    CatalogueInfo r;
    AsterismEntry e;
    // An index that names no entry (the table was reloaded since the pick) writes nothing.
    if (!sv.asterismEntry || !sv.asterismEntry(object.attribute1, e))
        return r;
    if (!e.source.isEmpty())
        r.cell(1, e.source, e.source);
    if (!e.discoverer.isEmpty()) {
        r.line(QStringLiteral("ID découvreur : ") + e.discoverer);
        r.cell(19, QStringLiteral("ID découvreur"), e.discoverer, e.discoverer);
    }
    if (e.page >= 0) {
        const QString page = core::NumberText(std::int64_t(e.page));
        r.line(QStringLiteral("Page : ") + page);
        r.cell(20, QStringLiteral("Page"), page, page);
        r.colourGroups.push_back({20, 0});
    }
    if (!e.comment.isEmpty()) {
        r.line(e.comment);
        r.other(e.comment);
    }
    // Arcminutes with one decimal and no leading zero below 1.
    auto arcmin = [&](double radians) {
        return core::FormatNumber(radians * 180.0 / M_PI * 60.0, QStringLiteral(".0"), sv.locale);
    };
    const QString size = e.sizeB > 0.0 ? arcmin(e.sizeA) + QStringLiteral("' x ") + arcmin(e.sizeB) + QLatin1Char('\'')
                                       : arcmin(e.sizeA) + QLatin1Char('\'');
    r.line(QStringLiteral("Taille : ") + size);
    r.cell(14, QStringLiteral("Taille"), size, size);
    return r;
}

CatalogueInfo BuildArtificialSatelliteInformation(const InfoObject &object, const CatalogueInfoServices &sv)
{
    CatalogueInfo r;
    QString file;
    if (sv.satelliteFileName && sv.satelliteFileName(object.attribute1, file)) {
        r.cell(1, file, file);
    } else if (sv.texts) {
        // Gone from the positions of the chart's instant: it stays where it was drawn.
        r.line(sv.texts->text(kTextSatelliteGone));
        r.other(sv.texts->text(kTextSatelliteGone));
    }
    return r;
}

} // namespace qor::info
