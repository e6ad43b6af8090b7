#include "chart/interaction/magnitudecontrols.h"
#include "core/numbertext.h"

#include "core/settings/paramstore.h"

#include <QLocale>

namespace qor::chart {

using core::IntKey;
using core::SngKey;

namespace {

constexpr float kNoLimit = 1000.0f;

} // namespace

Led DeepSkyIndicatorLed(const MagnitudeIndicatorInputs &in)
{
    if (!in.userCatalogueDisplayed && in.displayDeepsky != 1)
        return Led::Grey;
    if (in.deepSkyLimitInForce == kNoLimit)
        return in.deepskyMessierOnly <= 0 && !in.deepSkyFilterActive ? Led::Green : Led::DarkRed;
    if (in.autoDsFilter == 1 && in.deepSkyAutoActive == -1)
        return Led::Yellow;
    return Led::Red;
}

StarIndicator StarIndicatorLed(const MagnitudeIndicatorInputs &in)
{
    if (!in.dynamicCatalogueDisplayed && in.displayDeepsky != 1 && !in.userCatalogueDisplayed && in.displayStars != 1)
        return {Led::Grey, false, kButtonFace};
    // Windows colours 0x00BBGGRR.
    if (in.starLimitInForce == kNoLimit)
        return {Led::Green, true, 0xC0FFC0u};
    if (in.starAutoActive == -1)
        return {Led::Yellow, true, 0x80FFFFu};
    return {Led::Red, true, 0x8080FFu};
}

MagnitudeControls::MagnitudeControls(core::ParamStore &params, ChartEngine &engine)
    : m_params(params), m_engine(engine)
{
}

MagnitudeIndicatorInputs MagnitudeControls::indicatorInputs() const
{
    MagnitudeIndicatorInputs in;
    in.userCatalogueDisplayed = hooks.userCatalogueDisplayed && hooks.userCatalogueDisplayed();
    in.dynamicCatalogueDisplayed = hooks.dynamicCatalogueDisplayed && hooks.dynamicCatalogueDisplayed();
    in.deepSkyFilterActive = hooks.deepSkyFilterActive && hooks.deepSkyFilterActive();
    in.displayStars = m_params.get(IntKey::Display_stars);
    in.displayDeepsky = m_params.get(IntKey::Display_deepsky);
    in.deepskyMessierOnly = m_params.get(IntKey::Deepsky_messier_only);
    in.autoDsFilter = m_params.get(IntKey::Auto_DS_filter);
    in.starLimitInForce = m_engine.results().CurrentStarMagnitudeLimit;
    in.deepSkyLimitInForce = m_engine.results().CurrentDeepSkyMagnitudeLimit;
    in.starAutoActive = m_engine.autoMagnitude().StarMagnitudeAuto;
    in.deepSkyAutoActive = m_engine.autoMagnitude().DeepSkyMagnitudeAuto;
    return in;
}

QString MagnitudeControls::number(float v) const
{
    if (hooks.numberText)
        return hooks.numberText(v);
    // The limits are singles: shown as typed, not as their doubles.
    return core::ShortestText(v);
}

void MagnitudeControls::MagAdjust(int index, int button, int shift)
{
    const double d = index == 0 ? 0.5 : -0.5;
    if (shift == 2) {
        if (hooks.deepSkyFilterActive && hooks.deepSkyFilterActive()) {
            if (hooks.message)
                hooks.message(6660);
            return;
        }
        if (m_engine.autoMagnitude().DeepSkyMagnitudeAuto == -1)
            automaticLimit(true, button, d);
        else
            manualLimit(true, index, button, d);
        return;
    }
    const bool user = hooks.userCatalogueDisplayed && hooks.userCatalogueDisplayed();
    const bool dynamic = hooks.dynamicCatalogueDisplayed && hooks.dynamicCatalogueDisplayed();
    if (!user && m_params.get(IntKey::Display_stars) == 0 && !dynamic)
        return;
    if (m_engine.autoMagnitude().StarMagnitudeAuto == -1)
        automaticLimit(false, button, d);
    else
        manualLimit(false, index, button, d);
}

void MagnitudeControls::automaticLimit(bool deepSky, int button, double d)
{
    AutoMagnitude &a = m_engine.autoMagnitude();
    const bool keep = button == 1;
    if (deepSky)
        a.LoadAutoMagnitudeDeepSky(keep ? 0 : -1, keep ? d : 0.0);
    else
        a.LoadAutoMagnitudeStars(keep ? 0 : -1, keep ? d : 0.0, m_engine.results().StarCatalogueFallback);
    const float field = m_engine.view().FieldWidth;
    const float limit = deepSky ? a.AutoDeepSkyMagnitudeLimit(field) : a.AutoStarMagnitudeLimit(field);
    const QString tip = (keep ? QString() : text(960)) + number(limit);
    if (hooks.showTip)
        hooks.showTip(tip, 1);
    m_engine.RefreshChart(-1, 0);
}

void MagnitudeControls::manualLimit(bool deepSky, int index, int button, double d)
{
    const SngKey key = deepSky ? SngKey::Deepsky_mag_filter : SngKey::Star_mag_filter;
    const double upper = deepSky ? 30.0 : 23.0, lower = -2.0;
    float value = m_params.get(key);
    if (button & 2) {
        value = kNoLimit;
    } else if (value == kNoLimit) {
        const QString answer = hooks.askText ? hooks.askText(text(deepSky ? 6656 : 958), text(deepSky ? 6657 : 959))
                                             : QString();
        if (answer.isEmpty())
            return;
        double typed = 0;
        const bool ok = hooks.readNumber ? hooks.readNumber(answer, typed) : false;
        if (!ok || typed < lower || typed > upper) {
            if (hooks.message)
                hooks.message(deepSky ? 6655 : 44);
            return;
        }
        value = float(typed);
    } else {
        value = float(double(value) + d);
        if (index == 0 && value > upper)
            value = float(upper);
        if (index == 1 && value < lower)
            value = float(lower);
    }
    m_params.set(key, value);
    const QString tip = value == kNoLimit ? text(961) : number(value);
    // The deep-sky tip sits by the raising button; the star tip by the pressed one.
    if (hooks.showTip)
        hooks.showTip(tip, deepSky ? 0 : index);
    m_engine.ComputeChart(0, 1);
    m_engine.RequestChartRedraw();
}

int MagnitudeControls::LutReleased(int button, int value)
{
    if (button != 1)
        value = 0;
    m_params.set(IntKey::StarLut, std::int16_t(value));
    m_engine.ComputeChart(0, 1);
    m_engine.RequestChartRedraw();
    return value;
}

int MagnitudeControls::SizeShiftReleased(int button, int value)
{
    if (button != 1)
        value = 0;
    m_params.set(IntKey::SizeShift, std::int16_t(value));
    m_engine.RequestChartRedraw();
    return value;
}

} // namespace qor::chart
