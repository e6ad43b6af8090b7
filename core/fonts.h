#pragma once
// The fonts the program draws and prints its texts with.
//
// Every text of a chart, a printed page or a drawn picture is set in a DejaVu family
// (fonts-dejavu-core, which scripts/setup.sh installs), unless the user chose another
// installed family. The settings and the drawing code carry the Windows names of the fonts
// ("Arial", "Courier New", "MS Sans Serif", ...): no such family exists on Debian, and asking
// for one lets fontconfig pick whatever the machine has (a Noto, Droid or Liberation font
// on one machine, DejaVu on another), which moves every text and changes the page count of
// a listing. Those names, the generic ones ("sans-serif", "monospace") and any family that
// is not installed are therefore mapped to the DejaVu family of their kind here, before Qt
// and fontconfig see them.
#include <QFont>
#include <QString>

namespace qor::core {

enum class FontKind { Sans, Mono, Serif };

// The three families of fonts-dejavu-core.
QString FontFamilyOfKind(FontKind kind);

// The family that stands for `requested`: the DejaVu family of the name's kind for a Windows
// or generic name, the name itself for another installed family (the user's choice), else
// the DejaVu family of `fallback`'s kind. Case is ignored; blanks around the name too.
QString ProgramFontFamily(const QString &requested, FontKind fallback = FontKind::Sans);

// A font of that family at its normal width: a family with condensed faces
// (fonts-dejavu-extra's "DejaVu Sans Condensed" belongs to "DejaVu Sans") never yields one
// by chance. Size, weight and slant are the caller's.
QFont ProgramFont(const QString &requested, FontKind fallback = FontKind::Sans);

} // namespace qor::core
