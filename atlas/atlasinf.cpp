/*
 * Turns the information text of an atlas image into a description and a list of hot spots. One
 * pass walks the lines, and the first character of a line selects what happens. Two flags carry
 * the state between lines, telling whether an unmarked line continues the description, continues
 * the last hot spot or is dropped.
 */
#include "atlas/atlasfiles.h"

#include "core/textcodec.h"

#include <QStringList>

namespace qor::atlas {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Cuts `rest` at its first blank: the number before it, the text after it.
bool cutNumber(QString &rest, double &value)
{
    const int blank = rest.indexOf(QLatin1Char(' '));
    if (blank < 0)
        return false;
    bool ok = false;
    value = rest.left(blank).toDouble(&ok);
    if (!ok)
        return false;
    rest = rest.mid(blank + 1);
    return true;
}

} // namespace

bool ParseAtlasInf(const QByteArray &bytes, double tx, double ty, QString &description,
                   QVector<AtlasHotSpot> &hotSpots)
{
    const QString text = core::decodeAnsiText(bytes);
    hotSpots.clear();
    bool inDescription = false, afterHotSpot = false;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // Without this stop, the empty piece after the final line end would add a stray CR LF to
        // the open text.
        if (i == lines.size() - 1 && line.isEmpty())
            break; // the text's last line end
        const QChar first = line.isEmpty() ? QChar() : line.front();
        if (first == QLatin1Char('#')) {
            inDescription = false;
            afterHotSpot = true;
            AtlasHotSpot h;
            QString rest = line.mid(1);
            double v[4];
            // With tx = ty = 15, "#10 20 30 40 Core" gives 150, 300, 450, 600 and the text "Core".
            for (double &x : v)
                if (!cutNumber(rest, x))
                    return false;
            h.X1 = float(v[0] * tx);
            h.Y1 = float(v[1] * ty);
            h.X2 = float(v[2] * tx);
            h.Y2 = float(v[3] * ty);
            h.Text = rest;
            hotSpots.push_back(h);
        } else if (first == QLatin1Char('@')) {
            inDescription = afterHotSpot = false;
        } else if (first == QLatin1Char('{')) {
            afterHotSpot = false;
            QString candidate = line.mid(1);
            if (candidate.contains(QLatin1Char('}'))) {
                candidate.chop(1);
                inDescription = false;
            } else {
                inDescription = true;
            }
            description = candidate;
        } else if (inDescription) {
            if (line.contains(QLatin1Char('}'))) {
                line.chop(1);
                inDescription = false;
            }
            description += kCrLf + line;
        } else if (afterHotSpot && !hotSpots.isEmpty()) {
            hotSpots.back().Text += kCrLf + line;
        }
    }
    return true;
}

} // namespace qor::atlas
