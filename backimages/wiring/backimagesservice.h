#pragma once
// The chart's background images in the running program: the table over the chart layer's
// entries, loaded at start-up and by the configuration loader, filled by the picture window,
// and its manager and adjustment windows behind the Images menu.
#include "backimages/backgroundtable.h"
#include "core/wiring/hookslot.h"
#include "core/wiring/servicecontext.h"

#include <QPointer>
#include <vector>

namespace qor::core {
struct ConfigurationHost;
}
namespace qor::chart {
class ChartEngine;
}
namespace qor::images {
class PictureDisplay;
}

namespace qor::backimages {

class BackImagesWindow;
class BackImageAdjustWindow;

class BackImagesService {
public:
    // What the service calls in the rest of the program.
    struct Links {
        images::PictureDisplay &pictures;
    };
    // The hooks it answers.
    struct Entries {
        core::HookSlot<void()> backgroundImages;        // Images menu: the manager
        core::HookSlot<void()> loadBackgroundImageList; // start-up step
    };

    // `layer` is the chart drawing's list of background images, which the table keeps.
    BackImagesService(const core::ServiceContext &context, chart::ChartEngine &engine,
                      std::vector<chart::BackgroundImageEntry> &layer, Links links);
    ~BackImagesService();

    BackgroundTable &table() { return m_table; }
    void ShowManager();
    void ShowAdjustment();
    BackImagesWindow *manager() const;
    BackImageAdjustWindow *adjustment() const;

    // The picture window's hand-overs: a picture with its PIC source laid at the chart's
    // centre over `fieldX` × `fieldY`; and a re-rendered source copied over slot's picture.
    int AddFromPicture(const QString &title, const QString &picture, const QString &source, float fieldX,
                       float fieldY);
    void ReplaceFromPicture(int slot, const QString &picture);

    // The configuration files' view of the table.
    void fillConfigurationHost(core::ConfigurationHost &host);
    // The start-up step, the menu entry and the picture window's direct background load.
    void wire(const Entries &entries);

private:
    core::ServiceContext m_ctx;
    chart::ChartEngine &m_engine;
    Links m_links;
    BackgroundTable m_table;
    QPointer<BackImagesWindow> m_manager;
    QPointer<BackImageAdjustWindow> m_adjust;
};

} // namespace qor::backimages
