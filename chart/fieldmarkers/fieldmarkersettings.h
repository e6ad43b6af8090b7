#pragma once
// The field-marker settings of the user's instruments (eyepiece, finder, CCD camera with its
// guiding camera), the sizes computed from them, and the parsing of the three value lists
// that hold the fixed markers' angles.
//
// The settings live in ParamStore; FieldMarkerSettings is a plain copy of them so the
// computation, the *.cfm files and the dialog can be exercised without a store.
#include <QString>
#include <array>
#include <cstdint>

namespace qor::core {
class ParamStore;
}

namespace qor::chart {

// X(kind, name, default) for every field-marker setting the instruments use. Kinds: Int
// (16-bit), Sng (single), Str (text). The names are the settings keys.
#define QOR_FIELD_MARKER_SETTINGS(X)                                                            \
    X(Int, Fm_type, 0)                                                                          \
    X(Int, Fm_eyepiece_0, 0)                                                                    \
    X(Int, Fm_eyepiece_1, 0)                                                                    \
    X(Int, Fm_eyepiece_opt, 0)                                                                  \
    X(Int, Fm_finder_0, 0)                                                                      \
    X(Int, Fm_finder_1, 0)                                                                      \
    X(Int, Fm_finder_opt, 0)                                                                    \
    X(Int, Fm_ccd_0, 0)                                                                         \
    X(Int, Fm_ccd_1, 0)                                                                         \
    X(Int, Fm_ccd_opt, 0)                                                                       \
    X(Int, Fm_display_fm_label, 1)                                                              \
    X(Int, Fm_display_gc_circles, 1)                                                            \
    X(Int, Fm_fill_around, 0)                                                                   \
    X(Int, Fm_show_fm_center, 0)                                                                \
    X(Int, Fm_show_gc_center, 0)                                                                \
    X(Sng, Fm_eyepiece_foc, 0.0f)                                                               \
    X(Sng, Fm_eyepiece_efoc, 0.0f)                                                              \
    X(Sng, Fm_eyepiece_efield, 0.0f)                                                            \
    X(Int, Fm_barlow, 0)                                                                        \
    X(Str, Fm_eyepiece_dms, QStringLiteral("-1,-1,-1,-1,-1,-1"))                                \
    X(Str, Fm_eyepiece_label1, QString())                                                       \
    X(Str, Fm_eyepiece_label2a, QString())                                                      \
    X(Str, Fm_eyepiece_label2b, QString())                                                      \
    X(Sng, Fm_finder_foc, 0.0f)                                                                 \
    X(Sng, Fm_finder_efoc, 0.0f)                                                                \
    X(Sng, Fm_finder_efield, 0.0f)                                                              \
    X(Str, Fm_finder_dms, QStringLiteral("-1,-1,-1,-1,-1,-1"))                                  \
    X(Str, Fm_finder_label1, QString())                                                         \
    X(Str, Fm_finder_label2a, QString())                                                        \
    X(Str, Fm_finder_label2b, QString())                                                        \
    X(Sng, Fm_ccd_foc, 0.0f)                                                                    \
    X(Sng, Fm_ccd_x, 0.0f)                                                                      \
    X(Sng, Fm_ccd_y, 0.0f)                                                                      \
    X(Sng, Fm_ccd_rot, 0.0f)                                                                    \
    X(Sng, Fm_ccd_pix_x, 0.0f)                                                                  \
    X(Sng, Fm_ccd_pix_y, 0.0f)                                                                  \
    X(Str, Fm_ccd_label1, QString())                                                            \
    X(Str, Fm_ccd_label2a, QString())                                                           \
    X(Str, Fm_ccd_label2b, QString())                                                           \
    X(Str, Fm_ccd_dms, QStringLiteral("-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1"))                   \
    X(Sng, Fm_ccd_dms_rota, 0.0f)                                                               \
    X(Sng, Fm_ccd_dms_rotb, 0.0f)                                                               \
    X(Int, Fm_ccd_guide, 0)                                                                     \
    X(Int, Fm_ccd_guide_type, 0)                                                                \
    X(Sng, Fm_ccd_g_x, 0.0f)                                                                    \
    X(Sng, Fm_ccd_g_y, 0.0f)                                                                    \
    X(Sng, Fm_ccd_g_d_x, -1000.0f)                                                              \
    X(Sng, Fm_ccd_g_d_y, -1000.0f)                                                              \
    X(Sng, Fm_ccd_g_angle, 0.0f)                                                                \
    X(Sng, Fm_ccd_g_rot, 0.0f)                                                                  \
    X(Sng, Fm_ccd_g_foc, 0.0f)                                                                  \
    X(Int, Fm_ccd_g_ra_h, 0)                                                                    \
    X(Int, Fm_ccd_g_ra_m, 0)                                                                    \
    X(Int, Fm_ccd_g_ra_s, 0)                                                                    \
    X(Int, Fm_ccd_g_ra_sign, 0)                                                                 \
    X(Int, Fm_ccd_g_de_d, 0)                                                                    \
    X(Int, Fm_ccd_g_de_m, 0)                                                                    \
    X(Int, Fm_ccd_g_de_s, 0)                                                                    \
    X(Int, Fm_ccd_g_de_sign, 0)

using FmInt = std::int16_t;
using FmSng = float;
using FmStr = QString;

// Values of the field-marker settings (angles in degrees, lengths as their keys say).
struct FieldMarkerSettings {
#define QOR_FM_MEMBER(kind, name, def) Fm##kind name = def;
    QOR_FIELD_MARKER_SETTINGS(QOR_FM_MEMBER)
#undef QOR_FM_MEMBER

    static FieldMarkerSettings fromStore(const qor::core::ParamStore &store);
    void toStore(qor::core::ParamStore &store) const;
};

// The angular sizes of the three markers of the active kind (radians); read by the chart.
struct FieldMarkerSizes {
    std::array<float, 3> Width{};
    std::array<float, 3> Height{};
    std::array<QString, 3> Label;
    float GuiderShiftX = -1000.0f;
    float GuiderShiftY = -1000.0f;
    float GuiderWidth = 0.0f;
    float GuiderHeight = 0.0f;
    float GuideScopeRaShift = -1000.0f;
    float GuideScopeDeShift = -1000.0f;

    // Kept between runs in Fm_x_*, Fm_y_*, Fm_n_* and Fm_ccd_g_mem_*.
    static FieldMarkerSizes fromStore(const qor::core::ParamStore &store);
    void toStore(qor::core::ParamStore &store) const;
};

// Working copies of the fixed markers' value lists (degrees, arc-minutes, arc-seconds;
// -1 an empty entry) and the rotations of CCD rectangles 2A and 2B (degrees).
struct FieldMarkerArrays {
    std::array<std::int16_t, 6> EyepieceCircle2Values{};
    std::array<std::int16_t, 6> FinderCircle2Values{};
    std::array<std::int16_t, 12> CcdRectangle2Values{};
    std::array<float, 2> CcdRectangle2Rotations{};
};

// Splits a value list at ",": with the expected count of entries each entry that is a signed
// 16-bit integer gives its value and any other gives -1; any other count gives all -1.
template <std::size_t N>
void ParseValueList(const QString &list, std::array<std::int16_t, N> &out);

void ParseEyepieceCircle2Values(const FieldMarkerSettings &s, FieldMarkerArrays &a);
void ParseFinderCircle2Values(const FieldMarkerSettings &s, FieldMarkerArrays &a);
void ParseCcdRectangle2Values(const FieldMarkerSettings &s, FieldMarkerArrays &a);

// Joins working values back into a list text ("1,30,0,-1,-1,-1").
QString JoinValueList(const std::int16_t *values, std::size_t count);

// Sum of the positive entries d + m/60 + s/3600, in radians.
float DmsEntriesToRadians(std::int16_t d, std::int16_t m, std::int16_t s);

// The sizes of the markers of the active kind from the settings and the working arrays.
// Eyepiece: true field = apparent field / magnification; CCD: 2 atan(size / 2F).
FieldMarkerSizes ComputeFieldMarkerSizes(const FieldMarkerSettings &s, const FieldMarkerArrays &a);

// Decimal integer with at most one leading sign, no blank; true and its value when it fits
// 16 bits. An integer text outside the 16-bit range is refused (counts as empty).
bool ParseSignedInt16(const QString &text, std::int16_t &out);
// Digits with at most one leading "+" or "-" (no blank, any length).
bool IsSignedIntegerText(const QString &text);

} // namespace qor::chart
