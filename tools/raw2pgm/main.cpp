// qor_raw2pgm <raw file> <pgm file>
//
// Writes the sensor values of a camera raw file, undemosaiced and unscaled, as a 16-bit
// binary PGM (maxval 65535, big-endian, top row first): the visible area of the Bayer
// mosaic, as the document mode of the usual raw converters writes it. Sensors without a
// mosaic give the mean of their channels. The PGM is written beside its final name and
// renamed over it. Exit codes: 0 written, 1 wrong arguments, 3 the raw file cannot be read
// or decoded, 4 the PGM cannot be written.
#include "vur/atomicfile.h"
#include "vur/regularfile.h"

#include <libraw/libraw.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

bool writePgm(const std::string &path, const std::vector<unsigned short> &values, int width, int height)
{
    // Through the program's one writer: a temporary file beside the PGM, renamed over it; a
    // converter killed at its time-out leaves a temporary the program's next write removes.
    // The program's work picture, read at once and remade from the raw file: never flushed.
    vur::files::AtomicFile file(vur::files::Durability::Scratch);
    if (!file.Open(path))
        return false;
    char header[64];
    const int n = std::snprintf(header, sizeof header, "P5\n%d %d\n65535\n", width, height);
    bool ok = n > 0 && file.Write(header, std::size_t(n));
    std::vector<unsigned char> row(std::size_t(width) * 2);
    for (int y = 0; ok && y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const unsigned short v = values[std::size_t(y) * std::size_t(width) + std::size_t(x)];
            row[2 * std::size_t(x)] = static_cast<unsigned char>(v >> 8);
            row[2 * std::size_t(x) + 1] = static_cast<unsigned char>(v & 0xff);
        }
        ok = file.Write(row.data(), row.size());
    }
    return ok && file.Commit();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: qor_raw2pgm <raw file> <pgm file>\n");
        return 1;
    }
    auto raw = std::make_unique<LibRaw>();
    // A regular file only: a FIFO would hold the open until a writer comes.
    if (!vur::files::IsRegular(argv[1]) || raw->open_file(argv[1]) != LIBRAW_SUCCESS || raw->unpack() != LIBRAW_SUCCESS) {
        std::fprintf(stderr, "qor_raw2pgm: cannot decode %s\n", argv[1]);
        return 3;
    }
    const libraw_rawdata_t &data = raw->imgdata.rawdata;
    const libraw_image_sizes_t &s = raw->imgdata.sizes;
    const int width = s.width;
    const int height = s.height;
    if (width <= 0 || height <= 0 || s.left_margin + width > s.raw_width || s.top_margin + height > s.raw_height) {
        std::fprintf(stderr, "qor_raw2pgm: no image in %s\n", argv[1]);
        return 3;
    }
    std::vector<unsigned short> values(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::size_t rx = std::size_t(s.left_margin + x);
            const std::size_t ry = std::size_t(s.top_margin + y);
            unsigned v = 0;
            if (data.raw_image) {
                v = data.raw_image[ry * (s.raw_pitch / 2) + rx];
            } else if (data.color4_image) {
                const unsigned short *p = data.color4_image[ry * (s.raw_pitch / 8) + rx];
                v = (unsigned(p[0]) + p[1] + p[2] + p[3]) / 4;
            } else if (data.color3_image) {
                const unsigned short *p = data.color3_image[ry * (s.raw_pitch / 6) + rx];
                v = (unsigned(p[0]) + p[1] + p[2]) / 3;
            } else {
                std::fprintf(stderr, "qor_raw2pgm: unsupported sensor data in %s\n", argv[1]);
                return 3;
            }
            values[std::size_t(y) * std::size_t(width) + std::size_t(x)] = static_cast<unsigned short>(v);
        }
    }
    if (!writePgm(argv[2], values, width, height)) {
        std::fprintf(stderr, "qor_raw2pgm: cannot write %s\n", argv[2]);
        return 4;
    }
    return 0;
}
