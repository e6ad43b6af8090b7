// The exported-image rule: each format and quality written, then read back by FreeImage
// (format, bits per pixel, grey levels) and by ImageMagick (the JPEG quality).
#include "core/settings/paramstore.h"
#include "output/export/imageexport.h"
#include "support/testsupport.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

using namespace qor;

// A coloured graph: red, green and blue bands on white.
QImage graph()
{
    // The source has 32 bits per pixel while the files are expected at 24 or 8, so each save has
    // to convert. A new QImage holds undefined pixels, hence the fill before painting.
    QImage image(120, 80, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.fillRect(0, 0, 40, 80, QColor(220, 30, 30));
    p.fillRect(40, 0, 40, 80, QColor(30, 200, 30));
    // Blue covers just the upper half of its band. The bottom right pixel therefore stays white,
    // and an image written upside down would show blue there.
    p.fillRect(80, 0, 40, 40, QColor(30, 30, 220));
    return image;
}

// The defaults are what a failed load leaves behind: no width, height or bits, so the comparisons
// with 120, 80 and 24 or 8 fail without a special case.
struct Read {
    FREE_IMAGE_FORMAT format = FIF_UNKNOWN;
    unsigned bits = 0, width = 0, height = 0;
    FREE_IMAGE_COLOR_TYPE colour = FIC_RGB;
    RGBQUAD topLeft{}, bottomRight{};
};

Read readBack(const QString &path)
{
    Read r;
    const QByteArray name = QFile::encodeName(path);
    // The type is taken from the file's signature, not from its name, so a PNG saved as ".jpg"
    // would be noticed.
    r.format = FreeImage_GetFileType(name.constData(), 0);
    FIBITMAP *b = FreeImage_Load(r.format, name.constData(), 0);
    if (!b)
        return r;
    r.bits = FreeImage_GetBPP(b);
    r.width = FreeImage_GetWidth(b);
    r.height = FreeImage_GetHeight(b);
    // Read from the bitmap as loaded; after the conversion below, the grey palette of a GIF could
    // no longer be told from colour.
    r.colour = FreeImage_GetColorType(b);
    // FreeImage_GetPixelColor does not read palette bitmaps, so the 8-bit GIF needs this 24-bit
    // copy. The copy is a bitmap of its own and is unloaded as well.
    FIBITMAP *rgb = FreeImage_ConvertTo24Bits(b);
    // FreeImage's rows run from the bottom.
    FreeImage_GetPixelColor(rgb, 0, r.height - 1, &r.topLeft);
    FreeImage_GetPixelColor(rgb, r.width - 1, 0, &r.bottomRight);
    FreeImage_Unload(rgb);
    FreeImage_Unload(b);
    return r;
}

// Quality matters for format 1 alone, where 3 falls back to the same flag as 2. Formats outside
// the list, 5 and -1, give the same result as 3, a 24-bit BMP.
TEST(ImageExport, TheRuleOfEachSettingPair)
{
    struct Row {
        std::int16_t format, quality;
        const char *extension;
        int fif, bits, flags;
    } rows[] = {
        {0, 0, ".png", FIF_PNG, 24, 0},
        {1, 0, ".jpg", FIF_JPEG, 24, JPEG_QUALITYSUPERB},
        {1, 1, ".jpg", FIF_JPEG, 24, JPEG_QUALITYGOOD},
        {1, 2, ".jpg", FIF_JPEG, 24, JPEG_QUALITYNORMAL},
        {1, 3, ".jpg", FIF_JPEG, 24, JPEG_QUALITYNORMAL},
        {2, 0, ".gif", FIF_GIF, 8, 0},
        {3, 1, ".bmp", FIF_BMP, 24, 0},
        {5, 0, ".bmp", FIF_BMP, 24, 0},
        {-1, 0, ".bmp", FIF_BMP, 24, 0},
    };
    for (const Row &r : rows) {
        const output::ImageExportFormat f = output::ImageExportFormatRule(r.format, r.quality);
        EXPECT_STREQ(f.extension, r.extension) << r.format << '/' << r.quality;
        EXPECT_EQ(f.freeImageFormat, r.fif) << r.format << '/' << r.quality;
        EXPECT_EQ(f.bitsPerPixel, r.bits) << r.format << '/' << r.quality;
        EXPECT_EQ(f.saveFlags, r.flags) << r.format << '/' << r.quality;
    }
}

TEST(ImageExport, EachFormatReadBack)
{
    QTemporaryDir dir;
    struct Row {
        std::int16_t format, quality;
        const char *file;
        FREE_IMAGE_FORMAT fif;
        unsigned bits;
        int jpegQuality; // ImageMagick's estimate; 0 for other formats
    } rows[] = {
        {0, 0, "g0.png", FIF_PNG, 24, 0},     {1, 0, "g1.jpg", FIF_JPEG, 24, 100}, {1, 1, "g2.jpg", FIF_JPEG, 24, 75},
        {1, 2, "g3.jpg", FIF_JPEG, 24, 50},   {1, 7, "g4.jpg", FIF_JPEG, 24, 50},  {2, 0, "g5.gif", FIF_GIF, 8, 0},
        {3, 0, "g6.bmp", FIF_BMP, 24, 0},     {5, 1, "g7.bmp", FIF_BMP, 24, 0},
    };
    // Empty when ImageMagick is not installed; the JPEG quality check is then skipped and the
    // other checks still run.
    const QString identify = QStandardPaths::findExecutable(QStringLiteral("identify"));
    for (const Row &r : rows) {
        // The extension is cut off because SaveExportedImage adds it: "g0" with format 0 must come
        // back as "g0.png".
        const QString base = dir.filePath(QString::fromLatin1(r.file).section(QLatin1Char('.'), 0, 0));
        const QString written = output::SaveExportedImage(graph(), base, r.format, r.quality);
        ASSERT_EQ(written, dir.filePath(QString::fromLatin1(r.file))) << r.file;
        const Read back = readBack(written);
        EXPECT_EQ(back.format, r.fif) << r.file;
        EXPECT_EQ(back.bits, r.bits) << r.file;
        EXPECT_EQ(back.width, 120u) << r.file;
        EXPECT_EQ(back.height, 80u) << r.file;
        // JPEG is left out because its compression may shift these exact colour values.
        if (r.fif == FIF_PNG || r.fif == FIF_BMP) {
            // Lossless: the top left red, the bottom right white, not upside down.
            EXPECT_EQ(back.topLeft.rgbRed, 220) << r.file;
            EXPECT_EQ(back.topLeft.rgbGreen, 30) << r.file;
            EXPECT_EQ(back.bottomRight.rgbBlue, 255) << r.file;
        }
        if (r.fif == FIF_GIF) {
            // Grey levels: the red band is grey, not red.
            EXPECT_EQ(back.colour, FIC_MINISBLACK) << r.file;
            EXPECT_EQ(back.topLeft.rgbRed, back.topLeft.rgbGreen) << r.file;
            EXPECT_EQ(back.topLeft.rgbGreen, back.topLeft.rgbBlue) << r.file;
        }
        if (r.jpegQuality > 0 && !identify.isEmpty()) {
            QProcess p;
            p.start(identify, {QStringLiteral("-format"), QStringLiteral("%Q"), written});
            ASSERT_TRUE(p.waitForFinished(20000));
            EXPECT_EQ(p.readAllStandardOutput().trimmed().toInt(), r.jpegQuality) << r.file;
        }
    }
    // Only the images: no temporary file left.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 8);
}

TEST(ImageExport, SettingsFailuresAndReplacing)
{
    QTemporaryDir dir;
    core::ParamStore p;
    p.set(core::IntKey::Exportimages_format, 1);
    p.set(core::IntKey::Exportimages_jpeg_quality, 1);
    const QString base = dir.filePath(QStringLiteral("VO_2024_02_01"));
    EXPECT_EQ(output::SaveExportedImage(graph(), base, p), base + QStringLiteral(".jpg"));
    // Replacing an image of the same name.
    p.set(core::IntKey::Exportimages_format, 0);
    // The old content is not an image, so reading back a PNG proves that the file was really
    // replaced.
    test::writeFile(base + QStringLiteral(".png"), "old");
    EXPECT_EQ(output::SaveExportedImage(graph(), base, p), base + QStringLiteral(".png"));
    EXPECT_EQ(readBack(base + QStringLiteral(".png")).format, FIF_PNG);
    // A folder that does not exist, an empty image, a full disk: nothing written.
    EXPECT_TRUE(output::SaveExportedImage(graph(), dir.filePath(QStringLiteral("none/x")), p).isEmpty());
    EXPECT_TRUE(output::SaveExportedImage(QImage(), base, p).isEmpty());
    {
        // The limit of 100 is too small for the PNG, so the save must return an empty path and
        // leave no "full.png".
        test::ScopedFileSizeLimit full(100);
        EXPECT_TRUE(output::SaveExportedImage(graph(), dir.filePath(QStringLiteral("full")), p).isEmpty());
    }
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("full.png"))));
    // The two files are the JPEG of the first save and the PNG that replaced "old".
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

} // namespace
