#include "chart/compute/referencelists.h"
#include "core/fileio.h"

#include "core/textcodec.h"
#include "core/texthelpers.h"
#include "core/uitexts.h"

#include <QCollator>
#include <QFile>
#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <numeric>
#include <optional>

namespace qor::chart {

namespace {

// The largest of each list read at start, from its format: 88 constellation lines of four
// names (the supplied file under 8 kB), three catalogue addresses, 49 colour lines. A larger
// file is no such list (taken as missing) and is not read whole.
constexpr qint64 kMaxConstellationNamesBytes = 256 * 1024;
constexpr qint64 kMaxDynamicCatalogueListBytes = 64 * 1024;
constexpr qint64 kMaxColourLookupBytes = 64 * 1024;

// The lines of a text file of at most `limit` bytes; a final line end does not make an empty
// last line. Lines end at CR LF; a bare LF is taken too. nullopt when the file cannot be read.
std::optional<QStringList> readLines(const QString &path, qint64 limit)
{
    QByteArray bytes;
    if (core::ReadRegularFile(path, bytes, limit) != core::FileReadStatus::Read)
        return std::nullopt;
    QString text = core::decodeAnsiText(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void loadBuiltInNames(ConstellationNameTable &t, const core::UiTexts &texts)
{
    for (int k = 0; k < kConstellationCount; ++k) {
        const QStringList f = core::Split(texts.text(3001 + k), QStringLiteral(","), true);
        const bool ok = f.size() == 4;
        t.LatinNames[k] = ok ? f[0] : QString();
        t.Abbreviations[k] = ok ? f[1] : QString();
        t.Genitives[k] = ok ? f[2] : QString();
        t.FrenchNames[k] = ok ? f[3] : QString();
    }
}

} // namespace

QString ConstellationNameTable::activeName(int code) const
{
    if (code < 0 || code >= kConstellationCount)
        return QString();
    const int pos = ActivePositions[code];
    return pos >= 1 && pos <= kConstellationCount + 1 ? ActiveNames[pos] : QString();
}

void LoadConstellationNames(ConstellationNameTable &t, const QString &path, const core::UiTexts &texts)
{
    const std::optional<QStringList> lines = readLines(path, kMaxConstellationNamesBytes);
    if (!lines) {
        loadBuiltInNames(t, texts);
        return;
    }
    // Read into a copy so that a file rejected half-way leaves nothing of it behind.
    ConstellationNameTable read = t;
    int code = 0;
    for (const QString &line : *lines) {
        if (line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList f = core::Split(line, QStringLiteral(","), true);
        if (f.size() != 4 || code >= kConstellationCount) {
            loadBuiltInNames(t, texts);
            return;
        }
        read.LatinNames[code] = f[0];
        read.Abbreviations[code] = f[1];
        read.Genitives[code] = f[2];
        read.FrenchNames[code] = f[3];
        ++code;
    }
    t = read;
}

void BuildConstellationNameList(ConstellationNameTable &t, int type)
{
    t.ActiveNames[1] = QString();
    for (int k = 0; k < kConstellationCount; ++k) {
        if (type == 0)
            t.ActiveNames[k + 2] = t.LatinNames[k];
        else if (type == 1)
            t.ActiveNames[k + 2] = t.Abbreviations[k];
        else if (type == 2)
            t.ActiveNames[k + 2] = t.FrenchNames[k];
    }
    // Names in position order 2..89 before sorting: position p holds code p - 2.
    std::array<int, kConstellationCount> order{};
    std::iota(order.begin(), order.end(), 0);
    std::array<QString, kConstellationCount> names;
    for (int k = 0; k < kConstellationCount; ++k)
        names[k] = t.ActiveNames[k + 2];

    QCollator collator{QLocale(QLocale::French, QLocale::France)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Equal names keep their code order, as neighbour swaps of only the greater ones do.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return collator.compare(names[a], names[b]) < 0; });

    t.ActiveCodes[0] = -1;
    t.ActiveCodes[1] = -1;
    for (int j = 0; j < kConstellationCount; ++j) {
        const int code = order[j];
        t.ActiveNames[j + 2] = names[code];
        t.ActivePositions[code] = static_cast<std::int16_t>(j + 2);
        t.ActiveCodes[j + 2] = static_cast<std::int16_t>(code);
    }
    t.ConstellationListChanged = -1;
}

void LoadDynamicCatalogueList(DynamicCatalogueAddresses &a, const QString &path)
{
    const std::optional<QStringList> lines = readLines(path, kMaxDynamicCatalogueListBytes);
    if (!lines) {
        a = DynamicCatalogueAddresses{};
        return;
    }
    DynamicCatalogueAddresses read = a;
    for (const QString &line : *lines) {
        if (line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList f = core::Split(line, QStringLiteral(" "), true);
        if (f.size() != 2) {
            a = DynamicCatalogueAddresses{};
            return;
        }
        if (f[0] == QLatin1String("arasbeam"))
            read.beStars = f[1];
        else if (f[0] == QLatin1String("exoplanet"))
            read.exoplanetTransits = f[1];
        else if (f[0] == QLatin1String("meteor"))
            read.meteorShowers = f[1];
    }
    a = read;
}

ColourLookupTable builtInColourLookup()
{
    static constexpr std::int16_t captions[kColourLookupCount] = {
        288, 762, 820, 268, 269, 304, 270, 271, 274, 289, 275, 276, 278, 279, 280, 281, 283,
        284, 285, 286, 287, 404, 912, 427, 607, 926, 927, 608, 609, 684, 817, 818, 819, 983,
        984, 5203, 5206, 5236, 5834, 5835, 6503, 6504, 6505, 6652, 6986, 6987, 7059, 8323, 8760};
    ColourLookupTable table;
    for (int i = 0; i < kColourLookupCount; ++i)
        table[i] = {static_cast<std::int16_t>(i), captions[i]};
    return table;
}

ColourLookupTable LoadColourLookup(const QString &path, const core::UiTexts &texts)
{
    const std::optional<QStringList> lines = readLines(path, kMaxColourLookupBytes);
    if (!lines || lines->size() != kColourLookupCount)
        return builtInColourLookup();
    ColourLookupTable table;
    for (int n = 0; n < kColourLookupCount; ++n) {
        const QStringList f = core::Split((*lines)[n], QStringLiteral("\t"), true);
        if (f.size() != 2)
            return builtInColourLookup();
        bool okIndex = false, okCaption = false;
        const short index = f[0].trimmed().toShort(&okIndex);
        const short caption = f[1].trimmed().toShort(&okCaption);
        // The colour dialog uses the values as they stand: an index outside the 49 colours or
        // a caption without a text would break it.
        if (!okIndex || !okCaption || index < 0 || index >= kColourLookupCount || !texts.has(caption))
            return builtInColourLookup();
        table[n] = {index, caption};
    }
    return table;
}

} // namespace qor::chart
