// The console's camera pictures at the sizes today's cameras make: a webcam's or the IP
// video's picture decoded whole (12000 x 9000 and 7200 x 4800), the all-sky camera's reduced to
// its picture box, and the high-resolution view of a 12000 x 9000 picture, each showing the
// blocks of the picture in their places; a PNG of 7200 x 4800 the same. The pictures are
// written at test time.
#include "observatory/windows/allskypanel.h"
#include "observatory/windows/camerapanel.h"
#include "observatory/windows/highresview.h"
#include "observatory/windows/tarvwindow.h"

#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "observatory/console/consolelinks.h"
#include "support/cutpictures.h"
#include "support/testsupport.h"
#include "support/largepictures.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>

using namespace qor;
using namespace qor::observatory;
using namespace qor::test::pictures;

namespace {

int blocksFound(const QImage &shown, int least)
{
    const std::vector<QPointF> places = blockPlaces(shown, 8, least);
    return int(std::count_if(places.begin(), places.end(), [](const QPointF &p) { return p.x() >= 0; }));
}

TEST(LargeCameraPictures, EachCameraShowsAPictureOfACameraSize)
{
    QTemporaryDir work;
    core::ParamStore params;
    core::UiTexts texts;
    core::RecordingMessageSink sink;
    LinkServices services;
    services.workFolder = [&] { return work.path(); };
    TarvWindow w(params, texts, sink, services);
    w.resize(1200, 900);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    CameraPanel *panel = w.cameraPanel();
    ASSERT_TRUE(panel);

    const QString large = work.filePath(QStringLiteral("tarv_wc1.jpg"));
    ASSERT_TRUE(writeBlockPicture(large, 12000, 9000));
    const QString medium = work.filePath(QStringLiteral("tarv_vid.jpg"));
    ASSERT_TRUE(writeBlockPicture(medium, 7200, 4800));
    // A camera may send PNG: decoded through the same reader, by its content.
    const QString png = work.filePath(QStringLiteral("tarv_png.png"));
    ASSERT_TRUE(writeBlockPicture(png, 7200, 4800));
    struct Row {
        const char *name;
        int camera;
        QString path;
        QSize decoded; // invalid: reduced to the camera's picture box
    } rows[] = {
        {"webcam 1, 12000 x 9000", Webcam1, large, {12000, 9000}},
        {"IP video, 7200 x 4800", IpVideo, medium, {7200, 4800}},
        {"all-sky, 12000 x 9000", AllSkyCamera, large, {}},
        {"webcam 1, 7200 x 4800 PNG", Webcam1, png, {7200, 4800}},
        {"all-sky, 7200 x 4800 PNG", AllSkyCamera, png, {}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        // A camera showing a picture already: the new one replaces it (another image).
        const qint64 before = panel->shownImage(r.camera).cacheKey();
        panel->loadPicture(r.camera, r.path);
        const bool shown = QTest::qWaitFor(
            [&] { return !panel->shownImage(r.camera).isNull() && panel->shownImage(r.camera).cacheKey() != before; }, 30000);
        std::printf("%s: %s\n", r.name,
                    shown ? qPrintable(QStringLiteral("%1 x %2").arg(panel->shownImage(r.camera).width())
                                           .arg(panel->shownImage(r.camera).height()))
                          : "nothing shown");
        ASSERT_TRUE(shown);
        const QImage &image = panel->shownImage(r.camera);
        if (r.decoded.isValid()) {
            ASSERT_EQ(image.size(), r.decoded);
            EXPECT_EQ(blocksSeen(image, QRectF(QPointF(0, 0), r.decoded), r.decoded.width(), r.decoded.height(), 4),
                      kBlocks * kBlocks);
        } else {
            EXPECT_LE(image.width(), 1200);
            EXPECT_EQ(blocksFound(image, 4), kBlocks * kBlocks) << "reduced, every block still there";
        }
    }

    // The high-resolution view of the 12000 x 9000 picture: shown reduced to the view.
    panel->highResLoad(large);
    TarvHighResView &view = panel->highResView();
    view.resize(800, 620);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.hasImage(); }, 30000)) << "the view shows nothing";
    const QPixmap shown = view.image()->pixmap();
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(blocksFound(shown.toImage(), 4), kBlocks * kBlocks);
    EXPECT_TRUE(sink.boxes().empty());
}

// A camera's picture shorter than its header needs (a download cut short, a header declaring
// 16000 x 16000 over a small picture's data), JPEG or PNG, whole or reduced to the all-sky
// box, from memory and from its file: no picture comes of it, and nothing is taken for the
// lie's pixels (the address space is limited to 256 MB more than the process maps while it is
// read whole; Qt's reduction runs on threads that such a limit would leave unmade).
TEST(LargeCameraPictures, ACutPictureGivesNone)
{
    QTemporaryDir work;
    for (Kind k : {Kind::Jpeg, Kind::JpegProgressive, Kind::Png}) {
        const QByteArray whole = wholePicture(k, 1280, 960);
        const struct {
            const char *name;
            QByteArray bytes;
            bool lie;
        } rows[] = {
            {"cut in its middle", whole.left(whole.size() / 2), false},
            {"cut one byte short", whole.left(whole.size() - 1), false},
            {"a header declaring 16000 x 16000", declaring(k, wholePicture(k, 16, 16), 16000, 16000), true},
        };
        ASSERT_EQ(DecodeScaledImage(whole, QSize()).size(), QSize(1280, 960)) << kindInfo(k).name;
        for (const auto &r : rows) {
            SCOPED_TRACE(std::string(kindInfo(k).name) + ", " + r.name);
            const QString path = work.filePath(QStringLiteral("camera.%1").arg(QString::fromLatin1(kindInfo(k).extension)));
            test::writeFile(path, r.bytes);
            EXPECT_TRUE(DecodeScaledImage(r.bytes, QSize(240, 180)).isNull());
            std::unique_ptr<AddressSpaceLimit> limit;
            if (r.lie) {
                limit = std::make_unique<AddressSpaceLimit>();
                ASSERT_TRUE(limit->set());
            }
            EXPECT_TRUE(DecodeScaledImage(r.bytes, QSize()).isNull());
            EXPECT_TRUE(DecodeScaledImage(path, QSize()).isNull());
        }
    }
}

} // namespace
