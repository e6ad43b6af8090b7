#pragma once
// The picture window of the program: made on first use, opened by the main window's image
// processing command and by the start arguments (an image file, "/image_processing"); in
// the picture-alone start mode closing it ends the program.
#include "images/picturedisplay.h"

#include <QPointer>
#include <functional>
#include <QString>
#include <memory>
#include <utility>

namespace qor::output {
class PrintTarget;
}
namespace qor::images {
class PictureModel;
class PictureWindow;
} // namespace qor::images

namespace qor::astrometry {
class ImageAnalysisWindow;
}

namespace qor::app {

class Application;

class PictureService : public images::PictureDisplay {
public:
    explicit PictureService(Application &app);
    ~PictureService() override;

    // The image-processing command: the window shown, with the last image opened again
    // when the window was closed since.
    void ShowImageProcessing() override;
    // The batch image analysis window (made at first use, kept with its list while hidden).
    void ShowImageAnalysis();
    // An image given at start: opened alone in the window. An unknown kind is reported.
    void OpenImage(const QString &path) override;
    // The displayed image's size in pixels (0, 0 without one).
    std::pair<int, int> ImageSize() const;

    // The page set-up before a print and the printer of one job (set by the program's
    // services); unset: the print command does nothing.
    std::function<bool()> showPageSetup;
    std::function<std::unique_ptr<output::PrintTarget>()> openPrinter;

    images::PictureModel &model() override;
    images::PictureWindow &window();
    void RefreshPicture() override;
    bool hasWindow() const;

    // The displayed picture laid under the chart at the chart's centre, inside its field.
    void layUnderChart();

private:
    void showWindow();
    // The camera tab and the focus tool reach the observing tools.
    void wireObservingTools();

    Application &m_app;
    std::unique_ptr<images::PictureModel> m_model;
    QPointer<images::PictureWindow> m_window;
    QPointer<astrometry::ImageAnalysisWindow> m_analysis;
};

} // namespace qor::app
