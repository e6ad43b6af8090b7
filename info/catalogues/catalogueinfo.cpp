#include "info/catalogues/catalogueinfo.h"

#include <cstring>

#include "core/anglehelpers.h"
#include "core/numbertext.h"
#include "core/textcodec.h"
#include "vur/publishedfiles.h"

namespace qor::info {

InfoObject InfoObject::from(const vur::ChartObject &o)
{
    InfoObject i;
    std::memcpy(i.designation, o.Designation, sizeof i.designation);
    i.rightAscension = o.RightAscension;
    i.declination = o.Declination;
    i.flags = o.Flags;
    i.number = o.Number;
    i.attribute1 = o.Attribute1;
    i.attribute2 = o.Attribute2;
    i.attribute3 = o.Attribute3;
    i.attribute4 = o.Attribute4;
    i.magnitude = o.Magnitude;
    i.thirdValue = o.ThirdValue;
    return i;
}

QString IdentifierText(const InfoObject &object)
{
    return core::decodeCatalogueField(object.designation, sizeof object.designation);
}

QString ScaledNumberText(std::int64_t value, double unitsPerOne, const QLocale &locale)
{
    return core::NumberText(vur::catalog::scaledValue(value, unitsPerOne), locale);
}


QString CatalogueHms(const CatalogueInfoServices &sv, double ra)
{
    if (!sv.raDetailsHp)
        return core::UnwiredText(*sv.texts, sv.texts->text(120), QStringLiteral(" : "));
    std::int16_t h = 0, m = 0;
    double s = 0.0;
    sv.raDetailsHp(ra, h, m, s);
    const QChar sep = sv.locale.decimalPoint().isEmpty() ? QLatin1Char('.') : sv.locale.decimalPoint().at(0);
    return core::FormatNumber(h, QStringLiteral("00"), sep) + QStringLiteral("h ") +
           core::FormatNumber(m, QStringLiteral("00"), sep) + QStringLiteral("m ") +
           core::FormatNumber(s, QStringLiteral("00.00"), sep) + QStringLiteral("s");
}

// Sign: "-" when the flag says negative, "+" for a positive angle (below one degree too),
// none for one that shows as 0.
QString CatalogueDms(const CatalogueInfoServices &sv, double dec)
{
    if (!sv.deDetailsHp)
        return core::UnwiredText(*sv.texts, sv.texts->text(121), QStringLiteral(" : "));
    std::int16_t sign = 0, d = 0, m = 0;
    double s = 0.0;
    sv.deDetailsHp(dec, sign, d, m, s);
    const QChar sep = sv.locale.decimalPoint().isEmpty() ? QLatin1Char('.') : sv.locale.decimalPoint().at(0);
    const QString shown = core::FormatNumber(d, QStringLiteral("00"), sep) + QStringLiteral("° ") +
                          core::FormatNumber(m, QStringLiteral("00"), sep) + QStringLiteral("' ") +
                          core::FormatNumber(s, QStringLiteral("00.00"), sep) + QStringLiteral("\"");
    return core::DmsSign(sign == 1, shown) + shown;
}

void ApplyCatalogueInfo(const CatalogueInfo &info, const CatalogueInfoSink &sink)
{
    if (sink.appendLine)
        for (const QString &l : info.detailLines)
            sink.appendLine(l);
    if (sink.appendOther)
        for (const QString &o : info.otherItems)
            sink.appendOther(o);
    if (sink.writeCell)
        for (const InfoCell &c : info.cells)
            sink.writeCell(c);
    if (sink.setColourGroup)
        for (const auto &g : info.colourGroups)
            sink.setColourGroup(g.first, g.second);
    if (sink.setTextStyle)
        for (const auto &t : info.textStyles)
            sink.setTextStyle(t.first, t.second);
    if (info.messageFirst != 0 && sink.showMessage)
        sink.showMessage(info.messageFirst, info.messageSecond);
}

} // namespace qor::info
