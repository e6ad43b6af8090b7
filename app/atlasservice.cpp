/*
 * Owns the atlas files, makes the picture window and the browser at first use, and fills the hooks
 * through which the menus, the chart, the information window and Find reach them. A display
 * request goes to the files object together with a callback that fetches the picture window and
 * shows the image. Both windows are kept between uses, but the picture window can be discarded and
 * is then rebuilt at the next request. WireAtlas skips the hooks of a main window or chart mouse
 * that does not exist yet, so it has to run after they are made.
 */
#include "app/atlasservice.h"

#include "app/application.h"
#include "app/chartdrawing.h"
#include "app/chartmouse.h"
#include "app/commands/maincommands.h"
#include "chart/interaction/chartinteraction.h"
#include "app/constants.h"
#include "app/findservice.h"
#include "app/hookfill.h"
#include "app/userfilesservice.h"
#include "app/mainwindow.h"
#include "app/nightvision.h"
#include "app/objectinformation.h"
#include "app/pictureservice.h"
#include "app/services.h"
#include "app/windoworder.h"
#include "atlas/atlasfiles.h"
#include "atlas/windows/atlasbrowser.h"
#include "atlas/windows/atlaspicturewindow.h"
#include "core/messages.h"
#include "core/textcodec.h"
#include "find/findcontroller.h"
#include "output/printtarget.h"
#include "vur/imageatlas.h"

#include <QApplication>
#include <vector>

namespace qor::app {

namespace {

// A code arriving while there is no main window is dropped.
void setStatus(Application &app, int code)
{
    if (MainWindow *w = app.mainWindow())
        w->status().SetStatusText(code);
}

} // namespace

AtlasService::AtlasService(Application &app, ProgramServices &services) : m_app(app), m_services(services)
{
    const ProgramConstants &c = app.constants();
    m_files = std::make_unique<atlas::AtlasFiles>(app.params(), app.messages(), app.state().WorkFolder,
                                                  c.ScreenTwipsPerPixelX, c.ScreenTwipsPerPixelY);
    // Connected before the format is set, so that a code raised during that step already has
    // somewhere to go.
    m_files->status = [&app](int code) { setStatus(app, code); };
    m_files->SetAtlasImageFormat();
}

// Defined here because the header only forward-declares AtlasFiles, and unique_ptr needs the
// complete type to delete it.
AtlasService::~AtlasService() = default;

void AtlasService::SetAtlasImageFormat() { m_files->SetAtlasImageFormat(); }

atlas::AtlasPictureWindow &AtlasService::pictureWindow()
{
    if (!m_picture) {
        m_picture = new atlas::AtlasPictureWindow(*m_files, m_app.texts(), m_app.mainWindow());
        // Closing must only hide the window: m_picture is a plain pointer that would dangle if Qt
        // deleted the window on close.
        m_picture->setAttribute(Qt::WA_DeleteOnClose, false);
        ApplyInterfaceFont(m_picture, m_app.params().get(core::IntKey::Font_interface_truetype));
        SetWindowIcon(m_picture, false);
        m_picture->status = [this](int code) { setStatus(m_app, code); };
        // The mouse is looked up at each call, so one created after this window is still found,
        // and null means no popup to share.
        m_picture->sharedPopup = [this]() -> QLabel * {
            ChartMouse *mouse = m_services.mouse();
            return mouse ? mouse->popup() : nullptr;
        };
        m_picture->chartColour = [this](int entry) -> QRgb {
            // The table is built from the current preferences at each call, so a changed colour
            // shows at the next request. An entry outside it, such as -1, gives black instead of
            // reading beyond the table.
            const chart::ChartColourTable t = chartColoursOf(m_app.lists().ColourPreferences);
            return entry >= 0 && std::size_t(entry) < t.size() ? t[std::size_t(entry)] : qRgb(0, 0, 0);
        };
        m_picture->showPageSetup = [this] {
            // An unset hook reads as a page setup that was not accepted.
            PictureService &p = m_services.picture();
            return p.showPageSetup && p.showPageSetup();
        };
        m_picture->openPrinter = [this]() -> std::unique_ptr<output::PrintTarget> {
            PictureService &p = m_services.picture();
            return p.openPrinter ? p.openPrinter() : nullptr;
        };
        // The registered closer can outlive the window, which UnloadPictureWindow deletes.
        // QPointer turns null at that moment, so a later call does nothing; a plain pointer would
        // be used after the delete.
        QPointer<atlas::AtlasPictureWindow> w(m_picture);
        m_app.toolWindows().registerWindow(QStringLiteral("fmBTpicture"), m_picture, [w] {
            if (w)
                w->close();
        });
    }
    return *m_picture;
}

void AtlasService::UnloadPictureWindow()
{
    if (!m_picture)
        return;
    m_picture->close();
    delete m_picture;
    // The null makes hasPictureWindow() answer false and the next pictureWindow() build and
    // register a new window.
    m_picture = nullptr;
}

atlas::AtlasBrowser &AtlasService::browser()
{
    if (!m_browser) {
        m_browser = new atlas::AtlasBrowser(m_app.params(), m_app.messages(), m_app.texts(),
                                            m_app.constants().ScreenTwipsPerPixelX, m_app.mainWindow());
        ApplyInterfaceFont(m_browser, m_app.params().get(core::IntKey::Font_interface_truetype));
        SetWindowIcon(m_browser, false);
        m_browser->status = [this](int code) { setStatus(m_app, code); };
        m_browser->display = [this](const QString &name, const QString &image, double ra) {
            // Goes through pictureWindow() rather than a stored pointer, because the picture
            // window may have been unloaded and rebuilt since the browser was made.
            m_files->DisplayAtlasObject(name, image, ra, [this] { pictureWindow().ShowAtlasImage(); });
        };
        QPointer<atlas::AtlasBrowser> b(m_browser);
        m_app.toolWindows().registerWindow(QStringLiteral("fmBrowseBT"), m_browser, [b] {
            if (b)
                b->close();
        });
    }
    return *m_browser;
}

void AtlasService::ShowBrowser()
{
    atlas::AtlasBrowser &b = browser();
    // show() alone would leave an already open browser behind other windows, hence the raise and
    // the activation.
    b.show();
    b.raise();
    b.activateWindow();
}

void AtlasService::Display(const QString &objectName, const QString &imageBase, std::int16_t raHour)
{
    // Qt stacks override cursors, so each set needs its restore; a return added between the two
    // would leave the wait cursor on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_files->DisplayAtlasObjectAtHour(objectName, imageBase, raHour, [this] { pictureWindow().ShowAtlasImage(); });
    QApplication::restoreOverrideCursor();
}

void AtlasService::DisplayAt(double ra, double dec)
{
    char name[9], other[10], comment[14], image[9];
    std::int16_t number = 0;
    std::int32_t error = 0;
    // Non-zero means failure. The return comes before the wait cursor is set, so there is nothing
    // to restore on this path.
    if (vur::InfoBTinField(float(ra), float(dec), 0, name, other, comment, image, number, error) != 0) {
        m_app.messages().MsgRes2(162, int(error), -1);
        return;
    }
    // The title is the first text that is not empty: with name empty and other holding "M31", the
    // loop skips name, takes M31 and never looks at comment. If all three are empty, the title
    // stays empty.
    QString first;
    for (const char *t : {name, other, comment})
        if (*t) {
            first = core::decodeWindows1252(QByteArray(t));
            break;
        }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_files->DisplayAtlasObject(first, core::decodeWindows1252(QByteArray(image)), ra,
                                [this] { pictureWindow().ShowAtlasImage(); });
    QApplication::restoreOverrideCursor();
}

void WireAtlas(Application &app, ProgramServices &services)
{
    AtlasService &atlas = services.atlas();
    FillUnsetHook(app.hooks.setAtlasImageFormat, [&atlas] { atlas.SetAtlasImageFormat(); });
    FillUnsetHook(app.hooks.unloadAtlasWindow, [&atlas] { atlas.UnloadPictureWindow(); });
    if (MainWindow *w = app.mainWindow())
        FillUnsetHook(w->commands().targets.browseAtlas, [&atlas] { atlas.ShowBrowser(); });
    // The chart's image entry on an atlas object (catalogue 5).
    if (ChartMouse *mouse = services.mouse())
        FillUnsetHook(mouse->interaction().targets.showObjectImage, [&atlas, &services](const vur::ChartObject &o) {
            // An atlas object opens its atlas picture; any other object the first of the
            // user's images found for it when the menu was prepared.
            if (o.Catalogue == 5)
                atlas.DisplayAt(o.RightAscension, o.Declination);
            else
                services.userFiles().ListUserFilesForObject(1, 1);
        });
    // The information window's image button on an atlas object.
    FillUnsetHook(services.objectInformation().showImage, [&atlas, &services] {
        // Read when the button is pressed, so it follows the object shown at that time. Source 1
        // opens the atlas and 2 the user's images; any other value does nothing.
        const info::ObjectInfo &i = services.objectInformation().current();
        if (i.ObjectImageSource == 1)
            atlas.Display(i.AtlasObjectName, i.AtlasImageName, i.AtlasHour);
        else if (i.ObjectImageSource == 2)
            services.userFiles().ListUserFilesForObject(1, 1);
    });
    // The Find window's atlas catalogue lists and searches.
    find::FindController &find = services.find().controller();
    // Shared by the two list hooks below. It captures nothing, so the copies they keep stay valid
    // after WireAtlas has returned.
    auto list = [](const QString &catalogue, const QString &filter, bool &ok) {
        std::vector<char> buffer(vur::kAtlasListBufferSize, '\0');
        std::int16_t count = 0;
        std::int32_t error = 0;
        // The index takes and gives Windows-1252 text, so the names are encoded on the way in and
        // decoded on the way out. A result of 0 means success.
        ok = vur::QueryOstraObjectList(core::encodeWindows1252(catalogue).toStdString(), 0, count, buffer.data(), error,
                                       core::encodeWindows1252(filter).toStdString()) == 0;
        QStringList out;
        for (const std::string &n : vur::AtlasListNames(buffer.data(), count))
            out << core::decodeWindows1252(QByteArray::fromStdString(n));
        return out;
    };
    FillUnsetHook(find.services().atlasObjectList, list);
    FillUnsetHook(find.quickHooks.atlasObjects, [list](const QString &catalogue, const QString &filter) {
        // This hook's signature has no place for a failure, so ok is dropped and the caller sees
        // only the list.
        bool ok = false;
        return list(catalogue, filter, ok);
    });
    FillUnsetHook(find.services().searchAtlasObject, [](const QString &number, const QString &catalogue,
                                                        const QString &object, double &ra, double &dec) {
        std::int32_t error = 0;
        // The caller learns only whether the search succeeded; the error number stays here.
        return vur::SearchOstraobject(core::encodeWindows1252(number).toStdString(),
                                      core::encodeWindows1252(catalogue).toStdString(),
                                      core::encodeWindows1252(object).toStdString(), 0, ra, dec, error) == 0;
    });
}

} // namespace qor::app
