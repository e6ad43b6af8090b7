#pragma once
// The camera tab's acquisition log: time-stamped lines kept for the log window and, when
// asked, appended to a log file (Windows-1252, CR LF, opened and closed for every line); and
// the request flags through which the log window's two action buttons reach the camera tab.
#include "core/chartinstant.h"
#include "core/settings/paramstore.h"

#include <QObject>
#include <QString>
#include <cstdint>

namespace qor::core {
class UiTexts;
}

namespace qor::observing {

// The flags shared by the log window and the camera tab (16-bit, -1 = asked).
struct AcquisitionControl {
    std::int16_t LogHeaderWritten = 0;
    std::int16_t ExposureStopRequested = 0;
    std::int16_t SeriesStopRequested = 0;
    std::int16_t KingCancelRequested = 0;
    std::int16_t KingContinueRequested = 0;
    std::int16_t KingLiveStopRequested = 0;
    std::int16_t Action1Mode = 0; // 1 stop, 2 copy the log, 3 continue, 4 cancel
    std::int16_t Action2Mode = 0; // 4 cancel, 5 stop the live loop, other: close
};

class AcquisitionLog : public QObject {
    Q_OBJECT
public:
    // `clock` gives the PC's local date and time.
    AcquisitionLog(core::ParamStore &params, const core::UiTexts &texts, const core::Clock &clock,
                   QObject *parent = nullptr);

    // Adds one line "hh:mm:ss  text"; the first line after a (re)load is preceded by the
    // header line. Never fails for the caller: a file that cannot be written loses the line
    // for the file only.
    void AddAcquisitionLog(const QString &text);
    // The lines since the load or the last clearing, joined by CR LF.
    const QString &text() const { return m_text; }
    void clear();
    // The window was loaded again: the next line is preceded by the header again.
    void reload();

    AcquisitionControl control;

signals:
    // The box's whole text changed (a line added, or cleared).
    void textChanged(const QString &text);

private:
    void appendToFile(const QString &line, const vur::DateRecord &now);

    core::ParamStore &m_params;
    const core::UiTexts &m_texts;
    const core::Clock &m_clock;
    QString m_text;
};

// "hh:mm:ss" of a date record.
QString LogTimeStamp(const vur::DateRecord &d);
// "yyyy-mm-dd" of a date record.
QString LogDate(const vur::DateRecord &d);

} // namespace qor::observing
