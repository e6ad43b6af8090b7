#pragma once
// The catalogue codes of the picture window's catalogue list and the colour bands of the
// solve: list texts, the folder setting of each catalogue, the message shown when it is
// empty and the names kept with a solution.
#include "core/settings/paramkeys.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace qor::core {
class ParamStore;
}

namespace qor::astrometry {

struct CatalogueRow {
    int code = 0;
    const char *listText = "";
    int engineValue = -1;                  // -1: none
    std::optional<core::StrKey> folder;    // the setting holding the catalogue's folder
    int emptyFolderMessage = 0;            // 0: no check
    const char *keptName = nullptr;        // nullptr: the previous name stays
};

// The row of a code 0..10; nullptr for other codes.
const CatalogueRow *CatalogueFor(int code);
// The eleven list texts in code order (the first empty).
QStringList CatalogueListTexts();
// The folder setting's value for a code, empty for codes without one.
QString CatalogueFolderFor(int code, const core::ParamStore &params);

// The options list texts of the bands 0..5 and the names kept with a solution (empty outside).
QStringList BandListTexts();
QString BandKeptName(int code);

// Second line of every missing-folder message.
inline constexpr int kTextSetFolderInOptions = 6269;

} // namespace qor::astrometry
