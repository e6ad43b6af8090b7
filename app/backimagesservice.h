#pragma once
// The chart's background images in the running program: the table over the chart layer's
// entries, loaded at start-up and by the configuration loader, filled by the picture window,
// and its manager and adjustment windows behind the Images menu.
#include "backimages/backgroundtable.h"

#include <QPointer>
#include <memory>

namespace qor::core {
struct ConfigurationHost;
}
namespace qor::backimages {
class BackImagesWindow;
class BackImageAdjustWindow;
} // namespace qor::backimages

namespace qor::app {

class Application;
class ProgramServices;

class BackImagesService {
public:
    BackImagesService(Application &app, ProgramServices &services);
    ~BackImagesService();

    backimages::BackgroundTable &table() { return m_table; }
    void ShowManager();
    void ShowAdjustment();
    backimages::BackImagesWindow *manager() const;
    backimages::BackImageAdjustWindow *adjustment() const;

    // The picture window's hand-overs: a picture with its PIC source laid at the chart's
    // centre over `fieldX` × `fieldY`; and a re-rendered source copied over slot's picture.
    int AddFromPicture(const QString &title, const QString &picture, const QString &source, float fieldX,
                       float fieldY);
    void ReplaceFromPicture(int slot, const QString &picture);

    // The configuration files' view of the table.
    void fillConfigurationHost(core::ConfigurationHost &host);
    // Start-up hook, menu entry and picture-window hooks.
    void wire();

private:
    Application &m_app;
    ProgramServices &m_services;
    backimages::BackgroundTable m_table;
    QPointer<backimages::BackImagesWindow> m_manager;
    QPointer<backimages::BackImageAdjustWindow> m_adjust;
};

} // namespace qor::app
