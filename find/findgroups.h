#pragma once
// Logic of the Find window's groups that needs no window: the letter and number lists of
// a constellation and the checks of the star group's identifiers.
#include <QString>
#include <QStringList>
#include <cstdint>

namespace qor::find {

// The Bayer letters (Greek letter names, Bayer order) or the Flamsteed numbers (as
// text, increasing) present in the constellation named `constellation` in any naming
// mode. `ok` false when the library cannot build the list.
QStringList ConstellationDesignations(const QString &constellation, bool flamsteed, bool *ok = nullptr);

} // namespace qor::find
