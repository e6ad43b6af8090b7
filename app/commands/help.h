#pragma once
// The help: French HTML pages in the folder "help" beside the program, one per help context
// number plus an index, opened in the desktop's browser. Every window carries its context
// number; F1 on a window opens its page.
#include "core/messages.h"

#include <QObject>
#include <QString>
#include <functional>
#include <span>

class QWidget;

namespace qor::app {

struct HelpTopic {
    int context;
    const char *title;
};

// Every context number the program's windows and menus use, with its page title.
std::span<const HelpTopic> helpTopics();

// The help folder of a program folder.
QString HelpFolder(const QString &programFolder);
// The page of a context: "<context>.html" of the help folder, or "index.html" for context 0
// and for a context without a page of its own.
QString HelpPagePath(const QString &programFolder, int context);

// Opens a context's page with the shell. A missing help folder is reported; a missing page
// opens the index instead. Returns true when a page was handed to the shell.
bool OpenHelp(int context, const QString &programFolder, const std::function<int(const QString &)> &shellOpen,
              core::Messages &messages);

// The context a window carries (0: the index).
void SetHelpContext(QWidget *window, int context);
int HelpContextOf(const QWidget *window);

// Installed on the application: F1 in any window opens that window's help page.
class HelpKeyFilter : public QObject {
public:
    explicit HelpKeyFilter(std::function<void(int context)> open, QObject *parent = nullptr)
        : QObject(parent), m_open(std::move(open))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void(int)> m_open;
};

} // namespace qor::app
