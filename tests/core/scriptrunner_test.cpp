/*
 * Runs Python helper scripts and waits for processes, with real child processes in a temporary
 * folder. The wait tests check time limits, event handling and nesting. The runner tests put a
 * fake python3 first on PATH, write a script, run it and compare the answer and the recorded
 * message boxes; a few use the machine's real Python and are skipped or shortened without it. The
 * environment must be set before a runner is made, and the runner must go before its folder does.
 * Time bounds are loose on purpose, far from the duration they rule out.
 */
#include "core/scriptrunner.h"

#include "core/messages.h"
#include "core/scriptrunnerwaits.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QThread>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace qor::core;

namespace {

// ---- Waits ----

TEST(Waits, ZeroOrNegativeDurationsReturnAtOnce)
{
    QElapsedTimer clock;
    clock.start();
    PauseMs(0);
    PauseMsWithEvents(-5);
    Pause(0);
    PauseWithEvents(-1);
    EXPECT_LT(clock.elapsed(), 100);
}

TEST(Waits, PauseSleepsWithoutWindowEvents)
{
    bool fired = false;
    // A zero timer fires only when events are processed, so the flag shows whether a pause ran the
    // event loop. It stays false through both pauses, and processEvents() then proves that the
    // timer was waiting all along.
    QTimer::singleShot(0, [&] { fired = true; });
    QElapsedTimer clock;
    clock.start();
    // Pause takes seconds and PauseMs milliseconds, so 0.25 must last at least 250 ms.
    Pause(0.25f);
    EXPECT_GE(clock.elapsed(), 250);
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_FALSE(fired);
    PauseMs(30);
    EXPECT_FALSE(fired);
    QCoreApplication::processEvents();
    EXPECT_TRUE(fired);
}

TEST(Waits, PausesWithEventsLetTimersRun)
{
    int fired = 0;
    QTimer::singleShot(0, [&] { ++fired; });
    QElapsedTimer clock;
    clock.start();
    PauseWithEvents(0.05f);
    EXPECT_LT(clock.elapsed(), 400) << "one round of events and at most one 100 ms sleep";
    EXPECT_EQ(fired, 1);
    // The first timer has already fired; a second one is needed to show that the millisecond form
    // handles events as well.
    QTimer::singleShot(0, [&] { ++fired; });
    PauseMsWithEvents(20);
    EXPECT_EQ(fired, 2);
}

TEST(Waits, NestedWaitsAreBoundedAndEnd)
{
    // A timer whose handler waits with events would otherwise nest one level deeper on
    // every round.
    int deepest = 0;
    int calls = 0;
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++calls;
        // The handler reads the depth before its own wait begins, so 1 is added for the wait it is
        // about to make. Called from the outermost wait it reads 1 and records 2; called at the
        // limit it records the limit plus 1, which is the bound checked below.
        deepest = std::max(deepest, NestedEventWaits() + 1);
        PauseWithEvents(0.05f);
    });
    timer.start();
    QElapsedTimer clock;
    clock.start();
    PauseWithEvents(0.3f);
    // The handler refers to locals of this test, and the timer would go on firing in any later
    // event loop turn.
    timer.stop();
    EXPECT_GT(calls, 1);
    EXPECT_LE(deepest, kMaxNestedEventWaits + 1);
    // Back at zero, each wait has given up its level; a level left behind would shrink the room
    // for the waits that follow.
    EXPECT_EQ(NestedEventWaits(), 0);
    EXPECT_LT(clock.elapsed(), 2000);
}

TEST(Waits, WaitForProcessExitCodeTimeOutAndNeverStarted)
{
    QProcess quick;
    quick.start("/bin/sh", {"-c", "exit 3"});
    ASSERT_TRUE(quick.waitForStarted());
    // A process that ends in time gives its own exit code.
    EXPECT_EQ(WaitForProcess(quick, 5.0f), 3);

    QProcess slow;
    slow.start("/bin/sh", {"-c", "sleep 5"});
    ASSERT_TRUE(slow.waitForStarted());
    QElapsedTimer clock;
    clock.start();
    // On a time-out the result is 2 and the process is left alone, so ending it is up to the
    // caller, as done below.
    EXPECT_EQ(WaitForProcess(slow, 0.2f), 2);
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_EQ(slow.state(), QProcess::Running) << "left running";
    slow.kill();
    // Collects the killed process before slow goes out of scope; QProcess would otherwise be
    // destroyed while it still runs.
    slow.waitForFinished();

    QProcess never;
    never.start("/nonexistent/program", {});
    never.waitForStarted();
    EXPECT_EQ(WaitForProcess(never, 1.0f), -1);
}

// ---- Script runner ----

// A fake python3 first on PATH: "--version" prints $FAKE_PY_VERSION (and logs the call),
// "-c import X" imitates a module test, anything else runs the "script" with /bin/sh so the
// tests write their scripts as shell scripts.
const char *kFakePython = R"(#!/bin/sh
case "$1" in
  --version)
    echo run >> "$FAKE_PY_LOG"
    echo "${FAKE_PY_VERSION:-Python 3.11.2}"
    exit 0 ;;
  -c)
    case "$2" in
      "import missing") echo "ModuleNotFoundError: No module named 'missing'" >&2; exit 1 ;;
      "import noisy") echo "DeprecationWarning"; exit 0 ;;
      *) exit 0 ;;
    esac ;;
  *) exec /bin/sh "$@" ;;
esac
)";

// Holds the texts the runner's boxes are made of. Texts 60 to 62 are there so that a number
// missing from this table shows up as a readable internal error in the compared boxes.
UiTexts runnerTexts()
{
    return UiTexts::fromTsv(
        "3\tQor\n60\tErreur interne\n61\tN° de message inconnu: \n62\tou\n"
        "8752\tnon activée\n8755\tnon installé\n8756\tvoir le fichier:\n8757\tpas de sortie\n"
        "8758\tsortie vide\n8759\terreur suivante :\n8827\terreur Python\n8828\thistogrammes\n"
        "8754\tsatellites\n");
}

// Gives each test its own folder, PATH, recorder and runner. The order of the members matters:
// m_messages is built from m_texts and m_sink, which must exist before it, and the folder,
// declared first, is removed last.
class Runner : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        QDir root(m_root.path());
        root.mkpath("bin");
        root.mkpath("program");
        root.mkpath("work");
        writeExecutable(m_root.filePath("bin/python3"), kFakePython);
        m_savedPath = qgetenv("PATH");
        // The fake comes first, but the old PATH stays behind it because the scripts still need
        // tools such as sleep and rm.
        qputenv("PATH", m_root.filePath("bin").toLocal8Bit() + ":" + m_savedPath);
        qputenv("FAKE_PY_LOG", m_root.filePath("detections.log").toLocal8Bit());
        // Clears a version set by an earlier test, since TearDown restores only PATH. The fake
        // then answers "Python 3.11.2".
        qunsetenv("FAKE_PY_VERSION");
        m_runner = std::make_unique<ScriptRunner>(m_messages, program(), work());
    }
    void TearDown() override
    {
        m_runner.reset();
        qputenv("PATH", m_savedPath);
    }

    static void writeExecutable(const QString &path, const QByteArray &content)
    {
        QFile file(path);
        // A fatal failure leaves only this function, not the test that called it, which goes on
        // without the file.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    }
    // Replaces the former script, so one test can run several in turn. The body is shell code as
    // long as the fake python3 is in use, and real Python once a test swaps it.
    void writeScript(const QByteArray &body) { writeExecutable(program() + "/qor_ephem.py", body); }
    QString program() const { return m_root.filePath("program"); }
    QString work() const { return m_root.filePath("work"); }
    QString out() const { return work() + "/python_out.txt"; }
    // The fake adds one line to the log per "--version" call, so the line count is the number of
    // detections. No log means that none took place.
    int detections() const
    {
        QFile log(m_root.filePath("detections.log"));
        return log.open(QIODevice::ReadOnly) ? log.readAll().count('\n') : 0;
    }
    QString run(const QStringList &arguments = {}, float timeout = 5.0f, bool show = true,
                std::int16_t purpose = PythonElongations)
    {
        // The last argument tells the runner that Python is enabled; tests of the disabled state
        // call RunPythonHelper directly.
        return m_runner->RunPythonHelper(purpose, "qor_ephem.py", arguments, timeout, show, true);
    }
    QStringList boxTexts() const
    {
        QStringList texts;
        for (const auto &box : m_sink.boxes())
            texts << box.text;
        return texts;
    }

    QTemporaryDir m_root;
    QByteArray m_savedPath;
    UiTexts m_texts = runnerTexts();
    RecordingMessageSink m_sink;
    Messages m_messages{m_texts, m_sink};
    std::unique_ptr<ScriptRunner> m_runner;
};

TEST_F(Runner, ReturnsTheFirstLineAndPassesArgumentsUnchanged)
{
    writeScript("printf '%s|%s|%s\\n' \"$1\" \"$2\" \"$3\"\necho second line\n");
    // Holds blanks, quotes, a variable, a semicolon and backquotes. A shell anywhere between the
    // runner and the script would expand or split them; equality with the output shows that they
    // are passed as separate arguments.
    const QStringList arguments{"natsat 5", "2024/03/05 07:08:09.0", "$HOME;rm -rf x`id`\""};
    EXPECT_EQ(run(arguments), "natsat 5|2024/03/05 07:08:09.0|$HOME;rm -rf x`id`\"");
    EXPECT_TRUE(m_sink.boxes().empty());
    EXPECT_TRUE(m_runner->PythonChecked);
    EXPECT_TRUE(m_runner->PythonAvailable);
}

TEST_F(Runner, DetectionRunsOncePerRun)
{
    writeScript("echo 1\n");
    run();
    run();
    EXPECT_EQ(detections(), 1);
}

TEST_F(Runner, DisabledPythonNamesWhatNeedsItExceptForLookUps)
{
    writeScript("echo 1\n");
    // The final false disables Python. A look-up then stays silent even with messages on, while
    // the histograms report it when messages are on.
    EXPECT_EQ(m_runner->RunPythonHelper(PythonSmallBodyLookup, "qor_ephem.py", {}, 5, true, false), "");
    EXPECT_TRUE(m_sink.boxes().empty());
    EXPECT_EQ(m_runner->RunPythonHelper(PythonHistograms, "qor_ephem.py", {}, 5, false, false), "");
    EXPECT_TRUE(m_sink.boxes().empty());
    EXPECT_EQ(m_runner->RunPythonHelper(PythonHistograms, "qor_ephem.py", {}, 5, true, false), "");
    EXPECT_EQ(boxTexts(), QStringList{"histogrammes\r\nnon activée"});
    EXPECT_EQ(m_sink.boxes()[0].icon, MessageIcon::Warning);
    EXPECT_EQ(detections(), 0) << "disabled: Python is not even looked for";
}

TEST_F(Runner, TwoPartVersionCountsAsNotInstalled)
{
    qputenv("FAKE_PY_VERSION", "Python 3.11");
    writeScript("echo 1\n");
    // The fourth argument names the interpreter to use, so another Python on the machine cannot be
    // taken in place of the rejected one. A version needs three parts: "Python 3.11" fails where
    // "Python 3.11.2" passes.
    ScriptRunner only(m_messages, program(), work(), m_root.filePath("bin/python3"));
    EXPECT_EQ(only.RunPythonHelper(PythonArtificialSatellites, "qor_ephem.py", {}, 5, true, true), "");
    EXPECT_FALSE(only.PythonAvailable);
    EXPECT_EQ(boxTexts(), QStringList{"satellites\r\nnon installé"});
}

TEST_F(Runner, MissingInterpreterCountsAsNotInstalled)
{
    // Nothing is ever written at this path. PythonChecked still becomes true: it says that the
    // search was made, not that it succeeded.
    ScriptRunner none(m_messages, program(), work(), m_root.filePath("program/python3"));
    none.DetectPython();
    EXPECT_TRUE(none.PythonChecked);
    EXPECT_FALSE(none.PythonAvailable);
}

// The interpreter of a version manager's shim or a virtual environment first on PATH: a
// Python 3 without the distribution's packages (no site folders).
const char *kBarePython = R"(#!/bin/sh
exec /usr/bin/python3 -I -S "$@"
)";

bool distributionHasTheModules()
{
    // Anything but exit code 0 counts as no, which covers a missing module as well as a missing
    // /usr/bin/python3.
    return QProcess::execute(QStringLiteral("/usr/bin/python3"),
                             {QStringLiteral("-c"), QStringLiteral("import ephem, sgp4, erfa, numpy")}) == 0;
}

TEST_F(Runner, APythonOnPathWithoutTheModulesGivesWayToTheDistributions)
{
    if (!distributionHasTheModules())
        GTEST_SKIP() << "the distribution's python3 lacks the modules";
    writeExecutable(m_root.filePath("bin/python3"), kBarePython);
    writeScript("import sys\nprint(sys.executable)\n");
    EXPECT_EQ(run({}, 10.0f, true, PythonArtificialSatellites), "/usr/bin/python3");
    // This is the check that tells the two apart: the bare wrapper starts the same program, so the
    // script would print /usr/bin/python3 under either of them.
    EXPECT_EQ(m_runner->interpreter(), "/usr/bin/python3");
    EXPECT_TRUE(m_runner->missingModules().isEmpty());
    EXPECT_TRUE(m_sink.boxes().empty());
}

TEST_F(Runner, TheConfiguredInterpreterRunsAndAMissingModuleIsNamedOncePerRun)
{
    if (!QFile::exists("/usr/bin/python3"))
        GTEST_SKIP() << "no /usr/bin/python3";
    const QString bare = m_root.filePath("bare/python");
    QDir().mkpath(m_root.filePath("bare"));
    writeExecutable(bare, kBarePython);
    QString configured = bare;
    // The runner gets a function, not a path, and it refers to the local variable: the assignment
    // further down is seen by the next run without another call here.
    m_runner->setConfiguredInterpreter([&configured] { return configured; });
    writeScript("import sys\nprint(sys.executable)\n");
    // Needs no module: runs on the configured interpreter (the path Python reports is the
    // real program behind the wrapper).
    EXPECT_EQ(run({}, 10.0f, true, PythonSmallBodyLookup), "/usr/bin/python3");
    EXPECT_EQ(m_runner->interpreter(), bare);
    // Needs sgp4, erfa and numpy, which it lacks: named once, with their packages; the
    // script is not run.
    EXPECT_EQ(run({}, 10.0f, false, PythonArtificialSatellites), "");
    EXPECT_EQ(run({}, 10.0f, true, PythonArtificialSatellites), "");
    ASSERT_EQ(m_sink.boxes().size(), 1u);
    const QString said = m_sink.boxes()[0].text;
    for (const char *word : {"sgp4", "python3-sgp4", "python3-erfa", "python3-numpy"})
        EXPECT_TRUE(said.contains(QLatin1String(word))) << word << " in " << said.toStdString();
    EXPECT_TRUE(said.contains(bare));
    EXPECT_TRUE(said.startsWith("satellites\r\n"));
    // Another interpreter named in the options is looked for again.
    if (distributionHasTheModules()) {
        configured = QStringLiteral("/usr/bin/python3");
        EXPECT_EQ(run({}, 10.0f, true, PythonArtificialSatellites), "/usr/bin/python3");
        // The modules are there now, so the count stays at the one box from before.
        EXPECT_EQ(m_sink.boxes().size(), 1u);
    }
}

struct OutcomeCase {
    const char *name;
    QByteArray script;
    QString result;
    QStringList boxes; // "%OUT%" stands for the output file's path
};

void PrintTo(const OutcomeCase &c, std::ostream *os) { *os << c.name; }

// Adds parameters to the Runner fixture, so each case gets a fresh folder and runner.
class RunnerOutcome : public Runner, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(RunnerOutcome, ResultAndMessages)
{
    const auto &c = GetParam();
    writeScript(c.script);
    EXPECT_EQ(run(), c.result);
    QStringList expected;
    // A copy, because replace() changes the string in place and the parameters are constant. The
    // path is filled in here since the temporary folder is not known when the cases are built.
    for (QString box : c.boxes)
        expected << box.replace("%OUT%", out());
    EXPECT_EQ(boxTexts(), expected);

    // The same run without messages gives the same result silently.
    m_sink.clear();
    EXPECT_EQ(run({}, 5, false), c.result);
    EXPECT_TRUE(m_sink.boxes().empty());
}

// A first line starting with "Error" is a failure even with exit code 0, on either output stream;
// "error" in lower case is an answer. A non-zero exit discards what was printed, so "partial" is
// lost. Empty output and a removed output file are told apart by their messages. The removal also
// relies on the script running in the work folder, where $PWD points.
INSTANTIATE_TEST_SUITE_P(
    Cases, RunnerOutcome,
    ::testing::Values(
        OutcomeCase{"Answer", "echo 0.4125\n", "0.4125", {}},
        OutcomeCase{"ErrorLine", "echo 'Error: no elements'\n", "",
                    {"erreur suivante :\r\nError: no elements"}},
        OutcomeCase{"ErrorOnStandardError", "echo 'Error: stderr' >&2\n", "",
                    {"erreur suivante :\r\nError: stderr"}},
        OutcomeCase{"LowerCaseErrorIsAnAnswer", "echo 'error is fine'\n", "error is fine", {}},
        OutcomeCase{"NonZeroExit", "echo partial\nexit 1\n", "",
                    {"erreur Python\r\nvoir le fichier:\r\n%OUT%"}},
        OutcomeCase{"EmptyOutput", "exit 0\n", "", {"erreur Python\r\nsortie vide"}},
        OutcomeCase{"OutputFileRemoved", "rm -f \"$PWD/python_out.txt\"\n", "",
                    {"erreur Python\r\npas de sortie"}},
        OutcomeCase{"CrLfLineEnd", "printf 'ok\\r\\n'\n", "ok", {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Runner, TimeOutReturnsEmptyAndStopsTheScript)
{
    // The script would take 4 s; the run ends at its 0.2 s time-out (a loaded machine
    // may start the interpreter slowly: the bound is well under the script's time).
    writeScript("sleep 4\necho finished > \"$PWD/late.txt\"\n");
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(run({}, 0.2f), "");
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_EQ(boxTexts(), QStringList{"erreur Python\r\nvoir le fichier:\r\n" + out()});
    // Waits past the 4 s the script would need. Checked any earlier, the missing file would prove
    // nothing, as a script still running would not have written it yet.
    QThread::msleep(4500);
    EXPECT_FALSE(QFile::exists(work() + "/late.txt")) << "the script outlived its time-out";
}

TEST_F(Runner, BackgroundRunsAnswerOnTheCallingThreadAndReportOncePerPurpose)
{
    writeScript("echo \"$1\"\n");
    QStringList answers;
    m_runner->RunPythonHelperAsync(PythonArtificialSatellites, "qor_ephem.py", {"un"}, 5, true,
                                   [&](const QString &a) { answers << a; });
    EXPECT_TRUE(answers.isEmpty()) << "the answer comes later";
    // The answer is delivered by the event loop, so the test must run it here; a plain sleep would
    // never see the callback.
    EXPECT_TRUE(QTest::qWaitFor([&] { return answers.size() == 1; }, 10000));
    EXPECT_EQ(answers, QStringList{"un"});
    // "un" and its line feed make 3 bytes.
    EXPECT_EQ(QFile(out()).size(), 3) << "the run's output is python_out.txt";

    writeScript("sleep 5\n");
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < 3; ++i)
        m_runner->RunPythonHelperAsync(PythonArtificialSatellites, "qor_ephem.py", {}, 0.3f, true,
                                       [&](const QString &a) { answers << a; });
    // Three starts together take less than one 0.3 s time-out, so none of them waits for its
    // script.
    EXPECT_LT(clock.elapsed(), 300);
    // The first answer plus three empty ones: each failed run still calls back, though the three
    // share one box because their purpose is the same.
    EXPECT_TRUE(QTest::qWaitFor([&] { return answers.size() == 4; }, 10000));
    EXPECT_LT(clock.elapsed(), 3000) << "killed at the deadline";
    EXPECT_EQ(answers.mid(1), QStringList({"", "", ""}));
    EXPECT_EQ(boxTexts(), QStringList{"erreur Python\r\nvoir le fichier:\r\n" + out()}) << "said once";

    // A runner that goes while a run is under way kills it and answers nothing.
    writeScript("sleep 5\necho late\n");
    bool called = false;
    {
        ScriptRunner leaving(m_messages, program(), work());
        leaving.RunPythonHelperAsync(PythonElongations, "qor_ephem.py", {}, 10, true, [&](const QString &) {
            called = true;
        });
        // Sleeps without handling events: the script gets time to start, and no callback can run
        // before the runner goes.
        QThread::msleep(300);
        clock.restart();
    }
    // The clock was restarted just before the destructor, so this bounds the destructor alone:
    // waiting for the script would take most of its 5 s.
    EXPECT_LT(clock.elapsed(), 2000);
    // Runs the event loop, so that a callback left in the queue would show itself.
    QTest::qWait(200);
    EXPECT_FALSE(called);
}

TEST_F(Runner, NegativeTimeOutStartsWithoutWaiting)
{
    m_runner->DetectPython(); // detection writes the output file itself
    QFile previous(out());
    ASSERT_TRUE(previous.open(QIODevice::WriteOnly));
    previous.write("previous answer\n");
    previous.close();
    writeScript("sleep 1\necho done > \"$PWD/detached.txt\"\nexit 1\n");
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(run({}, -1.0f), "");
    // Less than the script's own sleep of 1 s, so the call cannot have waited for it.
    EXPECT_LT(clock.elapsed(), 800);
    EXPECT_TRUE(m_sink.boxes().empty()) << "even though the script fails";
    QFile kept(out());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "previous answer\n") << "output file untouched";
    // An empty answer alone could also mean that nothing was started; this file proves that the
    // script ran to its last write after the call returned.
    EXPECT_TRUE(WaitUntil(QDeadlineTimer(5000), [&] { return QFile::exists(work() + "/detached.txt"); },
                          WaitMode::Sleep));
}

TEST_F(Runner, ModuleTests)
{
    EXPECT_EQ(m_runner->TestPythonCommand("ephem"), 0);
    EXPECT_EQ(m_runner->TestPythonCommand("matplotlib.pyplot"), 0);
    EXPECT_EQ(m_runner->TestPythonCommand("missing"), -1);
    // The import succeeds with exit code 0, but any output counts as a failed test, so the result
    // is the same -1 as for a missing module.
    EXPECT_EQ(m_runner->TestPythonCommand("noisy"), -1);
    // The name becomes part of a line of Python code, so anything but a dotted module name is
    // refused with -2, and so is an empty one.
    EXPECT_EQ(m_runner->TestPythonCommand("os; os.system('touch x')"), -2) << "not a module name";
    EXPECT_EQ(m_runner->TestPythonCommand(""), -2);
    EXPECT_TRUE(m_sink.boxes().empty());
}

} // namespace
