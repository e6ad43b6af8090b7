/*
 * Computes the angular sizes, in radians, of the markers of the active instrument kind. The value
 * lists are texts and must first be split into FieldMarkerArrays by the Parse functions;
 * ComputeFieldMarkerSizes then combines those arrays with the settings. Eyepiece and finder share
 * one circle computation, while the camera has its own for rectangles and the guiding camera. The
 * functions keep no state between calls, so a changed list has to be parsed again before the sizes
 * are recomputed.
 */
#include "chart/fieldmarkers/fieldmarkersettings.h"

#include <QStringList>
#include <cmath>

namespace qor::chart {

namespace {

constexpr double kPi = 3.14159265358979323846;

double degToRad(double degrees) { return degrees * kPi / 180.0; }

// Hours, minutes, seconds of time to radians (15 degrees per hour).
double hmsToRad(int h, int m, double s) { return degToRad((h + m / 60.0 + s / 3600.0) * 15.0); }

// Meant for unsigned entries; the caller applies the sign afterwards, so that a shift of 0 degrees
// and -30 minutes can be expressed.
double dmsToRad(int d, int m, double s) { return degToRad(d + m / 60.0 + s / 3600.0); }

// Tells whether a degrees, minutes, seconds group holds a size at all: -1 (empty) and 0 both count
// as nothing.
bool anyPositive(const std::int16_t *v, int count)
{
    for (int i = 0; i < count; ++i)
        if (v[i] > 0)
            return true;
    return false;
}

// Brings eyepiece and finder settings into one shape for computeCircles. `values` only points to
// the caller's array, which must outlive the call.
struct KindInputs {
    std::int16_t on1;
    QString label1;
    float focal;     // telescope or finder focal length in its own unit
    float focalToMm; // 1000 for metres, 10 for centimetres
    float eyepiece;  // mm
    float field;     // degrees
    int barlow;      // 0 none, 1 x2, 2 x4, -1 not applicable
    std::int16_t on2;
    const std::array<std::int16_t, 6> *values;
    QString label2a;
    QString label2b;
};

// Marker 1 gets its label even when its width cannot be computed and stays 0; markers 2A and 2B
// get label and width together or not at all. Heights are left at 0 for circles.
void computeCircles(const KindInputs &k, FieldMarkerSizes &out)
{
    if (k.on1 == 1) {
        out.Label[0] = k.label1;
        if (k.focal > 0 && k.eyepiece > 0 && k.field > 0) {
            // The focal length is brought to millimetres to match the eyepiece: 2 m and 20 mm give
            // 2 * 1000 / 20 = 100 times, or 200 with the x2 Barlow.
            float magnification = k.focal * k.focalToMm / k.eyepiece;
            if (k.barlow == 1)
                magnification *= 2.0f;
            else if (k.barlow == 2)
                magnification *= 4.0f;
            // At 100 times, an apparent field of 50 degrees gives a true field of 0.5 degrees,
            // about 0.00873 radians.
            out.Width[0] = static_cast<float>(degToRad(k.field) / magnification);
        }
    }
    if (k.on2 == 1) {
        const auto &v = *k.values;
        if (anyPositive(v.data(), 3)) {
            out.Label[1] = k.label2a;
            out.Width[1] = DmsEntriesToRadians(v[0], v[1], v[2]);
        }
        // The last three entries belong to 2B and are judged separately, so 2B can appear without
        // 2A.
        if (anyPositive(v.data() + 3, 3)) {
            out.Label[2] = k.label2b;
            out.Width[2] = DmsEntriesToRadians(v[3], v[4], v[5]);
        }
    }
}

} // namespace

bool IsSignedIntegerText(const QString &text)
{
    int start = 0;
    if (!text.isEmpty() && (text[0] == u'+' || text[0] == u'-'))
        start = 1;
    // Refuses an empty text as well as a lone sign.
    if (start >= text.size())
        return false;
    for (int i = start; i < text.size(); ++i)
        if (text[i] < u'0' || text[i] > u'9')
            return false;
    return true;
}

// On failure `out` is not touched, and applyValue relies on this to keep the old setting.
bool ParseSignedInt16(const QString &text, std::int16_t &out)
{
    // Needed because toInt by itself would accept blanks around the number.
    if (!IsSignedIntegerText(text))
        return false;
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    // Parsing into the wider int lets 40000 be recognised and refused instead of wrapping to a
    // negative number; `ok` is false when even an int is too small.
    if (!ok || value < INT16_MIN || value > INT16_MAX)
        return false;
    out = static_cast<std::int16_t>(value);
    return true;
}

template <std::size_t N>
void ParseValueList(const QString &list, std::array<std::int16_t, N> &out)
{
    const QStringList parts = list.split(u',');
    // Empty pieces count as entries, so "1,,0,-1,-1,-1" still has six. With any other count the
    // positions could not be trusted to mean the same entries, so none is used.
    if (static_cast<std::size_t>(parts.size()) != N) {
        out.fill(-1);
        return;
    }
    for (std::size_t i = 0; i < N; ++i) {
        std::int16_t v = -1;
        // One bad entry does not affect its neighbours: "1,x,0,-1,-1,-1" gives 1, -1, 0, -1, -1,
        // -1.
        if (!ParseSignedInt16(parts[static_cast<int>(i)], v))
            v = -1;
        out[i] = v;
    }
}

// The template's body is visible only in this source file, so each length used elsewhere must be
// instantiated here or linking fails.
template void ParseValueList<6>(const QString &, std::array<std::int16_t, 6> &);
template void ParseValueList<12>(const QString &, std::array<std::int16_t, 12> &);

void ParseEyepieceCircle2Values(const FieldMarkerSettings &s, FieldMarkerArrays &a)
{
    ParseValueList(s.Fm_eyepiece_dms, a.EyepieceCircle2Values);
}

void ParseFinderCircle2Values(const FieldMarkerSettings &s, FieldMarkerArrays &a)
{
    ParseValueList(s.Fm_finder_dms, a.FinderCircle2Values);
}

// Entries 0 to 5 are width and height of rectangle 2A, 6 to 11 those of 2B. The rotations are
// copied along but play no part in ComputeFieldMarkerSizes.
void ParseCcdRectangle2Values(const FieldMarkerSettings &s, FieldMarkerArrays &a)
{
    ParseValueList(s.Fm_ccd_dms, a.CcdRectangle2Values);
    a.CcdRectangle2Rotations[0] = s.Fm_ccd_dms_rota;
    a.CcdRectangle2Rotations[1] = s.Fm_ccd_dms_rotb;
}

// Empty entries are written as -1, so ParseValueList restores the same array when the count
// matches.
QString JoinValueList(const std::int16_t *values, std::size_t count)
{
    QStringList parts;
    for (std::size_t i = 0; i < count; ++i)
        parts << QString::number(values[i]);
    return parts.join(u',');
}

// Entries of -1 add nothing: 1, 30, -1 is 1.5 degrees, about 0.02618 radians.
float DmsEntriesToRadians(std::int16_t d, std::int16_t m, std::int16_t s)
{
    // Each term is converted on its own and summed in single precision, as the sizes are kept.
    float sum = 0.0f;
    if (d > 0)
        sum += static_cast<float>(degToRad(d));
    if (m > 0)
        sum += static_cast<float>(degToRad(m / 60.0));
    if (s > 0)
        sum += static_cast<float>(degToRad(s / 3600.0));
    return sum;
}

FieldMarkerSizes ComputeFieldMarkerSizes(const FieldMarkerSettings &s, const FieldMarkerArrays &a)
{
    FieldMarkerSizes out; // reset values: widths 0, labels empty, shifts -1000
    // Only the active kind is computed; an unknown Fm_type returns the reset values.
    switch (s.Fm_type) {
    case 0:
        computeCircles({s.Fm_eyepiece_0, s.Fm_eyepiece_label1, s.Fm_eyepiece_foc, 1000.0f,
                        s.Fm_eyepiece_efoc, s.Fm_eyepiece_efield, s.Fm_barlow, s.Fm_eyepiece_1,
                        &a.EyepieceCircle2Values, s.Fm_eyepiece_label2a, s.Fm_eyepiece_label2b},
                       out);
        break;
    case 1:
        // The finder's focal length is in centimetres, hence 10. The -1 matches neither Barlow
        // case, so the magnification stays as computed: 20 cm with a 25 mm eyepiece gives 8 times.
        computeCircles({s.Fm_finder_0, s.Fm_finder_label1, s.Fm_finder_foc, 10.0f, s.Fm_finder_efoc,
                        s.Fm_finder_efield, -1, s.Fm_finder_1, &a.FinderCircle2Values,
                        s.Fm_finder_label2a, s.Fm_finder_label2b},
                       out);
        break;
    case 2: {
        if (s.Fm_ccd_0 == 1) {
            out.Label[0] = s.Fm_ccd_label1;
            if (s.Fm_ccd_foc > 0 && s.Fm_ccd_x > 0 && s.Fm_ccd_y > 0) {
                // In millimetres like the sensor sides: with a focal length of 1 m, a side of 24
                // mm spans 2 * atan(24 / 2000), about 0.024 radians or 1.38 degrees.
                const double f = double(s.Fm_ccd_foc) * 1000.0; // mm
                out.Width[0] = static_cast<float>(2.0 * std::atan(s.Fm_ccd_x / (2.0 * f)));
                out.Height[0] = static_cast<float>(2.0 * std::atan(s.Fm_ccd_y / (2.0 * f)));
                // The guiding camera is computed only when the main rectangle is valid. Shifts may
                // be zero or negative, so -1000, their default, stands for "not set".
                if (s.Fm_ccd_guide_type == 0 && s.Fm_ccd_g_d_x > -1000 && s.Fm_ccd_g_d_y > -1000 &&
                    s.Fm_ccd_g_x > 0 && s.Fm_ccd_g_y > 0) {
                    // Off-axis guider: the shift is kept as a half-angle (not doubled).
                    out.GuiderShiftX = static_cast<float>(std::atan(s.Fm_ccd_g_d_x / (2.0 * f)));
                    out.GuiderShiftY = static_cast<float>(std::atan(s.Fm_ccd_g_d_y / (2.0 * f)));
                    out.GuiderWidth = static_cast<float>(2.0 * std::atan(s.Fm_ccd_g_x / (2.0 * f)));
                    out.GuiderHeight = static_cast<float>(2.0 * std::atan(s.Fm_ccd_g_y / (2.0 * f)));
                    // -1000 marks the guide telescope's shift as absent; each guiding type fills
                    // one pair of shifts and blanks the other.
                    out.GuideScopeRaShift = -1000.0f;
                    out.GuideScopeDeShift = -1000.0f;
                } else if (s.Fm_ccd_guide_type == 1 && s.Fm_ccd_g_foc > 0 && s.Fm_ccd_g_x > 0 &&
                           s.Fm_ccd_g_y > 0) {
                    // A separate guide telescope has its own focal length, so the guiding sensor's
                    // angles are based on it and not on the main one.
                    const double g = double(s.Fm_ccd_g_foc) * 1000.0;
                    out.GuiderShiftX = -1000.0f;
                    out.GuiderShiftY = -1000.0f;
                    out.GuiderWidth = static_cast<float>(2.0 * std::atan(s.Fm_ccd_g_x / (2.0 * g)));
                    out.GuiderHeight = static_cast<float>(2.0 * std::atan(s.Fm_ccd_g_y / (2.0 * g)));
                    float ra = static_cast<float>(hmsToRad(s.Fm_ccd_g_ra_h, s.Fm_ccd_g_ra_m, s.Fm_ccd_g_ra_s));
                    float de = static_cast<float>(dmsToRad(s.Fm_ccd_g_de_d, s.Fm_ccd_g_de_m, s.Fm_ccd_g_de_s));
                    // The sign is a setting of its own, 1 meaning negative: 0h 2m 0s is 0.5
                    // degrees, and sign 1 makes it about -0.00873 radians.
                    out.GuideScopeRaShift = s.Fm_ccd_g_ra_sign == 1 ? -ra : ra;
                    out.GuideScopeDeShift = s.Fm_ccd_g_de_sign == 1 ? -de : de;
                }
            }
        }
        if (s.Fm_ccd_1 == 1) {
            const auto &v = a.CcdRectangle2Values;
            // A rectangle needs both a width and a height; if either group is empty, its label and
            // both sizes stay at their reset values.
            if (anyPositive(v.data(), 3) && anyPositive(v.data() + 3, 3)) {
                out.Label[1] = s.Fm_ccd_label2a;
                out.Width[1] = DmsEntriesToRadians(v[0], v[1], v[2]);
                out.Height[1] = DmsEntriesToRadians(v[3], v[4], v[5]);
            }
            // Checked independently of 2A, and always stored in slot 2, so slot 1 may remain
            // empty.
            if (anyPositive(v.data() + 6, 3) && anyPositive(v.data() + 9, 3)) {
                out.Label[2] = s.Fm_ccd_label2b;
                out.Width[2] = DmsEntriesToRadians(v[6], v[7], v[8]);
                out.Height[2] = DmsEntriesToRadians(v[9], v[10], v[11]);
            }
        }
        break;
    }
    default:
        break;
    }
    return out;
}

} // namespace qor::chart
