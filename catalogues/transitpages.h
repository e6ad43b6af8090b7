#pragma once
// The exoplanet-transit database's pages turned into vur.etd: the index page made into text
// lines (libxml2's HTML parser), the star list read from those lines, each star's page read
// for its values, and the list written one ";"-separated line a star.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace qor::catalogues {

struct TransitStarRecord {
    int number = 0;
    QString name;
    QString page;                 // "etd.php?STARNAME=" and the star's name, as the index gives it
    QString constellation;
    int dataCount = -1;           // -1: the page lacks its data
    QString measuresFrom, measuresTo, lastChange;
    double rightAscension = 0.0;  // radians
    double declination = 0.0;     // radians
    double firstInputValue = 0.0; // period, days
    double epoch = 0.0;           // Julian day
    float firstValueAfterInputs = 0.0f;
    float secondValueAfterInputs = 0.0f;
    double durationMinutes = 0.0;
};

// The index page as text lines: the text of every element on its own line, and each table
// row that links a star page as its first cell, the link as "href='etd.php?STARNAME=…'" and
// the link's text, separated by tabs. At most 64 MB of HTML is read.
QStringList TransitIndexLines(const QByteArray &html);

// The stars of the index lines: those between the line "ETD - Exoplanet Transit Database"
// and a line holding "Credit & Contact". False on a line that does not read (fewer than
// three parts, a number outside 16 bits, a short link) or beyond 1,024 stars.
bool ReadTransitIndex(const QStringList &lines, std::vector<TransitStarRecord> &stars);

// The address of a star's page relative to the base: the name after "STARNAME=" percent-
// encoded, so that blanks, "&" or "#" in a name cannot change the request.
QString TransitPageRequest(const QString &page);

// Reads a star page (HTML, read in lower case) into `star`: constellation, data count,
// measures, last change, position and the five values of its table. A page without its
// table, or whose cells do not read, leaves dataCount -1.
void ReadTransitStarPage(const QByteArray &html, TransitStarRecord &star);

// The text of vur.etd: one CR LF line a star whose dataCount is 0 or more, fifteen fields
// separated by ";" (a ";" or a line break inside a text becomes a blank); `missing` counts
// the stars left out.
QByteArray TransitCatalogueText(const std::vector<TransitStarRecord> &stars, int &missing);

} // namespace qor::catalogues
