#pragma once
// The solved-star list as the user exports it: formatted text (columns under a heading) or a
// Qor star list ("$"/"#" header lines, one "Etoile" line a star), and the clipboard texts of
// one solved star.
#include "images/imagetypes.h"

#include <QString>
#include <QStringList>

namespace qor::astrometry {

struct StarListContext {
    QString observationDate; // DATE-OBS of the header, empty when none
    QString solveDate;       // the computer's date and time, as written
    int crossMatch = 0;      // FITS_crossmatch_catalog
    QChar decimal = QLatin1Char('.');
};

// The lines (without line ends) of the formatted layout (formatted true) or of the star-list
// layout. texts gives the UI texts 7088..7095.
QStringList StarListLines(const images::PlateSolution &solution, const images::SolvedStarList &stars,
                          const StarListContext &context, bool formatted, const std::function<QString(int)> &texts);

// "12h5m7.50 / +1°2'3.25\"" and the magnitude ".00" of a star (clipboard commands).
QString StarCoordinatesText(const images::SolvedStar &s, QChar decimal);
QString StarMagnitudeText(const images::SolvedStar &s, QChar decimal);

} // namespace qor::astrometry
