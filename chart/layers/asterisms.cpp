#include "chart/layers/asterisms.h"
#include "core/fileio.h"

#include "core/messages.h"
#include "core/texthelpers.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <cmath>

namespace qor::chart {

using qor::core::IsSignedDecimal;
using qor::core::IsSignedInteger;
using qor::core::Split;

namespace {

constexpr double kPiFull = 3.14159265358979323846;
double degToRad(double d) { return d * kPiFull / 180.0; }

// Integer text (IsSignedInteger) within [lo, hi].
bool intInRange(const QString &text, int lo, int hi, int &value)
{
    if (!IsSignedInteger(text))
        return false;
    bool ok = false;
    const long long v = text.toLongLong(&ok);
    if (!ok || v < lo || v > hi)
        return false;
    value = int(v);
    return true;
}

bool decimalInRange(const QString &text, double lo, double hi, double &value)
{
    if (!IsSignedDecimal(text))
        return false;
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || v < lo || v > hi)
        return false;
    value = v;
    return true;
}

QString syntaxText(const qor::core::Messages &m, const QString &file)
{
    return m.texts().text(6976) + file;
}

// An asterism's size in arcminutes: a diameter from 0 to half the sky (10,800'); beyond it
// (or beyond a double) the number is no size.
bool sizeInRange(const QString &text, double &arcmin)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || !std::isfinite(v) || v < 0.0 || v > 10800.0)
        return false;
    arcmin = v;
    return true;
}

// Lines of one file dropped for a value out of range or beyond the line counter; said in
// one message once the file has been read.
struct DroppedLines {
    int first = 0;
    int count = 0;
    void add(int number, int n = 1)
    {
        if (count == 0)
            first = number;
        count += n;
    }
    void report(const QString &file, qor::core::Messages &messages) const
    {
        if (count == 0)
            return;
        QString text = syntaxText(messages, file) + messages.texts().text(6977) + QString::number(first);
        if (count > 1)
            text += qor::core::kCrLf + QStringLiteral("%1 lignes ignorées").arg(count);
        messages.MsgResText(6975, text, -1);
    }
};

QString decodeText(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    std::vector<std::uint8_t> raw(bytes.begin(), bytes.end());
    return qor::core::ByteArrayToString(raw, int(raw.size()));
}

} // namespace

AsterismLineResult AddAsterism(AsterismTable &table, const QString &line, qor::core::Messages &messages)
{
    const QStringList f = Split(line, QStringLiteral("\t"));
    if (f.size() != 7 && f.size() != 8)
        return AsterismLineResult::Invalid;
    if (table.Count() >= AsterismTable::Capacity) {
        messages.MsgRes(6979, -1);
        return AsterismLineResult::Full;
    }
    Asterism a;
    a.Name = f[0];
    if (a.Name.isEmpty())
        return AsterismLineResult::Invalid;
    a.DiscovererId = f[1];

    const QStringList ra = Split(f[2], QStringLiteral(" "));
    int h = 0, m = 0;
    double s = 0;
    if (ra.size() != 3 || !intInRange(ra[0], 0, 23, h) || !intInRange(ra[1], 0, 59, m) ||
        !decimalInRange(ra[2], 0, 59, s))
        return AsterismLineResult::Invalid;
    a.RightAscension = degToRad((h + m / 60.0 + s / 3600.0) * 15.0);

    const QStringList de = Split(f[3], QStringLiteral(" "));
    if (de.size() != 3)
        return AsterismLineResult::Invalid;
    QString degrees = de[0];
    bool south = false;
    if (degrees.startsWith(u'-')) {
        south = true;
        degrees.remove(0, 1);
    } else if (degrees.startsWith(u'+')) {
        degrees.remove(0, 1);
    }
    int dd = 0, dm = 0, ds = 0;
    if (!intInRange(degrees, 0, 90, dd) || !intInRange(de[1], 0, 59, dm) || !intInRange(de[2], 0, 59, ds))
        return AsterismLineResult::Invalid;
    if (dd == 90 && (dm != 0 || ds != 0))
        return AsterismLineResult::Invalid;
    const double dec = degToRad(dd + dm / 60.0 + ds / 3600.0);
    a.Declination = south ? -dec : dec;

    if (f[4].contains(u'x')) {
        const QStringList parts = Split(f[4], QStringLiteral("x"));
        if (parts.size() != 2)
            return AsterismLineResult::Invalid;
        const QString sa = qor::core::TrimTrailingBlanks(qor::core::TrimLeadingBlanks(parts[0]));
        const QString sb = qor::core::TrimTrailingBlanks(qor::core::TrimLeadingBlanks(parts[1]));
        if (!IsSignedDecimal(sa) || !IsSignedDecimal(sb))
            return AsterismLineResult::Invalid;
        double arcminA = 0, arcminB = 0;
        if (!sizeInRange(sa, arcminA) || !sizeInRange(sb, arcminB))
            return AsterismLineResult::Overflow;
        a.SizeA = degToRad(arcminA / 60.0);
        a.SizeB = degToRad(arcminB / 60.0);
    } else {
        if (!IsSignedDecimal(f[4]))
            return AsterismLineResult::Invalid;
        double arcmin = 0;
        if (!sizeInRange(f[4], arcmin))
            return AsterismLineResult::Overflow;
        a.SizeA = degToRad(arcmin / 60.0);
        a.SizeB = -1;
    }
    a.Catalogue = f[5];
    if (f[6].isEmpty()) {
        a.Page = -1;
    } else {
        if (!IsSignedInteger(f[6]))
            return AsterismLineResult::Invalid;
        bool ok = false;
        const long long page = f[6].toLongLong(&ok);
        if (!ok || page < INT16_MIN || page > INT16_MAX)
            return AsterismLineResult::Overflow;
        a.Page = std::int16_t(page);
    }
    if (f.size() == 8)
        a.Notes = f[7];
    table.entries.push_back(a);
    return AsterismLineResult::Added;
}

void LoadAsterismFiles(AsterismTable &table, const QString &dataFolder, qor::core::Messages &messages)
{
    table.entries.clear();
    QDir dir(dataFolder);
    const QStringList names =
        dir.entryList({QStringLiteral("asterisms*.txt")}, QDir::Files | QDir::Readable | QDir::Hidden, QDir::Name);
    // A file is read whole at the first drawing, on the window's thread: bounded by what the
    // format holds, 32,767 numbered lines of a few hundred bytes (names, positions and notes;
    // the supplied files use well under 200 bytes a line). A larger file is no asterism
    // file: refused unread, with why.
    constexpr qint64 kMaxAsterismFileBytes = qint64(32767) * 1024;
    for (const QString &name : names) {
        QByteArray bytes;
        int error = 0;
        const core::FileReadStatus found = core::ReadRegularFile(dir.filePath(name), bytes, kMaxAsterismFileBytes, &error);
        if (found != core::FileReadStatus::Read) {
            messages.MsgResText(6975,
                                syntaxText(messages, name) + messages.texts().text(6978) + core::kCrLf
                                    + core::FileReadStatusText(messages.texts(), found, error),
                                -1);
            table.LoadState = -1;
            return;
        }
        const QString text = decodeText(bytes);
        QStringList lines = text.split(u'\n');
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast(); // the line end of the last line opens no new line
        int number = 0;
        DroppedLines dropped;
        for (QString line : lines) {
            if (line.endsWith(u'\r'))
                line.chop(1);
            if (++number > INT16_MAX) {
                // Beyond what the line counter numbers: the rest of this file is dropped.
                dropped.add(number, int(lines.size()) - number + 1);
                break;
            }
            if (line.startsWith(u'#'))
                continue;
            switch (AddAsterism(table, line, messages)) {
            case AsterismLineResult::Added:
                break;
            case AsterismLineResult::Overflow:
                dropped.add(number);
                break;
            case AsterismLineResult::Invalid:
                dropped.report(name, messages);
                messages.MsgResText(6975,
                                    syntaxText(messages, name) + messages.texts().text(6977) +
                                        QString::number(number),
                                    -1);
                table.LoadState = -1;
                return;
            case AsterismLineResult::Full:
                dropped.report(name, messages);
                table.LoadState = -1;
                return;
            }
        }
        dropped.report(name, messages);
    }
    table.LoadState = 1;
}

bool DrawAsterisms(const LayerContext &ctx, AsterismTable &table, const QString &dataFolder,
                   qor::core::Messages &messages, const AsterismDrawOptions &options)
{
    if (table.LoadState == 0)
        LoadAsterismFiles(table, dataFolder, messages);
    if (table.LoadState == -1)
        return false;

    ChartSurface &s = ctx.surface;
    DrawSurface *picture = ctx.picture();
    const double px = s.twipsPerPixelX(), py = s.twipsPerPixelY();
    if (options.labelNames)
        s.setFont(options.font.name, options.font.size, options.font.bold, options.font.italic);
    s.setDrawStyle(DrawStyle::Solid);
    s.setDrawWidth(1);
    const QRgb c44 = ctx.colours[44];
    const QRgb c45 = ctx.paper ? PaperLabelColour(ctx.colours[45], *ctx.paper, colour::Grey) : ctx.colours[45];

    for (const Asterism &a : table.entries) {
        if (options.maxSizeArcmin > 0 && a.SizeA * 180.0 / kPiFull * 60.0 > options.maxSizeArcmin)
            continue;
        const QPointF centre = ctx.project(a.RightAscension, a.Declination);
        const double X = centre.x(), Y = centre.y();
        if (!(X >= 0 && X <= s.width() && Y >= 0 && Y <= s.height()))
            continue;
        const QPointF edge = ctx.project(a.RightAscension, a.Declination + a.SizeA / 2.0);
        const double r = std::hypot(edge.x() - X, edge.y() - Y);
        if (2.0 * px > r)
            continue;
        s.setFillStyle(FillStyle::Transparent);
        if (picture) {
            // On paper: the circle and the cross alone, without hatch or symbols.
            s.circle(float(X), float(Y), float(r), colour::DarkGrey);
            s.setFillStyle(FillStyle::DownwardDiagonal);
            s.setFillColour(c44);
            picture->floodFillBorder(s.toPixelX(X), s.toPixelY(Y), colour::DarkGrey);
            s.setFillStyle(FillStyle::Transparent);
        }
        s.circle(float(X), float(Y), float(r), c44);
        s.line(float(X - 4 * px), float(Y), float(X + 4 * px), float(Y), c44);
        s.line(float(X), float(Y - 4 * py), float(X), float(Y + 4 * py), c44);
        if (options.labelNames)
            ctx.queueLabel(float(X), float(Y), 12, -5, a.Name, c45, 0);
        if (picture && options.findUserImage) {
            const auto paste = [&](const QImage *symbol) {
                if (symbol && !symbol->isNull())
                    picture->paintImage(*symbol, float(X - symbol->width() * px / 2.0),
                                        float(Y - symbol->height() * py / 2.0), RasterOp::Or);
            };
            if (options.tagUserImages && options.findUserImage(a.Name, 1))
                paste(options.imageSymbol);
            if (options.tagUserObservations && options.findUserImage(a.Name, 2))
                paste(options.observationSymbol);
        }
    }
    return true;
}

} // namespace qor::chart
