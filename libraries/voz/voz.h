#pragma once
// The image library: every pixel operation of the picture window. Plain C++ on CFITSIO,
// libjpeg, FreeImage and zlib, no Qt. Calls come from one thread at a time; nothing is kept between
// calls except what the caller holds (PixelCount, buffers).
//
// Conventions shared by every function here:
// - An image is Width x Height 16-bit signed pixels, x varying fastest, row 0 the bottom row
//   as displayed (FITS order). FITS and camera data are brought to unsigned 16 bits u and
//   stored as u / 2, so pixels of converted images lie in 0..32767.
// - Results are the numbers the callers test: 0 success unless a function says otherwise;
//   250 unsupported format, 251 empty or not found, 252 equal thresholds, 253 cannot write,
//   254 not enough memory (or an image beyond kMaxPixels), 255 cannot read.
// - Paths are taken literally (no CFITSIO extended syntax); files are written to a
//   temporary file in the same folder and renamed over the old one, through the computation
//   library's one writer. Every writer takes the class of its file (Durability): Kept for a
//   picture the user keeps (flushed to the disk before the rename), Scratch for the work
//   files the program remakes (the converted and rendered pictures, never flushed).
#include "vur/atomicfile.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace voz {

using vur::files::Durability;

inline constexpr int kOk = 0;
inline constexpr int kUnsupported = 250;
inline constexpr int kEmpty = 251;
inline constexpr int kEqualThresholds = 252;
inline constexpr int kWriteError = 253;
inline constexpr int kNoMemory = 254;
inline constexpr int kReadError = 255;

// ---- The size of a picture ----------------------------------------------------------------
// The one bound of every picture the program opens, whatever reads it (the picture window's
// kinds, the image analysis, the atlas, the chart's background images, the console's
// cameras): each side at most kMaxSide pixels (the 16-bit sizes of the records), and at most
// kMaxPixels pixels in all: 268 megapixels, above the largest camera sensors made (151
// megapixels in 2024) with room for a stitched field. The picture window holds such an image
// as 512 MB of 16-bit pixels, or as 1 GB of 32-bit colour for a JPEG.
inline constexpr std::int64_t kMaxPixels = std::int64_t(1) << 28;
inline constexpr int kMaxSide = 32767;

enum class ImageSize {
    Accepted, // within the bound
    Empty,    // no pixel (a side of 0 or less)
    TooLarge, // beyond the bound
};
constexpr ImageSize CheckImageSize(std::int64_t width, std::int64_t height)
{
    if (width <= 0 || height <= 0)
        return ImageSize::Empty;
    if (width > kMaxSide || height > kMaxSide || width * height > kMaxPixels)
        return ImageSize::TooLarge;
    return ImageSize::Accepted;
}

// The size the header of the image file at `path` declares, beyond the bound too, by image
// type code: 1 PIC, 2 GIF (its logical screen), 3 BMP, 4 FITS (its primary image), 5 JPEG,
// 6 PPM, 7 PGM. False when the file is missing, not a regular file, or holds no header of that
// kind.
bool DeclaredImageSize(int kind, const std::string &path, std::int64_t &width, std::int64_t &height);

// ---- What a picture file's header asks of the file ----------------------------------------
// A picture is decoded only when its file can hold what its header declares: a copy or a
// download cut short, or a header that declares a size its bytes cannot hold (a 690-byte JPEG
// saying 16000 x 16000), is refused from its header, before any memory is taken for its
// pixels. The pixels' data take exactly their bytes in the uncompressed kinds (PIC, BMP
// without compression, binary PGM and PPM, FITS); the compressed kinds take at least:
// - JPEG with Huffman coding: 2 bits for every 8 x 8 block of every component in a sequential
//   file (its DC code and its end-of-block code, a bit each at least), 1 bit in a progressive
//   one (its DC code in the first DC scan). Arithmetic coding codes a uniform block in a small
//   part of a bit: its length bounds nothing.
// - PNG and the compressed PIC's rows: deflate's best ratio, 1032:1 (a match of 258 bytes in
//   two bits), and zlib's 2-byte header and 4-byte check.
// - GIF: the LZW codes of its first image, 2730 pixels a byte at most (a 12-bit code gives at
//   most 4093 pixels), for the image and for the screen Qt's reader makes around it.
// - Text PGM and PPM: a digit a sample and a blank between two, every sample counted.
// - BMP with run-length rows: nothing (one code ends the picture).
// A file also ends after its own structure: a JPEG with its end-of-image marker, a GIF's first
// image with its block terminator, a PNG with its IEND chunk, a compressed PIC with its last row.

// Where a picture's bytes are read from: a file, or a block of memory.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // The length in bytes.
    virtual std::int64_t size() const = 0;
    // Reads exactly n bytes at offset; false past the end or on a failure.
    virtual bool read(std::int64_t offset, void *data, std::size_t n) = 0;
    // The whole source when it lies in memory, else null.
    virtual const unsigned char *memory() const { return nullptr; }
};

// A block of memory as a ByteSource (not copied: it outlives the source).
class MemoryBytes final : public ByteSource {
public:
    MemoryBytes(const void *data, std::size_t size);
    std::int64_t size() const override { return m_size; }
    bool read(std::int64_t offset, void *data, std::size_t n) override;
    const unsigned char *memory() const override { return m_data; }

private:
    const unsigned char *m_data;
    std::int64_t m_size;
};

enum class PictureFormat { Unknown, Pic, Gif, Bmp, Fits, Jpeg, Netpbm, Png };

struct PictureHeader {
    PictureFormat format = PictureFormat::Unknown; // Unknown when no header was read
    std::int64_t width = 0, height = 0;            // as declared (a GIF's screen), beyond the bound too
    std::int64_t dataBytes = 0;                    // the bytes the file gives the pixels' data
    std::int64_t leastDataBytes = 0;               // the least a whole file of that header gives them
    bool endsInside = false;                       // the file ends inside its own structure
    bool read() const { return format != PictureFormat::Unknown; }
    // No header read, or a file that holds what its header asks (a picture beyond the bound is
    // refused for its size before this is looked at).
    bool whole() const { return !read() || (!endsInside && dataBytes >= leastDataBytes); }
};

// The header of the picture file at `path` of type code `kind` (as DeclaredImageSize); false,
// the header left empty, when the file holds no header of that kind.
bool ReadPictureHeader(int kind, const std::string &path, PictureHeader &header);
// The header of a GIF, BMP, JPEG, PNG, PIC, PGM or PPM picture, its format from its content.
bool ReadPictureHeader(ByteSource &source, PictureHeader &header);

// The image-information record exchanged with every pixel operation.
struct PixelImageInfo {
    std::string FileName; // the file read or written (at most 128 characters are used)
    std::int16_t Width = 0;
    std::int16_t Height = 0;
    std::int16_t HighThreshold = 0;
    std::int16_t LowThreshold = 0;
    std::int16_t Palette = 0; // 1 grey, 2 orange, 3 rainbow; other values grey
};

// The record of the JPEG conversion.
struct JpegConversionInfo {
    std::string JpegPath;
    std::string BitmapPath;
    std::int16_t Value1 = 0; // width of the image read
    std::int16_t Value2 = 0; // height of the image read
    std::string ErrorText;   // description of a failure
};

// ---- PIC files -------------------------------------------------------------------------
// Qor's 16-bit image file. A 32-byte header (little-endian): "QORPIC" and a zero byte, the
// variant byte, width, height, high threshold and low threshold (16-bit signed), then
// reserved zeros; then the rows, row 0 (the bottom) first:
//   variant 0: Width x Height 16-bit little-endian pixels;
//   variant 1 ("CPS"): per row, a 32-bit byte count and the row deflated (zlib);
//   variant 2 ("CPS" with row deltas): as 1, each row stored as its difference from the
//     row below, modulo 2^16 (the bottom row from zeros);
//   variant 3: as 0, the image being always 146 x 221 pixels whatever the header says.
inline constexpr int kPicHeaderSize = 32;

// Reads the header of info.FileName: fills Width, Height and the two thresholds and gives
// the reader to use (0 readpic, 1 readcps1, 2 readcps2, 3 readpic7852), 250 for a file that
// is not a PIC file of a known variant, 251 for an empty image, 255 when it cannot be read.
int GetPicImageInfo(PixelImageInfo &info);
// Fill pixels (info.Width x info.Height values) from info.FileName: 254 no memory, 255
// read error (short or damaged file, sizes that do not match), else 0.
int readpic(PixelImageInfo &info, std::int16_t *pixels);
int readcps1(PixelImageInfo &info, std::int16_t *pixels);
int readcps2(PixelImageInfo &info, std::int16_t *pixels);
int readpic7852(PixelImageInfo &info, std::int16_t *pixels);
// The four readers behind one call, after GetPicImageInfo's answer; sizes the vector, once the
// file is known to hold every row its header declares (255 otherwise, the vector untouched).
int ReadPicPixels(PixelImageInfo &info, int variant, std::vector<std::int16_t> &pixels);
// Writes a plain PIC file (variant 0) with the record's size and thresholds; 253 when the
// file cannot be written, 254 for sizes outside the limits.
int writepic(const PixelImageInfo &info, const std::int16_t *pixels, Durability durability);
// Writes a compressed PIC file (variant 1 or 2).
int WriteCps(const PixelImageInfo &info, const std::int16_t *pixels, int variant, Durability durability);

// ---- Rendering ---------------------------------------------------------------------------
// The 256 colours of a palette code as 0xRRGGBB: 1 grey, 2 orange (black, dark red, orange,
// yellow, white), 3 rainbow (dark blue, blue, cyan, green, yellow, red); others grey.
std::array<std::uint32_t, 256> PaletteColours(int palette);
// The 8-bit index of every 16-bit value for the thresholds: 0 at or below the low one, 255
// at or above the high one, linear between; low above high gives the negative (255 at or
// below high, 0 at or above low). Indexed by value + 32768.
void BuildRenderTable(int low, int high, std::array<std::uint8_t, 65536> &table);
// Renders the window [x1, x2] x [y1, y2] (0-based, inclusive, PIC rows) through the table
// into out, top row first, each row `stride` bytes apart: the displayed orientation.
void RenderRows(const std::int16_t *pixels, int width, int x1, int y1, int x2, int y2,
                const std::array<std::uint8_t, 65536> &table, std::uint8_t *out, std::ptrdiff_t stride);
// Writes an 8-bit indexed BMP of width x height indexes given top row first.
int WriteBmp8(const std::string &path, const std::uint8_t *indexes, int width, int height, std::ptrdiff_t stride,
              const std::array<std::uint32_t, 256> &colours, Durability durability);
// Writes a 24-bit BMP of width x height 32-bit pixels 0xffRRGGBB (machine order) given top
// row first, rows `stride` bytes apart, streamed through the one writer a block of rows at a
// time (no copy of the picture): 0, 253 write error, 254 beyond the format's 4 GB.
int WriteBmp24(const std::string &path, const std::uint32_t *pixels, int width, int height, std::ptrdiff_t stride,
               Durability durability);
// Renders the whole image with the record's thresholds and palette into the BMP
// info.FileName: 252 equal thresholds, 253 write error, 254 no memory, else 0.
int savebmp(const PixelImageInfo &info, const std::int16_t *pixels, Durability durability);
// The same for the window whose corners are the 1-based pixels (x1, y1) and (x2, y2) in
// either order; corners outside the image are brought inside.
int savewindowbmp(const PixelImageInfo &info, const std::int16_t *pixels, int x1, int y1, int x2, int y2,
                  Durability durability);

// ---- Statistics --------------------------------------------------------------------------
// The count of every 16-bit value of an image, kept by the caller while the image lasts so
// that backgrounds and histograms of any range are folded from it.
struct PixelCount {
    std::vector<std::uint32_t> counts; // 65536 entries, indexed by value + 32768
    std::uint64_t total = 0;
    std::vector<std::uint32_t> scratch; // working tables, kept so that a recount allocates nothing
    bool valid() const { return counts.size() == 65536; }
};
void CountPixels(const std::int16_t *pixels, int width, int height, PixelCount &count);
// Sky background: the mean of the pixels left after clipping at 3 standard deviations
// about the median, repeated until stable (at most 10 rounds); background rounded to the
// nearest value, sigma their standard deviation. 0 success, 255 for an empty image.
int GetImageBackground(const std::int16_t *pixels, int width, int height, std::int16_t &background, double &sigma);
int BackgroundFromCount(const PixelCount &count, std::int16_t &background, double &sigma);
// Counts of 330 classes of equal width between low and high (class k holds the values v
// with floor((v - low) * 330 / (high - low + 1)) = k); values outside are left out. Gives
// 1 on success, 0 when high is not above low or the image is empty.
inline constexpr int kHistogramClasses = 330;
int histogram(int width, int height, const std::int16_t *pixels, int low, int high, std::int32_t *counts);
int HistogramFromCount(const PixelCount &count, int low, int high, std::int32_t *counts);

// Star profile of the window of 1-based corners (x1, y1), (x2, y2), its sky's slope taken out
// first (a plane through the window's outer ring of 2 pixels, clipped at 2.5 sigma):
// - an elliptical Gaussian with axes along x and y plus a flat sky,
//     z = B + A exp(-(x - x0)^2 / (2 sx^2) - (y - y0)^2 / (2 sy^2)),
//   fitted by Levenberg-Marquardt, started at the highest point of the window smoothed by a
//   3 x 3 median with the moments of the pixels round it above the window's median (again from
//   the 7 x 7 pixels round it when that fit runs off), a saturated plateau left out. Gives
//   FWHM 2 sqrt(2 ln 2) s along x and y (pixels), the centre (1-based pixels, fractional), B
//   and the integrated intensity 2 pi A sx sy. It is a star with a FWHM of kProfileMinFwhm
//   pixels or more both ways beyond twice its uncertainty (at most 0.75 of the window, nearly
//   round below 2 pixels), a peak of 3 and a likelihood gain over a plane of 8 times the noise
//   of the fit's residuals (1.4826 MAD), and a core the Gaussian explains, its centre not a
//   hole. FWHM of a sampled Gaussian of 2 to 20 pixels within 1 %.
// - The outer diameter D of the source: where the mean of its pixels in rings round its centre
//   falls below 0.55 of its peak (0.93 of the FWHM for a Gaussian star; the outer diameter of a
//   defocused star's donut or disc less some 0.15 of the seeing's FWHM), the rings ellipses of
//   the source's axis ratio. Where the Gaussian is a star and D is larger than its FWHM (a
//   flat-topped or ringed source, a defocused star), both FWHM grow in the ratio; so the figure
//   meets the Gaussian's without a step and grows with the defocus on both sides of focus. It
//   does not depend on the window holding the source (the sky moves it by a small part of a
//   pixel).
// - Where no Gaussian explains the source (a defocused star's donut or disc, a blended double,
//   a trailed star), D about its centroid, given as FWHM D (Mxx/Myy)^1/4 along x and
//   D (Myy/Mxx)^1/4 along y (M the second moments), the centroid, the sky and the flux, when the
//   source stands 12 noise units above the sky, within the window (5 % of its flux at most on
//   the window's edge, or, framed tightly, its edge falling towards the window's on each side
//   and D within the window, its sky then read round the window), is no line (moments within
//   16:1), smooth at the pixel scale (no cluster of hot pixels), no curve of the sky (a
//   quadratic surface does not explain it) and of a half-flux diameter of 3 pixels or more.
// - A saturated star's plateau is left out: 3 or more joined pixels at the window's highest
//   value, or, in the top tenth of the range, the pixels within 2 % of the window's height below
//   it that scatter less than an unsaturated top's photon noise would (a dark-subtracted
//   frame's plateau is no longer one value). A flat-fielded plateau scatters as much as that
//   noise and is not told from a bright unsaturated top.
// No star (a flat or blank window, a dark frame, hot pixels or a block of them, cosmic-ray
// hits, a star outside the window, a gradient, vignetting, a satellite trail, a column
// pattern, an amplifier's glow, a fit that diverges or leaves the window): centre 0, 0 and
// the other values 0.
// A window alone cannot tell a faint star sharper than about 1.2 pixels centred on a pixel
// corner from a block of 2 x 2 hot pixels (its flanks hold a few per cent of its top).
inline constexpr double kProfileMinFwhm = 1.0;
void Compute_PSF(int x1, int y1, int x2, int y2, const std::int16_t *pixels, int width, int height, double &fwhmX,
                 double &fwhmY, double &centreX, double &centreY, double &background, double &intensity);
// The Gaussian fit and its tests alone, with the narrowest FWHM taken for a star given
// (pixels): the image statistics, which set lone pixels aside and check each candidate's shape
// first, take stars down to a pixel, and their widths are Gaussian FWHMs only.
void FitStarProfile(int x1, int y1, int x2, int y2, const std::int16_t *pixels, int width, int height, double minFwhm,
                    double &fwhmX, double &fwhmY, double &centreX, double &centreY, double &background,
                    double &intensity);

// ---- FITS ----------------------------------------------------------------------------------
// The primary image (its first plane for a cube) to 16-bit pixels: values scaled by
// BSCALE/BZERO; when every value is an integer within 0..65535 it is kept as u, otherwise
// the range min..max of the finite values is mapped linearly onto 0..65535 (NaN and
// infinities give 0); pixel = u / 2. A non-zero rotation (radians) turns the image about its
// centre, keeping its size (nearest pixel, outside 0). Results: 0, or a CFITSIO status
// (104 cannot open, 108 read error, 320 bad dimensions, 113 no memory, 107 the data lie
// beyond the end of the file: found before the pixels' memory is taken).
int ReadFitsPixels(const std::string &fitsPath, double rotation, PixelImageInfo &info,
                   std::vector<std::int16_t> &pixels);
// ReadFitsPixels, then writepic into picPath with both thresholds 0.
int Fits2pic(const std::string &fitsPath, const std::string &picPath, double rotation, int reserved1, int reserved2,
             Durability durability);
// The header of the primary unit as text, one 80-column card a line ("\n"), END last.
int FitsInfo(const std::string &fitsPath, const std::string &textPath, Durability durability);
// Pixel encoding 1..5 for BITPIX 8, 16, 32, -32, -64; -1 for another BITPIX or a file
// without image; status the CFITSIO status (0 when the header was read).
int FitsBitPix(const std::string &fitsPath, int &status);
// Writes a 16-bit copy (BITPIX 16, BZERO 32768, unsigned values u as ReadFitsPixels forms
// them, the header's other cards kept) to outputPath (a leading "!" is dropped; the file is
// always replaced). 0 converted, -1 already 16-bit (nothing written), -2 encoding not
// recognised, other values the CFITSIO status.
int FitsConv(const std::string &fitsPath, const std::string &outputPath, int &status, Durability durability);
// Writes (or replaces) one numeric card keyword = number with `decimals` decimals and the
// comment; the file (the user's) is changed through a copy flushed and renamed over it. 0,
// or the CFITSIO status.
int FitsUpdateHeader(const std::string &fitsPath, const std::string &keyword, const std::string &textValue,
                     double number, int decimals, int reserved1, int reserved2, const std::string &comment);
// One numeric card of FitsUpdateNumericCards.
struct FitsNumericCard {
    std::string keyword; // at most 8 characters
    double number = 0.0;
    int decimals = 0;
    std::string comment;
};
// Writes (or replaces) every card in one copy renamed over the file: the file changes only
// when all were written. 0, or the CFITSIO status.
int FitsUpdateNumericCards(const std::string &fitsPath, const std::vector<FitsNumericCard> &cards);

// ---- Other formats -------------------------------------------------------------------------
// A binary or text PGM (kind 7) or PPM (kind 6; the mean of red, green and blue) of 8 or 16
// bits to a plain PIC: u = value x 65535 / maxval, pixel = u / 2, top row of the file as
// the image's top row. 0, 250 not such a file, 251 empty, 253 cannot write, 254 too large,
// 255 cannot read, damaged, or shorter than its header needs (found from the header, before
// the file or its pixels are taken into memory).
int PpmPgm2pic(int kind, const std::string &inputPath, const std::string &picPath, Durability durability);
// JPEG files through libjpeg. Reads the JPEG's size into Value1 and Value2: 251 no such file,
// 255 not a readable JPEG, or one shorter than its header needs (ErrorText says why;
// ReadPictureHeader gives the figures), 254 a size beyond the bound (then DeclaredImageSize
// gives it).
int GetJpegImageInfo(JpegConversionInfo &jpeg);
// Decodes the JPEG of GetJpegImageInfo's size into `pixels`: Value2 rows of Value1 32-bit
// pixels 0xffRRGGBB in the machine's order (a QImage::Format_RGB32 picture), top row first,
// each row `stride` bytes after the one before. Grey pictures come as grey colours, CMYK ones
// (Adobe's inverted inks) as RGB. Warnings of damaged data leave the damaged blocks grey and
// are no failure, as everywhere JPEG files are read (a file cut short, or whose scans are
// shorter than its frame needs, GetJpegImageInfo refused). 251, 255 as above (255 also when
// the size is no longer the one given), else 0.
int ReadJpegPixels(JpegConversionInfo &jpeg, std::uint32_t *pixels, std::ptrdiff_t stride);
// Converts the JPEG into the 24-bit BMP BitmapPath: 251, 255 as above, 254 too large, 255
// when the BMP cannot be written.
int ReadJpegImage(JpegConversionInfo &jpeg, Durability durability);

} // namespace voz
