// The image library's readers and writers: FITS of every encoding written by CFITSIO, PIC of
// every variant, PGM and PPM, JPEG; damaged files are refused with their result, never read
// beyond their end.
#include "voz/voz.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <fitsio.h>
#include <zlib.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace {

// Gives each test a temporary folder of its own, removed with all its files when the test ends.
// path() only joins a name to that folder as a std::string; it creates nothing, so it also serves
// for files that must be missing.
struct Fixture : ::testing::Test {
    QTemporaryDir dir;
    std::string path(const char *name) const { return dir.filePath(QString::fromLatin1(name)).toStdString(); }
};

// A FITS image written by CFITSIO: raw values as given, BZERO/BSCALE cards when asked.
template <typename T>
void writeFits(const std::string &path, int bitpix, int datatype, int w, int h, const std::vector<T> &raw,
               double bzero = 0, double bscale = 1, bool scaleCards = false, long long blank = 0, bool withBlank = false)
{
    // CFITSIO functions return at once when status is already non-zero, so the calls run without
    // checks between them and the first failure is still there at the end.
    fitsfile *f = nullptr;
    int status = 0;
    // The diskfile form takes the path literally, without CFITSIO's extended file name syntax.
    fits_create_diskfile(&f, path.c_str(), &status);
    long naxes[2] = {w, h};
    fits_create_img(f, bitpix, 2, naxes, &status);
    if (scaleCards) {
        fits_write_key_dbl(f, "BZERO", bzero, -15, "offset", &status);
        fits_write_key_dbl(f, "BSCALE", bscale, -15, "scale", &status);
        // With its own scaling set to 1 and 0, CFITSIO stores the raw values as given instead of
        // applying the two cards just written to them in reverse.
        fits_set_bscale(f, 1.0, 0.0, &status);
    }
    if (withBlank) {
        // Only the card says which raw value is undefined; fits_write_img stores the pixels
        // without looking for it, so -999 reaches the file as an ordinary number.
        fits_write_key_lng(f, "BLANK", blank, "undefined", &status);
        fits_set_imgnull(f, 0, &status);
    }
    // The apostrophe is deliberate: FITS doubles it inside a quoted string, which the header dump
    // must show and the keyword reader must undo.
    fits_write_key_str(f, "OBSERVER", "Ann O'Hara", "who", &status);
    // Pixels count from 1 in CFITSIO. The cast is needed because the parameter is not const,
    // although the call only reads the array.
    fits_write_img(f, datatype, 1, LONGLONG(raw.size()), const_cast<T *>(raw.data()), &status);
    fits_close_file(f, &status);
    // An ASSERT in a helper leaves only the helper, which must return void for it; the calling
    // test goes on and fails when it reads the file.
    ASSERT_EQ(status, 0) << path;
}

// The pixels the conversion rule gives for physical values: kept when all are integers in
// 0..65535, else min..max mapped onto 0..65535; NaN 0; then halved.
std::vector<std::int16_t> expectedPixels(const std::vector<double> &physical)
{
    // A single fraction, NaN, negative value or value above 65535 switches the whole image to the
    // stretched form, not just that pixel.
    bool direct = true;
    double lo = 1e300, hi = -1e300;
    for (double v : physical) {
        if (!std::isfinite(v)) {
            direct = false;
            continue;
        }
        // NaN takes no part in the range. An image that is to be stretched must hold two different
        // finite values, since hi - lo is the divisor below.
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        if (v != std::floor(v) || v < 0 || v > 65535)
            direct = false;
    }
    std::vector<std::int16_t> out;
    for (double v : physical) {
        long u = 0;
        if (std::isfinite(v))
            u = direct ? long(v) : std::lround((v - lo) * 65535.0 / (hi - lo));
        // Halving makes the unsigned range fit a signed 16-bit pixel: 65535 becomes 32767 and 3
        // becomes 1.
        out.push_back(std::int16_t(u >> 1));
    }
    return out;
}

// Different sides reveal a swapped width and height. The 35 pixels also bound the formulas below:
// with i at most 34, i * 7 ends at 238 and still fits a byte.
constexpr int W = 7, H = 5;

TEST_F(Fixture, FitsOfEveryEncodingBecomesHalvedUnsigned16Bit)
{
    // Pairs a function that writes the file with the physical values the file stands for. The
    // writers capture their arrays by value, because the blocks that build them end before the
    // loop runs the writers.
    struct Row {
        const char *name;
        std::function<void(const std::string &)> write;
        std::vector<double> physical;
    };
    std::vector<Row> rows;
    {
        std::vector<unsigned char> raw;
        std::vector<double> phys;
        for (int i = 0; i < W * H; ++i) {
            raw.push_back(static_cast<unsigned char>(i * 7));
            phys.push_back(i * 7);
        }
        rows.push_back({"bitpix8", [=](const std::string &p) { writeFits(p, BYTE_IMG, TBYTE, W, H, raw); }, phys});
    }
    {
        // USHORT_IMG is stored as signed 16-bit numbers with an offset of 32768 that the reader
        // has to add back. Values run from 3 to 63617, all whole and in range, so they are kept
        // and only halved: 63617 gives 31808.
        std::vector<unsigned short> raw;
        std::vector<double> phys;
        for (int i = 0; i < W * H; ++i) {
            raw.push_back(static_cast<unsigned short>(i * 1871 + 3));
            phys.push_back(i * 1871 + 3);
        }
        rows.push_back({"unsigned16", [=](const std::string &p) { writeFits(p, USHORT_IMG, TUSHORT, W, H, raw); }, phys});
    }
    {
        // From -1000 to 29600: the negative values force the stretch, so -1000 becomes 0 and 29600
        // becomes 65535 before halving.
        std::vector<short> raw;
        std::vector<double> phys;
        for (int i = 0; i < W * H; ++i) {
            raw.push_back(static_cast<short>(i * 900 - 1000));
            phys.push_back(i * 900 - 1000);
        }
        rows.push_back({"signed16WithNegatives", [=](const std::string &p) { writeFits(p, SHORT_IMG, TSHORT, W, H, raw); }, phys});
    }
    {
        // The decision is made on scaled values: the last raw value 102 stands for 10 + 2 * 102 =
        // 214, a whole number in range, so it is kept and halved to 107.
        std::vector<short> raw;
        std::vector<double> phys;
        for (int i = 0; i < W * H; ++i) {
            raw.push_back(static_cast<short>(i * 3));
            phys.push_back(10 + 2.0 * i * 3);
        }
        rows.push_back({"scaledIntegers", [=](const std::string &p) {
                            writeFits(p, SHORT_IMG, TSHORT, W, H, raw, 10.0, 2.0, true);
                        }, phys});
    }
    {
        // The range -50 to 135984 leaves 0..65535 at both ends, so the whole image is stretched.
        std::vector<int> raw;
        std::vector<double> phys;
        for (int i = 0; i < W * H; ++i) {
            raw.push_back(i * 4001 - 50);
            phys.push_back(i * 4001 - 50);
        }
        rows.push_back({"bitpix32", [=](const std::string &p) { writeFits(p, LONG_IMG, TINT, W, H, raw); }, phys});
    }
    {
        std::vector<float> raw;
        std::vector<double> phys;
        for (int i = 0; i < W * H; ++i) {
            // Fractions force the stretch from 0.25 to 119.25, and pixel 11 must come out as 0
            // without disturbing that range.
            const float v = i == 11 ? std::numeric_limits<float>::quiet_NaN() : 0.25f + float(i) * 3.5f;
            raw.push_back(v);
            phys.push_back(v);
        }
        rows.push_back({"floatWithNaN", [=](const std::string &p) { writeFits(p, FLOAT_IMG, TFLOAT, W, H, raw); }, phys});
    }
    {
        // Whole numbers from 0 to 34000 are kept even though the file holds doubles: the values
        // decide, not the storage type.
        std::vector<double> raw;
        for (int i = 0; i < W * H; ++i)
            raw.push_back(i * 1000.0);
        rows.push_back({"doubleIntegersInRange", [=](const std::string &p) { writeFits(p, DOUBLE_IMG, TDOUBLE, W, H, raw); }, raw});
    }
    {
        std::vector<short> raw;
        std::vector<double> phys;
        for (int i = 0; i < W * H; ++i) {
            raw.push_back(static_cast<short>(i == 4 ? -999 : i * 10));
            // The undefined pixel counts as NaN, which alone forces the stretch although the
            // others are whole numbers from 0 to 340. So 20 becomes 20 * 65535 / 340 = 3855,
            // halved to 1927, and the undefined pixel becomes 0.
            phys.push_back(i == 4 ? std::numeric_limits<double>::quiet_NaN() : i * 10);
        }
        rows.push_back({"blankValue", [=](const std::string &p) {
                            writeFits(p, SHORT_IMG, TSHORT, W, H, raw, 0, 1, false, -999, true);
                        }, phys});
    }

    // Each file is read twice, directly and by way of a PIC file, and both ways must give the same
    // pixels.
    for (const Row &r : rows) {
        const std::string fits = path(r.name) + ".fits";
        r.write(fits);
        voz::PixelImageInfo info;
        std::vector<std::int16_t> pixels;
        ASSERT_EQ(voz::ReadFitsPixels(fits, 0.0, info, pixels), 0) << r.name;
        EXPECT_EQ(info.Width, W) << r.name;
        EXPECT_EQ(info.Height, H) << r.name;
        EXPECT_EQ(pixels, expectedPixels(r.physical)) << r.name;

        // Through the PIC file as the loader reads it.
        const std::string pic = path(r.name) + ".pic";
        ASSERT_EQ(voz::Fits2pic(fits, pic, 0.0, 0, 0, voz::Durability::Scratch), 0) << r.name;
        voz::PixelImageInfo back;
        // Only the name is filled in: GetPicImageInfo takes size and thresholds from the file's
        // header, and ReadPicPixels then works from them, so the order of the two calls matters.
        back.FileName = pic;
        // On success the result is the file's variant, here 0 for plain pixels, and that is the
        // number handed to ReadPicPixels.
        ASSERT_EQ(voz::GetPicImageInfo(back), 0) << r.name;
        std::vector<std::int16_t> read;
        ASSERT_EQ(voz::ReadPicPixels(back, 0, read), 0) << r.name;
        EXPECT_EQ(read, pixels) << r.name;
        EXPECT_EQ(back.LowThreshold, 0);
        EXPECT_EQ(back.HighThreshold, 0);
    }
}

TEST_F(Fixture, FitsRotationTurnsAboutTheCentre)
{
    // A 3 x 3 image with one bright pixel right of the centre; a quarter turn counter-clockwise
    // (row 0 at the bottom) brings it above the centre.
    std::vector<unsigned short> raw(9, 0);
    // Row 1, column 2 of a width of 3.
    raw[1 * 3 + 2] = 1000;
    const std::string fits = path("rot.fits");
    writeFits(fits, USHORT_IMG, TUSHORT, 3, 3, raw);
    voz::PixelImageInfo info;
    std::vector<std::int16_t> pixels;
    ASSERT_EQ(voz::ReadFitsPixels(fits, M_PI / 2, info, pixels), 0);
    // Row 2, column 1, with 1000 halved to 500. A turn the other way would put the pixel in row 0
    // instead.
    EXPECT_EQ(pixels[2 * 3 + 1], 500);
    // The old place must now hold what was below the centre, which is 0.
    EXPECT_EQ(pixels[1 * 3 + 2], 0);
}

TEST_F(Fixture, DamagedFitsFilesAreRefusedWithTheirStatus)
{
    // At two bytes a pixel the data take 20000 bytes, far more than the shortened copies keep.
    std::vector<unsigned short> raw(100 * 100, 7);
    const std::string good = path("good.fits");
    writeFits(good, USHORT_IMG, TUSHORT, 100, 100, raw);
    QFile src(QString::fromStdString(good));
    ASSERT_TRUE(src.open(QIODevice::ReadOnly));
    const QByteArray bytes = src.readAll();

    // FITS headers fill whole blocks of 2880 bytes, and the few cards here fit in one. So
    // truncatedData keeps the header and 5000 of the 20000 data bytes, while headerOnly promises
    // an image and holds none of it.
    struct Case {
        const char *name;
        QByteArray content;
    } cases[] = {
        {"truncatedData", bytes.left(2880 + 5000)},
        {"headerOnly", bytes.left(2880)},
        {"notFits", QByteArray("hello, this is no FITS file\n")},
        {"empty", QByteArray()},
    };
    for (const Case &c : cases) {
        const std::string p = path(c.name) + ".fits";
        QFile f(QString::fromStdString(p));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.content);
        // The file has to be closed first, so that its bytes are on disk when voz opens it by
        // name.
        f.close();
        voz::PixelImageInfo info;
        std::vector<std::int16_t> pixels;
        // Just a non-zero status is asked for, as the code differs with the kind of damage.
        EXPECT_NE(voz::ReadFitsPixels(p, 0.0, info, pixels), 0) << c.name;
        EXPECT_NE(voz::Fits2pic(p, path("out.pic"), 0.0, 0, 0, voz::Durability::Scratch), 0) << c.name;
    }
    // One axis only, and a side beyond 16 bits, are bad dimensions.
    {
        fitsfile *f = nullptr;
        int status = 0;
        const std::string p = path("line.fits");
        fits_create_diskfile(&f, p.c_str(), &status);
        long n = 10;
        fits_create_img(f, SHORT_IMG, 1, &n, &status);
        fits_close_file(f, &status);
        voz::PixelImageInfo info;
        std::vector<std::int16_t> pixels;
        // The refusal uses CFITSIO's own error code, so callers can treat it like any status from
        // that library.
        EXPECT_EQ(voz::ReadFitsPixels(p, 0.0, info, pixels), BAD_DIMEN);
    }
    {
        // The header claims 40000 x 2 pixels and the file holds them.
        fitsfile *f = nullptr;
        int status = 0;
        const std::string p = path("wide.fits");
        fits_create_diskfile(&f, p.c_str(), &status);
        // 40000 is more than 32767, the largest width a signed 16-bit field can hold. Since all
        // 80000 pixels are written, the size is the one reason left to refuse the file.
        long naxes[2] = {40000, 2};
        fits_create_img(f, BYTE_IMG, 2, naxes, &status);
        std::vector<unsigned char> zeros(80000, 0);
        fits_write_img(f, TBYTE, 1, 80000, zeros.data(), &status);
        fits_close_file(f, &status);
        voz::PixelImageInfo info;
        std::vector<std::int16_t> pixels;
        EXPECT_EQ(voz::ReadFitsPixels(p, 0.0, info, pixels), BAD_DIMEN);
    }
    // A path holding CFITSIO's extended syntax is a file name like any other.
    voz::PixelImageInfo info;
    std::vector<std::int16_t> pixels;
    // CFITSIO's usual open would take the brackets as a section of good.fits and succeed. Taken
    // literally, no file has this name, so success here would mean the syntax was interpreted.
    EXPECT_NE(voz::ReadFitsPixels(good + "[1:2,1:2]", 0.0, info, pixels), 0);
    EXPECT_NE(voz::ReadFitsPixels("!" + good, 0.0, info, pixels), 0);
}

TEST_F(Fixture, HeaderDumpEncodingCopyAndKeywordUpdate)
{
    // Values run from 0 to 17 in steps of 0.5, so the fractions make the 16-bit copy below a
    // stretched one.
    std::vector<float> raw;
    for (int i = 0; i < W * H; ++i)
        raw.push_back(float(i) * 0.5f);
    const std::string fits = path("header.fits");
    writeFits(fits, FLOAT_IMG, TFLOAT, W, H, raw);

    const std::string text = path("header.fti");
    ASSERT_EQ(voz::FitsInfo(fits, text, voz::Durability::Scratch), 0);
    std::ifstream in(text);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    ASSERT_GE(lines.size(), 6u);
    // A header card is 80 characters long, and the dump must keep its trailing spaces.
    for (const std::string &l : lines)
        EXPECT_EQ(l.size(), 80u) << l;
    EXPECT_EQ(lines.front().substr(0, 8), "SIMPLE  ");
    EXPECT_EQ(lines.back().substr(0, 3), "END");
    // The dump shows cards as stored, so the name appears with its apostrophe doubled.
    EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                           [](const std::string &l) { return l.rfind("OBSERVER= 'Ann O''Hara'", 0) == 0; }),
              lines.end());

    // A start value other than 0 shows that success really sets the status.
    int status = -5;
    // 4 for 32-bit floats and 2 for the 16-bit copy below match the bytes per pixel; -1 means
    // failure, with the reason in status.
    EXPECT_EQ(voz::FitsBitPix(fits, status), 4);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(voz::FitsBitPix(path("missing.fits"), status), -1);
    EXPECT_NE(status, 0);

    // The 16-bit copy keeps the other cards and holds u, unhalved.
    const std::string copy = path("copy.fits");
    // For the output name a leading "!" is CFITSIO's mark for overwriting, not part of the name:
    // the next look-up finds the file without it.
    EXPECT_EQ(voz::FitsConv(fits, "!" + copy, status, voz::Durability::Scratch), 0);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(voz::FitsBitPix(copy, status), 2);
    // The input already has 16-bit pixels, and converting such a file again is refused with -1.
    EXPECT_EQ(voz::FitsConv(copy, path("again.fits"), status, voz::Durability::Scratch), -1);
    fitsfile *f = nullptr;
    // Must be 0 again before the CFITSIO calls, which do nothing when handed an earlier failure.
    status = 0;
    fits_open_diskfile(&f, copy.c_str(), READONLY, &status);
    std::vector<unsigned short> u(W * H);
    fits_read_img(f, TUSHORT, 1, W * H, nullptr, u.data(), nullptr, &status);
    char observer[FLEN_VALUE] = {0};
    fits_read_key_str(f, "OBSERVER", observer, nullptr, &status);
    fits_close_file(f, &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(u.front(), 0);
    EXPECT_EQ(u.back(), 65535);
    // Pixel 17 holds 8.5, the middle of 0..17: 8.5 * 65535 / 17 = 32767.5, rounded to 32768.
    EXPECT_EQ(u[17], std::lround(17 * 0.5 * 65535.0 / ((W * H - 1) * 0.5)));
    EXPECT_STREQ(observer, "Ann O'Hara");

    // A numeric card with its decimals, written through a copy.
    ASSERT_EQ(voz::FitsUpdateHeader(fits, "QORCTRRA", "", 5.58811111, 8, 0, 2, "Field Center RA"), 0);
    // Two decimals turn 1.234 into 1.23. This second update must also leave the card from the
    // first one in place.
    ASSERT_EQ(voz::FitsUpdateHeader(fits, "QORSCLX", "", 1.234, 2, 0, 2, "Scale horizontal axis"), 0);
    ASSERT_EQ(voz::FitsInfo(fits, text, voz::Durability::Scratch), 0);
    std::ifstream again(text);
    std::string all((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>());
    // Numbers are set flush right to end in column 30, the FITS fixed format, so the count of
    // spaces is part of the check.
    EXPECT_NE(all.find("QORCTRRA=           5.58811111 / Field Center RA"), std::string::npos) << all;
    EXPECT_NE(all.find("QORSCLX =                 1.23 / Scale horizontal axis"), std::string::npos) << all;
    voz::PixelImageInfo info;
    std::vector<std::int16_t> pixels;
    EXPECT_EQ(voz::ReadFitsPixels(fits, 0, info, pixels), 0) << "the data survive the update";
    EXPECT_NE(voz::FitsUpdateHeader(path("none.fits"), "QORSCLY", "", 1, 2, 0, 2, "x"), 0);
}

TEST_F(Fixture, PicVariantsRoundTripAndDamagedFilesAreRefused)
{
    std::vector<std::int16_t> pixels;
    // Every fifth pixel is lowered by 40, which makes some negative, the first being -40, so a
    // reader that lost the sign would be caught.
    for (int i = 0; i < 13 * 9; ++i)
        pixels.push_back(std::int16_t((i * 997) % 32768 - (i % 5 == 0 ? 40 : 0)));
    voz::PixelImageInfo info;
    info.Width = 13;
    info.Height = 9;
    info.LowThreshold = -3;
    info.HighThreshold = 31000;
    // Variant 0 is written plain by writepic, 1 and 2 with compressed rows by WriteCps. The files
    // stay in the folder, and later checks build their damaged copies from v0.pic and v1.pic.
    for (int variant : {0, 1, 2}) {
        info.FileName = path("v") + std::to_string(variant) + ".pic";
        ASSERT_EQ(variant == 0 ? voz::writepic(info, pixels.data(), voz::Durability::Scratch) : voz::WriteCps(info, pixels.data(), variant, voz::Durability::Scratch), 0);
        voz::PixelImageInfo back;
        back.FileName = info.FileName;
        // The header alone tells the variant, the size and the signed thresholds.
        ASSERT_EQ(voz::GetPicImageInfo(back), variant);
        EXPECT_EQ(back.Width, 13);
        EXPECT_EQ(back.Height, 9);
        EXPECT_EQ(back.LowThreshold, -3);
        EXPECT_EQ(back.HighThreshold, 31000);
        std::vector<std::int16_t> read;
        ASSERT_EQ(voz::ReadPicPixels(back, variant, read), 0) << variant;
        EXPECT_EQ(read, pixels) << variant;
        // The wrong reader for the file is a read error.
        std::vector<std::int16_t> other(pixels.size());
        // These readers take a bare pointer, so the caller provides room for width times height
        // pixels even when a refusal is expected.
        EXPECT_EQ((variant == 0 ? voz::readcps1 : voz::readpic)(back, other.data()), voz::kReadError);
    }

    // Variant 3: always 146 x 221.
    QFile plain(QString::fromStdString(path("v0.pic")));
    ASSERT_TRUE(plain.open(QIODevice::ReadOnly));
    QByteArray bytes = plain.readAll();
    QByteArray fixed = bytes.left(voz::kPicHeaderSize);
    // Byte 7 of the header holds the variant. The width and height fields still say 13 x 9, so
    // getting 146 x 221 below proves that they are ignored for variant 3.
    fixed[7] = 3;
    fixed.append(QByteArray(146 * 221 * 2, '\x01'));
    // Uses EXPECT because ASSERT cannot stand in a function that returns a value. The file closes
    // as the lambda returns, before anyone reads it.
    auto write = [&](const char *name, const QByteArray &b) {
        const std::string p = path(name);
        QFile f(QString::fromStdString(p));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(b);
        return p;
    };
    voz::PixelImageInfo v3;
    v3.FileName = write("v3.pic", fixed);
    ASSERT_EQ(voz::GetPicImageInfo(v3), 3);
    EXPECT_EQ(v3.Width, 146);
    EXPECT_EQ(v3.Height, 221);
    std::vector<std::int16_t> read3;
    EXPECT_EQ(voz::ReadPicPixels(v3, 3, read3), 0);
    EXPECT_EQ(read3.size(), 146u * 221u);
    // Two bytes of 1 make each pixel 0x0101.
    EXPECT_EQ(read3[100], 0x0101);

    QByteArray badMagic = bytes;
    badMagic[0] = 'X';
    QByteArray badVariant = bytes;
    badVariant[7] = 9;
    // Bytes 8 and 9 are the width, low byte first, so clearing both gives a width of 0.
    QByteArray empty = bytes.left(voz::kPicHeaderSize);
    empty[8] = 0;
    empty[9] = 0;
    // Ten bytes less leave the header whole: it is still accepted as variant 0, and the lack shows
    // only when the pixels are read.
    QByteArray truncated = bytes.left(bytes.size() - 10);
    QByteArray cps = [&] {
        QFile f(QString::fromStdString(path("v1.pic")));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    // Each compressed row starts with a four-byte length, low byte first. Offset 3 is the top
    // byte, so the first row now claims more than 2,130,000,000 bytes.
    QByteArray cpsLength = cps;
    cpsLength[voz::kPicHeaderSize + 3] = '\x7f'; // a row length beyond any deflated row
    QByteArray cpsData = cps;
    // Four length bytes and the two-byte zlib header come first, so offset 6 is the first byte of
    // deflated data.
    cpsData[voz::kPicHeaderSize + 6] = char(cpsData[voz::kPicHeaderSize + 6] ^ 0x55);
    QByteArray negative = bytes;
    // The low byte is still 13, so the width reads as 13 - 32768 = -32755.
    negative[9] = '\x80'; // width -32768 + ...

    // The header column is the expected result of GetPicImageInfo; where that is a variant it is
    // also passed on to read the pixels.
    struct Case {
        const char *name;
        QByteArray content;
        int header;
        int pixels; // -1: not read
    } cases[] = {
        {"badMagic", badMagic, voz::kUnsupported, -1},
        {"badVariant", badVariant, voz::kUnsupported, -1},
        {"shortHeader", bytes.left(10), voz::kUnsupported, -1},
        {"emptyImage", empty, voz::kEmpty, -1},
        {"negativeWidth", negative, voz::kEmpty, -1},
        {"truncated", truncated, 0, voz::kReadError},
        {"cpsLength", cpsLength, 1, voz::kReadError},
        {"cpsData", cpsData, 1, voz::kReadError},
    };
    for (const Case &c : cases) {
        voz::PixelImageInfo i;
        i.FileName = write(c.name, c.content);
        ASSERT_EQ(voz::GetPicImageInfo(i), c.header) << c.name;
        if (c.pixels >= 0) {
            std::vector<std::int16_t> out;
            EXPECT_EQ(voz::ReadPicPixels(i, c.header, out), c.pixels) << c.name;
        }
    }
    // An absent file is a read error, unlike a file too short for its header, which is
    // unsupported.
    voz::PixelImageInfo missing;
    missing.FileName = path("missing.pic");
    EXPECT_EQ(voz::GetPicImageInfo(missing), voz::kReadError);
    // A folder that does not exist cannot be written.
    info.FileName = path("no/such/folder.pic");
    EXPECT_EQ(voz::writepic(info, pixels.data(), voz::Durability::Scratch), voz::kWriteError);
}

// The compressed variants against a row-by-row zlib decoding of the same files: a sky-like
// 1024 x 1024 picture gives the same pixels; rows that zlib refuses (another row length, a
// bad checksum, a row cut short) are refused; bytes after a row's stream are not looked at.
TEST_F(Fixture, CompressedPicturesReadAsZlibInflatesThem)
{
    const int w = 1024, hgt = 1024;
    std::vector<std::int16_t> pixels(std::size_t(w) * hgt);
    // A fixed seed and wrapping unsigned arithmetic give the same picture on every run and
    // machine.
    std::uint32_t seed = 7;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        const int x = int(i % w), y = int(i / w);
        // The sky part lies between 40 * 128 = 5120 and 118 * 128 = 15104. Every 997th pixel drops
        // by 30000, to -24880 at the lowest, so all values fit 16 bits while neighbouring rows can
        // differ by more than 16 bits hold.
        pixels[i] = std::int16_t(std::min(255, 40 + ((x ^ y) & 63) + int(seed >> 28)) * 128 - (i % 997 == 0 ? 30000 : 0));
    }
    // Row by row with zlib: the length, then the stream.
    auto reference = [](const QByteArray &file, int width, int height, int variant, std::vector<std::int16_t> &out) {
        out.assign(std::size_t(width) * height, 0);
        qsizetype at = voz::kPicHeaderSize;
        std::vector<unsigned char> row(std::size_t(width) * 2);
        for (int y = 0; y < height; ++y) {
            if (file.size() - at < 4)
                return false;
            const auto *p = reinterpret_cast<const unsigned char *>(file.constData() + at);
            // The top byte is widened before the shift, as shifting it by 24 in an int could run
            // into the sign bit.
            const uLong length = p[0] | (p[1] << 8) | (p[2] << 16) | (uLong(p[3]) << 24);
            at += 4;
            if (length == 0 || qsizetype(length) > file.size() - at)
                return false;
            // On entry this is the room in the buffer, on return the bytes produced, so it is set
            // anew for each row. A longer row fails for lack of room, a shorter one by the size
            // comparison.
            uLongf got = uLongf(row.size());
            if (uncompress(row.data(), &got, p + 4, length) != Z_OK || got != row.size())
                return false;
            // Moves on by the stated length, not by what zlib used, which is why extra bytes after
            // a stream do no harm.
            at += qsizetype(length);
            for (int x = 0; x < width; ++x) {
                auto v = std::int16_t(row[2 * std::size_t(x)] | (row[2 * std::size_t(x) + 1] << 8));
                // Variant 2 stores each row as the difference from the row above, the first row as
                // it is. Sums wrap at 16 bits: a fall from 15104 to -24880 is stored as 25552, and
                // 15104 + 25552 = 40656 reads as -24880.
                if (variant == 2 && y > 0)
                    v = std::int16_t(std::uint16_t(v) + std::uint16_t(out[std::size_t(y - 1) * width + x]));
                out[std::size_t(y) * width + x] = v;
            }
        }
        return true;
    };
    auto readFile = [](const std::string &p) {
        QFile f(QString::fromStdString(p));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    };
    auto writeFile = [](const std::string &p, const QByteArray &b) {
        QFile f(QString::fromStdString(p));
        f.open(QIODevice::WriteOnly);
        f.write(b);
    };
    for (int variant : {1, 2}) {
        SCOPED_TRACE(variant);
        voz::PixelImageInfo info;
        info.FileName = path("sky") + std::to_string(variant) + ".pic";
        info.Width = std::int16_t(w);
        info.Height = std::int16_t(hgt);
        ASSERT_EQ(voz::WriteCps(info, pixels.data(), variant, voz::Durability::Scratch), 0);
        const QByteArray file = readFile(info.FileName);
        std::vector<std::int16_t> want, got;
        ASSERT_TRUE(reference(file, w, hgt, variant, want));
        ASSERT_EQ(voz::ReadPicPixels(info, variant, got), 0);
        // Comparing with zlib's result as well as the original pixels keeps a mistake shared by
        // the writer and the reader from passing.
        EXPECT_EQ(got, want);
        EXPECT_EQ(got, pixels);
    }

    // Small pictures of 3 x 2 with hand-made rows.
    auto stream = [](const std::vector<unsigned char> &raw, bool breakChecksum = false, const char *tail = "") {
        // Makes one row as the file holds it. The tail is added before the length is taken, so the
        // length covers it.
        std::vector<unsigned char> out(compressBound(uLong(raw.size())) + 16);
        uLongf n = uLongf(out.size());
        compress2(out.data(), &n, raw.data(), uLong(raw.size()), 9);
        out.resize(n);
        // A zlib stream ends with its checksum, so flipping a bit of the last byte leaves the
        // deflated data intact and spoils the checksum alone.
        if (breakChecksum)
            out.back() ^= 1;
        for (const char *c = tail; *c; ++c)
            out.push_back(static_cast<unsigned char>(*c));
        QByteArray b(4, '\0');
        for (int i = 0; i < 4; ++i)
            b[i] = char((out.size() >> (8 * i)) & 0xff);
        return b + QByteArray(reinterpret_cast<const char *>(out.data()), qsizetype(out.size()));
    };
    // The last pixel is 0xff80 with its low byte first, that is -128.
    const std::vector<unsigned char> row1 = {1, 0, 2, 0, 3, 0}, row2 = {4, 0, 5, 0, 0x80, 0xff};
    voz::PixelImageInfo small;
    small.FileName = path("small.pic");
    small.Width = 3;
    small.Height = 2;
    std::vector<std::int16_t> two = {1, 2, 3, 4, 5, -128};
    // Written only to obtain a valid header for 3 x 2 pixels in variant 1; the cases below put
    // their own rows behind it.
    ASSERT_EQ(voz::WriteCps(small, two.data(), 1, voz::Durability::Scratch), 0);
    const QByteArray header = readFile(small.FileName).left(voz::kPicHeaderSize);
    // No verdict is listed, because the zlib reference decides which cases are good. Cutting three
    // bytes off the last row leaves its length unchanged, so it promises more than the file still
    // has.
    struct Case {
        const char *name;
        QByteArray rows;
    } cases[] = {
        {"plain rows", stream(row1) + stream(row2)},
        {"bytes after a row's stream", stream(row1, false, "xyz") + stream(row2)},
        {"a row of four pixels", stream(row1) + stream({4, 0, 5, 0, 6, 0, 7, 0})},
        {"a row of two pixels", stream(row1) + stream({4, 0, 5, 0})},
        {"a bad checksum", stream(row1) + stream(row2, true)},
        {"the last row cut short", (stream(row1) + stream(row2)).chopped(3)},
        {"a row missing", stream(row1)},
    };
    for (const Case &c : cases) {
        writeFile(small.FileName, header + c.rows);
        std::vector<std::int16_t> want, got;
        const bool ok = reference(header + c.rows, 3, 2, 1, want);
        voz::PixelImageInfo back = small;
        const int r = voz::ReadPicPixels(back, 1, got);
        EXPECT_EQ(r == 0, ok) << c.name;
        if (ok && r == 0) {
            EXPECT_EQ(got, want) << c.name;
        } else {
            EXPECT_EQ(r, voz::kReadError) << c.name;
        }
    }
}

TEST_F(Fixture, PgmAndPpmOfEveryFormBecomePic)
{
    auto netpbm = [&](const char *name, const QByteArray &b) {
        const std::string p = path(name);
        QFile f(QString::fromStdString(p));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(b);
        return p;
    };
    // 3 x 2 images, top row first in the file.
    QByteArray p5_8("P5\n# comment\n3 2\n255\n");
    // Top row 0, 1, 2, then 255, 128, 64.
    p5_8.append(QByteArray::fromHex("000102ff8040"));
    QByteArray p5_16("P5 3 2 65535\n");
    // Samples wider than a byte are stored high byte first in this format: 00ff is 255 and 8000 is
    // 32768.
    p5_16.append(QByteArray::fromHex("00000001000200ffffff8000"));
    QByteArray p2("P2\n3 2\n100\n0 1 2\n100 50 25\n");
    QByteArray p6("P6\n3 2\n255\n");
    // Red, green and blue are equal in each pixel, so the expected grey does not depend on how the
    // colours are weighted.
    p6.append(QByteArray::fromHex("000000030303060606ffffff") + QByteArray::fromHex("808080404040"));
    QByteArray p3("P3 3 2 255\n0 0 0  3 3 3  6 6 6\n255 255 255  128 128 128  64 64 64\n");

    // Scales to 0..65535 with rounding, then halves. For 50 out of 100 that is (50 * 65535 + 50) /
    // 100 = 32768, giving 16384.
    auto pixel = [](long v, long maxval) { return std::int16_t(((v * 65535 + maxval / 2) / maxval) >> 1); };
    struct Row {
        const char *name;
        int kind;
        QByteArray content;
        std::vector<long> topFirst;
        long maxval;
    } rows[] = {
        {"p5_8.pgm", 7, p5_8, {0, 1, 2, 255, 128, 64}, 255},
        {"p5_16.pgm", 7, p5_16, {0, 1, 2, 255, 65535, 32768}, 65535},
        {"p2.pgm", 7, p2, {0, 1, 2, 100, 50, 25}, 100},
        {"p6.ppm", 6, p6, {0, 3, 6, 255, 128, 64}, 255},
        {"p3.ppm", 6, p3, {0, 3, 6, 255, 128, 64}, 255},
    };
    for (const Row &r : rows) {
        const std::string pic = path(r.name) + ".pic";
        ASSERT_EQ(voz::PpmPgm2pic(r.kind, netpbm(r.name, r.content), pic, voz::Durability::Scratch), 0) << r.name;
        voz::PixelImageInfo info;
        info.FileName = pic;
        ASSERT_EQ(voz::GetPicImageInfo(info), 0);
        ASSERT_EQ(info.Width, 3);
        ASSERT_EQ(info.Height, 2);
        std::vector<std::int16_t> px;
        ASSERT_EQ(voz::ReadPicPixels(info, 0, px), 0);
        // The file's first row is the top: PIC row 1.
        const std::vector<std::int16_t> expected = {pixel(r.topFirst[3], r.maxval), pixel(r.topFirst[4], r.maxval),
                                                    pixel(r.topFirst[5], r.maxval), pixel(r.topFirst[0], r.maxval),
                                                    pixel(r.topFirst[1], r.maxval), pixel(r.topFirst[2], r.maxval)};
        EXPECT_EQ(px, expected) << r.name;
    }
    EXPECT_EQ(pixel(65535, 65535), 32767);

    // Kind 7 asks for PGM, so a PPM under that kind is unsupported even though it is well formed.
    // The size 40000 x 40000 is refused with no pixel data present, so the header alone decides.
    struct Bad {
        const char *name;
        int kind;
        QByteArray content;
        int result;
    } bad[] = {
        {"shortData", 7, QByteArray("P5\n3 2\n255\n") + QByteArray(5, '\0'), voz::kReadError},
        {"ppmAsPgm", 7, p6, voz::kUnsupported},
        {"zeroWidth", 7, QByteArray("P5\n0 2\n255\n"), voz::kEmpty},
        {"bigMaxval", 7, QByteArray("P5\n1 1\n70000\n\0\0", 17), voz::kUnsupported},
        {"hugeSize", 7, QByteArray("P5\n40000 40000\n255\n"), voz::kNoMemory},
        {"noNumbers", 7, QByteArray("P2\nx y\n"), voz::kReadError},
        {"textShort", 7, QByteArray("P2 2 2 9 1 2 3"), voz::kReadError},
        {"tooManyDigits", 7, QByteArray("P5 1234567890 1 255 "), voz::kReadError},
    };
    for (const Bad &b : bad) {
        const std::string pic = path("bad.pic");
        // The output name is shared by all cases, so an earlier file is removed to let the check
        // below speak for this case alone.
        std::remove(pic.c_str());
        EXPECT_EQ(voz::PpmPgm2pic(b.kind, netpbm(b.name, b.content), pic, voz::Durability::Scratch), b.result) << b.name;
        EXPECT_FALSE(QFile::exists(QString::fromStdString(pic))) << b.name;
    }
    EXPECT_EQ(voz::PpmPgm2pic(7, path("missing.pgm"), path("x.pic"), voz::Durability::Scratch), voz::kReadError);
}

TEST_F(Fixture, JpegBecomesA24BitBitmap)
{
    QImage source(40, 30, QImage::Format_RGB32);
    source.fill(QColor(200, 100, 50));
    // A whole 16 x 16 coding unit in blue: a single pixel would be blurred by the chroma
    // subsampling of the encoder.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            source.setPixelColor(x, y, QColor(0, 0, 255));
    const std::string jpg = path("photo.jpg");
    ASSERT_TRUE(source.save(QString::fromStdString(jpg), "JPEG", 95));
    voz::JpegConversionInfo j;
    j.JpegPath = jpg;
    j.BitmapPath = path("photo.bmp");
    // Reads only the size, width into Value1 and height into Value2; the bitmap is made by the
    // later call.
    ASSERT_EQ(voz::GetJpegImageInfo(j), 0);
    EXPECT_EQ(j.Value1, 40);
    EXPECT_EQ(j.Value2, 30);
    ASSERT_EQ(voz::ReadJpegImage(j, voz::Durability::Scratch), 0);
    QImage bmp(QString::fromStdString(j.BitmapPath));
    ASSERT_FALSE(bmp.isNull());
    EXPECT_EQ(bmp.size(), QSize(40, 30));
    // This point lies well outside the blue square. JPEG is lossy, hence the margin of 6.
    EXPECT_NEAR(bmp.pixelColor(30, 22).red(), 200, 6);
    // A bitmap turned upside down would show the background here, whose blue is only 50.
    EXPECT_GT(bmp.pixelColor(0, 0).blue(), 150) << "top-left stays top-left";

    voz::JpegConversionInfo missing;
    missing.JpegPath = path("none.jpg");
    missing.BitmapPath = path("none.bmp");
    // Both JPEG functions report a missing file as kEmpty, whereas the PIC and PGM readers above
    // give kReadError.
    EXPECT_EQ(voz::GetJpegImageInfo(missing), voz::kEmpty);
    EXPECT_EQ(voz::ReadJpegImage(missing, voz::Durability::Scratch), voz::kEmpty);

    voz::JpegConversionInfo text;
    text.JpegPath = path("text.jpg");
    {
        // The inner block closes the stream, so the text is on disk before the reader opens it.
        std::ofstream o(text.JpegPath);
        o << "not a picture";
    }
    text.BitmapPath = path("text.bmp");
    // A file that exists but is no JPEG is a read error, with a message for the user and no
    // bitmap.
    EXPECT_EQ(voz::ReadJpegImage(text, voz::Durability::Scratch), voz::kReadError);
    EXPECT_FALSE(text.ErrorText.empty());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(text.BitmapPath)));

    // Cut inside the data: refused, no bitmap left behind.
    QFile whole(QString::fromStdString(jpg));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray b = whole.readAll();
    voz::JpegConversionInfo cut;
    cut.JpegPath = path("cut.jpg");
    {
        QFile o(QString::fromStdString(cut.JpegPath));
        o.open(QIODevice::WriteOnly);
        // Twenty bytes keep the start of the JPEG but end before any picture data.
        o.write(b.left(20));
    }
    cut.BitmapPath = path("cut.bmp");
    EXPECT_NE(voz::ReadJpegImage(cut, voz::Durability::Scratch), 0);
}

} // namespace
