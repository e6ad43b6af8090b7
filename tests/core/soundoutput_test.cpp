// The desktop sound player as the program drives it: a player found on the search path plays
// each file to its end, however long it takes to start, and a file asked for while another
// plays follows it instead of cutting it; stop() ends the sound and forgets what waits. The
// players here are scripts of a private search path that log when they start and end playing.
#include "core/colourhelpers.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace qor::core;

namespace {

// PATH set to a folder of the test's own while it lives.
class PrivatePath {
public:
    PrivatePath() : m_saved(qgetenv("PATH")) { qputenv("PATH", m_dir.path().toLocal8Bit()); }
    ~PrivatePath() { qputenv("PATH", m_saved); }
    QString file(const QString &name) const { return m_dir.filePath(name); }
    // A player that starts `startSeconds` late, then plays for `playSeconds`; each step is a
    // line "start|end <file> <ms since the epoch>" in players.log.
    void player(const QString &name, const char *startSeconds, const char *playSeconds)
    {
        const QString script = file(name);
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QString text = QStringLiteral("#!/bin/sh\n"
                                      "for a; do file=\"$a\"; done\n"
                                      "/bin/sleep START\n"
                                      "echo \"start $file $(/bin/date +%s%3N)\" >> 'LOG'\n"
                                      "/bin/sleep PLAY\n"
                                      "echo \"end $file $(/bin/date +%s%3N)\" >> 'LOG'\n");
        text.replace(QStringLiteral("START"), QLatin1String(startSeconds))
            .replace(QStringLiteral("PLAY"), QLatin1String(playSeconds))
            .replace(QStringLiteral("LOG"), log());
        f.write(text.toUtf8());
        f.close();
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString log() const { return file(QStringLiteral("players.log")); }
    QStringList lines() const
    {
        QFile f(log());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts) : QStringList();
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_saved;
};

struct Step {
    QString what, file;
    qint64 at = 0;
};

std::vector<Step> steps(const QStringList &lines)
{
    std::vector<Step> out;
    for (const QString &l : lines) {
        const QStringList p = l.split(u' ');
        if (p.size() == 3)
            out.push_back({p[0], QFileInfo(p[1]).fileName(), p[2].toLongLong()});
    }
    return out;
}

} // namespace

// The alarm's pattern: a second tone asked for 500 ms after the first, whose player needs
// 300 ms to start and plays 500 ms. The first is heard to its end, then the second.
TEST(SoundOutput, ATonePlaysToItsEndHoweverLateItsPlayerStarts)
{
    PrivatePath path;
    path.player(QStringLiteral("paplay"), "0.3", "0.5");
    ProcessSoundOutput out;
    EXPECT_TRUE(out.available());
    out.play(path.file(QStringLiteral("a.wav")));
    QTest::qWait(500);
    out.play(path.file(QStringLiteral("b.wav")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return path.lines().size() >= 4; }, 10000)) << path.lines().join(u'|').toStdString();
    const std::vector<Step> s = steps(path.lines());
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(s[0].what + s[0].file, QStringLiteral("starta.wav"));
    EXPECT_EQ(s[1].what + s[1].file, QStringLiteral("enda.wav")) << "the first tone was cut";
    EXPECT_EQ(s[2].what + s[2].file, QStringLiteral("startb.wav"));
    EXPECT_EQ(s[3].what + s[3].file, QStringLiteral("endb.wav"));
    EXPECT_GE(s[1].at - s[0].at, 450) << "the first tone played whole";
    EXPECT_GE(s[2].at, s[1].at);

    // stop() ends the tone under way and drops the one waiting.
    const QStringList before = path.lines();
    out.play(path.file(QStringLiteral("c.wav")));
    out.play(path.file(QStringLiteral("d.wav")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return path.lines().size() > before.size(); }, 10000));
    out.stop();
    QTest::qWait(1500);
    const std::vector<Step> after = steps(path.lines().mid(before.size()));
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].what + after[0].file, QStringLiteral("startc.wav"));
}

// Without any player on the search path nothing plays, and the caller can say so.
TEST(SoundOutput, NoPlayerIsSaid)
{
    PrivatePath path;
    ProcessSoundOutput out;
    EXPECT_FALSE(out.available());
    out.play(path.file(QStringLiteral("a.wav"))); // nothing, no crash
    path.player(QStringLiteral("aplay"), "0", "0.1");
    EXPECT_TRUE(out.available()) << "a player installed meanwhile is found";
}
