// The URAT1 information: the record of the star by its zone and running number.
#include "info/catalogues/catalogueinfo.h"

#include <QStringList>

#include "core/numbertext.h"
#include "core/uitexts.h"

namespace qor::info {

namespace {

constexpr int CellText = 8495;     // "URAT1"
constexpr int FailureText = 8498;

// The reference-star sentence of flag 0..9; any other value is the empty line.
QString referenceSentence(int flag)
{
    static const char *const words[] = {
        "Not a reference star",
        "O.K, both coordinates used as reference star",
        "X-coord. excluded in adjustment",
        "Y-coord. excluded in adjustment",
        "X and y-coord. excluded in adjustment",
        "Not selected due to astrometry flag",
        "Too bright on URAT exposure (amplitude limit exceeded)",
        "No valid sigma_xy from profile fit on URAT exposure",
        "Excluded by distance from URAT center (accepted field of view)",
        "Excluded because outside of adopted UCAC4 magnitude range",
    };
    return flag >= 0 && flag <= 9 ? QString::fromLatin1(words[flag]) : QString();
}

// The match sentence of a cross-identification flag; the catalogue uses odd values 1..11.
QString matchSentence(const QString &survey, int flag)
{
    const char *word = "unknown value for match flag";
    switch (flag) {
    case 1: word = "unique match"; break;
    case 3: word = "multiple match but only 1 match with high confidence"; break;
    case 5: word = "closest positional match used in case of multiple matches"; break;
    case 7: word = "2nd catalog multiple match, use closest positional match"; break;
    case 9: word = "likely wrong match"; break;
    case 11: word = "no match at all"; break;
    default: break;
    }
    return survey + QStringLiteral(": ") + QString::fromLatin1(word);
}

} // namespace

CatalogueInfo BuildUrat1Information(const InfoObject &object, const CatalogueInfoServices &sv)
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
    const int zone = id.left(3).trimmed().toInt(&okZone);
    const int number = id.size() >= 6 ? id.right(6).trimmed().toInt(&okNumber) : 0;
    vur::catalog::Urat1Star s;
    std::int32_t error = 0;
    if (!okZone || !okNumber) {
        r.messageFirst = FailureText;
        r.messageSecond = vur::catalog::Urat1Error::NotFound;
        return r;
    }
    if (!sv.infoUrat1 || sv.infoUrat1(std::int16_t(zone), number, float(object.rightAscension),
                                      float(object.declination), s, error) != 0) {
        r.messageFirst = FailureText;
        r.messageSecond = sv.infoUrat1 ? error : vur::catalog::Urat1Error::CannotAccess;
        return r;
    }

    const QString mas = QStringLiteral(" mas"), masYear = t(6022), slash = QStringLiteral(" / "),
                  comma = QStringLiteral(", ");
    auto both = [&](const QString &l) {
        r.line(l);
        r.other(l);
    };
    r.line(t(8499) + integer(s.scatterError) + mas);
    r.cell(27, t(8501), integer(s.scatterError), t(8499) + integer(s.scatterError) + mas);
    r.line(t(8500) + integer(s.modelError) + mas);
    r.cell(28, t(8502), integer(s.modelError), t(8500) + integer(s.modelError) + mas);
    both(t(8503) + integer(s.setsTotal));
    both(t(8504) + integer(s.setsUsed));
    r.line(t(8505) + num(s.epoch));
    r.cell(13, t(8506), num(s.epoch), num(s.epoch));
    if (s.magnitude < 30.0f) {
        r.line(t(8507) + num(s.magnitude));
        r.cell(24, t(8508), num(s.magnitude), num(s.magnitude));
    }
    if (s.magnitudeError < 0.9f) {
        r.line(t(8509) + num(s.magnitudeError));
        r.cell(21, t(8510), num(s.magnitudeError), num(s.magnitudeError));
    }
    both(t(8511) + integer(s.magnitudeSets));
    both(referenceSentence(s.referenceFlag));
    both(t(8512) + integer(s.imagesTotal));
    both(t(8513) + integer(s.imagesUsed));
    both(t(8514) + integer(s.firstOrderTotal));
    both(t(8515) + integer(s.firstOrderUsed));
    for (const auto &[label, row, caption, value] :
         {std::tuple{6021, 29, 5961, s.pmRa}, std::tuple{6023, 30, 5962, s.pmDec},
          std::tuple{8516, 31, 8517, s.pmError}}) {
        r.line(t(label) + num(value) + masYear);
        r.cell(row, t(caption), num(value), t(label) + num(value) + masYear);
    }
    both(matchSentence(QStringLiteral("2MASS"), s.twoMassMatch));
    both(matchSentence(QStringLiteral("APASS"), s.apassMatch));
    r.line(t(6786) + integer(s.twoMassId));
    r.cell(14, t(8531), integer(s.twoMassId), t(6786) + integer(s.twoMassId));
    auto lineCell = [&](int label, const QString &value, int row, int caption) {
        r.line(t(label) + value);
        r.cell(row, t(caption), value, value);
    };
    lineCell(8518, num(s.j) + slash + num(s.h) + slash + num(s.k), 16, 8519);
    QStringList cc, ph, err, apass, apassErr;
    for (int i = 0; i < 3; ++i) {
        cc << integer(s.ccFlags[i]);
        ph << integer(s.phFlags[i]);
        err << (s.twoMassErrors[i] >= 9.0f ? QStringLiteral("-") : num(s.twoMassErrors[i]));
    }
    lineCell(8520, cc.join(comma) + slash + ph.join(comma), 17, 8521);
    lineCell(8522, err.join(slash), 18, 8523);
    for (int i = 0; i < 5; ++i) {
        apass << (s.apass[i] >= 30.0f ? QStringLiteral("-") : num(s.apass[i]));
        apassErr << (s.apassErrors[i] >= 9.0f ? QStringLiteral("-") : num(s.apassErrors[i]));
    }
    lineCell(7270, apass.join(slash), 15, 7271);
    lineCell(8524, apassErr.join(slash), 19, 8525);
    r.line(t(8527) + integer(s.apassNights));
    r.cell(22, t(8528), integer(s.apassNights), t(8527) + integer(s.apassNights));
    r.line(t(8529) + integer(s.apassObservations));
    r.cell(23, t(8530), integer(s.apassObservations), t(8529) + integer(s.apassObservations));
    return r;
}

} // namespace qor::info
