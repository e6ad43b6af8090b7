#pragma once
// The automatic magnitude limits by field size: 14 star limits (Automag_star) and 4 deep-sky
// limits (Automag_deepsky), shown as texts in the user's number format and stored as a list
// with "." and a blank before each value that is not negative.
#include "core/settings/paramstore.h"

#include <QLocale>
#include <QStringList>
#include <optional>

namespace qor::options {

enum class MagnitudeList { Stars, DeepSky };

int MagnitudeCount(MagnitudeList which);
// The box texts from the setting (or, with defaults, from the key's default), the built-in
// list standing in for a text of the wrong length.
QStringList LoadMagnitudeBoxes(const core::ParamStore &params, MagnitudeList which, bool defaults,
                               const QLocale &locale);
// Boxes [first, last] stepped by `step`; a box whose result leaves -1..30, or that is not a
// number, keeps its text.
void StepMagnitudeBoxes(QStringList &boxes, int first, int last, double step, const QLocale &locale);
// The index of the first box that is not a number, or nullopt when all are; then the list
// to store.
std::optional<int> FirstBadMagnitudeBox(const QStringList &boxes, const QLocale &locale);
QString MagnitudeListText(const QStringList &boxes, const QLocale &locale);

} // namespace qor::options
