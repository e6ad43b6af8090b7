#pragma once
// Colour, sound, curve and hex helpers of the drawing and device code.
//
// Colours are 32-bit values with red in the low byte, green in the second, blue in the
// third and the top byte 0.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

class QProcess;

namespace qor::core {

// red = colour & 255, green = (colour >> 8) & 255, blue = colour / 65536.
// A colour above 0xFFFFFF is outside the domain (its blue is the third byte).
void SplitRgb(std::uint32_t colour, std::uint8_t &red, std::uint8_t &green, std::uint8_t &blue);

// Black (`black`, the black of the colour constants) when the luminance
// 0.2125 R + 0.7154 G + 0.0721 B (ITU-R BT.709 weights, single precision) is above 128,
// else white.
std::uint32_t ContrastingColour(std::uint32_t colour, std::uint32_t black = 0);

// Where notification sounds go. The program plays a file without waiting for its end;
// stop() ends the sound being played.
class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    virtual void play(const QString &file) = 0;
    virtual void stop() = 0;
    // False when nothing can be heard through this output (no player on this computer).
    virtual bool available() const { return true; }
};

// Plays through the first desktop sound player found on PATH (paplay, pw-play, aplay), as
// a separate process started with an argument vector. A file asked for while another plays
// waits for that one's end, so every sound is heard whole however long its player takes to
// start; stop() ends the sound under way and forgets those waiting. Without a player it stays
// silent (available() says so).
class ProcessSoundOutput : public SoundOutput {
public:
    ProcessSoundOutput();
    ~ProcessSoundOutput() override;
    void play(const QString &file) override;
    void stop() override;
    bool available() const override;

private:
    void startNext();
    static QStringList playerCommand(const QString &file);

    std::unique_ptr<QProcess> m_process;
    QStringList m_waiting;
};

// Mode 1 plays circles.wav of the program folder without waiting (nothing at all when the
// file is missing: no default sound); any other mode stops the sound being played.
void PlaySound(std::int16_t mode, const QString &programFolder, SoundOutput &output);

// The point at t of the cubic Bezier curve from (x0, y0) to (x3, y3) with the control
// points (x1, y1) and (x2, y2). Note the order: end points first. Returns true.
bool BezierPoint(float x0, float y0, float x3, float y3, float x1, float y1, float x2, float y2,
                 float t, float &x, float &y);

// Control points of the segment P1 to P2 of a series P0, P1, P2, P3 with smoothing factor k:
// M = (P1 + P2) / 2; C1 = (P1 + k/2 (P1 - P0) + M) / 2; C2 = (P2 + k/2 (P2 - P3) + M) / 2.
// Returns true.
bool BezierControlPoints(float x0, float y0, float x1, float y1, float x2, float y2, float x3,
                         float y3, float &c1x, float &c1y, float &c2x, float &c2y, float k);

// Upper-case hex of a whole number 0..2^48-1: the high part (x / 2^24, no leading zeros)
// followed by the low 24 bits as exactly six digits. 16777216 gives "1000000".
// Values outside the domain are clamped into it.
QString DoubleToHex12(double x);

} // namespace qor::core
