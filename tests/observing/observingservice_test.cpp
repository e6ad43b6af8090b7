// The observing tools as the running program wires them, made from the service's interfaces
// alone: the Telescope menu's drift analysis opens one window over the main window, shown
// again rather than doubled; the pre-pointing marker is left alone without a chart picture
// and hidden again at the start-up step; the chart's computation and its layer reach the
// pre-pointing track.
#include <gtest/gtest.h>

#include "chart/compute/vurchartengine.h"
#include "chart/solarsystem/solsys.h"
#include "observing/windows/acquisitionwindows.h"
#include "observing/windows/driftwindow.h"
#include "observing/wiring/observingservice.h"
#include "support/recordingpictures.h"
#include "support/servicefixture.h"

#include <QCoreApplication>

using namespace qor;

namespace {

class ObservingServiceTest : public ::testing::Test, public test::ServiceFixture {
protected:
    core::SystemClock clock;
    chart::VurChartEngine chart{
        chart::ChartEngineContext{params, messages, nullptr, instant, site, QString(), workFolder}};
    chart::Solsys solarSystem{chart::SolsysContext{params, messages, instant, site, clock}};
    test::RecordingPictures pictures{messages, params, workFolder};
    int pictureSizeAsked = 0;
    observing::ObservingService service{context, chart.engine, solarSystem,
                                        observing::ObservingService::Links{
                                            .pictures = pictures,
                                            .repaintPicture = {},
                                            .currentObject = {},
                                            .chartPictureSize = [this]() -> std::optional<QSize> {
                                                ++pictureSizeAsked;
                                                return std::nullopt;
                                            },
                                        }};
    // The hooks the service answers.
    std::function<void(chart::LayerContext &)> prepointTrack;
    std::function<void()> resetPrepointState, updatePrepointCurrentTarget, prepointing, driftAnalysis;

    void wire()
    {
        service.wire({prepointTrack, resetPrepointState, updatePrepointCurrentTarget, prepointing, driftAnalysis});
    }
};

} // namespace

TEST_F(ObservingServiceTest, EveryHookIsAnsweredAndTheDriftAnalysisOpensOnceOverTheMainWindow)
{
    wire();
    ASSERT_TRUE(prepointTrack && resetPrepointState && updatePrepointCurrentTarget && prepointing && driftAnalysis);
    EXPECT_TRUE(chart.engine.hooks.computePrepointTrack) << "the chart's computation reaches the track";
    EXPECT_TRUE(windows.main().findChildren<observing::DriftWindow *>().isEmpty()) << "made on first use";

    driftAnalysis();
    QCoreApplication::processEvents();
    ASSERT_EQ(windows.main().findChildren<observing::DriftWindow *>().size(), 1);
    observing::DriftWindow *drift = windows.main().findChildren<observing::DriftWindow *>().front();
    EXPECT_TRUE(drift->isVisible());
    EXPECT_EQ(service.driftWindow(), drift);
    drift->hide();
    driftAnalysis();
    EXPECT_EQ(windows.main().findChildren<observing::DriftWindow *>().size(), 1) << "shown again, not doubled";
    EXPECT_TRUE(drift->isVisible());

    // The camera tab's log window is made hidden over the main window.
    observing::AcquisitionLogWindow &log = service.acquisitionWindow();
    EXPECT_EQ(log.parentWidget(), &windows.main());
    EXPECT_FALSE(log.isVisible());
}

TEST_F(ObservingServiceTest, ThePrepointMarkerWaitsForAChartPictureAndTheStartHidesIt)
{
    wire();
    chart::ChartMarkers &markers = chart.engine.markers();
    markers.PrepointMarkerShown = 1;
    updatePrepointCurrentTarget();
    EXPECT_EQ(pictureSizeAsked, 1);
    EXPECT_EQ(markers.PrepointMarkerShown, 1) << "no chart picture: the marker is left as it is";
    resetPrepointState();
    EXPECT_EQ(markers.PrepointMarkerShown, 0);
}

TEST_F(ObservingServiceTest, ATestsOwnHooksAreKept)
{
    int own = 0;
    driftAnalysis = [&own] { ++own; };
    wire();
    driftAnalysis();
    EXPECT_EQ(own, 1);
    EXPECT_TRUE(windows.main().findChildren<observing::DriftWindow *>().isEmpty());
}
