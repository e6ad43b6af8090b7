#pragma once
// The mount layer's running log: protocol traces and action messages go to the hand
// controller's message list (at most 64 lines) and, when asked, to a trace file whose lines
// may carry the seconds elapsed since it was opened.
#include "core/settings/paramstore.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <functional>

namespace qor::core {
class Messages;
}

namespace qor::telescope {

class TelescopeTrace {
public:
    static constexpr int kListMax = 64;

    TelescopeTrace(const core::ParamStore &params, core::Messages &messages);

    // Restarts the time origin and, when tracing to a file is on, starts a new trace file.
    // Only a missing file, an empty one, a ".dbg" file or a trace this program wrote is
    // replaced; anything else (a path that a configuration file may have pointed at a user's
    // document) is left alone, and the box says so and names it. A trace is the program's
    // own when it is the very file the program last closed in this run (same file, size and
    // time of change), or when it carries the program's mark, an extended attribute that
    // the file system keeps with the file (not in its text, whose format stays the trace's)
    // and that a copy or another program's new file does not have.
    void OpenTelescopeTraceFile();
    void CloseTelescopeTraceFile();
    bool fileOpen() const { return m_file.isOpen(); }
    void WriteTelescopeTrace(const QString &text);
    // Protocol trace: file, then the list.
    void ShowTelescopeTrace(const QString &text);
    // Action message: file, then the list when Thc_msg_gui = 1.
    void ShowTelescopeMessage(const QString &text);

    const QStringList &lines() const { return m_lines; }
    void clearLines() { m_lines.clear(); }
    void removeLine(int index)
    {
        if (index >= 0 && index < m_lines.size())
            m_lines.removeAt(index);
    }
    // Called after each change of the list (the hand controller shows it, newest selected).
    std::function<void(const QStringList &)> listChanged;
    // Milliseconds since the open; tests set a fixed value.
    std::function<qint64()> elapsedMs;

private:
    void appendLine(const QString &text);
    bool toFile() const;
    bool ownTrace(const QString &path) const;

    // The trace file as the program left it when it closed it: its device, inode, size and
    // time of change (ns); inode 0: none.
    struct Written {
        quint64 device = 0, inode = 0;
        qint64 size = -1, changedNs = -1;
    };

    const core::ParamStore &m_params;
    core::Messages &m_messages;
    QFile m_file;
    QElapsedTimer m_start;
    QStringList m_lines;
    QList<Written> m_written;
};

} // namespace qor::telescope
