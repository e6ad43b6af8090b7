#pragma once
// The rows of the astrometry information table: ten statistics rows, then the header values
// the image carries, each a label, a value text and an optional cell colour.
#include "images/imagetypes.h"

#include <QColor>
#include <QString>
#include <vector>

namespace qor::core {
class ParamStore;
class UiTexts;
} // namespace qor::core

namespace qor::astrometry {

struct InfoRow {
    QString label;
    QString value;
    QColor colour; // invalid: the grid's own
};

// The scale for the width in arc seconds: the image's (FITS_scale_x, FITS_scale_y, both above 0)
// when sampling is 0, else the field marker's (pixel sizes x 206 / focal length in mm); false
// when none is known.
bool InfoScale(const core::ParamStore &params, int sampling, double &sx, double &sy);

std::vector<InfoRow> AstrometryInfoRows(const images::FitsImageInfo &info, const core::ParamStore &params, int sampling,
                                        const core::UiTexts &texts);

// The table as text: label, tab, value; rows joined by CR LF, none after the last.
QString AstrometryInfoText(const std::vector<InfoRow> &rows);

} // namespace qor::astrometry
