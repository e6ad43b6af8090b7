// JPEG images through libjpeg (libjpeg-turbo): the header, the pixels decoded straight into
// the caller's 32-bit picture, and the 24-bit BMP conversion. The file is read through a
// stream of a descriptor opened on the regular file only (never by name: a FIFO in the
// picture's place would hold its open).
//
// libjpeg reports a fatal error through its error_exit, which must not return: it jumps back
// to the call's setjmp. Between a setjmp and its longjmp only plain C data live in the frame,
// so no destructor is skipped.
#include "voz/voz.h"
#include "vur/regularfile.h"

#include <bit>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include <jpeglib.h>

namespace voz {

namespace {

// The libjpeg error manager of one call: a fatal error's text, then back to the setjmp.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char text[JMSG_LENGTH_MAX];
};

[[noreturn]] void errorExit(j_common_ptr cinfo)
{
    auto *e = reinterpret_cast<ErrorManager *>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, e->text);
    std::longjmp(e->jump, 1);
}

// Warnings (corrupt data, a file cut short) are no failure and are not printed.
void ignoreMessage(j_common_ptr) {}

// The JPEG file as a stdio stream, or none when it is missing or not a regular file.
class JpegFile {
public:
    explicit JpegFile(const std::string &path)
    {
        const int fd = path.empty() ? -1 : vur::files::OpenRegular(path);
        if (fd >= 0 && !(m_file = ::fdopen(fd, "rb")))
            ::close(fd);
    }
    ~JpegFile()
    {
        if (m_file)
            std::fclose(m_file);
    }
    JpegFile(const JpegFile &) = delete;
    JpegFile &operator=(const JpegFile &) = delete;
    std::FILE *get() const { return m_file; }

private:
    std::FILE *m_file = nullptr;
};

// 32-bit pixels 0xffRRGGBB as they lie in memory: B, G, R, X on a little-endian machine.
constexpr J_COLOR_SPACE kPixelOrder = std::endian::native == std::endian::little ? JCS_EXT_BGRX : JCS_EXT_XRGB;

// One decompression of the file, its state plain C data for the longjmp.
// The library's objects are made in readHeader, after its jump point is set: making them
// allocates, and an allocation that fails ends through errorExit.
struct Decompression {
    jpeg_decompress_struct cinfo{};
    ErrorManager error;
    std::FILE *file;
    bool created = false;

    explicit Decompression(std::FILE *f) : file(f)
    {
        cinfo.err = jpeg_std_error(&error.pub);
        error.pub.error_exit = errorExit;
        error.pub.output_message = ignoreMessage;
        error.text[0] = 0;
    }
    ~Decompression()
    {
        if (created)
            jpeg_destroy_decompress(&cinfo);
    }
    Decompression(const Decompression &) = delete;
    Decompression &operator=(const Decompression &) = delete;
};

int fail(JpegConversionInfo &jpeg, const char *text)
{
    jpeg.ErrorText = std::string(text).substr(0, 127);
    return kReadError;
}

// Reads the header; 0 with the size in `width` and `height` (as declared, also beyond the
// bound: a frame header gives it even when what follows is damaged), else 255 with ErrorText.
int readHeader(JpegConversionInfo &jpeg, Decompression &d, std::int64_t &width, std::int64_t &height)
{
    width = height = 0;
    if (setjmp(d.error.jump)) {
        width = d.cinfo.image_width;
        height = d.cinfo.image_height;
        return fail(jpeg, d.error.text);
    }
    // Destroying an object whose making failed part way is safe: its memory manager is
    // still null then (the record starts zeroed).
    d.created = true;
    jpeg_create_decompress(&d.cinfo);
    jpeg_stdio_src(&d.cinfo, d.file);
    jpeg_read_header(&d.cinfo, TRUE);
    width = d.cinfo.image_width;
    height = d.cinfo.image_height;
    return kOk;
}

int checkedSize(JpegConversionInfo &jpeg, std::int64_t width, std::int64_t height)
{
    switch (CheckImageSize(width, height)) {
    case ImageSize::Empty: return fail(jpeg, "empty JPEG image");
    case ImageSize::TooLarge: jpeg.ErrorText = "image too large"; return kNoMemory;
    case ImageSize::Accepted: break;
    }
    jpeg.Value1 = std::int16_t(width);
    jpeg.Value2 = std::int16_t(height);
    return kOk;
}

// Decodes the picture into `pixels`; 0, or 255 with ErrorText. `row` is the work row of a
// CMYK picture (4 bytes a pixel), sized by the caller.
int decode(JpegConversionInfo &jpeg, Decompression &d, std::uint32_t *pixels, std::ptrdiff_t stride,
           std::vector<unsigned char> &row)
{
    jpeg_decompress_struct &c = d.cinfo;
    const bool cmyk = c.jpeg_color_space == JCS_CMYK || c.jpeg_color_space == JCS_YCCK;
    c.out_color_space = cmyk ? JCS_CMYK : kPixelOrder;
    // The exact inverse DCT and smooth chroma upsampling.
    c.dct_method = JDCT_ISLOW;
    c.do_fancy_upsampling = TRUE;
    if (cmyk)
        row.resize(std::size_t(jpeg.Value1) * 4);
    if (setjmp(d.error.jump))
        return fail(jpeg, d.error.text);
    jpeg_start_decompress(&c);
    if (c.output_width != JDIMENSION(jpeg.Value1) || c.output_height != JDIMENSION(jpeg.Value2)) {
        jpeg_abort_decompress(&c);
        return fail(jpeg, "JPEG size changed");
    }
    auto *base = reinterpret_cast<unsigned char *>(pixels);
    while (c.output_scanline < c.output_height) {
        const std::ptrdiff_t y = std::ptrdiff_t(c.output_scanline);
        auto *out = reinterpret_cast<std::uint32_t *>(base + y * stride);
        JSAMPROW target = cmyk ? row.data() : reinterpret_cast<JSAMPROW>(out);
        jpeg_read_scanlines(&c, &target, 1);
        if (cmyk) {
            // Adobe writes the inks inverted: 255 is no ink. Each ink takes its share of the
            // black's complement, as the usual readers of such files do.
            for (JDIMENSION x = 0; x < c.output_width; ++x) {
                const unsigned char *p = row.data() + 4 * x;
                const unsigned k = p[3];
                out[x] = 0xff000000u | ((p[0] * k / 255) << 16) | ((p[1] * k / 255) << 8) | (p[2] * k / 255);
            }
        }
    }
    jpeg_finish_decompress(&c);
    return kOk;
}

} // namespace

int GetJpegImageInfo(JpegConversionInfo &jpeg)
{
    jpeg.ErrorText.clear();
    JpegFile file(jpeg.JpegPath);
    if (!file.get())
        return kEmpty;
    Decompression d(file.get());
    std::int64_t width = 0, height = 0;
    if (const int r = readHeader(jpeg, d, width, height); r != kOk)
        return r;
    if (const int r = checkedSize(jpeg, width, height); r != kOk)
        return r;
    // A file cut short, or whose frame declares more blocks than its scans can code, is refused
    // before the caller takes memory for its pixels.
    PictureHeader header;
    if (ReadPictureHeader(5, jpeg.JpegPath, header) && !header.whole())
        return fail(jpeg, header.endsInside ? "JPEG file cut short: it ends before its end-of-image marker"
                                            : "JPEG file cut short: its scans are shorter than its frame needs");
    return kOk;
}

int ReadJpegPixels(JpegConversionInfo &jpeg, std::uint32_t *pixels, std::ptrdiff_t stride)
{
    jpeg.ErrorText.clear();
    if (pixels == nullptr || jpeg.Value1 <= 0 || jpeg.Value2 <= 0)
        return fail(jpeg, "no picture to decode into");
    JpegFile file(jpeg.JpegPath);
    if (!file.get())
        return kEmpty;
    std::vector<unsigned char> row;
    Decompression d(file.get());
    std::int64_t width = 0, height = 0;
    if (const int r = readHeader(jpeg, d, width, height); r != kOk)
        return r;
    if (width != jpeg.Value1 || height != jpeg.Value2)
        return fail(jpeg, "JPEG size changed");
    return decode(jpeg, d, pixels, stride, row);
}

int ReadJpegImage(JpegConversionInfo &jpeg, Durability durability)
{
    if (const int r = GetJpegImageInfo(jpeg); r != kOk)
        return r;
    std::vector<std::uint32_t> pixels;
    try {
        pixels.resize(std::size_t(jpeg.Value1) * std::size_t(jpeg.Value2));
    } catch (const std::bad_alloc &) {
        jpeg.ErrorText = "not enough memory";
        return kNoMemory;
    }
    const std::ptrdiff_t stride = std::ptrdiff_t(jpeg.Value1) * 4;
    if (const int r = ReadJpegPixels(jpeg, pixels.data(), stride); r != kOk)
        return r;
    if (jpeg.BitmapPath.empty() ||
        WriteBmp24(jpeg.BitmapPath, pixels.data(), jpeg.Value1, jpeg.Value2, stride, durability) != kOk)
        return fail(jpeg, "cannot write the bitmap file");
    return kOk;
}

} // namespace voz
