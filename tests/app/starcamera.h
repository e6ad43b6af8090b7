#pragma once
// The camera of the running program's camera tests: a fake behind the camera interface that
// writes a 16-bit FITS star field per exposure, as a camera's driver saves its frames.
#include "telescope/camera/camera.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QSaveFile>
#include <QString>
#include <QStringList>

#include <array>
#include <cmath>
#include <optional>

namespace qor::test {

// A sensor of W x H (160 x 120 unless setSensor says otherwise) with one star at (starX,
// starY), 0-based with row 0 at the bottom.
class StarCamera : public telescope::Camera {
public:
    static constexpr int W = 160, H = 120;
    void setSensor(int width, int height)
    {
        m_width = width;
        m_height = height;
        m_frame = {0, 0, width, height};
    }
    double starX = 60, starY = 45;
    int exposures = 0;

    void link(int, std::function<void(bool)> done) override
    {
        m_linked = true;
        done(true);
    }
    bool serverFailed() const override { return false; }
    bool linked() const override { return m_linked; }
    bool unlink() override
    {
        m_linked = false;
        return true;
    }
    bool hasFilterWheel() const override { return true; }
    QStringList filterNames() const override { return {"L", "R", "G", "B", "Filter 5"}; }
    bool setFilter(int) override { return true; }
    bool canSetTemperature() const override { return true; }
    std::optional<int> sensorWidth() const override { return m_width; }
    std::optional<int> sensorHeight() const override { return m_height; }
    bool setBinning(int bin) override { return (m_bin = bin) > 0; }
    int binX() const override { return m_bin; }
    int binY() const override { return m_bin; }
    bool setFullFrame() override { return setSubFrame(0, 0, m_width, m_height); }
    bool setSubFrame(int x, int y, int w, int h) override
    {
        m_frame = {x, y, w, h};
        return true;
    }
    bool expose(double seconds, bool) override
    {
        ++exposures;
        m_readyMs = qint64(seconds * 1000);
        m_clock.start();
        return m_exposing = true;
    }
    bool imageReady() const override { return m_exposing && m_clock.elapsed() >= m_readyMs; }
    bool abortExposure() override
    {
        m_exposing = false;
        return true;
    }
    bool saveImage(const QString &path) override
    {
        if (!imageReady())
            return false;
        m_exposing = false;
        const int w = m_frame[2] / m_bin, h = m_frame[3] / m_bin;
        const double sx = (starX - m_frame[0]) / m_bin, sy = (starY - m_frame[1]) / m_bin;
        // A plain 16-bit FITS: header cards of 80 characters, 2880-byte blocks, big-endian
        // signed values around BZERO 32768.
        QByteArray header;
        auto card = [&header](const QString &text) { header += text.leftJustified(80, QLatin1Char(' ')).toLatin1(); };
        card(QStringLiteral("SIMPLE  =                    T"));
        card(QStringLiteral("BITPIX  =                   16"));
        card(QStringLiteral("NAXIS   =                    2"));
        card(QStringLiteral("NAXIS1  = %1").arg(w, 20));
        card(QStringLiteral("NAXIS2  = %1").arg(h, 20));
        card(QStringLiteral("BZERO   =                32768"));
        card(QStringLiteral("BSCALE  =                    1"));
        card(QStringLiteral("END"));
        header = header.leftJustified(2880, ' ');
        QByteArray data;
        data.reserve(w * h * 2);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const double r2 = (x - sx) * (x - sx) + (y - sy) * (y - sy);
                const int v = 1000 + ((x * 7 + y * 13) % 17) + int(20000 * std::exp(-r2 / 8.0)) - 32768;
                data += char((v >> 8) & 0xff);
                data += char(v & 0xff);
            }
        const qsizetype padded = (data.size() + 2879) / 2880 * 2880;
        data = data.leftJustified(padded, '\0');
        QSaveFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(header + data) > 0 && f.commit();
    }
    std::optional<int> cameraStatus() const override { return 2; }
    std::optional<bool> coolerOn() const override { return true; }
    bool setCoolerOn(bool) override { return true; }
    std::optional<double> temperature() const override { return -10.0; }
    std::optional<double> coolerPower() const override { return 42.0; }
    std::optional<double> temperatureSetpoint() const override { return -10.0; }
    bool setTemperatureSetpoint(double) override { return true; }

private:
    bool m_linked = false, m_exposing = false;
    int m_bin = 1;
    int m_width = W, m_height = H;
    std::array<int, 4> m_frame{0, 0, W, H};
    qint64 m_readyMs = 0;
    QElapsedTimer m_clock;
};

} // namespace qor::test
