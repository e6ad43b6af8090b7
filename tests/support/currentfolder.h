#pragma once
// The program's current folder moved for one test and put back after it, as a user starts
// the program in one folder and a later step (a dialog, a script) moves it elsewhere.
#include <QDir>
#include <QString>
#include <gtest/gtest.h>

namespace qor::test {

class CurrentFolder {
public:
    explicit CurrentFolder(const QString &folder) : m_started(QDir::currentPath())
    {
        EXPECT_TRUE(QDir::setCurrent(folder)) << folder.toStdString();
    }
    ~CurrentFolder() { QDir::setCurrent(m_started); }
    CurrentFolder(const CurrentFolder &) = delete;
    CurrentFolder &operator=(const CurrentFolder &) = delete;

    // Moves on to another folder, the first one left behind.
    static void moveTo(const QString &folder) { EXPECT_TRUE(QDir::setCurrent(folder)) << folder.toStdString(); }

    // The current folder as the system names it (symbolic links resolved).
    static QString here() { return QDir::currentPath(); }

private:
    QString m_started;
};

} // namespace qor::test
