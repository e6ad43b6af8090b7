#pragma once
// The goto and calibration fields of the remote mount: hour angle (h m s, 0..23 or −12..12),
// right ascension (h m s) or azimuth and altitude (° ' "), and the declination or altitude
// group; validated, then turned into a J2000 position in radians.
#include <QString>

#include <functional>
#include <optional>
#include <utility>

namespace qor::observatory {

// The six field texts of the window.
struct GotoFields {
    QString h, m, s, d, dm, ds;
};

// 0 when the fields are valid for the mode (0 hour angle, 1 right ascension, 2 azimuth and
// altitude), else the UI-text number of the first refusal.
int ValidateGotoFields(int mode, bool hourAngle12, const GotoFields &f);

// The longest leading decimal number of a text ("." separator), 0 when there is none.
double LeadingNumber(const QString &text);

// The J2000 position (radians) of valid fields. lst: local sidereal time (radians).
// horizontalToJ2000 turns an azimuth (from north through east) and an altitude into a J2000
// position for the azimuth mode; southOrigin: the typed azimuth counts from the south.
std::pair<double, double> GotoTarget(int mode, bool hourAngle12, const GotoFields &f, double lst, bool southOrigin,
                                     const std::function<std::pair<double, double>(double, double)> &horizontalToJ2000);

} // namespace qor::observatory
