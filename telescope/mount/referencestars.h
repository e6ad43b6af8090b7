#pragma once
// The reference-star lists for aligning the mount: vur.vrs (all-sky) and vur.prs (polar),
// one star per line named as the library's SAO look-up accepts it, or by SAO number.
#include "vur/vurtypes.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace qor::core {
class Messages;
}

namespace qor::telescope {

struct ReferenceStar {
    QString text;
    double ra = 0.0; // J2000, radians
    double dec = 0.0;
};

inline constexpr int kReferenceStarMax = 512;

struct ReferenceStarLoad {
    std::vector<ReferenceStar> stars;
    bool fileRead = false; // false: the view is left as it was
};

// vur.vrs or vur.prs: from the documents folder when there, else the work folder when there,
// else the data folder.
QString ReferenceStarFilePath(bool polar, const QString &documentsFolder, const QString &workFolder,
                              const QString &catalogFolder);

// Reads the list: comments ("#") and empty lines skipped; each other line looked up by name,
// then, for a signed integer, by SAO number; a star not found is reported (5674) and left
// out; beyond 512 stars, 5673 and the first 512 stay. A missing file is reported (5672 or
// 6586) only when `dataFileMessages` is on.
// `busy` (when set) is told when the hourglass pointer goes (false) and comes back (true)
// around each message.
ReferenceStarLoad LoadReferenceStars(const QString &path, bool polar, bool dataFileMessages,
                                     core::Messages &messages, const std::function<void(bool)> &busy = {});

// The chart view that suits a list once it is read.
struct ReferenceStarView {
    std::int16_t mapField = 0;          // 0 horizon view (all-sky list), 1 field view (polar)
    std::int16_t horizonDirection = 0;  // 0 towards the south, -1 none (field view)
    std::int16_t symmetryH = 0;         // field view only: Map_symmetry_H / _V
    std::int16_t symmetryV = 0;
    float rotationDeg = 0.0f;           // field view only: Map_field_rotation, degrees
    float ra = 0.0f;                    // centre, J2000, radians
    float de = 0.0f;
    float width = 0.0f;                 // field, radians
    float height = 0.0f;
};

// All-sky list: the whole sky in horizon view, 200° × 200° centred on azimuth 180° (south,
// azimuth counted from the north) and altitude 80° at the chart's sidereal time, taken
// from the equinox of the chart instant to J2000. Polar list: a 10° × 10° field 0.0001 rad
// short of the visible pole (the south one when `southLatitude`), turned by the sidereal
// time in degrees and mirrored as `mirrorH`/`mirrorV` ask, like a polar finder.
ReferenceStarView ReferenceStarViewFor(bool polar, bool mirrorH, bool mirrorV, bool southLatitude,
                                       const vur::ChartInstant &instant, const vur::ObserverSite &site);

} // namespace qor::telescope
