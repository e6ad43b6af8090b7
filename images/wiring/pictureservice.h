#pragma once
// The picture window of the program: made on first use, opened by the main window's image
// processing command and by the start arguments (an image file, "/image_processing"); in
// the picture-alone start mode closing it ends the program.
#include "core/wiring/servicecontext.h"
#include "images/picturedisplay.h"

#include <QPointer>
#include <functional>
#include <QString>
#include <memory>
#include <optional>
#include <utility>

namespace qor::output {
class PrintTarget;
}

namespace qor::astrometry {
class ImageAnalysisWindow;
}

namespace qor::chart {
class ChartEngine;
}

namespace qor::images {

class PictureModel;
class PictureWindow;

class PictureService : public images::PictureDisplay {
public:
    // What the picture window calls in the rest of the program.
    struct Links {
        // The program's folder (the picture tools beside the program) and the start mode
        // (1: the picture window alone is the program).
        QString programFolder;
        std::function<int()> startMode;
        // The mount synchronised on a position (J2000, radians).
        std::function<void(double ra, double de)> syncTelescope;
        // The object identified on the chart (CurrentObject), right ascension and declination
        // in radians as stored; none when no object is identified.
        std::function<std::optional<std::pair<double, double>>()> chartObject;
        // The background images: slot `slot` replaced by the rendered file, or a new image
        // laid at the chart's centre (its rendered file, its PIC source, its size in degrees).
        std::function<void(int slot, const QString &rendered)> replaceBackground;
        std::function<void(const QString &title, const QString &rendered, const QString &source, float width,
                           float height)>
            addBackground;
        // The observing tools of the window (focus tool, the camera tab's acquisition log),
        // wired once the window is made.
        std::function<void(PictureWindow &window)> wireObservingTools;
    };

    PictureService(const core::ServiceContext &context, chart::ChartEngine &engine, Links links);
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

    core::ServiceContext m_ctx;
    chart::ChartEngine &m_engine;
    Links m_links;
    std::unique_ptr<images::PictureModel> m_model;
    QPointer<images::PictureWindow> m_window;
    QPointer<astrometry::ImageAnalysisWindow> m_analysis;
};

} // namespace qor::images
