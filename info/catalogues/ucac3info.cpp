// The UCAC3 information: the record of the star by its zone and running number.
#include "info/catalogues/catalogueinfo.h"

#include <QStringList>
#include <cstring>

#include "core/numbertext.h"
#include "core/uitexts.h"

namespace qor::info {

namespace {

// Shows a UCAC3 record found by zone and running number, both cut from the identifier, together
// with the object's place. Failures end early with a message pair beside the name cell. Otherwise
// two helpers do most of the writing, one for values with a cell and one for lines that also go to
// the other information. Codes become words by adding them to a base text number, with a range
// test first so that a stray code cannot pick an unrelated text.
constexpr int CellText = 6740;     // "UCAC3"
constexpr int FailureText = 6742;
constexpr std::int32_t NotFound = 6812;

} // namespace

CatalogueInfo BuildUcac3Information(const InfoObject &object, const CatalogueInfoServices &sv)
{
    CatalogueInfo r;
    const core::UiTexts &t = *sv.texts;
    const QLocale &loc = sv.locale;
    auto num = [&](float v) { return core::NumberText(v, loc); };
    auto integer = [](std::int64_t v) { return core::NumberText(v); };
    r.cell(1, t(CellText), t(CellText));

    const QString id = IdentifierText(object);
    bool okZone = false, okNumber = false;
    const int zone = id.left(3).trimmed().toInt(&okZone);
    // The zone is the first three characters and the number the last six, whatever stands between:
    // "123-004567" gives 123 and 4567. A shorter identifier leaves okNumber false and so ends as
    // not found.
    const int number = id.size() >= 6 ? id.right(6).trimmed().toInt(&okNumber) : 0;
    if (!okZone || !okNumber) {
        r.messageFirst = FailureText;
        r.messageSecond = NotFound;
        return r;
    }
    vur::catalog::Ucac3Star s;
    std::int32_t error = 0;
    // The narrowing loses nothing, since three characters cannot hold a zone above 999.
    if (!sv.infoUcac3 || sv.infoUcac3(std::int16_t(zone), number, float(object.rightAscension),
                                      float(object.declination), s, error) != 0) {
        r.messageFirst = FailureText;
        // Without the service error is still 0, so 6729 is reported instead.
        r.messageSecond = sv.infoUcac3 ? error : 6729;
        return r;
    }

    auto lineCell = [&](int label, const QString &value, int row, int caption) {
        r.line(t(label) + value);
        r.cell(row, t(caption), value, value);
    };
    auto both = [&](const QString &l) {
        r.line(l);
        r.other(l);
    };
    // A magnitude of -1000 or less means none, and then both line and cell are left out.
    if (s.modelMagnitude > -1000.0f)
        lineCell(6744, num(s.modelMagnitude), 24, 6745);
    if (s.apertureMagnitude > -1000.0f)
        lineCell(6746, num(s.apertureMagnitude), 25, 6747);
    if (s.magnitudeError >= 0.0f)
        lineCell(6748, num(s.magnitudeError), 21, 6749);
    // Object types -2..3 are UI texts 6750..6755.
    lineCell(6756, s.objectType >= -2 && s.objectType <= 3 ? t(6752 + s.objectType) : QString(), 19, 6757);
    // Flags 0 to 7 are texts 6758 to 6765, so 3 gives 6761. Outside that range the label stands
    // alone, while the cell below shows the raw number in either case.
    both(t(6766) + (s.doubleStarFlag >= 0 && s.doubleStarFlag <= 7 ? t(6758 + s.doubleStarFlag) : QString()));
    r.cell(23, t(6767), integer(s.doubleStarFlag), integer(s.doubleStarFlag));
    const QString mas = QStringLiteral(" mas");
    r.line(t(6768) + integer(s.raError) + mas);
    // The tip is the full labelled line here, so lineCell, whose tip is the bare value, does not
    // fit.
    r.cell(27, integer(s.raError), t(6768) + integer(s.raError) + mas);
    r.line(t(6769) + integer(s.decError) + mas);
    r.cell(28, integer(s.decError), t(6769) + integer(s.decError) + mas);
    both(t(6770) + integer(s.imagesTotal));
    both(t(6771) + integer(s.imagesUsed));
    both(t(6772) + integer(s.cataloguesUsed));
    both(t(6773) + integer(s.cataloguesMatched));
    lineCell(6774, num(s.epochRa), 13, 6775);
    lineCell(6776, num(s.epochDec), 14, 6777);
    const QString masYear = t(6022);
    for (const auto &[label, row, caption, value] :
         {std::tuple{6021, 29, 5961, s.pmRa}, std::tuple{6023, 30, 5962, s.pmDec},
          std::tuple{6024, 31, 5963, s.pmRaError}, std::tuple{6025, 32, 5964, s.pmDecError}}) {
        r.line(t(label) + num(value) + masYear);
        r.cell(row, t(caption), num(value), t(label) + num(value) + masYear);
    }
    both(t(6786) + integer(s.twoMassId));
    const QString slash = QStringLiteral(" / "), comma = QStringLiteral(", ");
    // A missing band becomes a dash, so the order J, H, K can still be read when one is absent.
    auto orDash = [&](float v) { return v <= -1000.0f ? QStringLiteral("-") : num(v); };
    lineCell(6778, orDash(s.j) + slash + orDash(s.h) + slash + orDash(s.k), 16, 6779);
    lineCell(6780, integer(s.mposNumber), 15, 6781);
    QStringList cc, ph, err;
    for (int i = 0; i < 3; ++i) {
        cc << integer(s.ccFlags[i]);
        ph << integer(s.phFlags[i]);
        err << num(s.twoMassErrors[i]);
    }
    // Flags are grouped by kind, not by band: cc 0, 0, 1 and ph 5, 5, 6 read as "0, 0, 1 / 5, 5,
    // 6".
    lineCell(6782, cc.join(comma) + slash + ph.join(comma), 17, 6783);
    lineCell(6784, err.join(slash), 18, 6785);
    const QString crlf = QStringLiteral("\r\n");
    // The seven parts are joined first, so they count as one entry with line breaks inside, not as
    // seven.
    both(QStringList{t(6787) + num(s.superCosmos[0]), t(6788) + num(s.superCosmos[1]),
                     t(6789) + num(s.superCosmos[2]),
                     t(6790) + core::FormatNumber(s.superCosmosClass, QStringLiteral("00"), loc),
                     t(6791) + integer(s.superCosmosQuality[0]), t(6792) + integer(s.superCosmosQuality[1]),
                     t(6793) + integer(s.superCosmosQuality[2])}
             .join(crlf));
    // strnlen stops at the field's end if there is no NUL. sizeof gives that length only while
    // mmfFlags is an array; for a pointer it would be the pointer's size.
    both(t(6794) + QString::fromLatin1(s.mmfFlags, qsizetype(strnlen(s.mmfFlags, sizeof s.mmfFlags))));
    if (s.yaleType >= 0 && s.yaleType <= 3)
        both(t(6795) + t(6796 + s.yaleType));
    // Codes start at 1 because 6800 itself is the label; 1 to 7 give texts 6801 to 6807.
    if (s.yaleCatalogue >= 1 && s.yaleCatalogue <= 7)
        both(t(6800) + t(6800 + s.yaleCatalogue));
    both(t(6808) + integer(s.ledaFlag));
    both(t(6809) + integer(s.twoMassExtendedFlag));
    return r;
}

} // namespace qor::info
