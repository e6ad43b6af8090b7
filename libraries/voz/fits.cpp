// FITS files through CFITSIO: conversion to 16 bits, header dump, encoding, 16-bit copy and
// keyword update. Headers are read by CFITSIO opened on the file once it is known to be a
// regular file (OpenFitsDiskFile); the data of the primary image are then read directly (big-endian, in 1 MB blocks), after checking that
// they lie inside the file.
#include "voz/fileio.h"
#include "voz/headers.h"
#include "voz/fitsopen.h"
#include "voz/voz.h"
#include "vur/atomicfile.h"
#include "vur/regularfile.h"

#include <fitsio.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <new>
#include <string>
#include <unistd.h>

namespace voz {

// On 0 the caller owns the handle and must close it; on failure *f is null. OpenRegular comes
// first, so a FIFO or a device is refused before CFITSIO opens anything.
int OpenFitsDiskFile(fitsfile **f, const std::string &path, int mode)
{
    *f = nullptr;
    if (path.empty())
        return FILE_NOT_OPENED;
    const int fd = vur::files::OpenRegular(path);
    if (fd < 0)
        return FILE_NOT_OPENED;
    // Opening /proc/self/fd/N reopens the file the descriptor holds; without /proc, the path.
    const std::string held = "/proc/self/fd/" + std::to_string(fd);
    // With /proc, CFITSIO gets the very file that was checked, even if path is renamed meanwhile.
    // The descriptor must stay open until then, since its /proc entry goes with it.
    const std::string &name = ::access(held.c_str(), F_OK) == 0 ? held : path;
    int status = 0;
    fits_open_diskfile(f, name.c_str(), mode, &status);
    ::close(fd);
    if (status && *f) {
        int ignored = 0;
        fits_close_file(*f, &ignored);
        *f = nullptr;
    }
    // A status of 0 without a handle still counts as a failure, so callers can test the result
    // alone.
    return status ? status : (*f ? 0 : FILE_NOT_OPENED);
}

namespace {

// A multiple of 8, so a block holds a whole number of values at each width bytesPerValue gives.
constexpr std::size_t kBlockBytes = 1 << 20;

// 0 marks a type that cannot be decoded: readUnsigned turns it into BAD_BITPIX, FitsConv into -2.
int bytesPerValue(int bitpix)
{
    switch (bitpix) {
    case 8: return 1;
    case 16: return 2;
    case 32: return 4;
    case 64: return 8;
    case -32: return 4;
    case -64: return 8;
    default: return 0;
    }
}

// The size the primary image's header declares and where its data begin; 0 or a CFITSIO
// status (BAD_DIMEN for fewer than two axes).
int readDeclared(fitsfile *f, int &bitpix, long (&naxes)[3], LONGLONG &dataStart)
{
    int status = 0, naxis = 0;
    // At most three axis lengths are fetched. An image with more axes still passes, because just
    // its first plane is read.
    fits_get_img_param(f, 3, &bitpix, &naxis, naxes, &status);
    if (status == 0 && naxis < 2)
        status = BAD_DIMEN;
    LONGLONG headStart = 0, dataEnd = 0;
    if (status == 0)
        fits_get_hduaddrll(f, &headStart, &dataStart, &dataEnd, &status);
    return status;
}

// The bytes the first plane's data take, and the bytes the file gives them.
void dataLength(const std::string &path, int bitpix, std::int64_t width, std::int64_t height, LONGLONG dataStart,
                PictureHeader &h)
{
    const detail::ReadFile file(path);
    // A file that cannot be opened has size -1, and the data may be declared to start past the
    // end; both give 0 instead of a negative length.
    h.dataBytes = std::max<std::int64_t>(0, file.size() - dataStart);
    // For 100 x 50 pixels at BITPIX 16 this is 100 * 50 * 2 = 10000 bytes. Callers check the size
    // against the bound first, which keeps the product small.
    h.leastDataBytes = width * height * bytesPerValue(bitpix);
}

} // namespace

namespace detail {

// True once the header can be read, even for a size beyond the bound, so the caller can still see
// what was declared. The byte counts are filled in just for an accepted size.
bool FitsHeader(const std::string &path, PictureHeader &header)
{
    fitsfile *f = nullptr;
    if (OpenFitsDiskFile(&f, path, READONLY))
        return false;
    int bitpix = 0;
    long naxes[3] = {0, 0, 0};
    LONGLONG dataStart = 0;
    const int status = readDeclared(f, bitpix, naxes, dataStart);
    int closeStatus = 0;
    // Closed before status is looked at, so the handle is released on the failure path too.
    fits_close_file(f, &closeStatus);
    if (status)
        return false;
    header.format = PictureFormat::Fits;
    header.width = naxes[0];
    header.height = naxes[1];
    if (CheckImageSize(header.width, header.height) == ImageSize::Accepted)
        dataLength(path, bitpix, naxes[0], naxes[1], dataStart, header);
    return true;
}

} // namespace detail

namespace {

// What the pixel readers need once the CFITSIO handle is closed. bitpix is positive for integers
// and negative for floating point, dataStart is the byte offset of the first pixel, and blank
// counts only when hasBlank is set.
struct FitsLayout {
    int bitpix = 0;
    int width = 0;
    int height = 0;
    double bzero = 0.0;
    double bscale = 1.0;
    bool hasBlank = false;
    long long blank = 0;
    long long dataStart = 0;
};

// Header of the primary image; 0 or a CFITSIO status (beyond the bound BAD_DIMEN or
// MEMORY_ALLOCATION).
int readLayout(const std::string &path, FitsLayout &l)
{
    if (path.empty())
        return FILE_NOT_OPENED;
    fitsfile *f = nullptr;
    int status = OpenFitsDiskFile(&f, path, READONLY);
    if (status)
        return status;
    long naxes[3] = {0, 0, 0};
    LONGLONG dataStart = 0;
    status = readDeclared(f, l.bitpix, naxes, dataStart);
    l.dataStart = dataStart;
    if (status == 0) {
        // Beyond the bound, the image is not one the program can hold: a side beyond the
        // records' 16 bits is a bad dimension, too many pixels in all too much memory.
        const ImageSize size = CheckImageSize(naxes[0], naxes[1]);
        if (size == ImageSize::Empty || (size == ImageSize::TooLarge && (naxes[0] > kMaxSide || naxes[1] > kMaxSide)))
            status = BAD_DIMEN;
        else if (size == ImageSize::TooLarge)
            status = MEMORY_ALLOCATION;
    }
    if (status == 0) {
        // Narrowing to int loses nothing here: a size beyond the bound has already set status.
        l.width = int(naxes[0]);
        l.height = int(naxes[1]);
    }
    if (status == 0) {
        // The scaling keywords are optional, so they get a status of their own: a missing one
        // leaves its default and does not fail the read.
        int s = 0;
        if (fits_read_key_dbl(f, "BZERO", &l.bzero, nullptr, &s))
            l.bzero = 0.0;
        s = 0;
        if (fits_read_key_dbl(f, "BSCALE", &l.bscale, nullptr, &s) || !std::isfinite(l.bscale))
            l.bscale = 1.0;
        if (!std::isfinite(l.bzero))
            l.bzero = 0.0;
        s = 0;
        // BLANK is a raw integer value and is ignored for floating-point data, where NaN marks an
        // undefined pixel.
        if (l.bitpix > 0 && fits_read_key_lnglng(f, "BLANK", &l.blank, nullptr, &s) == 0)
            l.hasBlank = true;
    }
    int closeStatus = 0;
    fits_close_file(f, &closeStatus);
    return status;
}

// END_OF_FILE when the file holds less than the first plane's data (a copy cut short, a header
// that declares more than its bytes hold), else 0: looked at before any memory is taken for
// the pixels.
int dataInFile(const std::string &path, const FitsLayout &l)
{
    // Uses the same dataLength as FitsHeader, so both judge a short file by the same count.
    PictureHeader h;
    h.format = PictureFormat::Fits;
    dataLength(path, l.bitpix, l.width, l.height, l.dataStart, h);
    return h.whole() ? 0 : END_OF_FILE;
}

// The physical value of raw value i of a block (NaN for BLANK).
struct Decoder {
    // Held by reference, so the layout must outlive the decoder.
    const FitsLayout &l;
    double operator()(const unsigned char *p) const
    {
        long long raw = 0;
        switch (l.bitpix) {
        case 8: raw = p[0]; break;
        // The bytes are joined unsigned and then taken as signed: FF FE gives 65534, then -2. The
        // 8-bit case stays unsigned, as FITS defines it.
        case 16: raw = std::int16_t(std::uint16_t((p[0] << 8) | p[1])); break;
        case 32: raw = std::int32_t((std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3]); break;
        case 64: {
            std::uint64_t u = 0;
            for (int k = 0; k < 8; ++k)
                u = (u << 8) | p[k];
            raw = static_cast<long long>(u);
            break;
        }
        case -32: {
            const std::uint32_t u = (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
            float f;
            std::memcpy(&f, &u, 4);
            // Floating-point values leave before the BLANK test; a NaN in the file stays NaN.
            return l.bzero + l.bscale * double(f);
        }
        // This is BITPIX -64: readUnsigned turns away types of unknown width before it makes a
        // Decoder.
        default: {
            std::uint64_t u = 0;
            for (int k = 0; k < 8; ++k)
                u = (u << 8) | p[k];
            double d;
            std::memcpy(&d, &u, 8);
            return l.bzero + l.bscale * d;
        }
        }
        if (l.hasBlank && raw == l.blank)
            return std::numeric_limits<double>::quiet_NaN();
        return l.bzero + l.bscale * double(raw);
    }
};

// Reads the first plane and hands the unsigned values to sink(u, first index, count) block by
// block. 0 or a CFITSIO status.
template <typename Sink>
int readUnsigned(const std::string &path, const FitsLayout &l, Sink &&sink)
{
    const int bpv = bytesPerValue(l.bitpix);
    if (bpv == 0)
        return BAD_BITPIX;
    detail::ReadFile file(path);
    if (!file.open())
        return FILE_NOT_OPENED;
    const std::size_t n = std::size_t(l.width) * std::size_t(l.height);
    // Checked again on the descriptor the pixels will come from, as the file may have changed
    // since dataInFile opened it.
    if (l.dataStart < 0 || l.dataStart + std::int64_t(n) * bpv > file.size())
        return END_OF_FILE;
    std::vector<unsigned char> block;
    std::vector<std::uint16_t> out;
    try {
        block.resize(kBlockBytes);
        out.resize(kBlockBytes / std::size_t(bpv));
    } catch (const std::bad_alloc &) {
        return MEMORY_ALLOCATION;
    }
    // At 16 bits a block holds 1048576 / 2 = 524288 values, so 1000000 pixels are handled as
    // 524288 and then 475712.
    const std::size_t perBlock = kBlockBytes / std::size_t(bpv);
    // Each run goes over the whole plane and refills the same block, so body must finish with the
    // bytes before it returns.
    auto forEachBlock = [&](auto &&body) {
        for (std::size_t first = 0; first < n; first += perBlock) {
            const std::size_t count = std::min(perBlock, n - first);
            if (!detail::ReadAt(file.fd(), block.data(), count * std::size_t(bpv),
                                l.dataStart + std::int64_t(first) * bpv))
                return false;
            body(first, count);
        }
        return true;
    };

    // Unsigned 16-bit data as the standard writes them: u is the raw value plus 32768.
    if (l.bitpix == 16 && l.bscale == 1.0 && l.bzero == 32768.0) {
        const bool ok = forEachBlock([&](std::size_t first, std::size_t count) {
            const unsigned char *p = block.data();
            for (std::size_t i = 0; i < count; ++i) {
                const std::uint16_t raw = std::uint16_t((p[2 * i] << 8) | p[2 * i + 1]);
                out[i] = std::uint16_t(raw ^ 0x8000u);
            }
            // BLANK is a raw value, so the flip is undone for the comparison; an undefined pixel
            // becomes 0.
            if (l.hasBlank)
                for (std::size_t i = 0; i < count; ++i)
                    if (std::int16_t(out[i] ^ 0x8000u) == l.blank)
                        out[i] = 0;
            sink(out.data(), first, count);
        });
        return ok ? 0 : READ_ERROR;
    }

    // The general path reads the plane twice, first for lo, hi and direct, then to convert, so the
    // raw plane is not held in memory.
    const Decoder decode{l};
    // Whether every value is an integer within 0..65535, and the range of the finite values.
    bool direct = true;
    double lo = std::numeric_limits<double>::infinity();
    double hi = -lo;
    // An integer raw value with integer scale and zero stays an integer, which spares the floor
    // test on each value.
    const bool integerType = l.bitpix > 0 && l.bscale == std::floor(l.bscale) && l.bzero == std::floor(l.bzero);
    // Plain 8-bit data lie within 0..255 by their type, so the first pass is skipped and the
    // values are kept unstretched.
    if (l.bitpix == 8 && l.bscale == 1.0 && l.bzero == 0.0 && !l.hasBlank) {
        lo = 0;
        hi = 255;
    } else {
        const bool ok = forEachBlock([&](std::size_t, std::size_t count) {
            for (std::size_t i = 0; i < count; ++i) {
                const double v = decode(block.data() + i * std::size_t(bpv));
                // One undefined value is enough to clear direct, and the others are then stretched
                // over 0..65535. It is kept out of lo and hi, which it would spoil.
                if (!std::isfinite(v)) {
                    direct = false;
                    continue;
                }
                lo = std::min(lo, v);
                hi = std::max(hi, v);
                if (!integerType && v != std::floor(v))
                    direct = false;
            }
        });
        if (!ok)
            return READ_ERROR;
        // A single value below 0 or above 65535 makes the whole plane stretched.
        if (!(lo >= 0 && hi <= 65535))
            direct = false;
    }
    // (v - lo) x 65535 / (hi - lo) in this order: a precomputed factor rounds the halves of
    // some values the other way.
    const double range = hi > lo ? hi - lo : 0.0;
    const bool ok = forEachBlock([&](std::size_t first, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            const double v = decode(block.data() + i * std::size_t(bpv));
            if (!std::isfinite(v))
                out[i] = 0;
            else if (direct)
                out[i] = std::uint16_t(v);
            else
                out[i] = range > 0 ? std::uint16_t(std::clamp(std::lround((v - lo) * 65535.0 / range), 0L, 65535L))
                                   : 0;
        }
        sink(out.data(), first, count);
    });
    return ok ? 0 : READ_ERROR;
}

// Turns the image about its centre by angle (radians, counter-clockwise with row 0 at the
// bottom), nearest pixel, keeping its size.
template <typename T>
void rotate(std::vector<T> &pixels, int width, int height, double angle)
{
    // The old values are still looked up while pixels is being overwritten, hence the copy.
    const std::vector<T> source = pixels;
    const double c = std::cos(angle), s = std::sin(angle);
    const double cx = (width - 1) / 2.0, cy = (height - 1) / 2.0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double dx = x - cx, dy = y - cy;
            // Works back from the target pixel to its source, so rounding leaves no holes. In a 3
            // x 3 image given a quarter turn, target (1, 2) has dx = 0 and dy = 1 and takes source
            // (2, 1): the right-hand pixel moves to the top row. A source outside the image gives
            // 0.
            const long sx = std::lround(cx + c * dx + s * dy);
            const long sy = std::lround(cy - s * dx + c * dy);
            T v = 0;
            if (sx >= 0 && sx < width && sy >= 0 && sy < height)
                v = source[std::size_t(sy) * std::size_t(width) + std::size_t(sx)];
            pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] = v;
        }
}

// Copies the regular file `from` into the writer's temporary file.
bool copyInto(const std::string &from, vur::files::AtomicFile &to)
{
    detail::ReadFile in(from);
    if (!in.open())
        return false;
    std::vector<char> block(kBlockBytes);
    bool ok = true;
    // The last block is cut to what remains: 1500000 bytes go as 1048576 and 451424. An empty file
    // copies nothing and succeeds.
    for (std::int64_t offset = 0; ok && offset < in.size(); offset += std::int64_t(block.size())) {
        const std::size_t n = std::size_t(std::min<std::int64_t>(std::int64_t(block.size()), in.size() - offset));
        ok = detail::ReadAt(in.fd(), block.data(), n, offset) && to.Write(block.data(), n);
    }
    return ok;
}

// Picks the cards FitsConv must not copy. The new image has its own type, axes and scaling, and an
// old BSCALE or BLANK would misdescribe values already converted. At least 8 bytes of card must be
// readable.
bool structuralKeyword(const char *card)
{
    static const char *const names[] = {"SIMPLE", "BITPIX", "NAXIS", "EXTEND", "BZERO", "BSCALE", "BLANK", "END", "PCOUNT", "GCOUNT"};
    char key[9] = {0};
    std::memcpy(key, card, 8);
    // Keyword names are padded with blanks to 8 characters; the padding is cut so that strcmp can
    // match.
    for (int i = 7; i >= 0 && key[i] == ' '; --i)
        key[i] = 0;
    for (const char *n : names)
        if (std::strcmp(key, n) == 0)
            return true;
    // The prefix catches the numbered axis cards, such as NAXIS1 and NAXIS2.
    return std::strncmp(key, "NAXIS", 5) == 0;
}

} // namespace

// Returns 0 or a CFITSIO status. info is filled in at the end and so is unchanged on failure,
// while pixels may already be resized or partly written. info.FileName is left to the caller.
int ReadFitsPixels(const std::string &fitsPath, double rotation, PixelImageInfo &info,
                   std::vector<std::int16_t> &pixels)
{
    FitsLayout l;
    if (const int status = readLayout(fitsPath, l))
        return status;
    if (const int status = dataInFile(fitsPath, l))
        return status;
    try {
        pixels.resize(std::size_t(l.width) * std::size_t(l.height));
    } catch (const std::bad_alloc &) {
        return MEMORY_ALLOCATION;
    }
    std::int16_t *out = pixels.data();
    const int status = readUnsigned(fitsPath, l, [out](const std::uint16_t *u, std::size_t first, std::size_t n) {
        // Halving fits the unsigned range into a signed pixel: 65535 becomes 32767 and 40000
        // becomes 20000. The lowest bit is lost.
        for (std::size_t i = 0; i < n; ++i)
            out[first + i] = std::int16_t(u[i] >> 1);
    });
    if (status)
        return status;
    // An infinite or NaN angle is treated as no rotation.
    if (rotation != 0.0 && std::isfinite(rotation))
        rotate(pixels, l.width, l.height, rotation);
    info.Width = std::int16_t(l.width);
    info.Height = std::int16_t(l.height);
    info.LowThreshold = 0;
    info.HighThreshold = 0;
    return 0;
}

// The two unnamed integers have no effect. The target path travels to writepic in info.FileName,
// and a failure there is reported as WRITE_ERROR whatever its cause.
int Fits2pic(const std::string &fitsPath, const std::string &picPath, double rotation, int, int, Durability durability)
{
    PixelImageInfo info;
    std::vector<std::int16_t> pixels;
    if (const int status = ReadFitsPixels(fitsPath, rotation, info, pixels))
        return status;
    info.FileName = picPath;
    return writepic(info, pixels.data(), durability) == kOk ? 0 : WRITE_ERROR;
}

// The text is built in memory and the FITS file closed before anything is written, so a read error
// leaves textPath untouched.
int FitsInfo(const std::string &fitsPath, const std::string &textPath, Durability durability)
{
    if (fitsPath.empty())
        return FILE_NOT_OPENED;
    fitsfile *f = nullptr;
    int status = OpenFitsDiskFile(&f, fitsPath, READONLY);
    if (status)
        return status;
    int keys = 0, more = 0;
    std::string text;
    if (fits_get_hdrspace(f, &keys, &more, &status) == 0) {
        char card[FLEN_CARD];
        for (int i = 1; i <= keys && status == 0; ++i) {
            if (fits_read_record(f, i, card, &status))
                break;
            std::string line(card);
            // CFITSIO returns cards without their trailing blanks; padding restores the 80
            // columns.
            line.resize(80, ' ');
            text += line;
            text += '\n';
        }
        // fits_get_hdrspace does not count the END card, so its line is added here.
        std::string end = "END";
        end.resize(80, ' ');
        text += end;
        text += '\n';
    }
    int closeStatus = 0;
    fits_close_file(f, &closeStatus);
    if (status)
        return status;
    const bool ok = detail::WriteAtomically(textPath, durability,
                                            [&](int fd) { return detail::WriteAll(fd, text.data(), text.size()); });
    return ok ? 0 : WRITE_ERROR;
}

// Gives a code from 1 to 5 for the stored type, or -1. A 64-bit integer image, or one without
// axes, gives -1 while status stays 0, so callers must look at the result too.
int FitsBitPix(const std::string &fitsPath, int &status)
{
    status = 0;
    if (fitsPath.empty()) {
        status = FILE_NOT_OPENED;
        return -1;
    }
    fitsfile *f = nullptr;
    if ((status = OpenFitsDiskFile(&f, fitsPath, READONLY)))
        return -1;
    int bitpix = 0, naxis = 0;
    fits_get_img_type(f, &bitpix, &status);
    // CFITSIO calls do nothing once status is set, so the first error survives until the check
    // after the close.
    fits_get_img_dim(f, &naxis, &status);
    int closeStatus = 0;
    fits_close_file(f, &closeStatus);
    if (status || naxis < 1)
        return -1;
    switch (bitpix) {
    case 8: return 1;
    case 16: return 2;
    case 32: return 3;
    case -32: return 4;
    case -64: return 5;
    default: return -1;
    }
}

// Returns 0 when the file is written, -1 for a source already at BITPIX 16 and -2 for a type it
// does not convert, both with status 0; otherwise the error, which status holds too. The pixels
// are converted by readUnsigned, so they may be stretched.
int FitsConv(const std::string &fitsPath, const std::string &outputPath, int &status, Durability durability)
{
    status = 0;
    FitsLayout l;
    if ((status = readLayout(fitsPath, l)))
        return status;
    if (l.bitpix == 16)
        return -1;
    if (bytesPerValue(l.bitpix) == 0 || l.bitpix == 64)
        return -2;
    if ((status = dataInFile(fitsPath, l)))
        return status;
    std::vector<std::uint16_t> values;
    try {
        values.resize(std::size_t(l.width) * std::size_t(l.height));
    } catch (const std::bad_alloc &) {
        return status = MEMORY_ALLOCATION;
    }
    if ((status = readUnsigned(fitsPath, l, [&values](const std::uint16_t *u, std::size_t first, std::size_t n) {
             std::copy(u, u + n, values.begin() + std::ptrdiff_t(first));
         })))
        return status;
    std::string target = outputPath;
    // A leading '!' is CFITSIO's mark for overwriting. The target is not opened by CFITSIO here,
    // so the mark must not stay in the name.
    if (!target.empty() && target[0] == '!')
        target.erase(0, 1);
    if (target.empty())
        return status = FILE_NOT_CREATED;

    // Made in memory, then written through the one writer (a temporary file renamed over
    // the target).
    std::size_t bufferSize = 2880 * 16;
    // Taken from malloc because CFITSIO enlarges it with realloc. That may move it, so its address
    // is passed and the final pointer is the one freed at the end.
    void *buffer = std::malloc(bufferSize);
    if (!buffer)
        return status = MEMORY_ALLOCATION;
    fitsfile *in = nullptr, *out = nullptr;
    status = OpenFitsDiskFile(&in, fitsPath, READONLY);
    // A failed step leaves status set and the CFITSIO calls after it do nothing, so no check is
    // needed between them.
    fits_create_memfile(&out, &buffer, &bufferSize, 2880 * 64, std::realloc, &status);
    long naxes[2] = {l.width, l.height};
    // USHORT_IMG means BITPIX 16 with BZERO 32768, the form readUnsigned has a shortcut for.
    fits_create_img(out, USHORT_IMG, 2, naxes, &status);
    int keys = 0, more = 0;
    fits_get_hdrspace(in, &keys, &more, &status);
    char card[FLEN_CARD];
    for (int i = 1; i <= keys && status == 0; ++i) {
        fits_read_record(in, i, card, &status);
        if (status == 0 && !structuralKeyword(card))
            fits_write_record(out, card, &status);
    }
    fits_write_img(out, TUSHORT, 1, LONGLONG(values.size()), values.data(), &status);
    // The file's length: the end of its (only) data unit, padding included.
    LONGLONG headStart = 0, dataStart = 0, dataEnd = 0;
    fits_flush_file(out, &status);
    // For 100 x 50 pixels the data take 10000 bytes, padded to four blocks of 2880, or 11520;
    // after a header of one block, dataEnd is 14400.
    fits_get_hduaddrll(out, &headStart, &dataStart, &dataEnd, &status);
    int s = 0;
    if (in)
        fits_close_file(in, &s);
    // The input's close error is dropped, as its cards are already copied; the output's close
    // error counts.
    s = 0;
    if (out)
        fits_close_file(out, &s);
    if (status == 0 && s)
        status = s;
    // bufferSize is the memory allocated, not the file's length; the test keeps the write below
    // inside the buffer.
    if (status == 0 && (dataEnd <= 0 || std::size_t(dataEnd) > bufferSize))
        status = FILE_NOT_CREATED;
    if (status == 0) {
        vur::files::AtomicFile file(durability);
        if (!file.Open(target) || !file.Write(buffer, std::size_t(dataEnd)) || !file.Commit())
            status = FILE_NOT_CREATED;
    }
    std::free(buffer);
    return status;
}

// Form for a single card; the unnamed string and the two unnamed integers have no effect.
int FitsUpdateHeader(const std::string &fitsPath, const std::string &keyword, const std::string &, double number,
                     int decimals, int, int, const std::string &comment)
{
    return FitsUpdateNumericCards(fitsPath, {{keyword, number, decimals, comment}});
}

// The names are all checked before the copy is made, so one bad name changes nothing. The cards go
// into one copy and appear together at the rename.
int FitsUpdateNumericCards(const std::string &fitsPath, const std::vector<FitsNumericCard> &cards)
{
    if (fitsPath.empty())
        return BAD_KEYCHAR;
    for (const FitsNumericCard &c : cards)
        if (c.keyword.empty() || c.keyword.size() > 8)
            return BAD_KEYCHAR;
    // A copy through the one writer, updated in place by name, then renamed over the file:
    // the user's picture, flushed before.
    vur::files::AtomicFile file(Durability::Kept);
    if (!file.Open(fitsPath) || !copyInto(fitsPath, file))
        return FILE_NOT_CREATED;
    int status = 0;
    fitsfile *f = nullptr;
    fits_open_diskfile(&f, file.TemporaryPath().c_str(), READWRITE, &status);
    // A card already there is updated, a missing one is added. decimals is held to 0..15: 20
    // becomes 15 and -1 becomes 0.
    for (const FitsNumericCard &c : cards)
        fits_update_key_fixdbl(f, c.keyword.c_str(), c.number, std::clamp(c.decimals, 0, 15), c.comment.c_str(),
                               &status);
    // Closing writes CFITSIO's buffered header into the temporary file, so it must come before
    // Commit, and an error here prevents the rename.
    int s = 0;
    if (f)
        fits_close_file(f, &s);
    if (status == 0 && s)
        status = s;
    if (status == 0 && !file.Commit())
        status = FILE_NOT_CREATED;
    return status;
}

} // namespace voz

namespace voz {

// Takes the same steps as ReadFitsPixels but keeps all 16 bits and does not rotate. width and
// height are set only on success; pixels may have changed on failure.
int ReadFitsUnsignedPixels(const std::string &fitsPath, int &width, int &height, std::vector<std::uint16_t> &pixels)
{
    FitsLayout l;
    if (const int status = readLayout(fitsPath, l))
        return status;
    if (const int status = dataInFile(fitsPath, l))
        return status;
    try {
        pixels.resize(std::size_t(l.width) * std::size_t(l.height));
    } catch (const std::bad_alloc &) {
        return MEMORY_ALLOCATION;
    }
    std::uint16_t *out = pixels.data();
    const int status = readUnsigned(fitsPath, l, [out](const std::uint16_t *u, std::size_t first, std::size_t n) {
        std::copy(u, u + n, out + first);
    });
    if (status)
        return status;
    width = l.width;
    height = l.height;
    return 0;
}

} // namespace voz
