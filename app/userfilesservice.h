#pragma once
// The user's images and observation notes in the running program: the folders scanned with
// each chart drawing for the tags, the context menu's and the information window's look-ups,
// and an object's files opened in the picture window with Previous and Next over them.
#include "userfiles/userfiles.h"

#include <QPointer>

namespace qor::userfiles {
class UserFilesWindow;
}

namespace qor::app {

class Application;
class ProgramServices;

class UserFilesService {
public:
    UserFilesService(Application &app, ProgramServices &services);
    ~UserFilesService();

    userfiles::UserFiles &files() { return m_files; }
    // Opens the file of the last found object of that kind at `position` (1 = its first file,
    // by number); 5859 when there is none.
    void ListUserFilesForObject(int kind, int position);
    // Opens one chosen file of an object (the user-files window).
    void OpenUserFile(int kind, const QString &objectName, const QString &path);
    void ShowWindow();
    userfiles::UserFilesWindow *window() const;
    void wire();

private:
    void open(int kind, const QString &objectName, const std::vector<userfiles::UserFileEntry> &list, int index);
    Application &m_app;
    ProgramServices &m_services;
    userfiles::UserFiles m_files;
    QPointer<userfiles::UserFilesWindow> m_window;
};

} // namespace qor::app
