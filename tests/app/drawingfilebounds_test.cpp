// The text files read whole at the first drawing or from the side panel, on the window's
// thread (the asterism files, the chart legends, the distance notes), are bounded by their
// formats: a file far larger than its format holds is refused unread, with the reason where
// its reader speaks, however well formed its first lines are. A file within its bound reads
// as before. Real files in a temporary folder.
#include "chart/layers/asterisms.h"
#include "chart/layers/legends.h"
#include "core/messages.h"
#include "core/uitexts.h"
#include "info/windows/dialogs.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using namespace qor;

namespace {

// Well-formed lines, then one line (a comment for the asterisms) of `tail` bytes.
void writeWithTail(const QString &path, const QByteArray &head, char comment, qint64 tail)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(head), head.size());
    QByteArray piece(1 << 20, 'x');
    piece[0] = comment;
    for (qint64 left = tail; left > 0; left -= piece.size()) {
        const QByteArray part = piece.left(int(std::min<qint64>(left, piece.size())));
        ASSERT_EQ(f.write(part), part.size());
        piece[0] = 'x';
    }
}

struct Reader {
    const char *name;
    const char *file;
    QByteArray head;
    char comment;
    // Reads the folder's file; true when it was taken.
    std::function<bool(const QString &folder, core::Messages &)> read;
    bool says; // the reader names the file refused, with the reason
};

} // namespace

TEST(DrawingFileBounds, AFileFarBeyondItsFormatIsRefusedUnreadOneWithinItIsRead)
{
    const Reader readers[] = {
        {"asterisms", "asterisms.txt", "A\t\t0 0 0\t0 0 0\t10\t\t\r\n", '#',
         [](const QString &folder, core::Messages &m) {
             chart::AsterismTable t;
             chart::LoadAsterismFiles(t, folder, m);
             return t.LoadState == 1 && t.Count() == 1;
         },
         true},
        {"legends", "legends.txt", "Première légende\r\nSeconde légende\r\n", 'x',
         [](const QString &folder, core::Messages &) {
             chart::LegendList list;
             chart::ReadLegendFile(list, folder);
             return list.state == 1;
         },
         false},
        {"distance notes", "vur.adi", "M 31 : 2.5 millions d'al\r\n", 'x',
         [](const QString &folder, core::Messages &) {
             QStringList lines;
             return info::ReadDistanceInformation(folder + QStringLiteral("/vur.adi"), lines) && !lines.isEmpty();
         },
         false},
    };
    core::UiTexts texts;
    for (const Reader &r : readers) {
        for (const qint64 tail : {qint64(0), qint64(64) << 20}) {
            SCOPED_TRACE(std::string(r.name) + (tail ? " with 64 MiB more" : " as it is"));
            QTemporaryDir dir;
            const QString path = QDir(dir.path()).filePath(QLatin1String(r.file));
            writeWithTail(path, r.head, r.comment, tail);
            core::RecordingMessageSink sink;
            core::Messages messages(texts, sink);
            const bool taken = r.read(dir.path(), messages);
            EXPECT_EQ(taken, tail == 0);
            if (!tail) {
                EXPECT_TRUE(sink.boxes().empty());
                continue;
            }
            if (!r.says)
                continue;
            ASSERT_EQ(sink.boxes().size(), 1u);
            EXPECT_TRUE(sink.boxes()[0].text.contains(QLatin1String(r.file))) << sink.boxes()[0].text.toStdString();
            EXPECT_TRUE(sink.boxes()[0].text.contains(texts.text(9342))) << sink.boxes()[0].text.toStdString();
        }
    }
}
