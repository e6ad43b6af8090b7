#pragma once
// Printing an ephemeris table: its text lines one under the other in the chosen font, a
// new page when a line no longer fits; no page heading or number.
#include <QString>
#include <QStringList>

class QPrinter;

namespace qor::planning {

struct EphemerisPrintSettings {
    int paperCode = 9;   // Windows paper code (9 A4)
    bool portrait = true;
    QString fontName = QStringLiteral("Courier New");
    double fontSize = 8;
    bool bold = false, italic = false;
};

// The lines of the table's text file (EphemerisText decoded, without line ends).
QStringList EphemerisTextLines(const QByteArray &text);
// Prints `lines` on `printer`. Returns 0, 303 when the printer does not take the paper size,
// 302 for any later failure (the UI-text numbers of the messages).
int PrintEphemerisLines(QPrinter &printer, const QStringList &lines, const EphemerisPrintSettings &settings);

} // namespace qor::planning
