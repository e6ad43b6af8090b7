/*
 * Connects one table of background images to the chart engine, the picture window, the
 * configuration files and two tool windows. Each window is built at its first request, works on
 * the same table and reaches the rest of the program through callbacks filled in here. Pictures
 * come in through AddFromPicture and ReplaceFromPicture, which change the table before they ask
 * for a chart redraw. wire() attaches the loading hook, the menu command and the picture model's
 * hand-over; the main window must exist by then for the menu command to be attached.
 */
#include "app/backimagesservice.h"

#include "app/application.h"
#include "app/chartdrawing.h"
#include "app/commands/maincommands.h"
#include "app/hookfill.h"
#include "app/mainwindow.h"
#include "app/pictureservice.h"
#include "app/services.h"
#include "backimages/windows/backimageswindow.h"
#include "core/settings/configfile.h"
#include "images/imagetypes.h"
#include "images/picturemodel.h"
#include "images/windows/picturewindow.h"

#include <QDir>
#include <QInputDialog>

namespace qor::app {

// The work folder is passed as a callback, so the value comes from the application state at the
// moment it is asked for.
BackImagesService::BackImagesService(Application &app, ProgramServices &services)
    : m_app(app), m_services(services),
      m_table(services.drawing().layers().backgroundImages, app.messages(), [&app] { return app.state().WorkFolder; })
{
}

BackImagesService::~BackImagesService()
{
    // A QPointer turns null when its window is destroyed elsewhere, for instance by its parent,
    // and deleting null does nothing. Both windows go here because they were given m_table, which
    // is destroyed only after this body.
    delete m_adjust.data();
    delete m_manager.data();
}

backimages::BackImagesWindow *BackImagesService::manager() const
{
    return m_manager;
}

backimages::BackImageAdjustWindow *BackImagesService::adjustment() const
{
    return m_adjust;
}

void BackImagesService::ShowManager()
{
    // Also true after the window has been deleted, so a new one is then built with fresh hooks.
    if (!m_manager) {
        backimages::BackImagesHooks h;
        Application &app = m_app;
        ProgramServices &services = m_services;
        h.requestChartRedraw = [&app] { app.RequestChartRedraw(); };
        h.goTo = [&app, &services](float ra, float de, float fx, float fy) {
            chart::ChartEngine &engine = services.engine();
            engine.SetView(ra, de, fx, fy);
            app.RequestChartRedraw();
            // Read after SetView, so that the marker is drawn at the screen centre of the new
            // view.
            const chart::ChartView &v = engine.view();
            engine.markers().DrawTargetMarker(v.ScreenCentreX, v.ScreenCentreY, 1);
        };
        h.switchToFieldView = [&app] {
            if (app.mainWindow())
                app.mainWindow()->commands().run(QStringLiteral("DisplayFieldViewMenuItem"));
        };
        h.editSource = [&services](const QString &path, const QString &title, int slot) {
            PictureService &picture = services.picture();
            picture.ShowImageProcessing();
            // The picture window is opened before the load, and refreshed only when the load
            // succeeds.
            if (picture.model().LoadImageFile(images::PicImage, path, title, 0, slot, 0, QString(), 0, 0, 0))
                picture.window().refresh(true);
        };
        h.showAdjustment = [this] { ShowAdjustment(); };
        h.askText = [this](const QString &prompt, const QString &title, const QString &value) {
            // getText takes the title before the prompt, the reverse of the hook's order.
            // Cancelling returns a null string.
            return QInputDialog::getText(m_manager, title, prompt, QLineEdit::Normal, value);
        };
        h.setStatus = [&app](int code) {
            if (app.mainWindow())
                app.mainWindow()->status().SetStatusText(code);
        };
        h.openSurvey = [&app] {
            if (app.mainWindow())
                app.mainWindow()->commands().run(QStringLiteral("DSSMenuItem"));
        };
        h.openPicture = [&services] { services.picture().ShowImageProcessing(); };
        m_manager = new backimages::BackImagesWindow(m_app.params(), m_app.messages(), m_app.texts(), m_table,
                                                     std::move(h), m_app.mainWindow());
    }
    // Showing alone would leave an already open window behind the others, hence the raise and the
    // activation.
    m_manager->show();
    m_manager->raise();
    m_manager->activateWindow();
}

void BackImagesService::ShowAdjustment()
{
    if (!m_adjust) {
        backimages::AdjustHooks h;
        Application &app = m_app;
        ProgramServices &services = m_services;
        h.requestChartRedraw = [&app] { app.RequestChartRedraw(); };
        h.zoom = [&services](bool in) {
            chart::ChartEngine &engine = services.engine();
            // The current centre is passed back to Zoom, so the request names no new position.
            const chart::ChartView &v = engine.view();
            engine.Zoom(in, v.CentreRA, v.CentreDE);
        };
        h.view = [&services] { return services.engine().view(); };
        // Both scale factors are copied once, when the window is built.
        h.twipsPerPixelX = app.constants().ScreenTwipsPerPixelX;
        h.twipsPerPixelY = app.constants().ScreenTwipsPerPixelY;
        m_adjust = new backimages::BackImageAdjustWindow(m_app.params(), m_app.texts(), m_table, std::move(h),
                                                         m_app.mainWindow());
    }
    // An existing manager is hidden and shown again around the adjustment window, so it ends up
    // visible even if it was closed before. Activation comes last, so that the adjustment window
    // is the one that asks for the focus.
    if (m_manager)
        m_manager->hide();
    m_adjust->show();
    m_adjust->raise();
    if (m_manager)
        m_manager->show();
    m_adjust->activateWindow();
}

int BackImagesService::AddFromPicture(const QString &title, const QString &picture, const QString &source,
                                      float fieldX, float fieldY)
{
    const chart::ChartView &v = m_services.engine().view();
    QString failed;
    const int slot = m_table.AddBackgroundImage(title, picture, source, v.CentreRA, v.CentreDE, fieldX, fieldY, 0,
                                                1, &failed);
    // A negative slot means that nothing was added; the message appears only when the table also
    // names a file. The redraw is requested in both cases.
    if (slot < 0 && !failed.isEmpty())
        m_app.messages().MsgResText(5113, failed, -1);
    m_app.RequestChartRedraw();
    return slot;
}

void BackImagesService::ReplaceFromPicture(int slot, const QString &picture)
{
    if (slot < 0)
        return;
    if (!m_table.ReplaceBackgroundImageFile(slot, picture)) {
        // Names the slot's cached file when the slot exists, else the new picture: with three
        // entries, slot 1 names that entry's file and slot 5 names the picture.
        const QString target = slot < m_table.count() ? m_table.entries()[size_t(slot)].CachedFile : picture;
        m_app.messages().MsgResText(5113, QDir::toNativeSeparators(target), -1);
        return;
    }
    // Runs the list's click handler so that a visible manager takes up the replaced file.
    if (m_manager && m_manager->isVisible())
        m_manager->lstImages_Click();
    m_app.RequestChartRedraw();
}

void BackImagesService::fillConfigurationHost(core::ConfigurationHost &host)
{
    host.backgroundImages = [this] {
        std::vector<core::BackgroundImageEntry> out;
        // Builds a new list at each call. InUse holds -1 for yes, so the comparison turns it into
        // a plain bool.
        for (const chart::BackgroundImageEntry &e : m_table.entries())
            out.push_back({e.InUse == -1, e.CachedFile, e.SourceFile});
        return out;
    };
    host.removeBackgroundImage = [this](int index) { m_table.RemoveBackgroundImage(index); };
    FillUnsetHook(host.loadBackgroundImageList, [this] { m_table.LoadBackgroundImageList(); });
}

void BackImagesService::wire()
{
    Application &app = m_app;
    FillUnsetHook(app.hooks.loadBackgroundImageList, [this] { m_table.LoadBackgroundImageList(); });
    // Without a main window only the menu target is skipped; the picture model is still wired.
    if (MainWindow *w = app.mainWindow()) {
        CommandTargets &t = w->commands().targets;
        FillUnsetHook(t.backgroundImages, [this] { ShowManager(); });
    }
    images::PictureModel &model = m_services.picture().model();
    model.addBackgroundImage = [this, &app](const QString &title, const QString &picture, const QString &source) {
        // A direct background load: the chart's centre and field unchanged.
        const chart::ChartView &v = m_services.engine().view();
        AddFromPicture(title, picture, source, v.FieldWidth, v.FieldHeight);
        (void)app;
    };
}

} // namespace qor::app
