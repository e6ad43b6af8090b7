#pragma once
// Small images the picture-window tests write: a 16-bit FITS with a sky, noise and a few
// Gaussian stars, PGM files, and the helpers around them.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <fitsio.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace qor::test::images {

struct Star {
    double x, y;  // 0-based column, row (row 0 at the bottom, FITS order)
    double sigma; // pixels
    double peak;  // above the sky
};

// Unsigned 16-bit values (written as BITPIX 16 with BZERO 32768): a sky of `sky`, a
// deterministic +-noise pattern and the stars.
inline std::vector<std::uint16_t> skyImage(int w, int h, double sky, const std::vector<Star> &stars, int noise = 20)
{
    std::vector<std::uint16_t> v(std::size_t(w) * std::size_t(h));
    std::uint32_t seed = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            seed = seed * 1664525u + 1013904223u;
            double z = sky + (int(seed >> 24) % (2 * noise + 1)) - noise;
            for (const Star &s : stars)
                z += s.peak * std::exp(-((x - s.x) * (x - s.x) + (y - s.y) * (y - s.y)) / (2 * s.sigma * s.sigma));
            v[std::size_t(y) * std::size_t(w) + std::size_t(x)] = std::uint16_t(std::lround(std::min(65535.0, z)));
        }
    return v;
}

// Writes the values as a FITS image of 32-bit floats (BITPIX -32); false when CFITSIO failed.
inline bool writeFitsFloat(const QString &path, int w, int h, const std::vector<float> &values)
{
    QFile::remove(path);
    fitsfile *f = nullptr;
    int status = 0;
    fits_create_diskfile(&f, QFile::encodeName(path).constData(), &status);
    long naxes[2] = {w, h};
    fits_create_img(f, FLOAT_IMG, 2, naxes, &status);
    fits_write_img(f, TFLOAT, 1, LONGLONG(values.size()), const_cast<float *>(values.data()), &status);
    fits_close_file(f, &status);
    return status == 0;
}

// Writes the values as a FITS image; false when CFITSIO failed.
inline bool writeFits16(const QString &path, int w, int h, const std::vector<std::uint16_t> &values,
                        const char *extraKey = nullptr, double extraValue = 0)
{
    QFile::remove(path);
    fitsfile *f = nullptr;
    int status = 0;
    const QByteArray p = QFile::encodeName(path);
    fits_create_diskfile(&f, p.constData(), &status);
    long naxes[2] = {w, h};
    fits_create_img(f, USHORT_IMG, 2, naxes, &status);
    if (extraKey)
        fits_write_key_fixdbl(f, extraKey, extraValue, 8, "test", &status);
    fits_write_img(f, TUSHORT, 1, LONGLONG(values.size()), const_cast<std::uint16_t *>(values.data()), &status);
    fits_close_file(f, &status);
    return status == 0;
}

// The same, with a DATE-OBS card (a quoted text) after the size.
inline bool writeDatedFits16(const QString &path, int w, int h, const std::vector<std::uint16_t> &values,
                             const char *dateObs)
{
    QFile::remove(path);
    fitsfile *f = nullptr;
    int status = 0;
    const QByteArray p = QFile::encodeName(path);
    fits_create_diskfile(&f, p.constData(), &status);
    long naxes[2] = {w, h};
    fits_create_img(f, USHORT_IMG, 2, naxes, &status);
    fits_write_key_str(f, "DATE-OBS", dateObs, "start of the exposure", &status);
    fits_write_img(f, TUSHORT, 1, LONGLONG(values.size()), const_cast<std::uint16_t *>(values.data()), &status);
    fits_close_file(f, &status);
    return status == 0;
}

// A binary 16-bit PGM, top row first.
inline QByteArray pgm16(int w, int h, const std::vector<std::uint16_t> &topFirst)
{
    QByteArray b = QByteArray("P5\n") + QByteArray::number(w) + ' ' + QByteArray::number(h) + "\n65535\n";
    for (std::uint16_t v : topFirst) {
        b.append(char(v >> 8));
        b.append(char(v & 0xff));
    }
    return b;
}

} // namespace qor::test::images
