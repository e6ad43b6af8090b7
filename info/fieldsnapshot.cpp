#include "info/fieldsnapshot.h"

#include "vur/vur.h"

#include <QRegularExpression>

#include <algorithm>

namespace qor::info {

using core::IntKey;

namespace {

constexpr IntKey kKeys[13] = {IntKey::Ra_h,      IntKey::Ra_m,      IntKey::Ra_s,      IntKey::De_d,
                              IntKey::De_m,      IntKey::De_s,      IntKey::De_negzero, IntKey::Field_x_d,
                              IntKey::Field_x_m, IntKey::Field_x_s, IntKey::Field_y_d, IntKey::Field_y_m,
                              IntKey::Field_y_s};

} // namespace

FieldValues ReadFieldSettings(const core::ParamStore &settings)
{
    FieldValues v{};
    for (int i = 0; i < 13; ++i)
        v[std::size_t(i)] = settings.get(kKeys[i]);
    return v;
}

void WriteFieldSettings(core::ParamStore &settings, const FieldValues &values)
{
    for (int i = 0; i < 13; ++i)
        settings.set(kKeys[i], values[std::size_t(i)]);
}

std::int16_t FieldBoxNumber(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^\\s*[-+]?(\\d+\\.?\\d*|\\.\\d+)"));
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch())
        return 0;
    const double v = m.captured(0).trimmed().toDouble();
    const double r = vur::NearestInt(v);
    return std::int16_t(std::clamp(r, -32768.0, 32767.0));
}

FieldValues FieldValuesFromBoxes(const FieldBoxes &b, bool square)
{
    FieldValues v{};
    v[0] = FieldBoxNumber(b.raH);
    v[1] = FieldBoxNumber(b.raM);
    v[2] = FieldBoxNumber(b.raS);
    v[3] = FieldBoxNumber(b.deD);
    v[4] = FieldBoxNumber(b.deM);
    v[5] = FieldBoxNumber(b.deS);
    v[6] = (b.deD.contains(QLatin1Char('-')) && v[3] == 0 && (v[4] != 0 || v[5] != 0)) ? 1 : 0;
    v[7] = FieldBoxNumber(b.xD);
    v[8] = FieldBoxNumber(b.xM);
    v[9] = FieldBoxNumber(b.xS);
    v[10] = FieldBoxNumber(square ? b.xD : b.yD);
    v[11] = FieldBoxNumber(square ? b.xM : b.yM);
    v[12] = FieldBoxNumber(square ? b.xS : b.yS);
    return v;
}

} // namespace qor::info
