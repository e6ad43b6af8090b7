#pragma once
// The deep-sky image atlas in the running program: its files and edition, the atlas picture
// window (fmBTpicture) and the browser (fmBrowseBT), opened by the Images menu, the chart's
// image entry on an atlas object and the information window's image button; the Find
// window's atlas lists read the same index.
#include "core/wiring/hookslot.h"
#include "core/wiring/servicecontext.h"

#include <QRgb>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>

class QLabel;
class QWidget;

namespace vur {
struct ChartObject;
}
namespace qor::info {
struct ObjectInfo;
}
namespace qor::output {
class PrintTarget;
}

namespace qor::atlas {

class AtlasBrowser;
class AtlasFiles;
class AtlasPictureWindow;

class AtlasService {
public:
    // What the service calls in the rest of the program.
    struct Links {
        // The page set-up before a print and the printer of one job (the picture window's).
        std::function<bool()> showPageSetup;
        std::function<std::unique_ptr<output::PrintTarget>()> openPrinter;
        // The chart's pop-up label, shared by the hot spots' names; null without one.
        std::function<QLabel *()> sharedPopup;
        // An entry of the chart's colour list (day or night set).
        std::function<QRgb(int entry)> chartColour;
        // The first of the user's images of the object the chart's menu or the information
        // window was prepared for.
        std::function<void()> showUserImage;
        // The object information shown (its image source and atlas picture).
        std::function<const info::ObjectInfo &()> shownInformation;
    };
    // The hooks it answers.
    struct Entries {
        core::HookSlot<void()> browseAtlas;         // Images menu
        core::HookSlot<void()> setAtlasImageFormat; // start-up step
        core::HookSlot<void()> unloadAtlasWindow;   // the options' Apply after an edition change
        core::HookSlot<void(const vur::ChartObject &)> showObjectImage; // the chart's image entry
        core::HookSlot<void()> showInformationImage;                    // the information window's image button
        // The Find window's atlas catalogue lists and searches.
        core::HookSlot<QStringList(const QString &catalogue, const QString &filter, bool &ok)> atlasObjectList;
        core::HookSlot<QStringList(const QString &catalogue, const QString &numberFilter)> quickAtlasObjects;
        core::HookSlot<bool(const QString &number, const QString &catalogue, const QString &object, double &ra,
                            double &dec)>
            searchAtlasObject;
    };

    AtlasService(const core::ServiceContext &context, Links links);
    ~AtlasService();

    AtlasFiles &files() { return *m_files; }
    AtlasPictureWindow &pictureWindow();
    AtlasBrowser &browser();
    bool hasPictureWindow() const { return m_picture != nullptr; }

    void SetAtlasImageFormat();
    // The picture window made again at the next display (its controls follow the edition).
    void UnloadPictureWindow();
    void ShowBrowser();
    // The display sequence for an object: no image gives the status text and nothing else.
    void Display(const QString &objectName, const QString &imageBase, std::int16_t raHour);
    // The atlas object at a chart place (catalogue 5): its picture shown.
    void DisplayAt(double ra, double dec);

    void wire(const Entries &entries);

private:
    void setStatus(int code);
    // A window of the atlas dressed as the program's and unloaded at exit in its place.
    void adopt(const QString &name, QWidget *window);

    core::ServiceContext m_ctx;
    Links m_links;
    std::unique_ptr<AtlasFiles> m_files;
    AtlasPictureWindow *m_picture = nullptr;
    AtlasBrowser *m_browser = nullptr;
};

} // namespace qor::atlas
