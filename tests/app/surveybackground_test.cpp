// A sky-survey field laid under the chart in the running program, while the picture window
// shows a star image: the field is fetched from a loopback server answering like the ESO
// archive, and goes to the chart's background images alone. The picture window keeps its
// caption, its picture and the image under it, whose star the window's profile still finds.
#include "images/imagefixtures.h"
#include "support/runningprogram.h"
#include "support/surveyarchive.h"

#include "backimages/backgroundtable.h"
#include "backimages/wiring/backimagesservice.h"
#include "images/picturemodel.h"
#include "images/wiring/pictureservice.h"
#include "images/windows/picturewindow.h"
#include "surveys/survey.h"
#include "surveys/windows/surveywindow.h"
#include "surveys/wiring/surveyservice.h"

#include <QTemporaryDir>

namespace {

using namespace qor;
using core::IntKey;
using core::StrKey;

class SurveyBackground : public test::RunningProgram {};

TEST_F(SurveyBackground, AFieldForTheChartLeavesThePictureWindowsImage)
{
    // The archive's reply: a FITS field of 30 x 20 pixels without a star.
    QTemporaryDir served;
    ASSERT_TRUE(served.isValid());
    ASSERT_TRUE(test::images::writeFits16(served.filePath(QStringLiteral("fits")), 30, 20,
                                          test::images::skyImage(30, 20, 3000, {})));
    QProcess server;
    const int port = test::startSurveyArchive(server, served.path());
    ASSERT_GT(port, 0) << "the archive did not start";

    // A star image shown in the picture window.
    const QString shownFile = dir.filePath(QStringLiteral("m42_0001.fit"));
    ASSERT_TRUE(test::images::writeFits16(shownFile, 64, 64,
                                          test::images::skyImage(64, 64, 1000, {{32.3, 31.7, 2.0, 20000}})));
    app::ProgramServices &services = *app->services();
    services.picture().ShowImageProcessing();
    images::PictureWindow &picture = services.picture().window();
    ASSERT_TRUE(picture.openFile(shownFile));
    const QString caption = picture.windowTitle();
    const QImage shown = picture.view()->picture();
    images::PictureModel &model = services.picture().model();
    const std::vector<std::int16_t> pixels = model.image().Pixels;
    const images::PictureModel::StarProfile before = model.Profile(20, 20, 44, 44);
    ASSERT_TRUE(before.found);

    // The survey asked for the chart's own field (5 h 35 min, +2°, 60° x 60°), as a FITS
    // image for the background.
    core::ParamStore &p = app->params();
    test::askForTheChartsField(p);
    p.set(IntKey::ODSS_image_back, 1);
    p.set(StrKey::Dss_eso_url, QStringLiteral("http://127.0.0.1:%1/fits").arg(port));
    backimages::BackgroundTable &table = services.backImages().table();
    const int entries = table.count();
    sink.clear();
    services.surveys().window().download().Send();

    ASSERT_EQ(table.count(), entries + 1) << (sink.boxes().empty() ? "" : sink.boxes()[0].text.toStdString());
    EXPECT_TRUE(sink.boxes().empty());
    // The picture window still shows its image, and works on it.
    EXPECT_EQ(picture.windowTitle(), caption);
    EXPECT_EQ(picture.view()->picture(), shown);
    EXPECT_EQ(model.image().Width, 64);
    EXPECT_EQ(model.image().Height, 64);
    EXPECT_TRUE(model.image().Pixels == pixels) << "the image under the shown picture";
    EXPECT_EQ(model.state().CurrentImageType, images::FitsImage);
    const images::PictureModel::StarProfile after = model.Profile(20, 20, 44, 44);
    ASSERT_TRUE(after.found) << "the shown star";
    EXPECT_DOUBLE_EQ(after.fwhmX, before.fwhmX);
    EXPECT_DOUBLE_EQ(after.x, before.x);

    server.kill();
    server.waitForFinished(3000);
}

} // namespace
