#pragma once
// Frames of the console's commands: "tarv_cmd_<name>;<field>;…;$". Free text typed by the
// user (file roots, codes, set points, coordinates) travels inside these frames, so a field
// that would change the framing — ";" separates fields, "$" ends a frame — or that the
// controllers cannot read (control characters, characters outside Windows-1252) is refused
// and the whole frame with it.
#include <QString>
#include <QStringList>

namespace qor::observatory {

// Why a free-text field was refused; Ok when it is fit for a frame.
enum class FieldFault { Ok, Separator, Terminator, ControlCharacter, NotWindows1252 };
FieldFault CheckFrameField(const QString &field);

// A number as the frames carry it: decimal point whatever the locale, no grouping, the
// shortest text that gives the value back (1 → "1", 1.5 → "1.5").
QString FrameNumber(double value);
// A number with a fixed count of decimals and a decimal point ("0.0000000" for 7).
QString FrameFixed(double value, int decimals);

class FrameBuilder {
public:
    // name: the command without its prefix ("roof_open" → "tarv_cmd_roof_open").
    explicit FrameBuilder(const QString &name);
    // A command whose head is given whole ("tarv_connect_auth").
    static FrameBuilder raw(const QString &head);

    FrameBuilder &text(const QString &field);
    FrameBuilder &integer(qint64 value);
    FrameBuilder &number(double value);
    FrameBuilder &fixed(double value, int decimals);
    // Right ascension in hours and declination in degrees, seven decimals each.
    FrameBuilder &hours(double value) { return fixed(value, 7); }
    FrameBuilder &degrees(double value) { return fixed(value, 7); }

    // False when a field was refused; the frame is then empty.
    bool ok() const { return m_fault == FieldFault::Ok; }
    FieldFault fault() const { return m_fault; }
    QString frame() const;

private:
    FrameBuilder() = default;
    QStringList m_fields;
    FieldFault m_fault = FieldFault::Ok;
};

} // namespace qor::observatory
