// The UCAC4 information: the record of the star by its zone and running number.
#include "info/catalogues/catalogueinfo.h"

#include <QStringList>
#include <cmath>

#include "core/numbertext.h"
#include "core/uitexts.h"

namespace qor::info {

namespace {

constexpr int CellText = 7237;       // "UCAC4"
constexpr int FailureText = 8497;

// A code's word: the UI text base + code within [low, high], else empty.
QString codeWord(const core::UiTexts &t, int base, int code, int low, int high)
{
    return code >= low && code <= high ? t(base + code) : QString();
}

// A proper-motion error in 0.1 mas/yr; the catalogue's codes 251..255 stand for 27.5,
// 32.5, 37.5 and 45 mas/yr and for no data (-1).
int decodePmError(int tenths)
{
    switch (tenths) {
    case 251: return 275;
    case 252: return 325;
    case 253: return 375;
    case 254: return 450;
    case 255: return -1;
    default: return tenths;
    }
}

} // namespace

CatalogueInfo BuildUcac4Information(const InfoObject &object, const CatalogueInfoServices &sv)
{
    CatalogueInfo r;
    const core::UiTexts &t = *sv.texts;
    const QLocale &loc = sv.locale;
    auto integer = [](std::int64_t v) { return core::NumberText(v); };
    r.cell(1, t(CellText), t(CellText));

    // Zone in the first three characters, running number in the last six; an
    // identifier that does not convert fails as the look-up would.
    const QString id = IdentifierText(object);
    bool okZone = false, okNumber = false;
    const int zone = id.left(3).toInt(&okZone);
    const int number = id.size() >= 6 ? id.right(6).toInt(&okNumber) : 0;
    if (!okZone || !okNumber) {
        r.messageFirst = FailureText;
        r.messageSecond = vur::catalog::Ucac4Error::NotFound;
        return r;
    }
    vur::catalog::Ucac4Star s;
    std::int32_t error = 0;
    if (!sv.infoUcac4 || sv.infoUcac4(std::int16_t(zone), number, float(object.rightAscension),
                                      float(object.declination), s, error) != 0) {
        r.messageFirst = FailureText;
        r.messageSecond = error;
        return r;
    }

    auto lineCell = [&](int label, const QString &value, int row, int caption) {
        r.line(t(label) + value);
        r.cell(row, t(caption), value, value);
    };
    // The record's scaled integers, written at the catalogue's precision.
    auto mmag = [&](int v) { return ScaledNumberText(v, 1000.0, loc); };
    auto cmag = [&](int v) { return ScaledNumberText(v, 100.0, loc); };
    auto tenths = [&](int v) { return ScaledNumberText(v, 10.0, loc); };
    // Magnitudes of 20 or more (20000 mmag) and an error of 0.99 or more mean none.
    if (s.modelMmag < 20000)
        lineCell(6744, mmag(s.modelMmag), 24, 6745);
    if (s.apertureMmag < 20000)
        lineCell(6746, mmag(s.apertureMmag), 25, 6747);
    if (s.magnitudeErrorCmag < 99)
        lineCell(6748, cmag(s.magnitudeErrorCmag), 21, 6749);
    lineCell(6756, codeWord(t, 7238, s.objectType, 0, 7) +
                       (s.objectType == 8 ? t(7414) : s.objectType == 9 ? t(7415) : QString()),
             19, 6757);
    {
        const QString word = codeWord(t, 7246, s.doubleStarFlag, 0, 3);
        r.line(t(6766) + word);
        r.cell(23, t(6767), integer(s.doubleStarFlag), integer(s.doubleStarFlag));
        r.other(t(6766) + word);
    }
    {
        const QString word = codeWord(t, 7263, s.doubleStarType, 0, 6);
        r.line(t(7261) + word);
        r.cell(22, t(7262), integer(s.doubleStarType), integer(s.doubleStarType));
        r.other(t(7261) + word);
    }
    r.line(t(6768) + integer(s.raError) + QStringLiteral(" mas"));
    r.cell(27, integer(s.raError), t(6768) + integer(s.raError) + QStringLiteral(" mas"));
    r.line(t(6769) + integer(s.decError) + QStringLiteral(" mas"));
    r.cell(28, integer(s.decError), t(6769) + integer(s.decError) + QStringLiteral(" mas"));
    for (const auto &[label, value] : {std::pair{6770, s.imagesTotal}, std::pair{6771, s.imagesUsed},
                                       std::pair{6772, s.cataloguesUsed}}) {
        r.line(t(label) + integer(value));
        r.other(t(label) + integer(value));
    }
    // Central epochs: 0.01 yr after 1900.
    lineCell(6774, cmag(190000 + s.epochRa), 13, 6775);
    lineCell(6776, cmag(190000 + s.epochDec), 14, 6777);
    const QString masYear = t(6022);
    r.line(t(6021) + tenths(s.pmRa) + masYear);
    r.cell(29, t(5961), tenths(s.pmRa), t(6021) + tenths(s.pmRa) + masYear);
    r.line(t(6023) + tenths(s.pmDec) + masYear);
    r.cell(30, t(5962), tenths(s.pmDec), t(6023) + tenths(s.pmDec) + masYear);
    for (const auto &[label, row, caption, raw] : {std::tuple{6024, 31, 5963, s.pmRaError},
                                                   std::tuple{6025, 32, 5964, s.pmDecError}}) {
        const int v = decodePmError(raw);
        if (v < 0) {
            r.line(t(label) + t(7250));
            r.cell(row, t(caption), t(7250), t(label) + t(7250));
        } else {
            r.line(t(label) + tenths(v) + masYear);
            r.cell(row, t(caption), tenths(v), t(label) + tenths(v) + masYear);
        }
    }
    r.line(t(6786) + integer(std::int32_t(s.twoMassId)));
    r.other(t(6786) + integer(std::int32_t(s.twoMassId)));
    const QString slash = QStringLiteral(" / ");
    lineCell(7251, mmag(s.j) + slash + mmag(s.h) + slash + mmag(s.k), 16, 7252);
    // The combined 2MASS quality byte holds cc_flg in its tens and ph_qual in its units.
    const QString comma = QStringLiteral(", ");
    QStringList cc, ph, err, apass, apassErr;
    for (int i = 0; i < 3; ++i) {
        cc << integer(s.twoMassQuality[i] / 10);
        ph << integer(s.twoMassQuality[i] % 10);
        err << cmag(s.twoMassErrors[i]);
    }
    lineCell(7253, cc.join(comma) + slash + ph.join(comma), 17, 7254);
    lineCell(7255, err.join(slash), 18, 7256);
    for (int i = 0; i < 5; ++i) {
        apass << (s.apass[i] >= 20000 ? QStringLiteral("-") : mmag(s.apass[i]));
        apassErr << cmag(s.apassErrors[i]);
    }
    lineCell(7270, apass.join(slash), 15, 7271);
    r.line(t(8526) + apassErr.join(slash));
    r.other(t(8526) + apassErr.join(slash));
    // The Yale SPM byte: object type in its tens, input catalogue in its units.
    const int yaleType = s.yaleFlags / 10, yaleCatalogue = s.yaleFlags % 10;
    auto both = [&](const QString &l) {
        r.line(l);
        r.other(l);
    };
    if (yaleType >= 0 && yaleType <= 3)
        both(t(6795) + t(6796 + yaleType));
    if (yaleCatalogue >= 1 && yaleCatalogue <= 7)
        both(t(6800) + t(6800 + yaleCatalogue));
    const QString flags = s.catalogueFlags > 0 ? QString::number(s.catalogueFlags).rightJustified(9, QLatin1Char('0'))
                                               : QString();
    both(t(7257) + flags);
    both(t(6808) + integer(s.ledaFlag));
    both(t(6809) + integer(s.twoMassExtendedFlag));
    both(t(7258) + integer(s.uniqueNumber));
    both(t(7259) + integer(s.ucac2Zone));
    both(t(7260) + integer(s.ucac2Number));
    return r;
}

} // namespace qor::info
