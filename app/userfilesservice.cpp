#include "app/userfilesservice.h"

#include "app/application.h"
#include "app/chartdrawing.h"
#include "app/chartmouse.h"
#include "app/commands/maincommands.h"
#include "app/findservice.h"
#include "app/hookfill.h"
#include "app/mainwindow.h"
#include "app/pictureservice.h"
#include "app/services.h"
#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "images/picturemodel.h"
#include "images/imagetypes.h"
#include "images/windows/picturewindow.h"
#include "userfiles/windows/userfileswindow.h"

#include <QFileInfo>

namespace qor::app {

UserFilesService::UserFilesService(Application &app, ProgramServices &services)
    : m_app(app), m_services(services), m_files([&app](int kind) {
          return app.params().get(kind == 1 ? core::StrKey::User_images_path : core::StrKey::User_obs_path);
      })
{
}

UserFilesService::~UserFilesService()
{
    delete m_window.data();
}

userfiles::UserFilesWindow *UserFilesService::window() const
{
    return m_window;
}

void UserFilesService::ShowWindow()
{
    if (!m_window) {
        userfiles::UserFilesWindowHooks h;
        h.display = [this](int kind, const QString &object, const QString &path) { OpenUserFile(kind, object, path); };
        h.goTo = [this](const QString &object) { m_services.find().QuickSearch(object); };
        h.typeName = [](int type) { return images::ImageTypeName(type); };
        m_window = new userfiles::UserFilesWindow(m_app.params(), m_app.texts(), m_files, std::move(h),
                                                  m_app.mainWindow());
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void UserFilesService::open(int kind, const QString &objectName, const std::vector<userfiles::UserFileEntry> &list,
                            int index)
{
    (void)kind;
    PictureService &picture = m_services.picture();
    images::PictureModel &model = picture.model();
    images::UserFileList files;
    files.objectName = objectName;
    for (const userfiles::UserFileEntry &e : list)
        files.entries.push_back({e.path, e.imageType, e.commentFile});
    files.index = index;
    model.userFiles = files;
    const userfiles::UserFileEntry &e = list[size_t(index - 1)];
    const QString comment = QFileInfo::exists(e.commentFile) ? e.commentFile : QString();
    picture.ShowImageProcessing();
    model.state().ChartMatchStatus = 0;
    if (model.LoadImageFile(e.imageType, e.path, objectName, 0, -1, -1, comment, 0, 0, 0))
        picture.window().refresh(true);
}

void UserFilesService::ListUserFilesForObject(int kind, int position)
{
    const QString name = m_files.foundName(kind);
    const std::vector<userfiles::UserFileEntry> list = name.isEmpty() ? std::vector<userfiles::UserFileEntry>{}
                                                                        : m_files.FilesOfObject(kind, name);
    if (list.empty() || position < 1 || position > int(list.size())) {
        m_app.messages().MsgRes(5859, 1);
        return;
    }
    open(kind, name, list, position);
}

void UserFilesService::OpenUserFile(int kind, const QString &objectName, const QString &path)
{
    const std::vector<userfiles::UserFileEntry> list = m_files.FilesOfObject(kind, objectName);
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].path == path)
            return open(kind, objectName, list, int(i) + 1);
    m_app.messages().MsgRes(5859, 1);
}

void UserFilesService::wire()
{
    chart::PainterServices &s = m_services.drawing().services();
    FillUnsetHook(s.ScanUserImageFolders, [this] { m_files.ScanUserImageFolders(); });
    FillUnsetHook(s.FindUserImage, [this](const QString &name, int kind) { return m_files.FindUserImage(name, kind); });
    if (MainWindow *w = m_app.mainWindow())
        FillUnsetHook(w->commands().targets.userImagesObservations, [this] { ShowWindow(); });
    if (ChartMouse *mouse = m_services.mouse())
        FillUnsetHook(mouse->interaction().targets.listUserFiles,
                      [this](int kind, int position) { ListUserFilesForObject(kind, position); });
}

} // namespace qor::app
