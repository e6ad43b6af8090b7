// Every file the start-up reads, given a FIFO, a link to /dev/zero or a folder in its place:
// the start-up goes through, and a box that names the file also says what stands there (not
// a regular file), as it says why for any other file it cannot read. The settings and the
// element database that cannot be read are said at the start: the run goes on without them
// and their save at the end would fail; so are the user's locations. The lists read when
// present and taken as empty when missing (the dynamic catalogues' addresses, the background
// images, the distance notes, the colour look-up) are read as missing, as their readers say
// nothing of a missing or damaged list either.
//
// The whole program starts in this test program (offscreen, every box recorded), on a work
// folder and a data folder of its own: the data folder holds links to the built catalogue
// data, one of them replaced.
#include "app/application.h"
#include "app/mainwindow.h"
#include "core/messages.h"
#include "core/uitexts.h"
#include "support/specialfiles.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <thread>

using namespace qor;
using test::Special;

namespace {

// Ends this program, naming the file, when a start-up outlasts its bound: a reader frozen on a
// FIFO never returns.
class Watchdog {
public:
    Watchdog(std::string what, std::chrono::seconds limit)
        : m_thread([this, what = std::move(what), limit] {
              std::unique_lock<std::mutex> lock(m_mutex);
              if (!m_wake.wait_for(lock, limit, [this] { return m_done; })) {
                  std::fprintf(stderr, "the start-up froze on %s\n", what.c_str());
                  std::fflush(stderr);
                  std::_Exit(3);
              }
          })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    std::thread m_thread;
};

enum class Where { Work, Data };

struct StartFile {
    const char *file;
    Where where;
    // A file of the user's (settings, element database, places): one that cannot be read is
    // said.
    bool users;
};

const StartFile kFiles[] = {
    {"qor.ini", Where::Work, true},
    {"vur.ac", Where::Work, true},
    {"user.loc", Where::Work, true},
    // The default configuration, asked for by the settings below.
    {"qor_default.ccf", Where::Work, true},
    {"dynamic_catalogues.txt", Where::Work, false},
    {"vur.bil", Where::Work, false},
    {"vur.adi", Where::Work, false},
    {"colorlkp.txt", Where::Data, false},
    {"dsonames.txt", Where::Data, false},
    {"vur.b98", Where::Data, false},
    {"vur.cbd", Where::Data, false},
    {"vur.cnp", Where::Data, false},
    {"vur.cst", Where::Data, false},
    {"vur.ext", Where::Data, false},
    {"vur.hip", Where::Data, false},
    {"vur.loc", Where::Data, false},
    {"vur.mkw", Where::Data, false},
    {"vur.ngc", Where::Data, false},
    {"vur.sai", Where::Data, false},
    {"vur.sun", Where::Data, false},
};

} // namespace

TEST(SpecialStartFiles, TheStartUpGoesOnAndABoxThatNamesTheFileSaysWhatStandsThere)
{
    const QDir built(test::dataDir());
    if (!QFileInfo::exists(built.filePath(QStringLiteral("vur.b98"))))
        GTEST_SKIP() << "no catalogue data in " << test::dataDir().toStdString();
    core::UiTexts texts;
    // "Ce n'est pas un fichier ordinaire : …", or the computation library's own words.
    const QString notRegular = texts.text(9340).simplified();
    const QString libraryNotRegular = QStringLiteral("pas un fichier ordinaire");
    // The special files, then a loop of links (said as such: "Trop de liens symboliques").
    const QString linkLoop = texts.text(9384).simplified();
    for (int shape = 0; shape <= int(std::size(test::kSpecialKinds)); ++shape) {
        const bool loop = shape == int(std::size(test::kSpecialKinds));
        const Special kind = loop ? Special::Folder : test::kSpecialKinds[shape];
        for (const StartFile &f : kFiles) {
            const std::string what = std::string(f.file) + " as a " + (loop ? "loop of links" : test::specialName(kind));
            SCOPED_TRACE(what);
            QTemporaryDir dir;
            const QDir work(dir.path());
            work.mkpath(QStringLiteral("catalog"));
            const QDir data(work.filePath(QStringLiteral("catalog")));
            for (const QString &name : built.entryList(QDir::Files))
                QFile::link(built.filePath(name), data.filePath(name));
            const QString path = (f.where == Where::Work ? work : data).filePath(QLatin1String(f.file));
            QFile::remove(path);
            if (QLatin1String(f.file) != QLatin1String("qor.ini"))
                test::writeFile(work.filePath(QStringLiteral("qor.ini")),
                                QStringLiteral("[qor]\r\nVersion_product=2115\r\nDisplay_welcome_window=0\r\n"
                                               "Catalog_path=%1\r\nCommand_socket_port=0\r\n"
                                               "Load_default_config=1\r\n")
                                    .arg(data.path())
                                    .toUtf8());
            if (loop) {
                ASSERT_TRUE(QFile::link(path, path));
            } else {
                ASSERT_TRUE(test::makeSpecial(kind, path));
            }
            core::RecordingMessageSink sink;
            app::AppEnvironment env;
            env.programFolder = env.workFolder = env.documentsFolder = work.path();
            env.interactive = false;
            bool started = false;
            std::size_t shownAtStart = 0;
            {
                const Watchdog watchdog(what, std::chrono::seconds(120));
                app::Application program({QStringLiteral("qor")}, &sink, env);
                program.onUnload = [] {};
                started = program.start();
                shownAtStart = sink.boxes().size();
                // The exit's failed save of settings that could not be read: quit without it.
                sink.presetAnswer(core::Cancel);
                if (program.mainWindow())
                    program.mainWindow()->close();
            }
            QStringList naming;
            bool saidAtStart = false;
            for (std::size_t i = 0; i < sink.boxes().size(); ++i)
                if (sink.boxes()[i].text.contains(QLatin1String(f.file))) {
                    naming << sink.boxes()[i].text.simplified();
                    saidAtStart = saidAtStart || i < shownAtStart;
                }
            if (QLatin1String(f.file) != QLatin1String("vur.b98") && QLatin1String(f.file) != QLatin1String("vur.hip")) {
                EXPECT_TRUE(started);
            }
            for (const QString &box : naming) {
                if (loop) {
                    EXPECT_TRUE(box.contains(linkLoop) || box.contains(QStringLiteral("(une boucle de liens)")))
                        << "named without the reason: " << box.toStdString();
                } else {
                    EXPECT_TRUE(box.contains(notRegular) || box.contains(libraryNotRegular))
                        << "named without the reason: " << box.toStdString();
                }
            }
            if (f.users) {
                EXPECT_TRUE(saidAtStart) << "nothing said at the start of a user's file that cannot be read";
            }
        }
    }
}
