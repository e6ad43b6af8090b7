// The CMC15 and Loneos information: records of a star by its identifier text, every
// value in a line and a panel row.
#include "info/catalogues/catalogueinfo.h"

#include "core/anglehelpers.h"
#include "core/numbertext.h"
#include "core/uitexts.h"
#include "vur/vur.h"

namespace qor::info {

namespace {

// Julian day of CMC15's day count 0 (26 March 1999, noon).
constexpr double kCmc15EpochBase = 2451264.0;

} // namespace

// Row 1 is written before the look-up, so the catalogue's name is in the result even when the star
// is not found. Nothing is shown from here: the lines, cells and message are gathered in the
// returned value.
CatalogueInfo BuildCmc15Information(const InfoObject &object, const CatalogueInfoServices &sv)
{
    CatalogueInfo r;
    const core::UiTexts &t = *sv.texts;
    auto num = [&](float v) { return core::NumberText(v, sv.locale); };
    auto integer = [](std::int64_t v) { return core::NumberText(v); };
    r.cell(1, t(8254), t(8254));
    // An unconnected service ends as a detail line, whereas a failed look-up ends as a message.
    if (!sv.infoCmc15) {
        r.unwired(*sv.texts, t(8254));
        return r;
    }
    Cmc15Record c;
    std::int32_t error = 0;
    // Any return but 0 leaves the record unread: the result then holds row 1 and the message pair,
    // with no detail lines.
    if (sv.infoCmc15(IdentifierText(object), float(object.rightAscension), float(object.declination), c, error) != 0) {
        r.messageFirst = 8255;
        r.messageSecond = error;
        return r;
    }
    vur::DateRecord d;
    // Day 0 is 26 March 1999, so a count of 366 gives Julian day 2451630.0, 26 March 2000.
    vur::JulianDay2Date(double(c.epochDays) + kCmc15EpochBase, 1, d);
    const QString date = core::FormatDate(d.Day, d.Month, d.Year, sv.dateFormat);
    // Writes one value twice, as a detail line and as a captioned cell. The detail lines follow
    // the order of the calls below, while the panel places each value by its row number.
    auto row = [&](int label, const QString &value, int cellRow, int caption, const QString &tip) {
        r.line(t(label) + value);
        r.cell(cellRow, t(caption), value, tip);
    };
    auto same = [&](int label, const QString &value, int cellRow, int caption) {
        row(label, value, cellRow, caption, value);
    };
    const QString dash = QStringLiteral("---");
    // The two sentinels differ: a deviation of 0 is missing, but a magnitude of 0 is a real value
    // and only -1000 or less is missing. Missing values are still written, as dashes.
    auto positive = [&](float v) { return v > 0.0f ? num(v) : dash; };
    auto magnitude = [&](float v) { return v > -1000.0f ? num(v) : dash; };
    row(8256, date, 14, 8257, date + QStringLiteral(" (") + integer(c.epochDays) + QLatin1Char(')'));
    same(8258, positive(c.magDeviation), 13, 8259);
    same(8260, positive(c.raDeviation), 15, 8261);
    same(8262, positive(c.decDeviation), 16, 8263);
    same(8264, magnitude(c.r), 29, 8265);
    same(8266, magnitude(c.j), 30, 8267);
    same(8268, magnitude(c.h), 31, 8269);
    same(8270, magnitude(c.k), 32, 8271);
    // The counts have no missing value, so 0 is written as 0. Their tip has its own label in front
    // of the number.
    row(8272, integer(c.observations), 24, 8273, t(8280) + integer(c.observations));
    row(8274, integer(c.astrometric), 25, 8275, t(8281) + integer(c.astrometric));
    row(8276, integer(c.photometric), 26, 8277, t(8282) + integer(c.photometric));
    same(8278, integer(c.photometricFlag), 17, 8279);
    return r;
}

// Unlike the CMC15 builder, this one leaves out a missing value altogether, with neither a line
// nor a cell, so the panel row is not touched.
CatalogueInfo BuildLoneosInformation(const InfoObject &object, const CatalogueInfoServices &sv)
{
    CatalogueInfo r;
    const core::UiTexts &t = *sv.texts;
    r.cell(1, t(6437), t(6437));
    if (!sv.infoLoneos) {
        r.unwired(*sv.texts, t(6437));
        return r;
    }
    LoneosRecord l;
    std::int32_t error = 0;
    if (sv.infoLoneos(IdentifierText(object), float(object.rightAscension), float(object.declination), l, error) != 0) {
        r.messageFirst = 6432;
        r.messageSecond = error;
        return r;
    }
    // Takes the label's text number, the value, the panel row and the caption's text number, the
    // same order as in the tuples below.
    auto row = [&](int label, const QString &value, int cellRow, int caption) {
        r.line(t(label) + value);
        r.cell(cellRow, t(caption), value, value);
    };
    // The order of the entries is the order of the detail lines.
    const std::tuple<int, float, int, int> magnitudes[] = {
        {6438, l.v, 24, 5957}, {6439, l.bv, 25, 6440}, {6441, l.ub, 26, 6442}, {6443, l.vr, 27, 6444},
        {6445, l.vi, 28, 6446}};
    // Zero and negative values pass this test, as a colour index may well be below 0; only -1000
    // or less is skipped.
    for (const auto &[label, value, cellRow, caption] : magnitudes)
        if (value > -1000.0f)
            row(label, core::NumberText(value, sv.locale), cellRow, caption);
    // The tuples hold references to the texts of the record, which must therefore outlive this
    // table.
    const std::tuple<int, const QString &, int, int> texts[] = {{6447, l.coordinateSource, 13, 6448},
                                                                {6449, l.gsc, 14, 6450},
                                                                {6451, l.publication, 19, 6452},
                                                                {6453, l.comment, 16, 6454}};
    for (const auto &[label, value, cellRow, caption] : texts)
        if (!value.isEmpty())
            row(label, value, cellRow, caption);
    return r;
}

} // namespace qor::info
