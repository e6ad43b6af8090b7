#pragma once
// The remote USNO-B1.0 query: the VizieR request of one box, the grid of boxes of at most
// 15' that covers a field, and the box centres laid edge to edge around a centre.
#include <QString>
#include <vector>

namespace qor::catalogues {

// The query string of one box: centre (degrees, J2000) and size (degrees), six decimals with
// "." and the sign written "%2b" for a declination of 0 or more, sizes in whole arcseconds.
QString VizierQueryString(double raDeg, double deDeg, double widthDeg, double heightDeg);
// The full address: the server (scheme and host, no final "/"), "/viz-bin/VizieR" and the
// query string.
QString VizierQueryUrl(const QString &server, double raDeg, double deDeg, double widthDeg, double heightDeg);

struct QueryGrid {
    int columns = 1, rows = 1;
    double boxWidth = 0.0, boxHeight = 0.0; // degrees
};
// A side above 0.25 degree is cut into int(side / 0.25) + 1 boxes of 0.25 degree; a smaller
// one is one box of its own size.
QueryGrid GridForField(double widthDeg, double heightDeg);

struct BoxCentre {
    double ra = 0.0, de = 0.0; // degrees
};
// Centres laid edge to edge around (raDeg, deDeg), column by column from the west, each
// column from the north; right ascensions brought into 0..360, declinations into -90..90.
std::vector<BoxCentre> EdgeToEdgeCentres(double raDeg, double deDeg, const QueryGrid &grid);

} // namespace qor::catalogues
