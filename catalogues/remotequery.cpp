/*
 * Composes the VizieR request for one box of sky and cuts a wider field into boxes small enough to
 * ask for one at a time. GridForField chooses the box size and the counts, EdgeToEdgeCentres turns
 * that grid into centres, and a centre with the box size is what VizierQueryUrl takes. The
 * functions share no state and send nothing.
 */
#include "catalogues/remotequery.h"

#include <algorithm>
#include <cmath>

namespace qor::catalogues {

namespace {

// Six decimals with "." whatever the locale (QString::number never uses it).
QString sixDecimals(double v)
{
    return QString::number(v, 'f', 6);
}

} // namespace

QString VizierQueryString(double raDeg, double deDeg, double widthDeg, double heightDeg)
{
    // The sign also parts the two coordinates, and a bare "+" in a query string would be read as a
    // blank: 10.5 and 20 give "10.500000%2b20.000000".
    const QString de = deDeg < 0 ? sixDecimals(deDeg) : QStringLiteral("%2b") + sixDecimals(deDeg);
    return QStringLiteral("?-c=") + sixDecimals(raDeg) + de + QStringLiteral("&-c.geom=b&-c.bs=")
           + QString::number(static_cast<long long>(widthDeg * 3600.0)) + QLatin1Char('x')
           + QString::number(static_cast<long long>(heightDeg * 3600.0))
           + QStringLiteral("&-c.eq=J2000&-c.u=arcsec&-oc.form=dec&-sort=USNO-B1.0&-out.form=ascii&-out.max=u"
                            "&-source=I/284/out&-out=USNO-B1.0&-out=RAJ2000&-out=DEJ2000&-out=R1mag&-out=B1mag"
                            "&-out=Epoch&-out=e_RAJ2000&-out=e_DEJ2000&-out=pmRA&-out=pmDE&-out=e_pmRA&-out=e_pmDE"
                            "&-out=Flags&-out=Tycho-2");
}

QString VizierQueryUrl(const QString &server, double raDeg, double deDeg, double widthDeg, double heightDeg)
{
    QString base = server.trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + QStringLiteral("/viz-bin/VizieR") + VizierQueryString(raDeg, deDeg, widthDeg, heightDeg);
}

QueryGrid GridForField(double widthDeg, double heightDeg)
{
    QueryGrid g;
    if (widthDeg > 0.25) {
        // 0.6 gives int(2.4) + 1 = 3 boxes; an exact multiple gets one more, so 0.5 also gives 3.
        g.columns = int(widthDeg / 0.25) + 1;
        g.boxWidth = 0.25;
    } else {
        g.boxWidth = widthDeg;
    }
    if (heightDeg > 0.25) {
        g.rows = int(heightDeg / 0.25) + 1;
        g.boxHeight = 0.25;
    } else {
        g.boxHeight = heightDeg;
    }
    return g;
}

std::vector<BoxCentre> EdgeToEdgeCentres(double raDeg, double deDeg, const QueryGrid &g)
{
    std::vector<BoxCentre> out;
    // Three columns of 0.25 around 10 start at 9.75 and end at 10.25.
    double ra = raDeg - (g.columns - 1) * g.boxWidth / 2.0;
    for (int c = 0; c < g.columns; ++c) {
        if (ra < 0)
            ra += 360.0;
        if (ra >= 360.0)
            ra -= 360.0;
        double de = deDeg + (g.rows - 1) * g.boxHeight / 2.0;
        for (int r = 0; r < g.rows; ++r) {
            // Only the stored value is clamped; de itself keeps stepping evenly.
            out.push_back({ra, std::clamp(de, -90.0, 90.0)});
            de -= g.boxHeight;
        }
        ra += g.boxWidth;
    }
    return out;
}

} // namespace qor::catalogues
