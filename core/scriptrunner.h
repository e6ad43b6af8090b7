#pragma once
// Runs the program's Python 3 helper scripts (qor_ephem.py, qor_graph.py, qor_gaia.py in the
// program folder) and reads their answer: the first line of python_out.txt in the work
// folder, which receives the script's standard output and standard error. A first line that
// begins with "Error" is the script's own error report.
//
// The interpreter is started directly with an argument vector (script path, then each
// argument); no shell and no command line built from texts, so arguments holding blanks,
// quotes or shell characters reach the script unchanged.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

class QProcess;

namespace qor::core {

class Messages;

// What needs Python, for the message naming it.
enum PythonPurpose : std::int16_t {
    PythonHistograms = 1,
    PythonArtificialSatellites = 2,
    PythonElongations = 3,
    PythonSmallBodyLookup = 4, // never shows a message
    PythonNaturalSatellites = 5,
    PythonDayNumber = 6,
    PythonSummerTime = 7,
    PythonGaiaSearch = 8,
};

class ScriptRunner {
public:
    // `interpreter` is looked up on PATH when it holds no "/".
    ScriptRunner(Messages &messages, QString programFolder, QString workFolder,
                 QString interpreter = QStringLiteral("python3"));
    ~ScriptRunner();
    ScriptRunner(const ScriptRunner &) = delete;
    ScriptRunner &operator=(const ScriptRunner &) = delete;

    // Runs `script` with `arguments` and returns the first line of its output, or an empty
    // text. Needs the setting Python_enable (`pythonEnabled`) and an installed Python 3
    // (detected once per run). A negative time-out starts the script without waiting and
    // returns at once. A script still running at the time-out keeps running; the call
    // returns empty. With `show`, failures are reported in a warning box.
    QString RunPythonHelper(std::int16_t purpose, const QString &script,
                            const QStringList &arguments, float timeoutSeconds, bool show,
                            bool pythonEnabled);

    // Sets PythonChecked, then PythonAvailable: true when "python3 --version" exits with 0
    // and prints a word and a three-part version ("Python 3.11.2").
    void DetectPython();

    // 0: the module imports without output; -1: output or a non-zero exit code;
    // -2: no output file, a failure, or a text that is not a module name.
    std::int16_t TestPythonCommand(const QString &module);

    // Full path of python_out.txt in the work folder.
    QString outputFile() const;

    bool PythonChecked = false;
    bool PythonAvailable = false;

private:
    std::unique_ptr<QProcess> newProcess(const QStringList &arguments) const;
    // Keeps a process that outlived its time-out until it ends (or until the runner goes).
    void keepRunning(std::unique_ptr<QProcess> process);
    void pruneFinished();
    static int purposeText(std::int16_t purpose);

    Messages &m_messages;
    QString m_programFolder;
    QString m_workFolder;
    QString m_interpreter;
    std::vector<std::unique_ptr<QProcess>> m_stillRunning;
};

} // namespace qor::core
