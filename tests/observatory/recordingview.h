/*
 * Stands in for the console's window in tests. Each callback either counts calls by lamp, cell or
 * heartbeat slot, or appends its text to a list in the order received, so a test can drive the
 * console and then look up what it was told. Questions are recorded and answered at once from
 * answerYes and password, which a test sets beforehand.
 */
#pragma once
// A console view that remembers what the link asked of it.
#include "observatory/link/consolestate.h"

#include <QMap>
#include <QStringList>

#include <ostream>

// Readable texts in the tests' failure messages.
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList &list, std::ostream *os) { *os << '[' << list.join(QStringLiteral(" | ")).toStdString() << ']'; }

namespace qor::test {

class RecordingConsoleView : public observatory::ConsoleView {
public:
    void repaintLamp(int n) override { ++repaints[n]; ++totalRepaints; }
    void cellChanged(const QString &name) override { ++cellChanges[name]; }
    void controlEnabled(const QString &name, bool on) override { enabledLog << name + (on ? "+" : "-"); }
    void heartbeatChanged(int slot) override { ++heartbeats[slot]; }
    // Drops the first nine characters, the time, so that tests can compare whole lines.
    void logged(const QString &line) override { lines << line.mid(9); }
    void queueBox(const QString &text) override { boxes << text; }
    bool askYesNo(const QString &title, const QString &text) override
    {
        questions << title + "|" + text;
        return answerYes;
    }
    QString askPassword(const QString &title, const QString &prompt) override
    {
        questions << title + "|" + prompt;
        return password;
    }
    void mountChanged() override { ++mountChanges; }

    // Forgets what was recorded so far but keeps the preset answers; heartbeats and mountChanges
    // go on counting.
    void clear()
    {
        repaints.clear();
        totalRepaints = 0;
        cellChanges.clear();
        enabledLog.clear();
        lines.clear();
        boxes.clear();
        questions.clear();
    }

    QMap<int, int> repaints;
    int totalRepaints = 0;
    QMap<QString, int> cellChanges;
    QMap<int, int> heartbeats;
    QStringList enabledLog;
    QStringList lines; // log lines without their time
    QStringList boxes;
    QStringList questions;
    bool answerYes = false;
    QString password;
    int mountChanges = 0;
};

} // namespace qor::test
