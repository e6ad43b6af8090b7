#include "telescope/mount/telescopetrace.h"

#include "core/fileio.h"
#include "core/messages.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <sys/stat.h>
#include <sys/xattr.h>

namespace qor::telescope {

namespace {

// The program's mark on a trace file it wrote.
constexpr char kTraceMark[] = "user.qor.telescope-trace";

qint64 changedNs(const struct stat &st) { return qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec; }

// The UI text of a trace file left alone because it is not the program's.
constexpr int kTextNotATrace = 10990;

} // namespace

TelescopeTrace::TelescopeTrace(const core::ParamStore &params, core::Messages &messages)
    : m_params(params), m_messages(messages)
{
    m_start.start();
}

bool TelescopeTrace::toFile() const
{
    return !m_params.ref(core::StrKey::Thc_debug_trace_file).isEmpty() &&
           m_params.get(core::IntKey::Thc_debug_trace_in_file) == 1;
}

bool TelescopeTrace::ownTrace(const QString &path) const
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    for (const Written &w : m_written)
        if (w.device == quint64(st.st_dev) && w.inode == quint64(st.st_ino) && w.size == qint64(st.st_size)
            && w.changedNs == changedNs(st))
            return true;
    char mark[8];
    return ::getxattr(name.constData(), kTraceMark, mark, sizeof mark) == 1 && mark[0] == '1';
}

void TelescopeTrace::OpenTelescopeTraceFile()
{
    m_start.restart();
    CloseTelescopeTraceFile();
    if (!toFile())
        return;
    const QString path = m_params.get(core::StrKey::Thc_debug_trace_file);
    const QFileInfo info(path);
    const bool replaceable = !info.exists() || (info.isFile() && info.size() == 0) ||
                             (info.isFile() && info.suffix().compare(QLatin1String("dbg"), Qt::CaseInsensitive) == 0) ||
                             ownTrace(path);
    if (!replaceable) {
        m_messages.MsgResText(5297, m_messages.texts().text(kTextNotATrace).arg(QDir::toNativeSeparators(path)), 0);
        return;
    }
    // A regular file only: a FIFO put there meanwhile would hold the open.
    int error = 0;
    if (!core::OpenRegularFileForWriting(m_file, path, false, &error)) {
        m_messages.MsgRes2TextLast(5297, 5300,
                                   QDir::toNativeSeparators(path) + QStringLiteral("\r\n") +
                                       core::FileErrorText(m_messages.texts(), error),
                                   0);
        return;
    }
    // The mark that tells a later run this file is the program's trace; a file system that
    // keeps no such attribute leaves the file known for this run only.
    (void)::fsetxattr(int(m_file.handle()), kTraceMark, "1", 1, 0);
}

void TelescopeTrace::CloseTelescopeTraceFile()
{
    if (!m_file.isOpen())
        return;
    m_file.flush();
    struct stat st {};
    if (::fstat(int(m_file.handle()), &st) == 0) {
        const Written w{quint64(st.st_dev), quint64(st.st_ino), qint64(st.st_size), changedNs(st)};
        m_written.removeIf([&w](const Written &x) { return x.device == w.device && x.inode == w.inode; });
        m_written.append(w);
    }
    m_file.close();
}

void TelescopeTrace::WriteTelescopeTrace(const QString &text)
{
    if (!m_file.isOpen())
        return;
    QString line = text;
    if (m_params.get(core::IntKey::Thc_debug_trace_ticks) == 1) {
        const double seconds = (elapsedMs ? elapsedMs() : m_start.elapsed()) / 1000.0;
        QString number = QLocale().toString(seconds, 'f', 3);
        // "000.000": at least three integer digits.
        const qsizetype point = number.size() - 4;
        if (point < 3)
            number.prepend(QString(3 - point, QLatin1Char('0')));
        line = QLatin1Char('[') + number + QStringLiteral("] ") + text;
    }
    m_file.write((line + QStringLiteral("\r\n")).toUtf8());
    m_file.flush();
}

void TelescopeTrace::appendLine(const QString &text)
{
    // The first line stays (the connection's first words); the second goes when full.
    if (m_lines.size() >= kListMax)
        m_lines.removeAt(1);
    m_lines.append(text);
    if (listChanged)
        listChanged(m_lines);
}

void TelescopeTrace::ShowTelescopeTrace(const QString &text)
{
    if (toFile())
        WriteTelescopeTrace(text);
    appendLine(text);
}

void TelescopeTrace::ShowTelescopeMessage(const QString &text)
{
    if (toFile())
        WriteTelescopeTrace(text);
    if (m_params.get(core::IntKey::Thc_msg_gui) == 1)
        appendLine(text);
}

} // namespace qor::telescope
