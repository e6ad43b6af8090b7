#pragma once
// The magnitude controls under the chart: the two indicator LEDs (star and deep-sky
// limits), the two half-magnitude buttons and the two star-size sliders. The LEDs are
// recomputed from the last chart computation at each paint; the buttons and sliders change
// settings and recompute or redraw through the chart engine.
#include "chart/compute/chartengine.h"

#include <QString>
#include <cstdint>
#include <functional>

namespace qor::core {
class ParamStore;
}

namespace qor::chart {

// LED pictures, 1-based like the image list: 1 green, 2 red, 3 yellow, 4 light grey
// (off), 5 dark red.
enum class Led : int { Green = 1, Red = 2, Yellow = 3, Grey = 4, DarkRed = 5 };

// What the indicators read: settings, the last computation's limits and flags, and the
// catalogue and filter states of other parts of the program.
struct MagnitudeIndicatorInputs {
    bool userCatalogueDisplayed = false;
    bool dynamicCatalogueDisplayed = false;
    bool deepSkyFilterActive = false;
    std::int16_t displayStars = 1, displayDeepsky = 1, deepskyMessierOnly = 0, autoDsFilter = 1;
    float starLimitInForce = 1000.0f, deepSkyLimitInForce = 1000.0f;
    std::int16_t starAutoActive = 0, deepSkyAutoActive = 0;
};

Led DeepSkyIndicatorLed(const MagnitudeIndicatorInputs &in);

// The star LED also sets both buttons: enabled or not, and their back colour as a Windows
// colour 0x00BBGGRR (kButtonFace: the system's button face).
constexpr std::uint32_t kButtonFace = 0xFFFFFFFFu;
struct StarIndicator {
    Led led = Led::Grey;
    bool buttonsEnabled = false;
    std::uint32_t buttonColour = kButtonFace;
};
StarIndicator StarIndicatorLed(const MagnitudeIndicatorInputs &in);

struct MagnitudeControlHooks {
    std::function<QString(int)> text;
    // Input box: prompt, title; an empty answer (Cancel too) changes nothing.
    std::function<QString(const QString &prompt, const QString &title)> askText;
    std::function<void(int uiText)> message; // MsgRes with the warning icon
    // The tip beside button `index` (0 or 1), hidden one second later.
    std::function<void(const QString &text, int index)> showTip;
    std::function<bool()> userCatalogueDisplayed, dynamicCatalogueDisplayed, deepSkyFilterActive;
    // A number typed by the user, read in the user's locale; false when it is none.
    std::function<bool(const QString &, double &)> readNumber;
    // A limit shown in the tip, written in the user's locale.
    std::function<QString(double)> numberText;
};

class MagnitudeControls {
public:
    MagnitudeControls(core::ParamStore &params, ChartEngine &engine);

    MagnitudeControlHooks hooks;

    MagnitudeIndicatorInputs indicatorInputs() const;

    // cmdMagAdjust_MouseDown: index 0 raises by 0.5, 1 lowers; button 1 left, 2 right;
    // shift exactly 2 (Ctrl) acts on the deep-sky limit, any other on the stars.
    void MagAdjust(int index, int button, int shift);
    // Slider releases: the left button applies the value, another resets to 0. Returns the
    // value the slider shows afterwards.
    int LutReleased(int button, int value);
    int SizeShiftReleased(int button, int value);

private:
    void automaticLimit(bool deepSky, int button, double d);
    void manualLimit(bool deepSky, int index, int button, double d);
    QString text(int n) const { return hooks.text ? hooks.text(n) : QString(); }
    QString number(float v) const;

    core::ParamStore &m_params;
    ChartEngine &m_engine;
};

} // namespace qor::chart
