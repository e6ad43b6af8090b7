// Sky-survey requests: the request texts of both archives (under a French locale, whose
// decimal separator the archives do not read), the fit codes, and whole requests against a
// loopback server answering like the archives: FITS with and without CROTA1, GIF, an HTML
// error page, 404, a stall, a truncated reply, Stop, and a proxy. The window is driven
// offscreen.
#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "elements/elementtransfer.h"
#include "images/imagetypes.h"
#include "surveys/survey.h"
#include "surveys/windows/surveywindow.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QHostAddress>
#include <QTcpServer>
#include <QTemporaryDir>
#include <cstdio>
#include <QTest>
#include <QTimer>

using namespace qor::surveys;
using qor::core::IntKey;
using qor::core::SngKey;
using qor::core::StrKey;

namespace {

SurveyRequest orion()
{
    SurveyRequest r;
    r.raH = 5;
    r.raM = 35;
    r.raS = 17;
    r.deD = -5;
    r.deM = 23;
    r.deS = 28;
    r.fieldXm = r.fieldYm = 15;
    r.format = 1;
    return r;
}

QByteArray card(const QByteArray &text)
{
    return text.leftJustified(80, ' ', true);
}

// A 16-bit FITS image of 8 × 4 pixels, a bright left column; CROTA1 when rotation is given.
QByteArray fitsFile(const char *rotation)
{
    QByteArray h = card("SIMPLE  =                    T") + card("BITPIX  =                   16") +
                   card("NAXIS   =                    2") + card("NAXIS1  =                    8") +
                   card("NAXIS2  =                    4");
    if (rotation)
        h += card(QByteArray("CROTA1  = ") + QByteArray(rotation).rightJustified(20, ' '));
    h += card("END");
    h = h.leftJustified(2880, ' ');
    QByteArray data;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
            const int v = x == 0 ? 30000 : 100 + x * 10 + y;
            data += char(v >> 8);
            data += char(v & 0xff);
        }
    return h + data.leftJustified(2880, '\0');
}

// A 1 × 1 GIF picture.
const QByteArray kGif = QByteArray::fromHex("474946383961010001008000000000ffffff21f90401000000002c00000000010001000002024401003b");

struct Server {
    QTemporaryDir dir;
    QProcess process;
    int port = 0;
    QStringList lines;
    Server()
    {
        qor::test::writeFile(dir.filePath(QStringLiteral("fits")), fitsFile("90.0"));
        qor::test::writeFile(dir.filePath(QStringLiteral("fits0")), fitsFile(nullptr));
        qor::test::writeFile(dir.filePath(QStringLiteral("gif")), kGif);
        qor::test::writeFile(dir.filePath(QStringLiteral("html")),
                             "<html><body>Error: no plate covers this field</body></html>");
        process.start(QStringLiteral("python3"),
                      {qor::test::sourceDir() + QStringLiteral("/tests/surveys/survey_server.py"), dir.path()});
        // Python's start can take long on a busy machine: the port line is waited for.
        if (process.waitForReadyRead(60000))
            port = process.readLine().trimmed().toInt();
    }
    ~Server()
    {
        process.kill();
        process.waitForFinished(3000);
    }
    QString url(const QString &path) const { return QStringLiteral("http://127.0.0.1:%1/%2").arg(port).arg(path); }
    QStringList requests()
    {
        process.waitForReadyRead(200);
        while (process.canReadLine())
            lines << QString::fromLatin1(process.readLine()).trimmed();
        return lines;
    }
};

struct Loaded {
    int type = 0;
    QString path, title;
    int destination = 99, fitCode = -1;
};

struct Fixture {
    QTemporaryDir work;
    qor::core::ParamStore params;
    qor::core::UiTexts texts = qor::core::UiTexts::fromTsv(
        QString::fromUtf8(qor::test::readFile(qor::test::sourceDir() + QStringLiteral("/resources/ui-texts.tsv"))));
    qor::core::RecordingMessageSink sink;
    qor::core::Messages messages{texts, sink};
    std::vector<Loaded> loads;
    QStringList legends;
    std::vector<int> questions;
    bool answer = true;
    SurveyHooks hooks()
    {
        SurveyHooks h;
        h.connectionAvailable = [] { return true; };
        h.legend = [this](const QString &t) { legends << t; };
        h.askYesNo = [this](int text) {
            questions.push_back(text);
            return answer;
        };
        h.transfer = [](const qor::core::TransferRequest &r, std::atomic<bool> &cancel,
                        const std::function<void(std::int64_t)> &progress) {
            return qor::elements::RunTransferWhileEventsRun(r, cancel, progress);
        };
        h.load = [this](int type, const QString &path, const QString &title, int destination, int fitCode) {
            loads.push_back({type, path, title, destination, fitCode});
        };
        return h;
    }
    void request(const SurveyRequest &r)
    {
        params.set(IntKey::ODSS_server, std::int16_t(r.server));
        params.set(IntKey::ESODSS_survey, std::int16_t(r.esoSurvey));
        params.set(IntKey::STScIDSS_survey, std::int16_t(r.stsciSurvey));
        params.set(IntKey::ODSS_format, std::int16_t(r.format));
        params.set(IntKey::ODSS_ra_h, std::int16_t(r.raH));
        params.set(IntKey::ODSS_ra_m, std::int16_t(r.raM));
        params.set(IntKey::ODSS_ra_s, std::int16_t(r.raS));
        params.set(IntKey::ODSS_de_d, std::int16_t(r.deD));
        params.set(IntKey::ODSS_de_m, std::int16_t(r.deM));
        params.set(IntKey::ODSS_de_s, std::int16_t(r.deS));
        params.set(IntKey::ODSS_de_negzero, std::int16_t(r.deNegZero));
        params.set(IntKey::ODSS_fv_x_m, std::int16_t(r.fieldXm));
        params.set(IntKey::ODSS_fv_x_s, std::int16_t(r.fieldXs));
        params.set(IntKey::ODSS_fv_y_m, std::int16_t(r.fieldYm));
        params.set(IntKey::ODSS_fv_y_s, std::int16_t(r.fieldYs));
        params.set(IntKey::ODSS_image_back, std::int16_t(r.imageBack));
    }
    // The chart showing exactly the requested field, as a field view.
    void chartOn(const SurveyRequest &r)
    {
        params.set(IntKey::Map_field, 1);
        params.set(IntKey::Ra_h, std::int16_t(r.raH));
        params.set(IntKey::Ra_m, std::int16_t(r.raM));
        params.set(IntKey::Ra_s, std::int16_t(r.raS));
        params.set(IntKey::De_d, std::int16_t(r.deD));
        params.set(IntKey::De_m, std::int16_t(r.deM));
        params.set(IntKey::De_s, std::int16_t(r.deS));
        params.set(IntKey::De_negzero, std::int16_t(r.deNegZero));
        params.set(IntKey::Field_x_d, std::int16_t(r.fieldXm / 60));
        params.set(IntKey::Field_x_m, std::int16_t(r.fieldXm % 60));
        params.set(IntKey::Field_x_s, std::int16_t(r.fieldXs));
        params.set(IntKey::Field_y_d, std::int16_t(r.fieldYm / 60));
        params.set(IntKey::Field_y_m, std::int16_t(r.fieldYm % 60));
        params.set(IntKey::Field_y_s, std::int16_t(r.fieldYs));
        params.set(IntKey::Map_symmetry_H, 0);
        params.set(IntKey::Map_symmetry_V, 0);
        params.set(SngKey::Map_field_rotation, 0);
    }
};

class FrenchLocale : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::French, QLocale::France)); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

} // namespace

TEST_F(FrenchLocale, RequestTextsOfBothArchives)
{
    SurveyRequest r = orion();
    r.esoSurvey = 1;
    EXPECT_EQ(EsoFormBody(r), QByteArray("ra=05 35 17&dec=-05 23 28&equinox=J2000&x=15.00&y=15.00&mime-type=download-"
                                         "fits&Sky-Survey=DSS2-red"));
    r.server = 1;
    r.stsciSurvey = 1;
    EXPECT_EQ(StscIQuery(r), QStringLiteral("v=poss2ukstu_red&r=05+35+17&d=-05+23+28&e=J2000&h=15.00&w=15.00&f=fits&c=none"));
    EXPECT_EQ(SurveyTitle(r), QStringLiteral("STScI DSS [POSS2-UKSTU Red/ra=05+35+17/de=-05+23+28/J2000/h=15.00/w=15.00]"));
    r.server = 0;
    r.format = 0;
    r.coosys = 1;
    r.fieldXm = 0;
    r.fieldXs = 30;
    EXPECT_EQ(SurveyTitle(r), QStringLiteral("ESO DSS [ra=05 35 17/de=-05 23 28/B1950/x=.50/y=15.00/DSS2-red]"));
    EXPECT_TRUE(EsoFormBody(r).contains("&x=.50&y=15.00&mime-type=download-gif&"));
    r.server = 1;
    r.stsciSurvey = 5;
    EXPECT_EQ(StscIQuery(r), QStringLiteral("v=poss1_red&r=05+35+17&d=-05+23+28&e=B1950&h=15.00&w=.50&f=gif"));
    EXPECT_TRUE(SurveyTitle(r).startsWith(QStringLiteral("STScI DSS [PSS1 Red/")));

    struct Dec {
        int d, m, negzero;
        const char *eso, *stsci;
    } decs[] = {{0, 30, 1, "dec=-00 30 00", "d=-00+30+00"},
                {0, 30, 0, "dec=00 30 00", "d=00+30+00"},
                {45, 0, 0, "dec=45 00 00", "d=+45+00+00"},
                {-5, 10, 0, "dec=-05 10 00", "d=-05+10+00"}};
    for (const Dec &d : decs) {
        SurveyRequest q = orion();
        q.deD = d.d;
        q.deM = d.m;
        q.deS = 0;
        q.deNegZero = d.negzero;
        EXPECT_TRUE(EsoFormBody(q).contains(QByteArray("&") + d.eso + "&")) << d.eso;
        EXPECT_TRUE(StscIQuery(q).contains(QStringLiteral("&") + QLatin1String(d.stsci) + QLatin1Char('&'))) << d.stsci;
    }
}

TEST(SurveyFit, Codes)
{
    qor::core::ParamStore params;
    Fixture f;
    SurveyRequest r = orion();
    f.chartOn(r);
    EXPECT_EQ(BackgroundFitCode(f.params, r), 0);
    r.format = 0;
    f.params.set(SngKey::Map_field_rotation, 10);
    EXPECT_EQ(BackgroundFitCode(f.params, r), 3);
    f.params.set(IntKey::Map_symmetry_V, 1);
    EXPECT_EQ(BackgroundFitCode(f.params, r), 4) << "a mirrored chart is said before a turned one";
    r.format = 1;
    EXPECT_EQ(BackgroundFitCode(f.params, r), 0) << "FITS is turned by its own rotation";
    r.fieldXm = 16;
    EXPECT_EQ(BackgroundFitCode(f.params, r), 1);
    f.params.set(IntKey::Map_field, 0);
    EXPECT_EQ(BackgroundFitCode(f.params, r), 2);
    // A 1° chart matches a request of 60′00″.
    SurveyRequest wide = orion();
    wide.fieldXm = wide.fieldYm = 60;
    f.chartOn(wide);
    EXPECT_EQ(f.params.get(IntKey::Field_x_d), 1);
    EXPECT_EQ(BackgroundFitCode(f.params, wide), 0);
}

TEST(SurveyDownload, RepliesLikeTheArchives)
{
    Server server;
    ASSERT_GT(server.port, 0);
    Fixture f;
    SurveyDownload d(f.params, f.messages, f.work.path(), f.hooks());
    d.stallSeconds = 2;

    // ESO, FITS with CROTA1, under the chart that shows the same field.
    SurveyRequest r = orion();
    r.imageBack = 1;
    f.request(r);
    f.chartOn(r);
    f.params.set(StrKey::Dss_eso_url, server.url(QStringLiteral("fits")));
    d.Send();
    ASSERT_EQ(f.loads.size(), 1u) << (f.sink.boxes().empty() ? "" : f.sink.boxes()[0].text.toStdString());
    EXPECT_EQ(f.loads[0].type, 1);
    EXPECT_EQ(f.loads[0].destination, -1);
    EXPECT_EQ(f.loads[0].fitCode, 0);
    EXPECT_EQ(QFileInfo(f.loads[0].path).dir(), QDir(f.work.path()));
    EXPECT_TRUE(QFileInfo(f.loads[0].path).fileName().endsWith(QStringLiteral(".pic")));
    EXPECT_EQ(f.loads[0].title, SurveyTitle(r));
    EXPECT_TRUE(f.legends.contains(f.texts.text(5034)));
    EXPECT_EQ(f.legends.last(), f.texts.text(5037));
    const QStringList requests = server.requests();
    ASSERT_FALSE(requests.isEmpty());
    EXPECT_EQ(requests.last(), QStringLiteral("POST /fits ") + QString::fromLatin1(EsoFormBody(r)));
    const QByteArray turned = qor::test::readFile(f.loads[0].path);
    // Without CROTA1 the same pixels are converted unturned.
    f.params.set(StrKey::Dss_eso_url, server.url(QStringLiteral("fits0")));
    d.Send();
    ASSERT_EQ(f.loads.size(), 2u);
    EXPECT_NE(qor::test::readFile(f.loads[1].path), turned);

    // STScI, GIF, the background asked on another field: the question, then a window.
    r.server = 1;
    r.format = 0;
    r.fieldXm = 20;
    f.request(r);
    f.params.set(StrKey::Dss_stsci_url, server.url(QStringLiteral("gif")));
    f.answer = true;
    d.Send();
    ASSERT_EQ(f.questions, std::vector<int>{5065});
    ASSERT_EQ(f.loads.size(), 3u);
    EXPECT_EQ(f.loads[2].type, 2);
    EXPECT_EQ(f.loads[2].destination, 0);
    EXPECT_EQ(f.loads[2].fitCode, 1);
    EXPECT_TRUE(server.requests().last().startsWith(QStringLiteral("GET /gif?") + StscIQuery(r)));
    // No: nothing is sent.
    f.answer = false;
    const int before = int(server.requests().size());
    d.Send();
    EXPECT_EQ(int(server.requests().size()), before);
    EXPECT_EQ(f.loads.size(), 3u);
    EXPECT_TRUE(f.sink.boxes().empty());

    // Replies that are not the image asked for, and failed transfers: one message each,
    // nothing loaded, and an old temporary image is never shown as the new one.
    struct Case {
        const char *path;
        int server, format;
        int text;
        const char *more;
    } cases[] = {{"html", 1, 1, 5262, nullptr},      {"html", 0, 1, 5073, nullptr},
                 {"gif", 0, 1, 5073, nullptr},       {"fits", 1, 0, 5261, nullptr},
                 {"missing", 0, 1, 5031, "404: Not Found"}, {"stall", 1, 1, 5031, nullptr},
                 {"truncated", 0, 1, 5031, nullptr},  {"error500", 1, 1, 5031, "500: Internal Server Error"}};
    r.imageBack = 0;
    for (const Case &c : cases) {
        f.sink.clear();
        r.server = c.server;
        r.format = c.format;
        f.request(r);
        f.params.set(c.server ? StrKey::Dss_stsci_url : StrKey::Dss_eso_url, server.url(QLatin1String(c.path)));
        d.Send();
        EXPECT_EQ(f.loads.size(), 3u) << c.path;
        ASSERT_EQ(f.sink.boxes().size(), 1u) << c.path;
        EXPECT_TRUE(f.sink.boxes()[0].text.startsWith(f.texts.text(c.text))) << c.path;
        if (c.more) {
            EXPECT_TRUE(f.sink.boxes()[0].text.contains(QLatin1String(c.more))) << c.path;
        }
        // Every refusal leaves "La requête a échoué", never "Image transférée".
        EXPECT_EQ(f.legends.last(), f.texts.text(5035)) << c.path;
    }
}

// The field comes in through files of its own: the work files of the image the picture window
// shows (its header text _Qorw_tmp.fti, its 16-bit image _Qorw_tmp.pic, its rendered picture
// _Qorw_tmp.bmp, a survey GIF shown before as _Qorw_tmp.gif) stay as they were after every
// reply, whole or cut short, FITS or GIF, for the window or for the chart, while CROTA1 still
// turns the field. They become the shown image's only when the picture window shows the field.
TEST(SurveyDownload, TheShownImagesWorkFilesAreNeverTheFields)
{
    Server server;
    ASSERT_GT(server.port, 0);
    // fits0 becomes a FITS image cut inside its pixels: its header reads, its pixels do not.
    qor::test::writeFile(server.dir.filePath(QStringLiteral("fits0")), fitsFile("90.0").left(2880 + 20));
    Fixture f;
    SurveyDownload d(f.params, f.messages, f.work.path(), f.hooks());
    d.stallSeconds = 2;
    const QString shownHeader = QDir(f.work.path()).filePath(QStringLiteral("_Qorw_tmp.fti"));
    const QByteArray shown = card("SIMPLE  =                    T") + card("DATE-OBS= '2024-01-15T21:00:00'") + card("END");
    // The shown image's other work files, each with bytes of its own.
    const QDir work(f.work.path());
    const std::pair<QString, QByteArray> shownFiles[] = {
        {work.filePath(QStringLiteral("_Qorw_tmp.pic")), QByteArray("the shown image's PIC").repeated(40)},
        {work.filePath(QStringLiteral("_Qorw_tmp.bmp")), QByteArray("the shown image's BMP").repeated(40)},
        {work.filePath(QStringLiteral("_Qorw_tmp.gif")), kGif + QByteArray("a survey GIF shown before")}};

    struct Case {
        const char *name;
        const char *path;
        int format, imageBack;
        std::size_t loads; // loads asked of the picture window
        int text;          // the box shown, 0 for none
    } cases[] = {{"a whole FITS for the window", "fits", 1, 0, 1, 0},
                 {"a whole FITS for the chart", "fits", 1, 1, 1, 0},
                 {"a FITS cut short for the window", "fits0", 1, 0, 0, 5062},
                 {"a FITS cut short for the chart", "fits0", 1, 1, 0, 5062},
                 {"an error page", "html", 1, 0, 0, 5073},
                 {"a transfer cut short", "truncated", 1, 0, 0, 5031},
                 {"a GIF picture", "gif", 0, 0, 1, 0},
                 {"a GIF picture for the chart", "gif", 0, 1, 1, 0},
                 {"an error page for a GIF", "html", 0, 0, 0, 5072},
                 {"a GIF transfer cut short", "truncated", 0, 0, 0, 5031},
                 {"a GIF transfer cut short for the chart", "truncated", 0, 1, 0, 5031}};
    SurveyRequest r = orion();
    f.chartOn(r);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        f.sink.clear();
        f.loads.clear();
        qor::test::writeFile(shownHeader, shown);
        for (const auto &[file, bytes] : shownFiles)
            qor::test::writeFile(file, bytes);
        r.format = c.format;
        r.imageBack = c.imageBack;
        f.request(r);
        f.params.set(StrKey::Dss_eso_url, server.url(QLatin1String(c.path)));
        d.Send();
        EXPECT_EQ(f.loads.size(), c.loads);
        if (c.text) {
            ASSERT_EQ(f.sink.boxes().size(), 1u);
            EXPECT_TRUE(f.sink.boxes()[0].text.startsWith(f.texts.text(c.text))) << f.sink.boxes()[0].text.toStdString();
        } else {
            EXPECT_TRUE(f.sink.boxes().empty()) << f.sink.boxes()[0].text.toStdString();
        }
        EXPECT_EQ(qor::test::readFile(shownHeader).simplified().toStdString(), shown.simplified().toStdString())
            << "the shown image's header text";
        for (const auto &[file, bytes] : shownFiles)
            EXPECT_TRUE(qor::test::readFile(file) == bytes) << QFileInfo(file).fileName().toStdString() << " changed";
        // What is handed to the picture window is the field's own file, and the field itself.
        for (const Loaded &l : f.loads) {
            for (const auto &[file, bytes] : shownFiles)
                EXPECT_NE(l.path.toStdString(), file.toStdString());
            if (l.type == 2) {
                EXPECT_TRUE(qor::test::readFile(l.path) == kGif) << "the field's GIF";
            }
        }
    }
}

// A FITS field shorter than its header needs (a reply cut inside its pixels, a header declaring
// 16000 x 16000 over a few pixels): the box of a conversion that failed names the field's file
// and says it is cut, with the size its header declares; nothing is handed to the picture
// window.
TEST(SurveyDownload, ACutFieldIsSaidWithItsFileAndTheReason)
{
    Server server;
    ASSERT_GT(server.port, 0);
    QByteArray lie = fitsFile(nullptr);
    lie.replace(3 * 80 + 10, 20, QByteArray("16000").rightJustified(20, ' '));
    lie.replace(4 * 80 + 10, 20, QByteArray("16000").rightJustified(20, ' '));
    Fixture f;
    SurveyDownload d(f.params, f.messages, f.work.path(), f.hooks());
    d.stallSeconds = 2;
    const QString field = QDir(f.work.path()).filePath(QString::fromLatin1(qor::images::kSurveyFits));
    const QString a = f.texts.text(11082).section(QLatin1Char('%'), 0, 0).trimmed();
    EXPECT_FALSE(a.isEmpty());
    // Served in turn as the archive's reply.
    const struct {
        const char *name;
        QByteArray bytes;
        int w, h;
    } rows[] = {{"cut", fitsFile(nullptr).left(2880 + 20), 8, 4}, {"lie", lie, 16000, 16000}};
    SurveyRequest r = orion();
    f.request(r);
    f.params.set(StrKey::Dss_eso_url, server.url(QStringLiteral("fits0")));
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        f.sink.clear();
        f.loads.clear();
        qor::test::writeFile(server.dir.filePath(QStringLiteral("fits0")), row.bytes);
        d.Send();
        EXPECT_TRUE(f.loads.empty());
        ASSERT_EQ(f.sink.boxes().size(), 1u);
        const QString box = f.sink.boxes()[0].text;
        std::printf("%s: %s\n", row.name, qPrintable(box.simplified()));
        EXPECT_TRUE(box.startsWith(f.texts.text(5062))) << box.toStdString();
        EXPECT_TRUE(box.contains(QDir::toNativeSeparators(field))) << box.toStdString();
        EXPECT_TRUE(!a.isEmpty() && box.contains(a)) << box.toStdString();
        EXPECT_TRUE(box.contains(QStringLiteral("%1 × %2 pixels").arg(row.w).arg(row.h))) << box.toStdString();
    }
}

TEST(SurveyDownload, StopAndProxy)
{
    Server server;
    ASSERT_GT(server.port, 0);
    Fixture f;
    SurveyDownload d(f.params, f.messages, f.work.path(), f.hooks());
    d.stallSeconds = 20;
    SurveyRequest r = orion();
    r.server = 1;
    f.request(r);
    f.params.set(StrKey::Dss_stsci_url, server.url(QStringLiteral("stall")));
    QTimer::singleShot(500, [&d] { d.Stop(); });
    QElapsedTimer clock;
    clock.start();
    d.Send();
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_TRUE(f.sink.boxes().empty());
    EXPECT_TRUE(f.loads.empty());
    EXPECT_TRUE(f.legends.contains(f.texts.text(5040)));
    d.Stop();
    EXPECT_EQ(f.legends.last(), f.texts.text(5041));

    // Stop while blocks are arriving: the legend says the transfer was stopped, and no
    // later block writes its count over it.
    f.legends.clear();
    f.params.set(StrKey::Dss_stsci_url, server.url(QStringLiteral("slow")));
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (const QString &l : f.legends)
            if (l.startsWith(f.texts.text(5038)) && !l.startsWith(f.texts.text(5038) + QStringLiteral("0 "))) {
                watch.stop();
                d.Stop();
                return;
            }
    });
    watch.start(10);
    clock.restart();
    d.Send();
    EXPECT_LT(clock.elapsed(), 15000);
    EXPECT_TRUE(f.loads.empty());
    ASSERT_FALSE(f.legends.isEmpty());
    EXPECT_EQ(f.legends.last(), f.texts.text(5040)) << f.legends.join(QLatin1Char('|')).toStdString();

    // Through the proxy of the settings: the request reaches it in absolute form.
    f.params.set(IntKey::Proxy_ok, 1);
    f.params.set(StrKey::Proxy_address, QStringLiteral("127.0.0.1"));
    f.params.set(StrKey::Proxy_port, QString::number(server.port));
    f.params.set(StrKey::Dss_stsci_url, QStringLiteral("http://survey.invalid/cgi-bin/fits"));
    d.Send();
    ASSERT_EQ(f.loads.size(), 1u) << (f.sink.boxes().empty() ? "" : f.sink.boxes()[0].text.toStdString());
    EXPECT_TRUE(server.requests().last().startsWith(QStringLiteral("GET http://survey.invalid/cgi-bin/fits?v=")));
}

// An archive address that is no address (the settings Dss_eso_url and Dss_stsci_url of
// qor.ini): one box that says the address is not valid, names the setting and the address
// as read, and does not send the user to check the Internet connection; nothing is sent.
// The other side: a good address whose server does not answer is a connection failure.
TEST(SurveyDownload, AnAddressThatIsNoneIsSaidAsSuch)
{
    const struct {
        const char *name;
        const char *address;
    } rows[] = {
        {"empty", ""},
        {"without its scheme", "archive.eso.org/dss/dss/image"},
        {"a scheme alone", "http://"},
        {"a misspelt scheme", "htp://archive.eso.org/dss/dss/image"},
        {"a blank in the host", "http://archive eso.org/dss"},
        {"a scheme the transfer does not speak", "gopher://archive.eso.org/dss"},
    };
    for (int server : {0, 1}) {
        const char *setting = server ? "Dss_stsci_url" : "Dss_eso_url";
        for (const auto &row : rows) {
            SCOPED_TRACE(std::string(setting) + ", " + row.name);
            Fixture f;
            int sent = 0;
            SurveyHooks h = f.hooks();
            h.transfer = [&sent](const qor::core::TransferRequest &r, std::atomic<bool> &cancel,
                                 const std::function<void(std::int64_t)> &progress) {
                ++sent;
                return qor::elements::RunTransferWhileEventsRun(r, cancel, progress);
            };
            SurveyDownload d(f.params, f.messages, f.work.path(), h);
            SurveyRequest r = orion();
            r.server = server;
            f.request(r);
            f.params.set(server ? StrKey::Dss_stsci_url : StrKey::Dss_eso_url, QString::fromLatin1(row.address));
            d.Send();
            EXPECT_EQ(sent, 0);
            EXPECT_TRUE(f.loads.empty());
            ASSERT_EQ(f.sink.boxes().size(), 1u);
            const QString said = f.sink.boxes()[0].text;
            EXPECT_TRUE(said.contains(QLatin1String(setting))) << said.toStdString();
            EXPECT_TRUE(said.contains(QStringLiteral("« %1 »").arg(QString::fromLatin1(row.address)))) << said.toStdString();
            EXPECT_FALSE(said.contains(QStringLiteral("connexion Internet"))) << said.toStdString();
            EXPECT_EQ(f.sink.boxes()[0].icon, qor::core::MessageIcon::Error);
        }
    }

    // A good address on a port where nothing listens: the connection's failure, in French.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 closed = probe.serverPort();
    probe.close();
    Fixture f;
    SurveyDownload d(f.params, f.messages, f.work.path(), f.hooks());
    SurveyRequest r = orion();
    r.server = 1;
    f.request(r);
    f.params.set(StrKey::Dss_stsci_url, QStringLiteral("http://127.0.0.1:%1/cgi-bin/dss_search").arg(closed));
    d.Send();
    ASSERT_EQ(f.sink.boxes().size(), 1u);
    const QString said = f.sink.boxes()[0].text;
    EXPECT_TRUE(said.startsWith(f.texts.text(5031))) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("Dss_stsci_url"))) << said.toStdString();
}

TEST(SurveyWindow, StoresTheBoxesAndTakesTheChartField)
{
    Fixture f;
    int sends = 0;
    SurveyWindowHooks h;
    h.download = f.hooks();
    h.download.transfer = [&sends](const qor::core::TransferRequest &, std::atomic<bool> &,
                                   const std::function<void(std::int64_t)> &) {
        ++sends;
        qor::core::TransferResult r;
        r.state = qor::core::TransferState::Cancelled;
        return r;
    };
    float chartWidth = float(2 * M_PI / 180);
    h.chartField = [&chartWidth] { return std::pair<float, float>{chartWidth, chartWidth}; };
    f.params.set(IntKey::ODSS_auto_update, 0);
    f.params.set(IntKey::ODSS_server, 1);
    f.params.set(IntKey::STScIDSS_survey, 4);
    f.params.set(IntKey::ESODSS_survey, 2);
    SurveyWindow w(f.params, f.messages, f.texts, f.work.path(), std::move(h));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_EQ(w.surveyList()->count(), 9);
    EXPECT_EQ(w.surveyList()->currentText(), QStringLiteral("DSS1"));
    EXPECT_EQ(w.legend()->text(), f.texts.text(5));
    // Switching the server refills the list with the survey stored for it.
    QTest::mouseClick(w.serverOption(0), Qt::LeftButton, {}, QPoint(6, w.serverOption(0)->height() / 2));
    EXPECT_EQ(w.surveyList()->count(), 4);
    EXPECT_EQ(w.surveyList()->currentText(), QStringLiteral("DSS-2-blue"));
    EXPECT_EQ(f.params.get(IntKey::ODSS_server), 0);

    // "-0" degrees with 30 minutes: a negative zero.
    const auto type = [&w](int box, const char *text) {
        w.box(box)->clear();
        QTest::keyClicks(w.box(box), QString::fromUtf8(text));
    };
    type(3, "-0");
    type(4, "30");
    type(5, "0");
    QTest::mouseClick(w.button(QStringLiteral("cmdExit")), Qt::LeftButton);
    EXPECT_EQ(f.params.get(IntKey::ODSS_de_d), 0);
    EXPECT_EQ(f.params.get(IntKey::ODSS_de_negzero), 1);
    w.show();
    EXPECT_EQ(w.box(3)->text(), QStringLiteral("-0"));
    // A box that is no number stops the storing there.
    type(6, "abc");
    type(8, "7");
    QTest::mouseClick(w.button(QStringLiteral("cmdExit")), Qt::LeftButton);
    EXPECT_EQ(f.params.get(IntKey::ODSS_fv_y_m), 5);

    // Current Field on a 2° chart with ESO: 5030 and 40′.
    w.show();
    f.params.set(IntKey::Field_x_d, 2);
    f.params.set(IntKey::Field_x_m, 0);
    f.params.set(IntKey::Field_x_s, 0);
    f.params.set(IntKey::Field_y_d, 0);
    f.params.set(IntKey::Field_y_m, 12);
    f.params.set(IntKey::Field_y_s, 30);
    f.params.set(IntKey::Ra_h, 5);
    QTest::mouseClick(w.button(QStringLiteral("cmdODSSSet")), Qt::LeftButton);
    ASSERT_EQ(f.sink.boxes().size(), 1u);
    EXPECT_TRUE(f.sink.boxes()[0].text.startsWith(f.texts.text(5030)));
    EXPECT_EQ(w.box(6)->text(), QStringLiteral("40"));
    EXPECT_EQ(w.box(7)->text(), QStringLiteral("0"));
    EXPECT_EQ(w.box(8)->text(), QStringLiteral("12"));
    EXPECT_EQ(w.box(9)->text(), QStringLiteral("30"));
    EXPECT_EQ(f.params.get(IntKey::ODSS_ra_h), 5);
    // Ticking the box greys the ten boxes.
    chartWidth = float(0.2 * M_PI / 180);
    QTest::mouseClick(w.autoUpdate(), Qt::LeftButton, {}, QPoint(6, w.autoUpdate()->height() / 2));
    EXPECT_FALSE(w.box(0)->isEnabled());
    EXPECT_FALSE(w.button(QStringLiteral("cmdODSSSet"))->isEnabled());
    QTest::mouseClick(w.button(QStringLiteral("cmdODSSSend")), Qt::LeftButton);
    EXPECT_EQ(sends, 1);
    EXPECT_TRUE(w.button(QStringLiteral("cmdODSSSend"))->isEnabled());
    w.grab().save(QDir::temp().filePath(QStringLiteral("qor-survey-window.png")));
}
