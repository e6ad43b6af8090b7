// Pictures whose header lies, opened in the running program offscreen through the picture
// window's Ouvrir (its file dialog answered): the 690-byte JPEG that declares 16000 x 16000,
// the 1-KB BMP that declares 10000 x 10000 and a camera's JPEG cut in its middle are refused
// with the file and the reason, nothing taken for the lies' pixels (their open runs with the
// process's address space limited to 256 MB more than it maps, where their pixels need 400 MB
// to 1 GB), and the picture shown before stays; a GIF whose screen declares 65535 x 65535
// says it is too large, with its size.
#include "support/cutpictures.h"
#include "support/runningprogram.h"

#include "images/picturemodel.h"
#include "images/windows/picturewindow.h"
#include "images/wiring/pictureservice.h"

#include <QPushButton>
#include <QTest>

#include <cstdio>
#include <memory>

namespace {

using namespace qor;
using namespace qor::test::pictures;

class CutPicturesRunning : public test::RunningProgram {
protected:
    QTemporaryDir pictures;
    QString pictureFile(const char *name) const { return pictures.filePath(QString::fromLatin1(name)); }
    QString boxes() const
    {
        QStringList all;
        for (const auto &b : sink.boxes())
            all << b.text.simplified();
        return all.join(QStringLiteral(" | "));
    }
    images::PictureWindow &pictureWindow()
    {
        app->services()->picture().ShowImageProcessing();
        return app->services()->picture().window();
    }
    // Picture window › Ouvrir, its file dialog answered with `path`.
    void ouvrir(const QString &path)
    {
        images::PictureWindow &pw = pictureWindow();
        pw.fileDialog = [path](const images::FileDialogRequest &r) {
            return r.save ? images::FileDialogAnswer{} : images::FileDialogAnswer{true, path, 1};
        };
        QTest::mouseClick(pw.button(QStringLiteral("cmdPictureLoad")), Qt::LeftButton);
        QCoreApplication::processEvents();
    }
};

TEST_F(CutPicturesRunning, OuvrirRefusesAPictureShorterThanItsHeaderWithItsReason)
{
    images::PictureWindow &pw = pictureWindow();
    pw.resize(1000, 760);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pw));
    const QString shownFile = pictureFile("shown.jpg");
    ASSERT_TRUE(writeBlockPicture(shownFile, 640, 480));
    ouvrir(shownFile);
    ASSERT_TRUE(sink.boxes().empty()) << boxes().toStdString();
    const QImage shown = pw.view()->picture();
    ASSERT_EQ(shown.size(), QSize(640, 480));

    const QByteArray camera = wholePicture(Kind::Jpeg, 4000, 3000);
    struct Row {
        const char *name;
        QByteArray bytes;
        qint64 w, h;
        int text; // the kind's box of a file it cannot read
        bool lie; // opened with the address space limited
    } rows[] = {
        {"lying.jpg", declaring(Kind::Jpeg, wholePicture(Kind::Jpeg, 16, 16), 16000, 16000), 16000, 16000, 5719, true},
        {"lying.bmp", declaring(Kind::Bmp24, wholePicture(Kind::Bmp24, 16, 16), 10000, 10000), 10000, 10000, 5080, true},
        {"camera-cut.jpg", camera.left(camera.size() / 2), 4000, 3000, 5719, false},
    };
    const core::UiTexts &texts = app->texts();
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        sink.clear();
        const QString path = pictureFile(r.name);
        test::writeFile(path, r.bytes);
        {
            std::unique_ptr<AddressSpaceLimit> limit;
            if (r.lie) {
                limit = std::make_unique<AddressSpaceLimit>();
                ASSERT_TRUE(limit->set());
            }
            ouvrir(path);
        }
        std::printf("Ouvrir %s (%lld bytes): %s\n", r.name, qlonglong(r.bytes.size()), qPrintable(boxes()));
        if (sink.boxes().size() != 1u) {
            ADD_FAILURE() << "expected one box, got: " << boxes().toStdString();
            continue;
        }
        const QString box = sink.boxes().front().text;
        const QString reasonA = texts.text(11082).section(QLatin1Char('%'), 0, 0).trimmed();
        const QString reasonB = texts.text(11083).section(QLatin1Char('%'), 0, 0).trimmed();
        EXPECT_TRUE(box.startsWith(texts.text(r.text).trimmed())) << box.toStdString();
        EXPECT_TRUE(box.contains(QDir::toNativeSeparators(path))) << box.toStdString();
        EXPECT_FALSE(reasonA.isEmpty());
        EXPECT_FALSE(reasonB.isEmpty());
        EXPECT_TRUE((!reasonA.isEmpty() && box.contains(reasonA)) || (!reasonB.isEmpty() && box.contains(reasonB)))
            << box.toStdString();
        EXPECT_TRUE(box.contains(QStringLiteral("%1 × %2 pixels").arg(r.w).arg(r.h))) << box.toStdString();
        EXPECT_EQ(pw.view()->picture(), shown);
        EXPECT_TRUE(pw.windowTitle().contains(QStringLiteral("shown.jpg"))) << pw.windowTitle().toStdString();
    }

    // A GIF's screen of 65535 x 65535 (its first image of 16 x 16): beyond the bound, said with
    // its size.
    sink.clear();
    const QString gif = pictureFile("screen.gif");
    QByteArray screen = gifHeader(16, 16);
    qToLittleEndian<std::uint16_t>(65535, screen.data() + 6);
    qToLittleEndian<std::uint16_t>(65535, screen.data() + 8);
    test::writeFile(gif, screen);
    ouvrir(gif);
    std::printf("Ouvrir screen.gif: %s\n", qPrintable(boxes()));
    ASSERT_EQ(sink.boxes().size(), 1u) << boxes().toStdString();
    EXPECT_TRUE(saysTooLarge(texts, sink.boxes().front().text, 65535, 65535));
    EXPECT_EQ(pw.view()->picture(), shown);
}

} // namespace
