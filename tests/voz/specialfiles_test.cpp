// Every reader of the image library given a FIFO, a link to /dev/zero or a folder where an
// image should be: it comes back at once (a FIFO opened for reading waits for a writer,
// CFITSIO's and FreeImage's own opens included; /dev/zero never ends) with the result it gives
// a missing file.
#include "voz/fitsopen.h"
#include "voz/voz.h"

#include "support/specialfiles.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>

namespace {

using qor::test::Special;

struct Reader {
    const char *name;
    const char *file;
    // The reader's result on the path (a status, 0 only for an image read).
    std::function<int(const std::string &path)> read;
};

} // namespace

TEST(ImageLibrarySpecialFiles, EveryReaderRefusesThemAtOnce)
{
    const std::vector<Reader> readers = {
        {"ReadFitsPixels", "x.fits",
         [](const std::string &p) {
             voz::PixelImageInfo info;
             std::vector<std::int16_t> pixels;
             const int status = voz::ReadFitsPixels(p, 0.0, info, pixels);
             return pixels.empty() ? status : -1;
         }},
        {"FitsInfo", "x.fits", [](const std::string &p) { return voz::FitsInfo(p, p + ".txt", voz::Durability::Scratch); }},
        {"FitsBitPix", "x.fits",
         [](const std::string &p) {
             int status = 0;
             voz::FitsBitPix(p, status);
             return status;
         }},
        {"OpenFitsDiskFile", "x.fits",
         [](const std::string &p) {
             fitsfile *f = nullptr;
             const int status = voz::OpenFitsDiskFile(&f, p, READONLY);
             return f ? -1 : status;
         }},
        {"GetPicImageInfo", "x.pic",
         [](const std::string &p) {
             voz::PixelImageInfo info;
             info.FileName = p;
             return voz::GetPicImageInfo(info);
         }},
        {"GetJpegImageInfo", "x.jpg",
         [](const std::string &p) {
             voz::JpegConversionInfo jpeg;
             jpeg.JpegPath = p;
             jpeg.BitmapPath = p + ".bmp";
             return voz::GetJpegImageInfo(jpeg);
         }},
        {"ReadJpegImage", "x.jpg",
         [](const std::string &p) {
             voz::JpegConversionInfo jpeg;
             jpeg.JpegPath = p;
             jpeg.BitmapPath = p + ".bmp";
             return voz::ReadJpegImage(jpeg, voz::Durability::Scratch);
         }},
        {"PpmPgm2pic", "x.pgm", [](const std::string &p) { return voz::PpmPgm2pic(2, p, p + ".pic", voz::Durability::Scratch); }},
    };
    for (Special kind : qor::test::kSpecialKinds) {
        for (const Reader &reader : readers) {
            SCOPED_TRACE(std::string(reader.name) + " on a " + qor::test::specialName(kind));
            QTemporaryDir dir;
            const QString path = dir.filePath(QString::fromLatin1(reader.file));
            ASSERT_TRUE(qor::test::makeSpecial(kind, path));
            const std::string p = QFile::encodeName(path).toStdString();
            const int missing = reader.read(QFile::encodeName(dir.filePath(QStringLiteral("none/") + reader.file)).toStdString());
            ASSERT_NE(missing, 0);
            // On a thread of its own, freed by a writer that comes and goes should it wait on
            // the FIFO.
            auto done = std::make_shared<std::promise<int>>();
            auto result = done->get_future();
            std::thread([done, reader, p] { done->set_value(reader.read(p)); }).detach();
            const bool returned = result.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
            EXPECT_TRUE(returned) << "it waits on the file";
            if (!returned && kind == Special::Fifo) {
                const int fd = ::open(p.c_str(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0)
                    ::close(fd);
            }
            if (returned) {
                EXPECT_EQ(result.get(), missing) << "it did not read the file as a missing one";
            }
        }
    }
}
