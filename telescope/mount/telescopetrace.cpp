#include "telescope/mount/telescopetrace.h"

#include "core/fileio.h"
#include "core/messages.h"

#include <QFileInfo>
#include <QLocale>

namespace qor::telescope {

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

void TelescopeTrace::OpenTelescopeTraceFile()
{
    m_start.restart();
    CloseTelescopeTraceFile();
    if (!toFile())
        return;
    const QString path = m_params.get(core::StrKey::Thc_debug_trace_file);
    const QFileInfo info(path);
    const bool replaceable = !info.exists() || (info.isFile() && info.size() == 0) ||
                             (info.isFile() && info.suffix().compare(QLatin1String("dbg"), Qt::CaseInsensitive) == 0);
    // A regular file only: a FIFO put there meanwhile would hold the open.
    if (!replaceable || !core::OpenRegularFileForWriting(m_file, path, false))
        m_messages.MsgRes2(5297, 5300, 0);
}

void TelescopeTrace::CloseTelescopeTraceFile()
{
    if (m_file.isOpen())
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
