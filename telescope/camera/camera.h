#pragma once
// A CCD camera as the picture window's camera tab drives it: link, filter wheel, binning and
// frame, one exposure at a time saved as a FITS file, and the cooler. Values a camera cannot
// give come back empty (std::nullopt); a call that fails returns false. Every call returns at
// once: a camera behind a server answers later, so a read gives the last value reported.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace qor::core {
class UiTexts;
}

namespace qor::telescope {

class Camera {
public:
    virtual ~Camera() = default;

    // Reaches the camera and links it within timeoutMs, without waiting: `done` is called
    // once, at once or later from the event loop, with false when the server cannot be
    // reached (serverFailed() true) or the camera does not link. A camera destroyed first
    // never calls it; the caller must not destroy the camera inside `done`.
    virtual void link(int timeoutMs, std::function<void(bool linked)> done) = 0;
    virtual bool serverFailed() const = 0;
    // What kept the last link from being made, or ended it, as the lines of a box (the server
    // and what happened, in French); empty when the camera cannot tell.
    virtual QString failureText(const core::UiTexts &texts) const
    {
        (void)texts;
        return QString();
    }
    // `handler` runs, from the event loop, when the camera's server goes away while it is
    // linked (a camera that cannot tell never calls it).
    virtual void onLost(std::function<void()> handler) { (void)handler; }
    virtual bool linked() const = 0;
    // Unlinks the camera in its server; false when that cannot be asked.
    virtual bool unlink() = 0;

    virtual bool hasFilterWheel() const = 0;
    // The wheel's slot names in slot order (empty while they have not arrived).
    virtual QStringList filterNames() const = 0;
    // 0-based slot.
    virtual bool setFilter(int slot) = 0;

    virtual bool canSetTemperature() const = 0;
    // Sensor size in unbinned pixels; unknown until the driver gives one (a driver may first
    // define its sensor as 0 × 0).
    virtual std::optional<int> sensorWidth() const = 0;
    virtual std::optional<int> sensorHeight() const = 0;
    // Binning 1..4 on both axes; binX() gives what the camera uses.
    virtual bool setBinning(int bin) = 0;
    virtual int binX() const = 0;
    virtual int binY() const = 0;
    virtual bool setFullFrame() = 0;
    // A sub-frame: origin and size in unbinned sensor pixels.
    virtual bool setSubFrame(int x, int y, int width, int height) = 0;

    // Starts an exposure (light or dark); false when the camera does not take it.
    virtual bool expose(double seconds, bool light) = 0;
    // True once the exposure started last has its image.
    virtual bool imageReady() const = 0;
    virtual bool abortExposure() = 0;
    // Writes the last image to the path (replacing a file of that name only once complete).
    virtual bool saveImage(const QString &path) = 0;

    // 0 or 1: the camera is lost; 2 or more: it answers.
    virtual std::optional<int> cameraStatus() const = 0;
    virtual std::optional<bool> coolerOn() const = 0;
    virtual bool setCoolerOn(bool on) = 0;
    virtual std::optional<double> temperature() const = 0;
    virtual std::optional<double> coolerPower() const = 0;
    virtual std::optional<double> temperatureSetpoint() const = 0;
    virtual bool setTemperatureSetpoint(double celsius) = 0;
};

} // namespace qor::telescope
