#pragma once
// A child run of this test program that says its steps on its standard output, a line each,
// and the parent that reads them.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <QProcess>
#include <QString>

#include <cstdio>

namespace qor::test {

// In the child: one step said, at once.
inline void SayStep(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// In the parent: the child's output added to `output` until it holds `line`, the child has
// ended or `ms` have passed; whether it holds the line.
inline bool ReadStepsUntil(QProcess &child, QString &output, const QString &line, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!output.contains(line) && t.elapsed() < ms && child.state() == QProcess::Running) {
        child.waitForReadyRead(100);
        output += QString::fromUtf8(child.readAllStandardOutput());
    }
    output += QString::fromUtf8(child.readAllStandardOutput());
    return output.contains(line);
}

// A child run of this test program on the one test `filter` (its gtest filter), with the
// environment variable `variable` set to `value`, bounded by `ms` (then killed): whether it
// ended within the bound, how, and all it wrote (standard output and errors together).
struct ChildRun {
    bool finished = false;
    QProcess::ExitStatus status = QProcess::CrashExit;
    int exitCode = -1;
    QString output;
};

inline ChildRun RunTestChild(const QString &filter, const char *variable, const QString &value, int ms)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(variable), value);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + filter});
    ChildRun run;
    run.finished = child.waitForFinished(ms);
    if (!run.finished) {
        child.kill();
        child.waitForFinished(5000);
    }
    run.status = child.exitStatus();
    run.exitCode = child.exitCode();
    run.output = QString::fromUtf8(child.readAll());
    return run;
}

} // namespace qor::test
