/*
 * Builds the log as one growing text and, when the settings ask for it, copies each new line to a
 * file. AddAcquisitionLog stamps the line, extends the text, emits textChanged and then calls
 * appendToFile, so listeners have the line whatever the file does. The header takes the same path
 * through a nested call, guarded by control.LogHeaderWritten. That flag outlives clear() and is
 * reset by reload().
 */
#include "observing/acquisitionlog.h"

#include "core/fileio.h"
#include "core/textcodec.h"
#include "core/uitexts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace qor::observing {

using core::IntKey;
using core::StrKey;

namespace {

QString two(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

// A regular file only: a FIFO put in the log's place would hold the window.
bool appendBytes(const QString &path, const QByteArray &bytes)
{
    QFile f;
    if (!core::OpenRegularFileForWriting(f, path, true))
        return false;
    // close() comes before the error check because it flushes Qt's buffer: a full disk may show up
    // only there, after write() has already accepted every byte.
    const bool ok = f.write(bytes) == bytes.size();
    f.close();
    return ok && f.error() == QFileDevice::NoError;
}

} // namespace

QString LogTimeStamp(const vur::DateRecord &d)
{
    // Seconds are cut, not rounded: 59.9 reads 59, where rounding would print 60.
    return two(d.Hour) + QLatin1Char(':') + two(d.Minute) + QLatin1Char(':') + two(int(std::floor(d.Second)));
}

QString LogDate(const vur::DateRecord &d)
{
    return QStringLiteral("%1").arg(d.Year, 4, 10, QLatin1Char('0')) + QLatin1Char('-') + two(d.Month) +
           QLatin1Char('-') + two(d.Day);
}

AcquisitionLog::AcquisitionLog(core::ParamStore &params, const core::UiTexts &texts, const core::Clock &clock,
                               QObject *parent)
    : QObject(parent), m_params(params), m_texts(texts), m_clock(clock)
{
}

void AcquisitionLog::AddAcquisitionLog(const QString &text)
{
    const vur::DateRecord now = m_clock.read();
    if (control.LogHeaderWritten == 0) {
        // Set before the nested call, which would otherwise find 0 again and recurse without end.
        control.LogHeaderWritten = -1;
        AddAcquisitionLog(m_texts.text(6303) + QStringLiteral(" (") + LogDate(now) + QLatin1Char(')'));
    }
    const QString line = LogTimeStamp(now) + QStringLiteral("  ") + text;
    if (m_text.isEmpty())
        m_text = line;
    else
        m_text += QStringLiteral("\r\n") + line;
    emit textChanged(m_text);
    appendToFile(line, now);
}

void AcquisitionLog::appendToFile(const QString &line, const vur::DateRecord &now)
{
    const QString path = m_params.get(StrKey::ACQ_log_file_path);
    if (path.isEmpty() || m_params.get(IntKey::ACQ_log_in_file) != 1)
        return;
    const QFileInfo info(path);
    if (!info.exists()) {
        if (!info.absoluteDir().exists())
            return;
        // A new file opens with a creation line. If even that cannot be written, the log line is
        // not tried; a missing directory is not created either.
        const QString created = LogTimeStamp(now) + QStringLiteral("  ") + m_texts.text(7291) + LogDate(now);
        if (!appendBytes(path, core::encodeWindows1252(created + QStringLiteral("\r\n"))))
            return;
    }
    // A failed append loses the line for the file only; the box keeps it.
    appendBytes(path, core::encodeWindows1252(line + QStringLiteral("\r\n")));
}

void AcquisitionLog::clear()
{
    // The header flag stays as it is, so the next line comes without a header, and the log file is
    // not touched.
    m_text.clear();
    emit textChanged(m_text);
}

void AcquisitionLog::reload()
{
    control.LogHeaderWritten = 0;
    m_text.clear();
    emit textChanged(m_text);
}

} // namespace qor::observing
