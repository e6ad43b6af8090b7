/*
 * Connects the chart's background images to their two windows, the picture window and the
 * configuration code. One table, built over the chart's own list of entries, is shared by all of
 * them, so a change made through any route works on the same data. Each window is built on first
 * request, with a set of hooks through which it reaches the engine and the program's commands.
 * Pictures arrive through the add and replace calls, which update the table and then ask for a
 * chart redraw. wire() must run before the menu entry, the start-up load and the direct background
 * load can reach this service.
 */
#include "backimages/wiring/backimagesservice.h"

#include "backimages/windows/backimageswindow.h"
#include "chart/compute/chartengine.h"
#include "core/messages.h"
#include "core/settings/configfile.h"
#include "images/imagetypes.h"
#include "images/picturedisplay.h"
#include "images/picturemodel.h"

#include <QDir>
#include <QInputDialog>

namespace qor::backimages {

// The table's folder callback holds a reference to the context's workFolder, so each call sees its
// current value and that object must outlive the table.
BackImagesService::BackImagesService(const core::ServiceContext &context, chart::ChartEngine &engine,
                                     std::vector<chart::BackgroundImageEntry> &layer, Links links)
    : m_ctx(context), m_engine(engine), m_links(std::move(links)),
      m_table(layer, context.messages, [&work = context.workFolder] { return work; })
{
}

BackImagesService::~BackImagesService()
{
    // Both windows are children of the main window, which may have destroyed them already; the
    // QPointers are then null and delete does nothing. Otherwise they must go here, because their
    // hooks capture this service.
    delete m_adjust.data();
    delete m_manager.data();
}

BackImagesWindow *BackImagesService::manager() const
{
    // Null until ShowManager() has run, and again once the window is destroyed.
    return m_manager;
}

BackImageAdjustWindow *BackImagesService::adjustment() const
{
    return m_adjust;
}

void BackImagesService::ShowManager()
{
    if (!m_manager) {
        BackImagesHooks h;
        core::ProgramWindows &windows = m_ctx.windows;
        core::CommandTable &commands = m_ctx.commands;
        h.requestChartRedraw = [&windows] { windows.requestChartRedraw(); };
        h.goTo = [this, &windows](float ra, float de, float fx, float fy) {
            m_engine.SetView(ra, de, fx, fy);
            windows.requestChartRedraw();
            const chart::ChartView &v = m_engine.view();
            m_engine.markers().DrawTargetMarker(v.ScreenCentreX, v.ScreenCentreY, 1);
        };
        h.switchToFieldView = [&commands] { commands.run(QStringLiteral("DisplayFieldViewMenuItem")); };
        h.editSource = [this](const QString &path, const QString &title, int slot) {
            images::PictureDisplay &picture = m_links.pictures;
            picture.ShowImageProcessing();
            // The picture window is already open at this point, so a failed load leaves it showing
            // without a refresh.
            if (picture.model().LoadImageFile(images::PicImage, path, title, 0, slot, 0, QString(), 0, 0, 0))
                picture.RefreshPicture();
        };
        h.showAdjustment = [this] { ShowAdjustment(); };
        // The hook takes prompt before title, the reverse of getText(). Cancelling gives a null
        // string, while an accepted empty field gives an empty one.
        h.askText = [this](const QString &prompt, const QString &title, const QString &value) {
            return QInputDialog::getText(m_manager, title, prompt, QLineEdit::Normal, value);
        };
        h.setStatus = [&windows](int code) {
            if (core::StatusText *status = windows.status())
                status->SetStatusText(code);
        };
        h.openSurvey = [&commands] { commands.run(QStringLiteral("DSSMenuItem")); };
        h.openPicture = [this] { m_links.pictures.ShowImageProcessing(); };
        m_manager = new BackImagesWindow(m_ctx.params, m_ctx.messages, m_ctx.texts, m_table, std::move(h),
                                         windows.mainWindow());
    }
    m_manager->show();
    m_manager->raise();
    m_manager->activateWindow();
}

void BackImagesService::ShowAdjustment()
{
    if (!m_adjust) {
        AdjustHooks h;
        core::ProgramWindows &windows = m_ctx.windows;
        h.requestChartRedraw = [&windows] { windows.requestChartRedraw(); };
        // Passing the current centre back keeps the zoom on the same point of the sky.
        h.zoom = [this](bool in) {
            const chart::ChartView &v = m_engine.view();
            m_engine.Zoom(in, v.CentreRA, v.CentreDE);
        };
        // The lambda returns a copy, so the caller holds a snapshot rather than the engine's live
        // view.
        h.view = [this] { return m_engine.view(); };
        // The twips values are read once, when the window is built, unlike the view, which is
        // fetched at each call.
        h.twipsPerPixelX = windows.twipsPerPixelX();
        h.twipsPerPixelY = windows.twipsPerPixelY();
        m_adjust = new BackImageAdjustWindow(m_ctx.params, m_ctx.texts, m_table, std::move(h), windows.mainWindow());
    }
    // An existing manager is hidden while the adjustment window comes up, then shown again even if
    // it was hidden before. Activation comes last so that the adjustment window asks for the focus
    // after both are shown.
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
    const chart::ChartView &v = m_engine.view();
    QString failed;
    const int slot = m_table.AddBackgroundImage(title, picture, source, v.CentreRA, v.CentreDE, fieldX, fieldY, 0,
                                                1, &failed);
    // A negative slot without a failed file name is reported only through the return value; the
    // redraw is requested in every case.
    if (slot < 0 && !failed.isEmpty())
        m_ctx.messages.MsgResText(5113, failed, -1);
    m_ctx.windows.requestChartRedraw();
    return slot;
}

void BackImagesService::ReplaceFromPicture(int slot, const QString &picture)
{
    // A negative slot, which is what a failed AddFromPicture() returns, is ignored without a
    // message.
    if (slot < 0)
        return;
    if (!m_table.ReplaceBackgroundImageFile(slot, picture)) {
        // The message names the file being overwritten if the slot exists, else the incoming
        // picture: with 3 entries, slot 2 gives its CachedFile and slot 3 gives `picture`.
        const QString target = slot < m_table.count() ? m_table.entries()[size_t(slot)].CachedFile : picture;
        m_ctx.messages.MsgResText(5113, QDir::toNativeSeparators(target), -1);
        return;
    }
    if (m_manager && m_manager->isVisible())
        m_manager->lstImages_Click();
    m_ctx.windows.requestChartRedraw();
}

void BackImagesService::fillConfigurationHost(core::ConfigurationHost &host)
{
    // Entries are copied in table order with none skipped, so a position in this list is the index
    // removeBackgroundImage expects until the table changes. Only an InUse of -1 counts as in use;
    // 1 would give false.
    host.backgroundImages = [this] {
        std::vector<core::BackgroundImageEntry> out;
        for (const chart::BackgroundImageEntry &e : m_table.entries())
            out.push_back({e.InUse == -1, e.CachedFile, e.SourceFile});
        return out;
    };
    host.removeBackgroundImage = [this](int index) { m_table.RemoveBackgroundImage(index); };
    core::FillUnsetHook(host.loadBackgroundImageList, [this] { m_table.LoadBackgroundImageList(); });
}

void BackImagesService::wire(const Entries &entries)
{
    // These handlers capture this service, so it must outlive every call made through them.
    entries.loadBackgroundImageList.answer([this] { m_table.LoadBackgroundImageList(); });
    entries.backgroundImages.answer([this] { ShowManager(); });
    m_links.pictures.model().addBackgroundImage = [this](const QString &title, const QString &picture,
                                                         const QString &source) {
        // A direct background load: the chart's centre and field unchanged.
        const chart::ChartView &v = m_engine.view();
        AddFromPicture(title, picture, source, v.FieldWidth, v.FieldHeight);
    };
}

} // namespace qor::backimages
