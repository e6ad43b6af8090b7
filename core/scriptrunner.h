#pragma once
// Runs the program's Python 3 helper scripts (qor_ephem.py, qor_graph.py, qor_gaia.py in the
// program folder) and reads their answer: the first line of python_out.txt in the work
// folder, which receives the script's standard output and standard error. A first line that
// begins with "Error" is the script's own error report.
//
// The interpreter is started directly with an argument vector (script path, then each
// argument); no shell and no command line built from texts, so arguments holding blanks,
// quotes or shell characters reach the script unchanged. A script still running at its
// time-out is killed.
//
// The interpreter is the one the system options name (setting Python_interpreter); when
// they name none, the first "python3" on PATH if it has the modules the scripts import,
// else the distribution's /usr/bin/python3 (a PATH that starts with a virtual environment's
// or a version manager's shim must not hide the distribution's packages). A module the
// chosen interpreter lacks is named once per run, with the package that brings it.
#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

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

// How one run ended.
struct ScriptOutcome {
    enum Kind {
        Answer,         // `line` is the answer
        Disabled,       // Python_enable is 0
        NotInstalled,   // no Python 3 interpreter found
        MissingModules, // the interpreter lacks `missing`
        Failed,         // did not start, exit code not 0, or killed at its time-out
        NoOutput,       // exit code 0 but no output file
        EmptyOutput,    // an empty output file
        ErrorLine,      // the first line begins with "Error"
    };
    Kind kind = Failed;
    QString line;
    QStringList missing;
    bool timedOut = false;
};

class ScriptRunner {
public:
    // `interpreter`, when given, is the only one tried (tests); it is looked up on PATH when
    // it holds no "/".
    ScriptRunner(Messages &messages, QString programFolder, QString workFolder, QString interpreter = QString());
    ~ScriptRunner();
    ScriptRunner(const ScriptRunner &) = delete;
    ScriptRunner &operator=(const ScriptRunner &) = delete;

    // The interpreter the system options name (empty: chosen as the header says). Read at
    // each run; a change makes the next run look for Python again.
    void setConfiguredInterpreter(std::function<QString()> configured);

    // Runs `script` with `arguments` and returns the first line of its output, or an empty
    // text. Needs the setting Python_enable (`pythonEnabled`) and an installed Python 3
    // (detected once per run). A negative time-out starts the script without waiting and
    // returns at once. A script still running at the time-out is killed; the call returns
    // empty. With `show`, failures are reported in a warning box. Blocks the calling thread.
    QString RunPythonHelper(std::int16_t purpose, const QString &script, const QStringList &arguments,
                            float timeoutSeconds, bool show, bool pythonEnabled);

    // The same run on a worker thread: the calling thread goes on at once, and `done` is
    // called on it (through its event loop) with the answer, empty on failure. A failure is
    // reported once per run and purpose, however often the run is asked for. `done` is never
    // called after the runner is gone.
    void RunPythonHelperAsync(std::int16_t purpose, const QString &script, const QStringList &arguments,
                              float timeoutSeconds, bool pythonEnabled, std::function<void(const QString &)> done);

    // Sets PythonChecked, then PythonAvailable: true when an interpreter answers "--version"
    // with exit code 0 and a word and a three-part version ("Python 3.11.2"). Also chooses
    // the interpreter and finds the modules it lacks.
    void DetectPython();

    // 0: the module imports without output; -1: output or a non-zero exit code;
    // -2: no output file, a failure, or a text that is not a module name.
    std::int16_t TestPythonCommand(const QString &module);

    // Full path of python_out.txt in the work folder.
    QString outputFile() const;
    // The interpreter chosen by the last detection (empty before or when none).
    QString interpreter() const;
    // Modules the scripts import that the chosen interpreter lacks.
    QStringList missingModules() const;
    // The modules the scripts of a purpose import.
    static QStringList modulesFor(std::int16_t purpose);
    // Runs on worker threads not yet finished (for tests).
    int runningCount() const { return m_running.load(); }

    std::atomic<bool> PythonChecked{false};
    std::atomic<bool> PythonAvailable{false};

private:
    struct Detection;
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> finished;
    };
    // The configured interpreter (calling thread only: it reads the settings).
    QString configuredInterpreter() const;
    // Detection for that configuration; any thread.
    void detect(const QString &configured);
    // Detection when not done (or when the configured interpreter changed); any thread.
    void ensureDetected(const QString &configured);
    // The run itself, on any thread: detection, the process with its deadline, the output.
    ScriptOutcome runOnce(std::int16_t purpose, const QString &script, const QStringList &arguments,
                          float timeoutSeconds, bool pythonEnabled, const QString &outputPath);
    // The boxes of an outcome (calling thread only).
    void report(std::int16_t purpose, const ScriptOutcome &outcome, const QString &outputPath);
    static int purposeText(std::int16_t purpose);

    Messages &m_messages;
    QString m_programFolder;
    QString m_workFolder;
    QString m_fixedInterpreter;
    std::function<QString()> m_configured;

    mutable std::mutex m_detectionMutex;
    std::unique_ptr<Detection> m_detection;

    // Missing-module sets already named, and purposes whose background failure was reported.
    std::set<QString> m_namedMissing;
    std::set<std::int16_t> m_reportedPurposes;

    // Worker threads of RunPythonHelperAsync; stopped (their process killed) with the runner.
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_running{0};
    std::vector<Worker> m_workers;
    std::unique_ptr<QObject> m_context; // receives the completions on the calling thread
};

// Runs `program` with `arguments` in `folder`, standard input from /dev/null, standard output
// (and error when `mergeErrors`, else /dev/null) to the file `outputPath` (created or
// emptied; /dev/null when empty). Waits at most `timeoutMs` (polling every 10 ms, stopping
// early when `stop` becomes true) and kills the process then. Any thread.
struct ProcessRun {
    bool started = false;
    bool timedOut = false;
    int exitCode = -1; // 128 + the signal number for a process killed by a signal
};
ProcessRun RunProcessToFile(const QString &program, const QStringList &arguments, const QString &folder,
                            const QString &outputPath, bool mergeErrors, int timeoutMs,
                            const std::atomic<bool> *stop = nullptr);

} // namespace qor::core
