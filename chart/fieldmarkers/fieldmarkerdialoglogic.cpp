/*
 * Converts field-marker settings to the text of dialog boxes and back, and judges a box's text
 * when the user leaves it. Text that cannot be used is stored as a reserved value (-1, -1000 or 0)
 * instead of raising an error, and the matching show function turns that value into an empty box
 * or "0". The box check only reports which message to show and what to clear or recompute; acting
 * on it is left to the caller. No state is kept between calls: the A/B arrays belong to the
 * caller, who passes the index of the marker being shown.
 */
#include "chart/fieldmarkers/fieldmarkerdialoglogic.h"

#include "core/settings/paramstore.h"
#include "core/texthelpers.h"

#include <cmath>

namespace qor::chart {

namespace {

// Gives nullopt unless both the syntax test and the locale's own conversion accept the text, so
// callers need a single check before using the value.
std::optional<double> number(const QString &text, const QLocale &locale)
{
    if (!qor::core::IsDouble(text, locale))
        return std::nullopt;
    bool ok = false;
    const double v = locale.toDouble(text, &ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

// The lower bound is zero in every range, so only its inclusion varies. The bound tested and the
// bound shown are separate because an excluded 360 is announced as 359.99.
struct Range {
    bool open = true;     // lower bound excluded (0 < v)
    float upper = 0;
    bool upperOpen = false; // upper bound excluded (v < 360)
    float shown = 0;        // upper bound shown in the message
};

// Box numbers mean different things on the CCD panel and on the other two, hence two tables. An
// index in neither table has no range, and the check then accepts any number there.
std::optional<Range> rangeOf(FmPanel panel, int index)
{
    if (panel != FmPanel::Ccd) {
        switch (index) {
        case 0: return Range{true, 100, false, 100};
        case 1: return Range{true, 1000, false, 1000};
        case 2: return Range{true, 120, false, 120};
        case 3: return Range{false, 90, false, 90};
        case 4: case 5: return Range{false, 59, false, 59};
        default: return std::nullopt;
        }
    }
    switch (index) {
    case 0: case 10: return Range{true, 100, false, 100};
    case 22: case 25: return Range{false, 90, false, 90};
    case 23: case 24: case 26: case 27: return Range{false, 59, false, 59};
    case 1: case 11: return Range{false, 360, true, 359.99f};
    case 2: case 3: case 12: case 13: return Range{true, 1000, false, 1000};
    case 4: case 5: return Range{false, 100, true, 100};
    default: return std::nullopt;
    }
}

} // namespace

QString FieldMarkerNumberText(float value, const QLocale &locale)
{
    // Only the first character of the locale's decimal separator is used, and a point stands in
    // when the locale gives none.
    QString text = qor::core::formatParamSingle(value, locale.decimalPoint().isEmpty() ? QChar(u'.')
                                                                                      : locale.decimalPoint()[0]);
    return text;
}

QString ShowPositive(float v, const QLocale &locale) { return v > 0 ? FieldMarkerNumberText(v, locale) : QString(); }
// An unset angle (-1) therefore reads "0", not an empty box.
QString ShowAngle(float v, const QLocale &locale)
{
    return v >= 0 && v < 360 ? FieldMarkerNumberText(v, locale) : QStringLiteral("0");
}
// Negative offsets are legitimate, so "not set" is -1000 here instead of -1; the drawing code
// tests shifts against the same limit.
QString ShowOffset(float v, const QLocale &locale) { return v > -1000 ? FieldMarkerNumberText(v, locale) : QString(); }
QString ShowWhole(std::int16_t v, int limit) { return v >= 0 && v <= limit ? QString::number(v) : QString(); }

// Zero and negative numbers are stored as typed; ShowPositive is what later leaves their box
// empty.
float StorePositive(const QString &text, const QLocale &locale)
{
    const auto v = number(text, locale);
    return v ? float(*v) : -1.0f;
}

float StoreAngle(const QString &text, const QLocale &locale)
{
    const auto v = number(text, locale);
    return v && *v >= 0 && *v < 360 ? float(*v) : -1.0f;
}

float StoreOffset(const QString &text, const QLocale &locale)
{
    const auto v = number(text, locale);
    return v ? float(*v) : -1000.0f;
}

// A rejected entry and a typed 0 give the same result, so the caller cannot tell them apart.
std::int16_t StoreWhole(const QString &text, int limit)
{
    std::int16_t v = 0;
    if (ParseSignedInt16(text, v) && v >= 0 && v <= limit)
        return v;
    return 0;
}

std::optional<float> FieldMarkerBoxUpperBound(FmPanel panel, int index)
{
    const auto r = rangeOf(panel, index);
    if (!r)
        return std::nullopt;
    return r->shown;
}

// An empty box passes silently but does not ask for a CCD recomputation. Text that is not a number
// gives 814 and stays in the box, whereas a number out of range gives 815 and is cleared. For
// example, 360 in CCD box 1 fails the excluded upper bound and is reported with 359.99.
BoxCheck CheckFieldMarkerBox(FmPanel panel, int index, const QString &text, const QLocale &locale)
{
    BoxCheck check;
    if (text.isEmpty())
        return check;
    const auto v = number(text, locale);
    if (!v) {
        check.message = 814;
        return check;
    }
    const float value = float(*v);
    if (const auto r = rangeOf(panel, index)) {
        const bool belowOk = r->open ? value > 0 : value >= 0;
        const bool aboveOk = r->upperOpen ? value < r->upper : value <= r->upper;
        if (!belowOk || !aboveOk) {
            check.message = 815;
            check.rangeText = FieldMarkerNumberText(r->shown, locale);
            check.clearBox = true;
            if (panel == FmPanel::Ccd) {
                // A display is cleared when one of its inputs is rejected: box 0 feeds both, boxes
                // 4 and 5 the sampling, boxes 2 and 3 the field.
                check.clearSampling = index == 0 || index == 4 || index == 5;
                check.clearField = index == 0 || index == 2 || index == 3;
            }
            return check;
        }
    }
    check.computeCcd = panel == FmPanel::Ccd;
    return check;
}

// Each output depends on the focal length and its own box only, so one missing size leaves the
// other three results intact. Without a focal length all four stay nullopt.
CcdDisplays ComputeCcdSamplingAndField(const QString &focal, const QString &pixelX, const QString &pixelY,
                                       const QString &sizeX, const QString &sizeY, const QLocale &locale)
{
    CcdDisplays out;
    const auto f = number(focal, locale);
    if (focal.isEmpty() || !f)
        return out;
    const double fmm = *f * 1000.0;
    const auto sampling = [&](const QString &pixel) -> std::optional<QString> {
        const auto p = number(pixel, locale);
        if (pixel.isEmpty() || !p)
            return std::nullopt;
        // 206 arcsec per radian per 1000 (pixel in micrometres, focal in millimetres).
        QString text = QString::number(*p * 206.0 / fmm, 'f', 2);
        // The leading zero is dropped while the text still has the point that QString::number
        // writes; replacing the separator first would defeat these tests. A pixel of 4.5 with a
        // focal length of 2 gives 0.46, shown as ".46".
        if (text.startsWith(QStringLiteral("0.")))
            text.remove(0, 1);
        else if (text.startsWith(QStringLiteral("-0.")))
            text.remove(1, 1);
        text.replace(u'.', locale.decimalPoint());
        return text;
    };
    const auto field = [&](const QString &size) -> std::optional<QString> {
        const auto sz = number(size, locale);
        if (size.isEmpty() || !sz)
            return std::nullopt;
        // 3438 arc-minutes per radian.
        const double a = std::abs(*sz * 3438.0 / fmm / 60.0);
        // Each part is floored, not rounded, so seconds never reach 60. A size of 23.6 with a
        // focal length of 1 gives 1.35228 degrees, hence 1° 21' 8".
        const int d = int(std::floor(a));
        const double minutes = (a - d) * 60.0;
        const int m = int(std::floor(minutes));
        const double s = (minutes - m) * 60.0;
        return QString::number(d) + QStringLiteral("° ") + QString::number(m) + QStringLiteral("' ") +
               QString::number(int(std::floor(s))) + QStringLiteral("\"");
    };
    out.samplingX = sampling(pixelX);
    out.samplingY = sampling(pixelY);
    out.fieldX = field(sizeX);
    out.fieldY = field(sizeY);
    return out;
}

// Marker `shown` owns three consecutive places, so 1 fills places 3 to 5; it must be 0 or 1 to
// stay inside the array. Unreadable text becomes -1, which ShowCircleBoxes turns back into an
// empty box.
void StoreCircleBoxes(std::array<std::int16_t, 6> &values, int shown, const std::array<QString, 3> &boxes)
{
    for (int i = 0; i < 3; ++i) {
        std::int16_t v = -1;
        if (!ParseSignedInt16(boxes[std::size_t(i)], v))
            v = -1;
        values[std::size_t(3 * shown + i)] = v;
    }
}

std::array<QString, 3> ShowCircleBoxes(const std::array<std::int16_t, 6> &values, int shown)
{
    std::array<QString, 3> out;
    for (int i = 0; i < 3; ++i) {
        const auto v = values[std::size_t(3 * shown + i)];
        out[std::size_t(i)] = v < 0 ? QString() : QString::number(v);
    }
    return out;
}

// Six places per marker here, so `shown` 1 fills 6 to 11, plus one rotation each. A rotation that
// is not a number in 0 <= v < 360 is stored as -1.
void StoreRectangleBoxes(std::array<std::int16_t, 12> &values, std::array<float, 2> &rotations, int shown,
                         const std::array<QString, 6> &boxes, const QString &rotation, const QLocale &locale)
{
    for (int i = 0; i < 6; ++i) {
        std::int16_t v = -1;
        if (!ParseSignedInt16(boxes[std::size_t(i)], v))
            v = -1;
        values[std::size_t(6 * shown + i)] = v;
    }
    float r = -1;
    if (qor::core::IsSingle(rotation, locale)) {
        const float v = locale.toFloat(rotation);
        if (v >= 0 && v < 360)
            r = v;
    }
    rotations[std::size_t(shown)] = r;
}

std::array<QString, 6> ShowRectangleBoxes(const std::array<std::int16_t, 12> &values, int shown)
{
    std::array<QString, 6> out;
    for (int i = 0; i < 6; ++i) {
        const auto v = values[std::size_t(6 * shown + i)];
        out[std::size_t(i)] = v < 0 ? QString() : QString::number(v);
    }
    return out;
}

QString ShowRectangleRotation(const std::array<float, 2> &rotations, int shown, const QLocale &locale)
{
    const float r = rotations[std::size_t(shown)];
    // Unlike ShowAngle, an unset rotation gives an empty box, while a stored 0 is still shown.
    return r >= 0 ? FieldMarkerNumberText(r, locale) : QString();
}

} // namespace qor::chart
