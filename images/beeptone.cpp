/*
 * Builds a complete WAV file in memory: a 44-byte header, then the tones with silence between
 * them. The sizes are worked out first because the header states them ahead of the samples, so the
 * loops must append exactly as many samples as were counted. The numbers go through put16 and
 * put32, which give little-endian bytes on any machine.
 */
#include "images/beeptone.h"

#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace qor::images {

namespace {

void put16(QByteArray &b, std::uint16_t v)
{
    char raw[2];
    qToLittleEndian(v, raw);
    b.append(raw, 2);
}

void put32(QByteArray &b, std::uint32_t v)
{
    char raw[4];
    qToLittleEndian(v, raw);
    b.append(raw, 4);
}

} // namespace

QByteArray ToneWav(int hz, int ms, int count, int gapMs, int sampleRate)
{
    hz = std::max(1, hz);
    ms = std::clamp(ms, 0, 60000);
    count = std::clamp(count, 1, 10);
    gapMs = std::clamp(gapMs, 0, 60000);
    sampleRate = std::clamp(sampleRate, 8000, 96000);
    const std::int64_t toneSamples = std::int64_t(sampleRate) * ms / 1000;
    const std::int64_t gapSamples = std::int64_t(sampleRate) * gapMs / 1000;
    const std::int64_t samples = count * toneSamples + (count - 1) * gapSamples;
    // The limits above keep this in range: ten tones and nine gaps of at most 5,760,000 samples
    // make 218,880,000 bytes, which fits an int too.
    const std::uint32_t dataBytes = std::uint32_t(samples * 2);

    QByteArray b;
    b.reserve(int(44 + dataBytes));
    b.append("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36.
    put32(b, 36 + dataBytes);
    b.append("WAVE", 4);
    b.append("fmt ", 4);
    put32(b, 16);
    put16(b, 1); // PCM
    put16(b, 1); // mono
    put32(b, std::uint32_t(sampleRate));
    put32(b, std::uint32_t(sampleRate) * 2);
    put16(b, 2);
    put16(b, 16);
    b.append("data", 4);
    put32(b, dataBytes);

    // Half of full scale: loud enough to be heard across the observatory, never clipped.
    constexpr double kAmplitude = 16384.0;
    const std::int64_t ramp = std::max<std::int64_t>(1, sampleRate * 5 / 1000);
    for (int t = 0; t < count; ++t) {
        if (t > 0)
            for (std::int64_t i = 0; i < gapSamples; ++i)
                put16(b, 0);
        for (std::int64_t i = 0; i < toneSamples; ++i) {
            // The smallest of the three wins. At 22050 Hz the ramp is 110 samples, so sample 55 of
            // a long tone has half the amplitude; a tone shorter than two ramps never reaches the
            // full one.
            const double edge = std::min({1.0, double(i) / double(ramp), double(toneSamples - 1 - i) / double(ramp)});
            const double v = kAmplitude * edge * std::sin(2.0 * M_PI * hz * double(i) / sampleRate);
            put16(b, std::uint16_t(std::int16_t(std::lround(v))));
        }
    }
    return b;
}

} // namespace qor::images
