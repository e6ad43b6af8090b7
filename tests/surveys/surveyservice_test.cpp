// The sky-survey window as the running program wires it, made from the service's interfaces
// alone: the Images menu's entry shows the window above the main window.
#include <gtest/gtest.h>

#include "chart/compute/vurchartengine.h"
#include "support/recordingpictures.h"
#include "support/servicefixture.h"
#include "surveys/windows/surveywindow.h"
#include "surveys/wiring/surveyservice.h"

using namespace qor;

namespace {

class SurveyServiceTest : public ::testing::Test, public test::ServiceFixture {
protected:
    chart::VurChartEngine chart{
        chart::ChartEngineContext{params, messages, nullptr, instant, site, QString(), workFolder}};
    test::RecordingPictures pictures{messages, params, workFolder};
    surveys::SurveyService service{context, chart.engine, {pictures}};
    std::function<void(int)> menuEntry;
};

} // namespace

TEST_F(SurveyServiceTest, MenuEntryShowsTheWindowAboveTheMainWindow)
{
    service.wire({menuEntry});
    ASSERT_TRUE(menuEntry);
    menuEntry(0);
    EXPECT_TRUE(service.window().isVisible());
    EXPECT_EQ(service.window().parentWidget(), windows.mainWindow());
    EXPECT_TRUE(sink.boxes().empty());
}
