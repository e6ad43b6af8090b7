// The console's download control against a loopback HTTP server: a whole download and its
// file, Basic authentication from the address, a slow reply that completes, a stalled one that
// times out, a reply cut short, an empty one, a missing resource, a start over a running
// download, cancelling, and the file writing rules.
#include "observatory/console/netgrab.h"

#include "camerahttpsim.h"
#include "support/testsupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QDir>
#include <QNetworkReply>

#include <limits>

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::observatory;

namespace {

// Byte i is i × 7 mod 256, the pattern the server's /bytes reply is compared with: byte 36 is 252
// and byte 37 is 259 - 256 = 3. As 7 is odd, all 256 values occur before the pattern repeats, so a
// lost or shifted byte shows in a plain comparison.
QByteArray Expected(int n)
{
    QByteArray b(n, '\0');
    for (int i = 0; i < n; ++i)
        b[i] = char((i * 7) % 256);
    return b;
}

// A file that cannot be opened reads as "<missing>", so it can't pass for an empty file, which
// reads as no bytes.
QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Records the control's three signals from its construction on, so it must be made before
// DownloadStart. The counts add up over all downloads of the same NetGrab.
struct Events {
    explicit Events(NetGrab &g)
        : complete(&g, &NetGrab::DownloadComplete), failed(&g, &NetGrab::DownloadFailed), progress(&g, &NetGrab::DownloadProgress)
    {
    }
    // Runs the event loop until a completion or a failure has been recorded. An end recorded
    // earlier counts too, so on a reused NetGrab this returns at once; the later waits of such
    // tests ask for an exact count instead.
    bool waitEnd(int ms = 15000)
    {
        return QTest::qWaitFor([&] { return complete.size() + failed.size() > 0; }, ms);
    }
    QSignalSpy complete, failed, progress;
};

// GoogleTest makes a new fixture for each test, so each has its own server and its own empty
// folder.
class NetGrabTest : public ::testing::Test {
public:
    test::CameraHttpSim http;
    QTemporaryDir dir;
    QString file(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
};

} // namespace

TEST_F(NetGrabTest, DownloadsIntoMemoryAndSavesExactlyTheBytes)
{
    // Without a listening server the waits below could only run out or fail for the wrong reason,
    // so the test stops here.
    ASSERT_GT(http.port, 0);
    NetGrab grab;
    Events e(grab);
    test::writeFile(file("out.jpg"), QByteArray(500000, 'o')); // longer than the download
    grab.DownloadStart(http.url(QStringLiteral("/bytes?n=70000")));
    // The reply is handled in the event loop, which first runs in waitEnd: until then the control
    // is busy and its duration reads 0.
    EXPECT_TRUE(grab.Busy());
    EXPECT_EQ(grab.Duration(), 0);
    ASSERT_TRUE(e.waitEnd());
    // value() gives an empty default when no failure was recorded, so the message can be built
    // whichever event came.
    ASSERT_EQ(e.complete.size(), 1) << e.failed.value(0).value(1).toString().toStdString();
    EXPECT_EQ(e.failed.size(), 0);
    EXPECT_EQ(e.complete.at(0).at(0).toInt(), 70000);
    EXPECT_FALSE(grab.Busy());
    EXPECT_EQ(grab.Bytes(), Expected(70000));
    EXPECT_GE(grab.Duration(), 0);
    // The file on disk holds 500000 bytes and the download 70000: a save that wrote over the start
    // without shortening the file would leave 430000 old bytes at its end.
    ASSERT_TRUE(grab.SaveAs(file("out.jpg")));
    EXPECT_EQ(ReadAll(file("out.jpg")), Expected(70000));
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(NetGrabTest, BasicAuthenticationFromTheAddress)
{
    ASSERT_GT(http.port, 0);
    // The password holds a non-ASCII letter, ":", "@" and "/", written percent-encoded.
    const QString good = QStringLiteral("viewer:") + QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("s3cr\u00e8t:@/")));
    struct Row {
        QString userInfo;
        bool completes;
    } rows[] = {{good, true}, {QStringLiteral("viewer:wrong"), false}, {QString(), false}};
    for (const Row &row : rows) {
        // A new control and new spies for each row, so the counts start from zero.
        NetGrab grab;
        Events e(grab);
        grab.DownloadStart(http.url(QStringLiteral("/Jpeg/CamImg.jpg"), row.userInfo));
        ASSERT_TRUE(e.waitEnd()) << row.userInfo.toStdString();
        EXPECT_EQ(e.complete.size(), row.completes ? 1 : 0) << row.userInfo.toStdString();
        if (row.completes) {
            // The reply stands between the JPEG start and end markers. The escape \xd8 ends at "I"
            // because that is no hexadecimal digit.
            EXPECT_EQ(grab.Bytes(), QByteArray("\xff\xd8INSIDE\xff\xd9"));
        } else {
            ASSERT_EQ(e.failed.size(), 1);
            EXPECT_EQ(e.failed.at(0).at(0).toInt(), int(QNetworkReply::AuthenticationRequiredError));
            // After a refused download saving returns false and does not even create the file.
            EXPECT_FALSE(grab.SaveAs(file("refused.jpg")));
            EXPECT_FALSE(QFile::exists(file("refused.jpg")));
        }
    }
}

TEST_F(NetGrabTest, SlowRepliesCompleteStalledAndBrokenOnesFail)
{
    ASSERT_GT(http.port, 0);
    struct Row {
        const char *path;
        bool completes;
        int error; // -1: any network error
    } rows[] = {
        {"/slow", true, 0},
        {"/stall", false, NetGrab::kTimedOut},
        {"/broken", false, -1},
        {"/missing.jpg", false, int(QNetworkReply::ContentNotFoundError)},
    };
    for (const Row &row : rows) {
        NetGrab grab;
        // The limit is on silence, not on the whole download: each piece of the slow reply arrives
        // within it, while the stalled reply exceeds it.
        grab.setStallTimeout(1000); // longer than the slow reply's 0.2 s gaps
        Events e(grab);
        QElapsedTimer t;
        t.start();
        grab.DownloadStart(http.url(QString::fromLatin1(row.path)));
        ASSERT_TRUE(e.waitEnd()) << row.path;
        EXPECT_EQ(e.complete.size(), row.completes ? 1 : 0) << row.path;
        EXPECT_EQ(e.failed.size(), row.completes ? 0 : 1) << row.path;
        if (row.completes) {
            EXPECT_EQ(grab.Bytes().size(), 1000);
            EXPECT_GE(e.progress.size(), 2) << "progress events of a slow reply";
        } else {
            if (row.error >= 0) {
                EXPECT_EQ(e.failed.at(0).at(0).toInt(), row.error) << row.path;
            }
            EXPECT_FALSE(e.failed.at(0).at(1).toString().isEmpty());
            // A failure leaves no bytes to fetch, also for the reply that broke off on its way.
            EXPECT_EQ(grab.ByteCount(), 0);
        }
        // waitEnd would accept up to 15 s; this bound shows that the 1 s set above is what ended
        // the wait.
        if (QByteArray(row.path) == "/stall") {
            EXPECT_LT(t.elapsed(), 5000);
        }
        EXPECT_FALSE(grab.Busy());
    }
}

TEST_F(NetGrabTest, AFailureOrAnEmptyDownloadLeavesTheFileAlone)
{
    ASSERT_GT(http.port, 0);
    NetGrab grab;
    Events e(grab);
    grab.DownloadStart(http.url(QStringLiteral("/bytes?n=10")));
    ASSERT_TRUE(e.waitEnd());
    ASSERT_TRUE(grab.SaveAs(file("kept.jpg")));
    // A failed download after a good one: the earlier bytes are not written again.
    grab.DownloadStart(http.url(QStringLiteral("/missing.jpg")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return e.failed.size() == 1; }, 10000));
    // Other contents than the 10 bytes saved before, so that writing the old download again would
    // be noticed.
    test::writeFile(file("kept.jpg"), "previous");
    EXPECT_FALSE(grab.SaveAs(file("kept.jpg")));
    EXPECT_EQ(ReadAll(file("kept.jpg")), QByteArray("previous"));
    // A download that succeeds with no bytes.
    grab.DownloadStart(http.url(QStringLiteral("/empty")));
    // The second completion, counted from the first download of this test. An empty reply is
    // reported as complete with 0 bytes, yet SaveAs refuses it, so the file keeps its contents.
    ASSERT_TRUE(QTest::qWaitFor([&] { return e.complete.size() == 2; }, 10000));
    EXPECT_EQ(e.complete.at(1).at(0).toInt(), 0);
    EXPECT_FALSE(grab.SaveAs(file("kept.jpg")));
    EXPECT_EQ(ReadAll(file("kept.jpg")), QByteArray("previous"));
}

TEST_F(NetGrabTest, ANewStartCancelsTheRunningOneAndCancelRaisesNothing)
{
    ASSERT_GT(http.port, 0);
    NetGrab grab;
    Events e(grab);
    // Empty address: nothing at all.
    grab.DownloadStart(QString());
    EXPECT_FALSE(grab.Busy());
    grab.DownloadStart(http.url(QStringLiteral("/slow")));
    const QString firstName = grab.downloadName();
    // Runs the event loop briefly, so the slow download is under way when the next start replaces
    // it.
    QTest::qWait(50);
    grab.DownloadStart(http.url(QStringLiteral("/bytes?n=321")));
    EXPECT_NE(grab.downloadName(), QStringLiteral("0"));
    ASSERT_TRUE(e.waitEnd());
    QTest::qWait(2500); // the slow reply would have ended by now
    // The single completion carries 321 bytes, so it belongs to the second download; the replaced
    // one raised neither a completion nor a failure.
    ASSERT_EQ(e.complete.size(), 1);
    EXPECT_EQ(e.complete.at(0).at(0).toInt(), 321);
    EXPECT_EQ(e.failed.size(), 0);
    (void)firstName;

    // Cancel: Busy stays true and no event follows.
    grab.DownloadStart(http.url(QStringLiteral("/slow")));
    QTest::qWait(100);
    grab.DownloadCancel();
    EXPECT_TRUE(grab.Busy());
    QTest::qWait(2500);
    EXPECT_EQ(e.complete.size(), 1);
    EXPECT_EQ(e.failed.size(), 0);
    EXPECT_TRUE(grab.Busy());
    // The next start runs normally.
    grab.DownloadStart(http.url(QStringLiteral("/bytes?n=5")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return e.complete.size() == 2; }, 10000));
    EXPECT_FALSE(grab.Busy());
}

TEST_F(NetGrabTest, DurationCountsAcrossTheTickCounterWrap)
{
    ASSERT_GT(http.port, 0);
    NetGrab grab;
    // From max - 10 the counter takes 10 steps to max, one to min and 19 more: 30 in all. A
    // difference taken in 64 bits would be hugely negative instead.
    qint32 now = std::numeric_limits<qint32>::max() - 10;
    grab.setTickSource([&] { return now; });
    Events e(grab);
    grab.DownloadStart(http.url(QStringLiteral("/bytes?n=3")));
    // The start tick has been taken in DownloadStart and the end is handled only in waitEnd, so
    // changing the value between them sets the duration exactly.
    now = std::numeric_limits<qint32>::min() + 19; // 30 ms later, past the wrap
    ASSERT_TRUE(e.waitEnd());
    EXPECT_EQ(grab.Duration(), 30);
}
