/*
 * Joins fields into command frames and refuses free text that would break the framing. text()
 * checks its field and records a fault, while the numeric adders append text they produced
 * themselves, unchecked. frame() looks at the fault only at the end, so calls can be chained
 * without testing each step.
 */
#include "observatory/console/framebuilder.h"

#include "core/textcodec.h"

#include <cmath>

namespace qor::observatory {

FieldFault CheckFrameField(const QString &field)
{
    for (QChar ch : field) {
        if (ch == u';')
            return FieldFault::Separator;
        if (ch == u'$')
            return FieldFault::Terminator;
        if (ch.unicode() < 0x20 || ch.unicode() == 0x7F || (ch.unicode() >= 0x80 && ch.unicode() < 0xA0))
            return FieldFault::ControlCharacter;
    }
    bool lossless = true;
    core::encodeWindows1252(field, &lossless);
    return lossless ? FieldFault::Ok : FieldFault::NotWindows1252;
}

QString FrameNumber(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    // 'g' with 7 significant digits: the precision of the singles the controllers exchange.
    QString s = QString::number(value, 'g', 7);
    // Seven digits turn 1234567890 into "1.234568e+09", so fixed notation takes over and gives
    // "1234567890.0000000".
    if (s.contains(u'e')) // no exponent in a frame
        s = QString::number(value, 'f', 7);
    if (s == u"-0")
        s = QStringLiteral("0");
    return s;
}

QString FrameFixed(double value, int decimals)
{
    // NaN and infinity have no decimal form, so 0 is written with the requested decimals.
    if (!std::isfinite(value))
        value = 0;
    return QString::number(value, 'f', decimals);
}

FrameBuilder::FrameBuilder(const QString &name)
{
    m_fields << QStringLiteral("tarv_cmd_") + name;
}

FrameBuilder FrameBuilder::raw(const QString &head)
{
    FrameBuilder b;
    b.m_fields << head;
    return b;
}

FrameBuilder &FrameBuilder::text(const QString &field)
{
    const FieldFault f = CheckFrameField(field);
    // The first fault is kept and the field is still appended; frame() then returns an empty
    // string.
    if (f != FieldFault::Ok && m_fault == FieldFault::Ok)
        m_fault = f;
    m_fields << field;
    return *this;
}

FrameBuilder &FrameBuilder::integer(qint64 value)
{
    m_fields << QString::number(value);
    return *this;
}

FrameBuilder &FrameBuilder::number(double value)
{
    m_fields << FrameNumber(value);
    return *this;
}

FrameBuilder &FrameBuilder::fixed(double value, int decimals)
{
    m_fields << FrameFixed(value, decimals);
    return *this;
}

QString FrameBuilder::frame() const
{
    if (!ok())
        return {};
    // With no added field, the name "roof_open" gives "tarv_cmd_roof_open;$".
    return m_fields.join(u';') + QStringLiteral(";$");
}

} // namespace qor::observatory
