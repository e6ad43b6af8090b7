/*
 * Runs Python scripts as child processes and takes the first line of their output file as the
 * answer. A run first makes sure an interpreter has been detected for the configured setting,
 * checks the modules its purpose needs, then starts the child, waits with a time-out and
 * classifies the result as a ScriptOutcome. The synchronous path does this on the calling thread.
 * The asynchronous one uses a worker thread with a private output file and queues reporting and
 * delivery to the thread of m_context. The detection result is shared between threads and guarded
 * by m_detectionMutex; m_stopping makes running scripts end when the runner is destroyed.
 */
#include "core/scriptrunner.h"

#include "core/fileio.h"
#include "core/messages.h"
#include "core/texthelpers.h"
#include "vur/atomicfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace qor::core {

namespace {

// UI texts of the script runner's messages.
constexpr int kTextPythonDisabled = 8752;
constexpr int kTextPythonMissing = 8755;
constexpr int kTextDetailsInFile = 8756;
constexpr int kTextNoOutput = 8757;
constexpr int kTextEmptyOutput = 8758;
constexpr int kTextScriptError = 8759;
constexpr int kTextRunFailed = 8827;
constexpr int kTextModuleMissing = 9310;
constexpr int kTextInterpreterUsed = 9311;
constexpr int kTextPackageToInstall = 9312;
constexpr int kTextOrOtherInterpreter = 9313;

// Applies to each child run of a detection, not to the detection as a whole: a candidate may take
// this long for its version and again for its module probe.
constexpr int kDetectTimeoutMs = 10000;
constexpr int kModuleTestTimeoutMs = 5000;

// The distribution's interpreter, with the packages of its python3-* modules.
const QString kSystemInterpreter = QStringLiteral("/usr/bin/python3");

// Every module the scripts import beyond the standard library.
const QStringList kScriptModules = {QStringLiteral("ephem"), QStringLiteral("sgp4"), QStringLiteral("erfa"),
                                    QStringLiteral("numpy")};

// Prints, on one line, those of its arguments that cannot be imported (found without
// importing them: numpy's import alone takes longer than the whole probe).
const QString kModuleProbe = QStringLiteral("import importlib.util, sys\n"
                                            "print(' '.join(m for m in sys.argv[1:] "
                                            "if importlib.util.find_spec(m) is None))");

// Missing also covers whatever OpenRegularFile refuses; Present only means the file has bytes, so
// a lone line end gives Present with an empty line.
enum class FirstLine { Missing, Empty, Present };

// The first line of the output file, without its line end.
FirstLine readFirstLine(const QString &path, QString &line)
{
    QFile file;
    if (!OpenRegularFile(file, path))
        return FirstLine::Missing;
    if (file.size() == 0)
        return FirstLine::Empty;
    // The read is capped at 64 KB, so a longer first line comes back cut. The loop below drops
    // "\r\n" as well as "\n": "12.5\r\n" gives "12.5".
    QByteArray bytes = file.readLine(64 * 1024);
    while (bytes.endsWith('\n') || bytes.endsWith('\r'))
        bytes.chop(1);
    line = QString::fromUtf8(bytes);
    return FirstLine::Present;
}

// execv does not search PATH, so a bare name such as "python3" is looked up here; a name with a
// slash is taken as a path and kept, and one not found is returned unchanged.
QString resolveProgram(const QString &program)
{
    if (program.contains(QLatin1Char('/')))
        return program;
    const QString found = QStandardPaths::findExecutable(program);
    return found.isEmpty() ? program : found;
}

// A file of the work folder that no other run uses: the one writer's temporary file for
// `name`, held locked while the run lasts (no clean-up takes it; one a killed program left is
// removed at the next start), then renamed over `name` (Commit) or dropped.
std::shared_ptr<vur::files::AtomicFile> privateOutput(const QString &folder, const char *name)
{
    // The script's answer, read at once: never flushed.
    auto file = std::make_shared<vur::files::AtomicFile>(vur::files::Durability::Scratch);
    // The result is not tested here: pathOf asks IsOpen and falls back to the target name, so a
    // run still has somewhere to write.
    file->Open(QFile::encodeName(QDir(folder).filePath(QLatin1String(name))).toStdString());
    return file;
}

// The path a run writes into for a private output (its own name when none could be made).
QString pathOf(const vur::files::AtomicFile &file)
{
    return QFile::decodeName(QByteArray::fromStdString(file.IsOpen() ? file.TemporaryPath() : file.TargetPath()));
}

} // namespace

// Blocks the calling thread until the child ends, the time-out passes or `stop` becomes true.
// `started` is set only once the exec has succeeded; a failure to open the output, fork, change
// folder or exec returns with it unset. Without an output path the child's output goes to
// /dev/null.
ProcessRun RunProcessToFile(const QString &program, const QStringList &arguments, const QString &folder,
                            const QString &outputPath, bool mergeErrors, int timeoutMs, const std::atomic<bool> *stop)
{
    ProcessRun run;
    const QString resolved = resolveProgram(program);
    // Everything the child needs is made before the fork: between the fork and the exec it
    // may only call what is safe in a copy of a threaded process.
    std::vector<std::string> store;
    store.push_back(QFile::encodeName(resolved).toStdString());
    for (const QString &a : arguments)
        store.push_back(a.toLocal8Bit().toStdString());
    // argv points into the strings of `store`, so `store` must not grow or change from here until
    // the exec: a reallocation would leave the pointers dangling.
    std::vector<char *> argv;
    for (std::string &s : store)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    const QByteArray dir = QFile::encodeName(folder);
    // The output a regular file only: a FIFO put in its place would hold the open.
    const int outFd = outputPath.isEmpty()
                          ? ::open("/dev/null", O_WRONLY | O_CLOEXEC)
                          : vur::files::OpenRegularForWriting(QFile::encodeName(outputPath).toStdString(),
                                                              vur::files::WriteMode::Truncate);
    if (outFd < 0)
        return run;
    const int nullFd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    int status[2] = {-1, -1}; // the child writes errno here when its exec fails
    if (nullFd < 0 || ::pipe2(status, O_CLOEXEC) != 0) {
        ::close(outFd);
        if (nullFd >= 0)
            ::close(nullFd);
        return run;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Its own process group: a script's own children end with it at the time-out.
        ::setpgid(0, 0);
        ::dup2(nullFd, 0);
        ::dup2(outFd, 1);
        ::dup2(mergeErrors ? outFd : nullFd, 2);
        // A folder that cannot be entered is reported through the same pipe as a failed exec, so
        // the parent treats both as a child that never started. _exit skips the exit handlers
        // copied from the parent.
        if (!dir.isEmpty() && ::chdir(dir.constData()) != 0) {
            const int e = errno;
            (void)!::write(status[1], &e, sizeof e);
            ::_exit(127);
        }
        ::execv(argv[0], argv.data());
        const int e = errno;
        (void)!::write(status[1], &e, sizeof e);
        ::_exit(127);
    }
    ::close(status[1]);
    ::close(outFd);
    ::close(nullFd);
    if (pid < 0) {
        ::close(status[0]);
        return run;
    }
    // Both pipe ends are close-on-exec: a successful exec closes the child's end and this read
    // returns 0 bytes, while a failure delivers a whole int. The parent must have closed its own
    // write end before this, or the read would never see the end.
    int execError = 0;
    ssize_t n = 0;
    do
        n = ::read(status[0], &execError, sizeof execError);
    while (n < 0 && errno == EINTR);
    ::close(status[0]);
    int wstatus = 0;
    // An errno arrived: the child is already on its way out, and is waited for here only so that
    // it does not stay a zombie.
    if (n == ssize_t(sizeof execError)) {
        ::waitpid(pid, &wstatus, 0);
        return run;
    }
    run.started = true;
    // The time-out counts from the successful exec; the child is then polled about every 10 ms.
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        const pid_t done = ::waitpid(pid, &wstatus, WNOHANG);
        if (done == pid) {
            // A child killed by a signal gets the shell's convention, 128 plus the signal number:
            // a segmentation fault (11) gives 139, which callers see as a non-zero exit.
            run.exitCode = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
            return run;
        }
        if (done < 0 && errno != EINTR) {
            // Reaped elsewhere: the status is lost; the output tells what it did.
            run.exitCode = 0;
            return run;
        }
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        // The group is killed first so that the script's own children go too, then the child by
        // its pid in case it could not form its group. A stop request takes this same branch and
        // is therefore also returned as timedOut.
        if (elapsed >= timeoutMs || (stop && stop->load())) {
            ::kill(-pid, SIGKILL);
            ::kill(pid, SIGKILL);
            while (::waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
            }
            run.timedOut = true;
            run.exitCode = 128 + SIGKILL;
            return run;
        }
        ::usleep(10000);
    }
}

// Built aside by detect() and published whole under m_detectionMutex, then replaced rather than
// edited. Keeping the configured value lets ensureDetected notice a changed setting.
struct ScriptRunner::Detection {
    QString configured;  // the configured interpreter this detection was made for
    QString interpreter; // chosen, empty when none answered
    QStringList missing; // modules it lacks
};

// m_context is created on the constructing thread, and the answers of asynchronous runs are queued
// to that thread, which must run an event loop for them to arrive.
ScriptRunner::ScriptRunner(Messages &messages, QString programFolder, QString workFolder, QString interpreter)
    : m_messages(messages), m_programFolder(std::move(programFolder)), m_workFolder(std::move(workFolder)),
      m_fixedInterpreter(std::move(interpreter)), m_context(std::make_unique<QObject>())
{
}

// The order matters: the flag makes RunProcessToFile kill its child at the next poll, the joins
// wait until no worker can use `this` or m_context, and deleting the context last discards the
// calls still queued to it.
ScriptRunner::~ScriptRunner()
{
    // Scripts still running on the workers are killed; their answers are not delivered.
    m_stopping = true;
    for (Worker &w : m_workers)
        if (w.thread.joinable())
            w.thread.join();
    m_context.reset();
}

// `configured` is called on the thread that asks for a run or a detection, not on a worker:
// RunPythonHelperAsync takes its value before starting the thread.
void ScriptRunner::setConfiguredInterpreter(std::function<QString()> configured)
{
    m_configured = std::move(configured);
}

QString ScriptRunner::outputFile() const
{
    return QDir(m_workFolder).filePath(QStringLiteral("python_out.txt"));
}

QString ScriptRunner::interpreter() const
{
    std::lock_guard lock(m_detectionMutex);
    return m_detection ? m_detection->interpreter : QString();
}

QStringList ScriptRunner::missingModules() const
{
    std::lock_guard lock(m_detectionMutex);
    return m_detection ? m_detection->missing : QStringList();
}

// A module named here must also stand in kScriptModules: the probe tests only that list, so
// another one would never be found missing.
QStringList ScriptRunner::modulesFor(std::int16_t purpose)
{
    switch (purpose) {
    case PythonArtificialSatellites: return {QStringLiteral("sgp4"), QStringLiteral("erfa"), QStringLiteral("numpy")};
    case PythonElongations:
    case PythonNaturalSatellites: return {QStringLiteral("ephem")};
    default: return {};
    }
}

// 0 means the purpose has no text of its own; report() then says nothing when Python is disabled
// or absent, and leaves out the first line of the missing-modules message.
int ScriptRunner::purposeText(std::int16_t purpose)
{
    switch (purpose) {
    case PythonHistograms: return 8828;
    case PythonArtificialSatellites: return 8754;
    case PythonElongations: return 8829;
    case PythonNaturalSatellites: return 8910;
    case PythonDayNumber: return 8920;
    case PythonSummerTime: return 8936;
    case PythonGaiaSearch: return 8958;
    default: return 0;
    }
}

// Empty when a fixed interpreter was given, since that one wins, and for a setting of blanks only,
// which detect() takes as no setting and searches for an interpreter.
QString ScriptRunner::configuredInterpreter() const
{
    return m_fixedInterpreter.isEmpty() && m_configured ? m_configured().trimmed() : QString();
}

void ScriptRunner::DetectPython()
{
    detect(configuredInterpreter());
}

void ScriptRunner::detect(const QString &configured)
{
    // Held over all the child runs below, so interpreter(), missingModules() and runOnce() wait
    // meanwhile. With two candidates of two runs at 10 s each, that can reach about 40 s.
    std::lock_guard lock(m_detectionMutex);
    auto detection = std::make_unique<Detection>();
    detection->configured = configured;
    PythonChecked = true;
    PythonAvailable = false;

    QStringList candidates;
    // A fixed or configured interpreter is the only candidate: when it does not answer, no other
    // one is tried in its place.
    if (!m_fixedInterpreter.isEmpty()) {
        candidates << resolveProgram(m_fixedInterpreter);
    } else if (!configured.isEmpty()) {
        candidates << resolveProgram(configured);
    } else {
        const QString onPath = QStandardPaths::findExecutable(QStringLiteral("python3"));
        if (!onPath.isEmpty())
            candidates << onPath;
        // Canonical paths are compared so that a python3 on PATH that is a link to the same binary
        // as the system one is not probed twice.
        if (QFileInfo(kSystemInterpreter).isExecutable()
            && (onPath.isEmpty()
                || QFileInfo(onPath).canonicalFilePath() != QFileInfo(kSystemInterpreter).canonicalFilePath()))
            candidates << kSystemInterpreter;
    }

    // One private file serves every run of this detection; each run truncates it, so a line must
    // be read before the next run starts.
    const auto detect = privateOutput(m_workFolder, "python_detect.txt");
    const QString out = pathOf(*detect);
    bool chosen = false;
    for (const QString &candidate : candidates) {
        const ProcessRun version =
            RunProcessToFile(candidate, {QStringLiteral("--version")}, m_workFolder, out, false, kDetectTimeoutMs);
        QString line;
        if (!version.started || version.timedOut || version.exitCode != 0
            || readFirstLine(out, line) != FirstLine::Present)
            continue;
        const QStringList words = Split(line, QStringLiteral(" "));
        // The accepted shape is two words with a three-part second word, as in "Python 3.11.2";
        // anything else passes on to the next candidate.
        if (words.size() != 2 || Split(words[1], QStringLiteral(".")).size() != 3)
            continue;
        const ProcessRun probe = RunProcessToFile(
            candidate, QStringList{QStringLiteral("-c"), kModuleProbe} + kScriptModules, m_workFolder, out, false,
            kDetectTimeoutMs);
        // A probe that fails or times out counts as lacking every module: the interpreter can
        // still be chosen, for scripts that need none of them.
        QStringList missing = kScriptModules;
        if (probe.started && !probe.timedOut && probe.exitCode == 0) {
            QString probed;
            // With nothing missing the probe prints a bare line end, which reads as Present with
            // an empty line and splits into an empty list.
            missing = readFirstLine(out, probed) == FirstLine::Present
                          ? probed.split(QLatin1Char(' '), Qt::SkipEmptyParts)
                          : QStringList();
        }
        // The first interpreter that answers, unless it lacks modules that a later one has.
        if (!chosen || (!detection->missing.isEmpty() && missing.isEmpty())) {
            // If the first candidate lacks numpy and the second lacks nothing, the second replaces
            // it; if the second lacks only ephem, the first stays.
            detection->interpreter = candidate;
            detection->missing = missing;
            chosen = true;
        }
        if (missing.isEmpty())
            break;
    }
    detect->Discard();
    PythonAvailable = chosen;
    m_detection = std::move(detection);
}

void ScriptRunner::ensureDetected(const QString &configured)
{
    {
        // The lock is released at the end of this scope because detect() takes it itself.
        std::lock_guard lock(m_detectionMutex);
        if (PythonChecked && m_detection && m_detection->configured == configured)
            return;
    }
    detect(configured);
}

// Shows no message and touches no interface, so it can run on a worker; the caller decides what to
// report. The checks go from cheapest on, and no process starts unless all of them pass.
ScriptOutcome ScriptRunner::runOnce(std::int16_t purpose, const QString &script, const QStringList &arguments,
                                    float timeoutSeconds, bool pythonEnabled, const QString &outputPath)
{
    ScriptOutcome outcome;
    if (!pythonEnabled) {
        outcome.kind = ScriptOutcome::Disabled;
        return outcome;
    }
    QString program;
    QStringList missing;
    {
        std::lock_guard lock(m_detectionMutex);
        if (!PythonAvailable || !m_detection) {
            outcome.kind = ScriptOutcome::NotInstalled;
            return outcome;
        }
        // Copied under the lock so that the script, which may run long, does not keep it.
        program = m_detection->interpreter;
        missing = m_detection->missing;
    }
    for (const QString &module : modulesFor(purpose))
        if (missing.contains(module))
            outcome.missing << module;
    if (!outcome.missing.isEmpty()) {
        outcome.kind = ScriptOutcome::MissingModules;
        return outcome;
    }

    const QStringList commandArguments = QStringList{QDir(m_programFolder).filePath(script)} + arguments;
    // A negative time-out means start and do not wait: the outcome is an Answer with an empty
    // line, and nothing is read back.
    if (timeoutSeconds < 0) {
        QProcess::startDetached(program, commandArguments, m_workFolder);
        outcome.kind = ScriptOutcome::Answer;
        return outcome;
    }
    // The answer of an earlier run goes first (a detached run, which writes none, leaves
    // it); a run's own temporary output, held by the one writer, stays.
    if (!vur::files::IsWriterTemporaryName(QFileInfo(outputPath).fileName().toStdString()))
        QFile::remove(outputPath);
    // Error output is merged into the file, so that a Python traceback lands where the failure
    // message sends the user. A time-out of 2.5 s becomes 2500 ms.
    const ProcessRun run = RunProcessToFile(program, commandArguments, m_workFolder, outputPath, true,
                                            static_cast<int>(timeoutSeconds * 1000.0f), &m_stopping);
    if (!run.started) {
        outcome.kind = ScriptOutcome::Failed;
        return outcome;
    }
    if (run.timedOut || run.exitCode != 0) {
        outcome.kind = ScriptOutcome::Failed;
        outcome.timedOut = run.timedOut;
        outcome.line = QStringLiteral("started"); // reported, unlike a failed start
        return outcome;
    }
    QString line;
    switch (readFirstLine(outputPath, line)) {
    case FirstLine::Missing: outcome.kind = ScriptOutcome::NoOutput; return outcome;
    case FirstLine::Empty: outcome.kind = ScriptOutcome::EmptyOutput; return outcome;
    case FirstLine::Present: break;
    }
    outcome.line = line;
    outcome.kind = line.startsWith(QStringLiteral("Error")) ? ScriptOutcome::ErrorLine : ScriptOutcome::Answer;
    return outcome;
}

// Shows message boxes, so it is called on the caller's thread or from the call queued to
// m_context, not from a worker.
void ScriptRunner::report(std::int16_t purpose, const ScriptOutcome &outcome, const QString &outputPath)
{
    const int needText = purposeText(purpose);
    switch (outcome.kind) {
    case ScriptOutcome::Answer: break;
    case ScriptOutcome::Disabled:
        if (needText != 0)
            m_messages.MsgRes2(needText, kTextPythonDisabled, 0);
        break;
    case ScriptOutcome::NotInstalled:
        if (needText != 0)
            m_messages.MsgRes2(needText, kTextPythonMissing, 0);
        break;
    case ScriptOutcome::MissingModules: {
        const UiTexts &t = m_messages.texts();
        QStringList packages;
        for (const QString &m : outcome.missing)
            packages << QStringLiteral("python3-") + m;
        QString text;
        if (needText != 0)
            text = t.text(needText) + kCrLf;
        text += t.text(kTextModuleMissing) + u' ' + outcome.missing.join(QStringLiteral(", ")) + kCrLf
                + t.text(kTextInterpreterUsed) + u' ' + interpreter() + kCrLf + t.text(kTextPackageToInstall) + u' '
                + packages.join(QStringLiteral(", ")) + kCrLf + t.text(kTextOrOtherInterpreter);
        m_messages.MsgText(text, 0);
        break;
    }
    case ScriptOutcome::Failed:
        // An empty line marks a script that never started, which is passed over in silence;
        // runOnce puts "started" there for one that ran and failed.
        if (!outcome.line.isEmpty())
            m_messages.MsgRes2TextLast(kTextRunFailed, kTextDetailsInFile, outputPath, 0);
        break;
    case ScriptOutcome::NoOutput: m_messages.MsgRes2(kTextRunFailed, kTextNoOutput, 0); break;
    case ScriptOutcome::EmptyOutput: m_messages.MsgRes2(kTextRunFailed, kTextEmptyOutput, 0); break;
    case ScriptOutcome::ErrorLine: m_messages.MsgResText(kTextScriptError, outcome.line, 0); break;
    }
}

QString ScriptRunner::RunPythonHelper(std::int16_t purpose, const QString &script, const QStringList &arguments,
                                      float timeoutSeconds, bool show, bool pythonEnabled)
{
    if (pythonEnabled)
        ensureDetected(configuredInterpreter());
    const QString out = outputFile();
    const ScriptOutcome outcome = runOnce(purpose, script, arguments, timeoutSeconds, pythonEnabled, out);
    if (outcome.kind == ScriptOutcome::Answer)
        return outcome.line;
    if (outcome.kind == ScriptOutcome::MissingModules) {
        // Said once per run, whatever the caller's wish for messages: without it the user
        // never learns why the feature stays empty.
        const QString key = outcome.missing.join(u' ');
        // The key is the list of modules, such as "sgp4 numpy", not the purpose: two features
        // lacking the same modules give one message. The lookup purpose is tested first, so here
        // it does not use up that one message.
        if (purpose != PythonSmallBodyLookup && m_namedMissing.insert(key).second)
            report(purpose, outcome, out);
    } else if (show) {
        report(purpose, outcome, out);
    }
    return QString();
}

void ScriptRunner::RunPythonHelperAsync(std::int16_t purpose, const QString &script, const QStringList &arguments,
                                        float timeoutSeconds, bool pythonEnabled,
                                        std::function<void(const QString &)> done)
{
    // Workers that have ended are joined here, so that their threads do not pile up.
    std::erase_if(m_workers, [](Worker &w) {
        // The flag is set at the very end of the worker's function, so the join below hardly
        // waits.
        if (!w.finished->load())
            return false;
        w.thread.join();
        return true;
    });
    const QString configured = configuredInterpreter();
    // Overlapping runs each write their own file. The shared pointer is held by the worker and
    // then by the queued call, which keeps the file locked until it is committed.
    const auto privateFile = privateOutput(m_workFolder, "python_out.txt");
    const QString privateOut = pathOf(*privateFile);
    QObject *context = m_context.get();
    // Counted before the thread exists, so that the worker's decrement cannot come first.
    ++m_running;
    // Shared rather than a member of the thread's Worker entry, because entries move inside
    // m_workers while the thread may be writing the flag.
    auto finished = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([this, purpose, script, arguments, timeoutSeconds, pythonEnabled, configured, privateOut,
                        privateFile, context, finished, done = std::move(done)]() mutable {
        if (pythonEnabled && !m_stopping)
            ensureDetected(configured);
        const ScriptOutcome outcome =
            m_stopping ? ScriptOutcome{} : runOnce(purpose, script, arguments, timeoutSeconds, pythonEnabled, privateOut);
        // Read once, so that the file is either handed to the queued call or discarded here, even
        // if the flag changes in between.
        const bool stopping = m_stopping;
        if (!stopping) {
            QMetaObject::invokeMethod(
                context,
                [this, purpose, outcome, privateFile, done = std::move(done)] {
                    // The run's output becomes python_out.txt, which the messages name.
                    const QString out = outputFile();
                    // Done before report() and `done`, so that both find this run's output under
                    // the public name. When no private file could be opened, the run wrote to that
                    // name directly and there is nothing to rename.
                    if (privateFile->IsOpen())
                        privateFile->Commit();
                    // A failure is told once per purpose, and missing modules once per list of
                    // modules. Both sets are used without a lock, so RunPythonHelper must be
                    // called on the thread that runs these queued calls.
                    if (outcome.kind != ScriptOutcome::Answer) {
                        const bool first = outcome.kind == ScriptOutcome::MissingModules
                                               ? m_namedMissing.insert(outcome.missing.join(u' ')).second
                                               : m_reportedPurposes.insert(purpose).second;
                        if (first && purpose != PythonSmallBodyLookup)
                            report(purpose, outcome, out);
                    }
                    // A failure arrives as an empty string, so the caller cannot tell it from a
                    // script whose first line was blank.
                    if (done)
                        done(outcome.kind == ScriptOutcome::Answer ? outcome.line : QString());
                },
                Qt::QueuedConnection);
        } else {
            privateFile->Discard();
        }
        // Comes after the queuing, so a count of zero means that no worker is busy, not that every
        // answer has been delivered.
        --m_running;
        *finished = true;
    });
    m_workers.push_back(Worker{std::move(thread), std::move(finished)});
}

// Returns 0 when the import ran and printed nothing, -1 when it failed, timed out or printed
// something, and -2 when the name was refused, the interpreter did not start or no output file was
// found. "numpy.linalg" passes the name test; "os; x" does not.
std::int16_t ScriptRunner::TestPythonCommand(const QString &module)
{
    // Only a dotted module name goes after "import": anything else could run code.
    static const QRegularExpression moduleName(
        QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)*$"));
    if (!moduleName.match(module).hasMatch())
        return -2;
    ensureDetected(configuredInterpreter());
    QString program = interpreter();
    // With no interpreter detected the import is still tried, with the fixed one or with plain
    // python3.
    if (program.isEmpty())
        program = m_fixedInterpreter.isEmpty() ? QStringLiteral("python3") : m_fixedInterpreter;
    const QString out = outputFile();
    // Errors are merged into the output, so a warning printed during an otherwise successful
    // import also makes the file non-empty and the result -1.
    const ProcessRun run = RunProcessToFile(program, {QStringLiteral("-c"), QStringLiteral("import ") + module},
                                            m_workFolder, out, true, kModuleTestTimeoutMs);
    if (!run.started)
        return -2;
    if (run.timedOut || run.exitCode != 0)
        return -1;
    QString line;
    switch (readFirstLine(out, line)) {
    case FirstLine::Missing:
        m_messages.MsgRes2(kTextRunFailed, kTextNoOutput, 0);
        return -2;
    case FirstLine::Empty:
        return 0;
    case FirstLine::Present:
        break;
    }
    return -1;
}

} // namespace qor::core
