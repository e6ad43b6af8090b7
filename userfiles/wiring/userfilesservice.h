#pragma once
// The user's images and observation notes in the running program: the folders scanned with
// each chart drawing for the tags, the context menu's and the information window's look-ups,
// and an object's files opened in the picture window with Previous and Next over them.
#include "core/wiring/hookslot.h"
#include "core/wiring/servicecontext.h"
#include "userfiles/userfiles.h"

#include <QPointer>
#include <functional>

namespace qor::images {
class PictureDisplay;
}

namespace qor::userfiles {

class UserFilesWindow;

class UserFilesService {
public:
    // What the service calls in the rest of the program.
    struct Links {
        images::PictureDisplay &pictures;
        // The quick search of the Find window (the user-files window's "go to").
        std::function<void(const QString &text)> quickSearch;
    };
    // The hooks it answers.
    struct Entries {
        core::HookSlot<void()> userImagesObservations;               // Images menu
        core::HookSlot<void()> scanUserImageFolders;                 // each chart drawing
        core::HookSlot<bool(const QString &name, int which)> findUserImage; // the chart's tags
        core::HookSlot<void(int kind, int index)> listUserFiles;     // the chart's context menu
        core::HookSlot<void()> informationObservations;              // the information window's button
    };

    UserFilesService(const core::ServiceContext &context, Links links);
    ~UserFilesService();

    UserFiles &files() { return m_files; }
    // Opens the file of the last found object of that kind at `position` (1 = its first file,
    // by number); 5859 when there is none.
    void ListUserFilesForObject(int kind, int position);
    // Opens one chosen file of an object (the user-files window).
    void OpenUserFile(int kind, const QString &objectName, const QString &path);
    void ShowWindow();
    UserFilesWindow *window() const;
    void wire(const Entries &entries);

private:
    void open(int kind, const QString &objectName, const std::vector<UserFileEntry> &list, int index);
    core::ServiceContext m_ctx;
    Links m_links;
    UserFiles m_files;
    QPointer<UserFilesWindow> m_window;
};

} // namespace qor::userfiles
