#pragma once
// The reference catalogue that names the solved stars: the one the picture window chose
// (FITS_catalogue_astrometry), read once per solve around the solved field. Guide Star 1.1
// (1), Guide Star ACT (3), Tycho-2 (4), UCAC2 (6), USNO-B1.0 (7) and UCAC3 (10) come from
// the published files in their folders (FITS_path_*); USNO-B1.0 (8) and NOMAD (9) from one
// VizieR cone query; the other codes have no reader and the project's own star files answer.
#include <QString>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "core/transfer.h"

namespace qor::core {
class ParamStore;
}

namespace qor::astrometry {

// One star of a reference catalogue: place in degrees (J2000), its designation and its
// magnitude in each colour band of FITS_color_band (0 U, 1 B, 2 V, 3 R, 4 I, 5 the
// catalogue's own magnitude); a band the catalogue lacks takes the nearest band it has,
// NaN when it has none.
struct ReferenceStar {
    double ra = 0, dec = 0;
    QString name;
    std::array<float, 6> bands{};
};

// The band magnitudes of a star from the ones its catalogue gives (NaN for none).
std::array<float, 6> BandMagnitudes(float b, float v, float r, float i, float own);

struct ReferenceStars {
    std::vector<ReferenceStar> stars;
    // The star nearest a place (degrees) within radiusArcsec, nullptr when none.
    const ReferenceStar *nearest(double raDeg, double decDeg, double radiusArcsec) const;
};

// Where the reference catalogues are read.
struct ReferenceSources {
    QString tycho2, ucac2, usnoB, ucac3;  // folders
    QString guideStar11, guideStarAct;    // the discs' folders (or a copy of them)
    QString vizierServer;                 // scheme and host, no final "/"
    QString workFolder;                   // where the VizieR page is written
    // Runs a transfer on the calling thread (TransferToFile unless a test sets it).
    std::function<core::TransferResult(const core::TransferRequest &, const std::atomic<bool> *)> transfer;
};
ReferenceSources ReferenceSourcesFromSettings(const core::ParamStore &params, const QString &workFolder);

// True for the codes whose stars this module reads (1, 3, 4, 6, 7, 8, 9, 10).
bool HasReferenceReader(int code);

enum class ReferenceStatus {
    Read,         // the stars of the cone (possibly none)
    Unreadable,   // no catalogue in the folder, a damaged file, a reply that does not read
    NotReceived,  // the VizieR transfer failed
    Stopped,
};

// The stars of catalogue `code` within radiusDeg of (raDeg, decDeg). detail receives the
// folder, file or transfer error to show on failure. Runs on any thread.
ReferenceStatus ReadReferenceStars(int code, const ReferenceSources &sources, double raDeg, double decDeg,
                                   double radiusDeg, ReferenceStars &out, QString &detail,
                                   const std::atomic<bool> *cancel = nullptr);

// The VizieR query of one cone for code 8 (USNO-B1.0, I/284) or 9 (NOMAD, I/297).
QString ReferenceConeUrl(const QString &server, int code, double raDeg, double decDeg, double radiusDeg);
// A VizieR plain-text reply of that query: 0 and its stars (rows that do not read are
// skipped); -4 no column block or no row; -5 column lines that do not read or lack a column.
int ParseReferencePage(std::string_view page, int code, std::vector<ReferenceStar> &stars);

} // namespace qor::astrometry
