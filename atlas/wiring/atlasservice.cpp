#include "atlas/wiring/atlasservice.h"

#include "atlas/atlasfiles.h"
#include "atlas/windows/atlasbrowser.h"
#include "atlas/windows/atlaspicturewindow.h"
#include "core/messages.h"
#include "core/textcodec.h"
#include "info/objectinfo.h"
#include "output/printtarget.h"
#include "vur/chartrecords.h"
#include "vur/imageatlas.h"
#include "vur/vur.h"

#include <QApplication>
#include <QPointer>
#include <vector>

namespace qor::atlas {

AtlasService::AtlasService(const core::ServiceContext &context, Links links)
    : m_ctx(context), m_links(std::move(links))
{
    core::ProgramWindows &windows = context.windows;
    m_files = std::make_unique<AtlasFiles>(context.params, context.messages, context.workFolder, [&windows] {
        return QPointF(windows.twipsPerPixelX(), windows.twipsPerPixelY());
    });
    m_files->status = [this](int code) { setStatus(code); };
    // The picture format is read from the settings by its start-up step, once the settings
    // file is read (SetAtlasImageFormat).
}

AtlasService::~AtlasService() = default;

void AtlasService::setStatus(int code)
{
    if (core::StatusText *status = m_ctx.windows.status())
        status->SetStatusText(code);
}

void AtlasService::adopt(const QString &name, QWidget *window)
{
    m_ctx.windows.dress(window);
    // The exit's unload only closes it (its place is stored); the main window, its parent,
    // deletes it.
    QPointer<QWidget> w(window);
    m_ctx.windows.registerToolWindow(name, window, [w] {
        if (w)
            w->close();
    });
}

void AtlasService::SetAtlasImageFormat() { m_files->SetAtlasImageFormat(); }

AtlasPictureWindow &AtlasService::pictureWindow()
{
    if (!m_picture) {
        m_picture = new AtlasPictureWindow(*m_files, m_ctx.texts, m_ctx.windows.mainWindow());
        m_picture->setAttribute(Qt::WA_DeleteOnClose, false);
        m_picture->status = [this](int code) { setStatus(code); };
        m_picture->sharedPopup = [this]() -> QLabel * { return m_links.sharedPopup ? m_links.sharedPopup() : nullptr; };
        m_picture->chartColour = [this](int entry) -> QRgb {
            return m_links.chartColour ? m_links.chartColour(entry) : qRgb(0, 0, 0);
        };
        m_picture->showPageSetup = [this] { return m_links.showPageSetup && m_links.showPageSetup(); };
        m_picture->openPrinter = [this]() -> std::unique_ptr<output::PrintTarget> {
            return m_links.openPrinter ? m_links.openPrinter() : nullptr;
        };
        adopt(QStringLiteral("fmBTpicture"), m_picture);
    }
    return *m_picture;
}

void AtlasService::UnloadPictureWindow()
{
    if (!m_picture)
        return;
    m_picture->close();
    delete m_picture;
    m_picture = nullptr;
}

AtlasBrowser &AtlasService::browser()
{
    if (!m_browser) {
        m_browser = new AtlasBrowser(m_ctx.params, m_ctx.messages, m_ctx.texts, m_ctx.windows.twipsPerPixelX(),
                                     m_ctx.windows.mainWindow());
        m_browser->status = [this](int code) { setStatus(code); };
        m_browser->display = [this](const QString &name, const QString &image, double ra) {
            m_files->DisplayAtlasObject(name, image, ra, [this] { pictureWindow().ShowAtlasImage(); });
        };
        adopt(QStringLiteral("fmBrowseBT"), m_browser);
    }
    return *m_browser;
}

void AtlasService::ShowBrowser()
{
    AtlasBrowser &b = browser();
    b.show();
    b.raise();
    b.activateWindow();
}

void AtlasService::Display(const QString &objectName, const QString &imageBase, std::int16_t raHour)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_files->DisplayAtlasObjectAtHour(objectName, imageBase, raHour, [this] { pictureWindow().ShowAtlasImage(); });
    QApplication::restoreOverrideCursor();
}

void AtlasService::DisplayAt(double ra, double dec)
{
    char name[9], other[10], comment[14], image[9];
    std::int16_t number = 0;
    std::int32_t error = 0;
    if (vur::InfoBTinField(float(ra), float(dec), 0, name, other, comment, image, number, error) != 0) {
        m_ctx.messages.MsgRes2(162, int(error), -1);
        return;
    }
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

void AtlasService::wire(const Entries &entries)
{
    entries.setAtlasImageFormat.answer([this] { SetAtlasImageFormat(); });
    entries.unloadAtlasWindow.answer([this] { UnloadPictureWindow(); });
    entries.browseAtlas.answer([this] { ShowBrowser(); });
    // An atlas object (catalogue 5) opens its atlas picture; any other object the first of
    // the user's images found for it when the menu was prepared.
    entries.showObjectImage.answer([this](const vur::ChartObject &o) {
        if (o.Catalogue == 5)
            DisplayAt(o.RightAscension, o.Declination);
        else if (m_links.showUserImage)
            m_links.showUserImage();
    });
    entries.showInformationImage.answer([this] {
        if (!m_links.shownInformation)
            return;
        const info::ObjectInfo &i = m_links.shownInformation();
        if (i.ObjectImageSource == 1)
            Display(i.AtlasObjectName, i.AtlasImageName, i.AtlasHour);
        else if (i.ObjectImageSource == 2 && m_links.showUserImage)
            m_links.showUserImage();
    });
    auto list = [](const QString &catalogue, const QString &filter, bool &ok) {
        std::vector<char> buffer(vur::kAtlasListBufferSize, '\0');
        std::int16_t count = 0;
        std::int32_t error = 0;
        ok = vur::QueryOstraObjectList(core::encodeWindows1252(catalogue).toStdString(), 0, count, buffer.data(), error,
                                       core::encodeWindows1252(filter).toStdString()) == 0;
        QStringList out;
        for (const std::string &n : vur::AtlasListNames(buffer.data(), count))
            out << core::decodeWindows1252(QByteArray::fromStdString(n));
        return out;
    };
    entries.atlasObjectList.answer(list);
    entries.quickAtlasObjects.answer([list](const QString &catalogue, const QString &filter) {
        bool ok = false;
        return list(catalogue, filter, ok);
    });
    entries.searchAtlasObject.answer([](const QString &number, const QString &catalogue, const QString &object,
                                        double &ra, double &dec) {
        std::int32_t error = 0;
        return vur::SearchOstraobject(core::encodeWindows1252(number).toStdString(),
                                      core::encodeWindows1252(catalogue).toStdString(),
                                      core::encodeWindows1252(object).toStdString(), 0, ra, dec, error) == 0;
    });
}

} // namespace qor::atlas
