#pragma once
// A child run of this test program that says its steps on its standard output, a line each,
// and the parent that reads them.
#include <QElapsedTimer>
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

} // namespace qor::test
