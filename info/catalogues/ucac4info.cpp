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

// The proper-motion error codes 25.1 .. 25.5 of the catalogue (mas/yr), compared as
// 32-bit reals; -1000 means no data.
float decodePmError(float v)
{
    if (v == 25.1f) return 27.5f;
    if (v == 25.2f) return 32.5f;
    if (v == 25.3f) return 37.5f;
    if (v == 25.4f) return 45.0f;
    if (v == 25.5f) return -1000.0f;
    return v;
}

} // namespace

CatalogueInfo BuildUcac4Information(const InfoObject &object, const CatalogueInfoServices &sv)
{
    CatalogueInfo r;
    const core::UiTexts &t = *sv.texts;
    const QLocale &loc = sv.locale;
    auto num = [&](float v) { return core::NumberText(v, loc); };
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
    if (s.modelMagnitude < 20.0f)
        lineCell(6744, num(s.modelMagnitude), 24, 6745);
    if (s.apertureMagnitude < 20.0f)
        lineCell(6746, num(s.apertureMagnitude), 25, 6747);
    if (s.magnitudeError < 0.99f)
        lineCell(6748, num(s.magnitudeError), 21, 6749);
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
    lineCell(6774, num(s.epochRa), 13, 6775);
    lineCell(6776, num(s.epochDec), 14, 6777);
    const QString masYear = t(6022);
    r.line(t(6021) + num(s.pmRa) + masYear);
    r.cell(29, t(5961), num(s.pmRa), t(6021) + num(s.pmRa) + masYear);
    r.line(t(6023) + num(s.pmDec) + masYear);
    r.cell(30, t(5962), num(s.pmDec), t(6023) + num(s.pmDec) + masYear);
    for (const auto &[label, row, caption, raw] : {std::tuple{6024, 31, 5963, s.pmRaError},
                                                   std::tuple{6025, 32, 5964, s.pmDecError}}) {
        const float v = decodePmError(raw);
        if (v <= -1000.0f) {
            r.line(t(label) + t(7250));
            r.cell(row, t(caption), t(7250), t(label) + t(7250));
        } else {
            r.line(t(label) + num(v) + masYear);
            r.cell(row, t(caption), num(v), t(label) + num(v) + masYear);
        }
    }
    r.line(t(6786) + integer(std::int32_t(s.twoMassId)));
    r.other(t(6786) + integer(std::int32_t(s.twoMassId)));
    const QString slash = QStringLiteral(" / ");
    lineCell(7251, num(s.j) + slash + num(s.h) + slash + num(s.k), 16, 7252);
    // The combined 2MASS quality byte holds cc_flg in its tens and ph_qual in its units.
    const QString comma = QStringLiteral(", ");
    QStringList cc, ph, err, apass, apassErr;
    for (int i = 0; i < 3; ++i) {
        cc << integer(s.twoMassQuality[i] / 10);
        ph << integer(s.twoMassQuality[i] % 10);
        err << num(float(s.twoMassErrors[i]) * 0.01f);
    }
    lineCell(7253, cc.join(comma) + slash + ph.join(comma), 17, 7254);
    lineCell(7255, err.join(slash), 18, 7256);
    for (int i = 0; i < 5; ++i) {
        apass << (s.apass[i] >= 20.0f ? QStringLiteral("-") : num(s.apass[i]));
        apassErr << num(float(s.apassErrors[i]) * 0.01f);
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
