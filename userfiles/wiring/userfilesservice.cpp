/*
 * Opens a user's image and observation files in the picture window, and reports message 5859 when
 * the requested one cannot be found. Requests arrive through the slots answered in wire() or from
 * the user-files window's hooks. Either way the object's file list is fetched from m_files, a
 * 1-based position in it is settled, and open() hands list and position to the picture model
 * before loading the file.
 */
#include "userfiles/wiring/userfilesservice.h"

#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "images/imagetypes.h"
#include "images/picturedisplay.h"
#include "images/picturemodel.h"
#include "userfiles/windows/userfileswindow.h"

#include <QFileInfo>

namespace qor::userfiles {

UserFilesService::UserFilesService(const core::ServiceContext &context, Links links)
    : m_ctx(context), m_links(std::move(links)), m_files([&params = context.params](int kind) {
          // Kind 1 selects the images folder and any other value the observations folder; the
          // setting is read when the callback runs, not at construction.
          return params.get(kind == 1 ? core::StrKey::User_images_path : core::StrKey::User_obs_path);
      })
{
}

UserFilesService::~UserFilesService()
{
    // The window's hooks capture this service, so the window must not outlive it. If its parent
    // has already destroyed it, the QPointer is null and the delete does nothing.
    delete m_window.data();
}

UserFilesWindow *UserFilesService::window() const
{
    return m_window;
}

void UserFilesService::ShowWindow()
{
    // An existing window is reused; once it has been destroyed, the QPointer reads null and a new
    // one is built.
    if (!m_window) {
        UserFilesWindowHooks h;
        h.display = [this](int kind, const QString &object, const QString &path) { OpenUserFile(kind, object, path); };
        h.goTo = [this](const QString &object) { m_links.quickSearch(object); };
        h.typeName = [](int type) { return images::ImageTypeName(type); };
        m_window = new UserFilesWindow(m_ctx.params, m_ctx.texts, m_files, std::move(h), m_ctx.windows.mainWindow());
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void UserFilesService::open(int kind, const QString &objectName, const std::vector<UserFileEntry> &list, int index)
{
    (void)kind;
    images::PictureModel &model = m_links.pictures.model();
    images::UserFileList files;
    files.objectName = objectName;
    for (const UserFileEntry &e : list)
        files.entries.push_back({e.path, e.imageType, e.commentFile});
    files.index = index;
    model.userFiles = files;
    // The index counts from 1, so 3 means list[2]; callers must pass a value from 1 to the list's
    // size.
    const UserFileEntry &e = list[size_t(index - 1)];
    const QString comment = QFileInfo::exists(e.commentFile) ? e.commentFile : QString();
    m_links.pictures.ShowImageProcessing();
    model.state().ChartMatchStatus = 0;
    if (model.LoadImageFile(e.imageType, e.path, objectName, 0, -1, -1, comment, 0, 0, 0))
        m_links.pictures.RefreshPicture();
}

void UserFilesService::ListUserFilesForObject(int kind, int position)
{
    // The name comes from an earlier search, and an empty one yields an empty list, which ends in
    // the message below.
    const QString name = m_files.foundName(kind);
    const std::vector<UserFileEntry> list = name.isEmpty() ? std::vector<UserFileEntry>{}
                                                           : m_files.FilesOfObject(kind, name);
    if (list.empty() || position < 1 || position > int(list.size())) {
        m_ctx.messages.MsgRes(5859, 1);
        return;
    }
    open(kind, name, list, position);
}

void UserFilesService::OpenUserFile(int kind, const QString &objectName, const QString &path)
{
    const std::vector<UserFileEntry> list = m_files.FilesOfObject(kind, objectName);
    // The path must match exactly, and a match at i = 0 is opened as position 1.
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].path == path)
            return open(kind, objectName, list, int(i) + 1);
    m_ctx.messages.MsgRes(5859, 1);
}

void UserFilesService::wire(const Entries &entries)
{
    entries.scanUserImageFolders.answer([this] { m_files.ScanUserImageFolders(); });
    entries.findUserImage.answer([this](const QString &name, int kind) { return m_files.FindUserImage(name, kind); });
    entries.userImagesObservations.answer([this] { ShowWindow(); });
    entries.listUserFiles.answer([this](int kind, int position) { ListUserFilesForObject(kind, position); });
    // The first observation file of the object the information shows (its name was found
    // when the information was built).
    entries.informationObservations.answer([this] { ListUserFilesForObject(2, 1); });
}

} // namespace qor::userfiles
