/*
 * Moves the acquisition options between the settings store and a form made mostly of texts.
 * FillAcquisitionOptions formats the stored values, ValidateAcquisitionOptions parses the edited
 * texts and returns the first failing check's message number, and StoreAcquisitionOptions parses
 * them again and writes them. The same two parsers serve both later steps, so a form that
 * validated with 0 and was not changed since can be stored.
 */
#include "observing/acquisitionoptions.h"

#include "core/numbertext.h"
#include "core/texthelpers.h"

#include <QLocale>
#include <limits>
#include <optional>

namespace qor::observing {

using core::IntKey;
using core::SngKey;

namespace {

// Gives a value only for a whole number that fits the 16-bit settings: "32767" passes, "32768"
// does not. A text too long even for 64 bits is caught by `ok`.
std::optional<int> integer16(const QString &text)
{
    if (!core::IsSignedInteger(text))
        return std::nullopt;
    bool ok = false;
    const long long v = text.toLongLong(&ok);
    if (!ok || v < std::numeric_limits<std::int16_t>::min() || v > std::numeric_limits<std::int16_t>::max())
        return std::nullopt;
    return int(v);
}

// The value is read with the default locale's decimal sign and narrowed to float at once, so the
// checks compare the very value that is stored, and a typed 0.001 meets the limit 0.001f exactly.
std::optional<float> number(const QString &text)
{
    if (!core::IsDouble(text))
        return std::nullopt;
    return float(QLocale().toDouble(text));
}

QString single(float v) { return core::NumberText(v); }

} // namespace

AcquisitionOptionsForm FillAcquisitionOptions(const core::ParamStore &p)
{
    AcquisitionOptionsForm f;
    f.sampling = single(p.get(SngKey::ACQ_option_sampling));
    f.temp1 = single(p.get(SngKey::ACQ_option_temp1));
    f.temp2 = single(p.get(SngKey::ACQ_option_temp2));
    f.slope1 = single(p.get(SngKey::ACQ_option_slope1));
    f.slope2 = single(p.get(SngKey::ACQ_option_slope2));
    f.slope3 = single(p.get(SngKey::ACQ_option_slope3));
    f.delay1 = single(p.get(SngKey::ACQ_option_delay1));
    f.delay2 = single(p.get(SngKey::ACQ_option_delay2));
    f.wuTime = single(p.get(SngKey::ACQ_option_wutime));
    f.timeout = QString::number(p.get(IntKey::ACQ_option_timeout));
    f.circle1 = QString::number(p.get(IntKey::ACQ_option_crosshair_circle1));
    f.circle2 = QString::number(p.get(IntKey::ACQ_option_crosshair_circle2));
    f.maxShift = QString::number(p.get(IntKey::ACQ_option_king_max_shift));
    f.interfaceIndex = 0; // one entry
    const int width = p.get(IntKey::ACQ_option_target_width);
    // A stored value outside 0..3 selects the first entry instead of an index the list may not
    // have.
    f.targetWidth = width >= 0 && width <= 3 ? width : 0;
    f.displayInfoWindow = p.get(IntKey::ACQ_option_display_info_window) != 0;
    f.displayCircles = p.get(IntKey::ACQ_option_display_crosshair_circles) != 0;
    f.logTemp = p.get(IntKey::ACQ_option_log_temp) != 0;
    const int ext = p.get(IntKey::ACQ_option_king_extension);
    // Same guard, but the fallback is the middle choice, 1, which is also the form's default.
    f.edgeExtension = ext >= 0 && ext <= 2 ? ext : 1;
    f.starRotation = p.get(IntKey::ACQ_option_king_star_rot) != 0 ? 1 : 0;
    return f;
}

int ValidateAcquisitionOptions(const AcquisitionOptionsForm &f)
{
    // The order of the checks decides which message the user sees. The sampling's sign is tested
    // after the timeout, so with both boxes at "0" the answer is 8636, not 6336.
    const auto sampling = number(f.sampling);
    if (!sampling)
        return 6335;
    const auto timeout = integer16(f.timeout);
    if (!timeout)
        return 8635;
    if (*timeout < 1)
        return 8636;
    // Written as a negation so that a NaN, for which every comparison is false, is refused too.
    if (!(*sampling > 0))
        return 6336;
    // The text and its 16-bit range are checked here, not the sign: "-5" passes and is stored as
    // 0.
    if (!integer16(f.circle1) || !integer16(f.circle2))
        return 6968;
    if (!integer16(f.maxShift))
        return 8373;
    for (const QString *t : {&f.temp1, &f.temp2}) {
        const auto v = number(*t);
        if (!v)
            return 7353;
        // Both limits are themselves accepted, here and in the two loops below.
        if (*v < -100.0f || *v > 100.0f)
            return 7354;
    }
    for (const QString *t : {&f.slope1, &f.slope2, &f.slope3}) {
        const auto v = number(*t);
        if (!v)
            return 7371;
        if (*v < 0.001f || *v > 100.0f)
            return 7370;
    }
    for (const QString *t : {&f.delay1, &f.delay2, &f.wuTime}) {
        const auto v = number(*t);
        if (!v)
            return 7355;
        if (*v < 0.0f || *v > 120.0f)
            return 7356;
    }
    return 0;
}

void StoreAcquisitionOptions(const AcquisitionOptionsForm &f, core::ParamStore &p)
{
    // Call this only after ValidateAcquisitionOptions returned 0 for the same form. The optionals
    // are dereferenced unchecked, and an unreadable text would be undefined behaviour.
    p.set(SngKey::ACQ_option_sampling, *number(f.sampling));
    p.set(IntKey::ACQ_option_timeout, std::int16_t(*integer16(f.timeout)));
    p.set(IntKey::ACQ_option_interface, std::int16_t(f.interfaceIndex));
    p.set(IntKey::ACQ_option_display_info_window, f.displayInfoWindow ? 1 : 0);
    p.set(IntKey::ACQ_option_display_crosshair_circles, f.displayCircles ? 1 : 0);
    p.set(IntKey::ACQ_option_crosshair_circle1, std::int16_t(std::max(0, *integer16(f.circle1))));
    p.set(IntKey::ACQ_option_crosshair_circle2, std::int16_t(std::max(0, *integer16(f.circle2))));
    p.set(IntKey::ACQ_option_king_max_shift, std::int16_t(*integer16(f.maxShift)));
    // Every index other than 0 and 1, a negative one included, is stored as 2.
    p.set(IntKey::ACQ_option_king_extension, std::int16_t(f.edgeExtension == 0 ? 0 : f.edgeExtension == 1 ? 1 : 2));
    p.set(IntKey::ACQ_option_target_width, std::int16_t(f.targetWidth));
    p.set(IntKey::ACQ_option_king_star_rot, f.starRotation == 0 ? 0 : 1);
    p.set(SngKey::ACQ_option_temp1, *number(f.temp1));
    p.set(SngKey::ACQ_option_temp2, *number(f.temp2));
    p.set(SngKey::ACQ_option_slope1, *number(f.slope1));
    p.set(SngKey::ACQ_option_slope2, *number(f.slope2));
    p.set(SngKey::ACQ_option_slope3, *number(f.slope3));
    p.set(SngKey::ACQ_option_delay1, *number(f.delay1));
    p.set(SngKey::ACQ_option_delay2, *number(f.delay2));
    p.set(SngKey::ACQ_option_wutime, *number(f.wuTime));
    p.set(IntKey::ACQ_option_log_temp, f.logTemp ? 1 : 0);
}

} // namespace qor::observing
