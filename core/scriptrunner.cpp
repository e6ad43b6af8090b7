#include "core/scriptrunner.h"

#include "core/messages.h"
#include "core/scriptrunnerwaits.h"
#include "core/texthelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>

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

constexpr float kDetectTimeoutSeconds = 10.0f;
constexpr float kModuleTestTimeoutSeconds = 5.0f;

enum class FirstLine { Missing, Empty, Present };

// The first line of the output file, without its line end.
FirstLine readFirstLine(const QString &path, QString &line)
{
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return FirstLine::Missing;
    if (file.size() == 0)
        return FirstLine::Empty;
    QByteArray bytes = file.readLine();
    while (bytes.endsWith('\n') || bytes.endsWith('\r'))
        bytes.chop(1);
    line = QString::fromUtf8(bytes);
    return FirstLine::Present;
}

} // namespace

ScriptRunner::ScriptRunner(Messages &messages, QString programFolder, QString workFolder,
                           QString interpreter)
    : m_messages(messages), m_programFolder(std::move(programFolder)),
      m_workFolder(std::move(workFolder)), m_interpreter(std::move(interpreter))
{
}

ScriptRunner::~ScriptRunner()
{
    // Scripts that outlived their time-out end with the program.
    for (auto &process : m_stillRunning) {
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(1000);
        }
    }
}

QString ScriptRunner::outputFile() const
{
    return QDir(m_workFolder).filePath(QStringLiteral("python_out.txt"));
}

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

std::unique_ptr<QProcess> ScriptRunner::newProcess(const QStringList &arguments) const
{
    auto process = std::make_unique<QProcess>();
    process->setProgram(m_interpreter);
    process->setArguments(arguments);
    process->setWorkingDirectory(m_workFolder);
    process->setStandardInputFile(QProcess::nullDevice());
    return process;
}

void ScriptRunner::keepRunning(std::unique_ptr<QProcess> process)
{
    m_stillRunning.push_back(std::move(process));
}

void ScriptRunner::pruneFinished()
{
    std::erase_if(m_stillRunning, [](const std::unique_ptr<QProcess> &process) {
        return process->state() == QProcess::NotRunning || process->waitForFinished(0);
    });
}

QString ScriptRunner::RunPythonHelper(std::int16_t purpose, const QString &script,
                                      const QStringList &arguments, float timeoutSeconds,
                                      bool show, bool pythonEnabled)
{
    pruneFinished();
    const int needText = purposeText(purpose);
    if (!pythonEnabled) {
        if (show && needText != 0)
            m_messages.MsgRes2(needText, kTextPythonDisabled, 0);
        return QString();
    }
    if (!PythonChecked)
        DetectPython();
    if (!PythonAvailable) {
        if (show && needText != 0)
            m_messages.MsgRes2(needText, kTextPythonMissing, 0);
        return QString();
    }

    const QStringList commandArguments =
        QStringList{QDir(m_programFolder).filePath(script)} + arguments;

    if (timeoutSeconds < 0) {
        auto process = newProcess(commandArguments);
        process->setStandardOutputFile(QProcess::nullDevice());
        process->setStandardErrorFile(QProcess::nullDevice());
        process->startDetached();
        return QString();
    }

    const QString out = outputFile();
    QFile::remove(out);
    auto process = newProcess(commandArguments);
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->setStandardOutputFile(out);
    process->start();
    if (!process->waitForStarted())
        return QString();
    const int exitCode = WaitForProcess(*process, timeoutSeconds);
    if (process->state() != QProcess::NotRunning)
        keepRunning(std::move(process));

    if (exitCode != 0) {
        if (show)
            m_messages.MsgRes2TextLast(kTextRunFailed, kTextDetailsInFile, out, 0);
        return QString();
    }
    QString line;
    switch (readFirstLine(out, line)) {
    case FirstLine::Missing:
        if (show)
            m_messages.MsgRes2(kTextRunFailed, kTextNoOutput, 0);
        return QString();
    case FirstLine::Empty:
        if (show)
            m_messages.MsgRes2(kTextRunFailed, kTextEmptyOutput, 0);
        return QString();
    case FirstLine::Present:
        break;
    }
    if (line.startsWith(QStringLiteral("Error"))) {
        if (show)
            m_messages.MsgResText(kTextScriptError, line, 0);
        return QString();
    }
    return line;
}

void ScriptRunner::DetectPython()
{
    PythonChecked = true;
    PythonAvailable = false;
    const QString out = outputFile();
    QFile::remove(out);
    auto process = newProcess({QStringLiteral("--version")});
    process->setStandardOutputFile(out);
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start();
    if (!process->waitForStarted())
        return;
    const int exitCode = WaitForProcess(*process, kDetectTimeoutSeconds);
    if (process->state() != QProcess::NotRunning)
        keepRunning(std::move(process));
    if (exitCode != 0)
        return;
    QString line;
    if (readFirstLine(out, line) != FirstLine::Present)
        return;
    const QStringList words = Split(line, QStringLiteral(" "));
    PythonAvailable = words.size() == 2 && Split(words[1], QStringLiteral(".")).size() == 3;
}

std::int16_t ScriptRunner::TestPythonCommand(const QString &module)
{
    // Only a dotted module name goes after "import": anything else could run code.
    static const QRegularExpression moduleName(
        QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)*$"));
    if (!moduleName.match(module).hasMatch())
        return -2;
    const QString out = outputFile();
    auto process = newProcess({QStringLiteral("-c"), QStringLiteral("import ") + module});
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->setStandardOutputFile(out);
    process->start();
    if (!process->waitForStarted())
        return -2;
    const int exitCode = WaitForProcess(*process, kModuleTestTimeoutSeconds);
    if (process->state() != QProcess::NotRunning)
        keepRunning(std::move(process));
    if (exitCode != 0)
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
