#pragma once
// The deep-sky image atlas in the running program: its files and edition, the atlas picture
// window (fmBTpicture) and the browser (fmBrowseBT), opened by the Images menu, the chart's
// image entry on an atlas object and the information window's image button; the Find
// window's atlas lists and the visibility window's titles read the same index.
#include <QString>
#include <cstdint>
#include <memory>

namespace qor::atlas {
class AtlasBrowser;
class AtlasFiles;
class AtlasPictureWindow;
} // namespace qor::atlas

namespace qor::app {

class Application;
class ProgramServices;

class AtlasService {
public:
    AtlasService(Application &app, ProgramServices &services);
    ~AtlasService();

    atlas::AtlasFiles &files() { return *m_files; }
    atlas::AtlasPictureWindow &pictureWindow();
    atlas::AtlasBrowser &browser();
    bool hasPictureWindow() const { return m_picture != nullptr; }

    void SetAtlasImageFormat();
    // The picture window made again at the next display (its controls follow the edition).
    void UnloadPictureWindow();
    void ShowBrowser();
    // The display sequence for an object: no image gives the status text and nothing else.
    void Display(const QString &objectName, const QString &imageBase, std::int16_t raHour);
    // The atlas object at a chart place (catalogue 5): its picture shown.
    void DisplayAt(double ra, double dec);

private:
    Application &m_app;
    ProgramServices &m_services;
    std::unique_ptr<atlas::AtlasFiles> m_files;
    atlas::AtlasPictureWindow *m_picture = nullptr;
    atlas::AtlasBrowser *m_browser = nullptr;
};

// Fills the command target browseAtlas, the chart's image action on atlas objects, the
// information window's image button, the Find window's atlas hooks, the visibility titles
// of catalogue 5 and the edition's start-up and options hooks.
void WireAtlas(Application &app, ProgramServices &services);

} // namespace qor::app
