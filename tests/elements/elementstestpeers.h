#pragma once
// Peers of the element tests: a python3 server started for a test (it prints its port on its
// first line) and a hook that acts on a modal dialog once it is shown.
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace qor::test {

struct PythonServer {
    QProcess process;
    int port = 0; // 0 when the server did not start
    PythonServer(const char *script, const QStringList &args)
    {
        process.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), QString::fromUtf8(script)} + args);
        if (process.waitForStarted(5000) && process.waitForReadyRead(10000))
            port = process.readLine().trimmed().toInt();
    }
    ~PythonServer()
    {
        process.kill();
        process.waitForFinished(3000);
    }
};

// Runs act on the modal dialog named name once it is shown (polled every 10 ms, 5 s at most).
inline void whenModal(const QString &name, std::function<void(QDialog *)> act)
{
    auto *timer = new QTimer;
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    QObject::connect(timer, &QTimer::timeout, [timer, name, act, started] {
        auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        const bool found = d && d->objectName() == name;
        if (found || started->elapsed() > 5000) {
            timer->stop();
            timer->deleteLater();
            // Focus checks need the dialog active; a loaded machine activates it late.
            if (found) {
                QTest::qWaitForWindowActive(d, 2000);
                act(d);
            }
        }
    });
    timer->start(10);
}

} // namespace qor::test
