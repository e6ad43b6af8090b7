#pragma once
// The Find window's name lists held in code: proper star names (319 entries, 302
// distinct, repeated names once per star and next to each other), Greek letter names in
// Bayer order, image-atlas catalogue names, star and deep-sky catalogue choices.
#include <QStringList>

namespace qor::find {

const QStringList &ProperStarNames();
const QStringList &GreekLetterNames();
const QStringList &AtlasCatalogueNames();
// The 13 entries of the star catalogue list; the first is UI text 203 ("Nom").
QStringList StarCatalogueChoices(const QString &nameEntry);
const QStringList &DeepSkyCatalogueChoices();

// Indexes of the star catalogue list that the quick search selects by position.
inline constexpr int StarChoiceName = 0;
inline constexpr int StarChoiceSao = 1;
inline constexpr int StarChoiceHd = 11;

} // namespace qor::find
