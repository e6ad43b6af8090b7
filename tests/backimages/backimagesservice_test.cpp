// The background images as the running program wires them, made from the service's
// interfaces alone: the picture window's direct load lays its picture at the chart's centre
// over the chart's field and redraws the chart; a picture that cannot be kept says why and
// adds nothing; the Images menu shows the manager above the main window.
#include <gtest/gtest.h>

#include "backimages/windows/backimageswindow.h"
#include "backimages/wiring/backimagesservice.h"
#include "chart/compute/vurchartengine.h"
#include "support/recordingpictures.h"
#include "support/servicefixture.h"

#include <QDir>
#include <QImage>

using namespace qor;

namespace {

class BackImagesServiceTest : public ::testing::Test, public test::ServiceFixture {
protected:
    chart::VurChartEngine chart{
        chart::ChartEngineContext{params, messages, nullptr, instant, site, QString(), workFolder}};
    std::vector<chart::BackgroundImageEntry> layer;
    test::RecordingPictures pictures{messages, params, workFolder};
    backimages::BackImagesService service{context, chart.engine, layer, {pictures}};
    // The hooks the service answers: the Images menu's entry and the start-up step.
    std::function<void()> menuEntry, loadList;
};

} // namespace

TEST_F(BackImagesServiceTest, DirectLoadLaysThePictureOverTheChartsField)
{
    service.wire({menuEntry, loadList});
    ASSERT_TRUE(menuEntry && loadList);
    ASSERT_TRUE(pictures.model().addBackgroundImage) << "the picture window's hand-over";
    const QString picture = QDir(workFolder).filePath(QStringLiteral("m42.png"));
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(QColor(10, 20, 30));
    ASSERT_TRUE(image.save(picture));

    pictures.model().addBackgroundImage(QStringLiteral("M 42"), picture, QString());
    ASSERT_EQ(layer.size(), 1u);
    const chart::ChartView &view = chart.engine.view();
    EXPECT_EQ(layer[0].InUse, -1);
    EXPECT_EQ(layer[0].Name, QStringLiteral("M 42"));
    EXPECT_FLOAT_EQ(layer[0].CentreRA, float(view.CentreRA));
    EXPECT_FLOAT_EQ(layer[0].CentreDE, float(view.CentreDE));
    EXPECT_FLOAT_EQ(layer[0].FieldWidth, float(view.FieldWidth));
    EXPECT_FLOAT_EQ(layer[0].FieldHeight, float(view.FieldHeight));
    EXPECT_NE(layer[0].CachedFile, picture) << "the table keeps its own copy";
    EXPECT_EQ(windows.redraws, 1);
    EXPECT_TRUE(sink.boxes().empty());
}

TEST_F(BackImagesServiceTest, APictureThatCannotBeKeptSaysWhyAndAddsNothing)
{
    service.wire({menuEntry, loadList});
    pictures.model().addBackgroundImage(QStringLiteral("M 42"), QDir(workFolder).filePath(QStringLiteral("gone.png")),
                                        QString());
    EXPECT_TRUE(layer.empty());
    ASSERT_EQ(sink.boxes().size(), 1u);
    EXPECT_TRUE(sink.boxes()[0].text.contains(texts.text(5113)));
    EXPECT_GT(sink.boxes()[0].text.size(), texts.text(5113).size()) << "with the reason";
}

TEST_F(BackImagesServiceTest, MenuEntryShowsTheManagerAboveTheMainWindow)
{
    service.wire({menuEntry, loadList});
    menuEntry();
    ASSERT_NE(service.manager(), nullptr);
    EXPECT_TRUE(service.manager()->isVisible());
    EXPECT_EQ(service.manager()->parentWidget(), windows.mainWindow());
}
