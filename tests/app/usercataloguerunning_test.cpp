// The user catalogues' "all the objects to the observation list" in the running program: a
// catalogue of 2,000 objects spread over the whole sky, the chart in the horizon view; the
// question counts every object of the catalogue, those beside the point opposite the view's
// centre too, wherever the chart looks.
#include "support/runningprogram.h"

#include "chart/interaction/chartinteraction.h"
#include "find/wiring/findservice.h"
#include "obslist/wiring/observationlistservice.h"
#include "planner/windows/plannerwindow.h"
#include "planner/wiring/plannerservice.h"
#include "support/usercatalogueusers.h"
#include "../elements/elementstestpeers.h"
#include "vur/usercatalogues.h"
#include "vur/vur.h"

#include <QAbstractButton>
#include <QListWidget>
#include <QRegularExpression>
#include <QPushButton>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>

using namespace qor;
using core::IntKey;
using core::SngKey;

namespace {

constexpr int kCount = 2000;

// `n` objects of `kind` evenly over the sky (a Fibonacci lattice), without magnitudes (no
// filter drops them), named prefix0, prefix1...
std::vector<vur::UserCatalogueRecord> lattice(int n, std::int16_t kind, const char *prefix)
{
    std::vector<vur::UserCatalogueRecord> records;
    for (int i = 0; i < n; ++i) {
        vur::UserCatalogueRecord r;
        r.kind = kind;
        r.declination = std::asin(1.0 - 2.0 * (i + 0.5) / n);
        r.rightAscension = std::fmod(i * M_PI * (3.0 - std::sqrt(5.0)), 2 * M_PI);
        r.name = prefix + std::to_string(i);
        records.push_back(r);
    }
    return records;
}

class UserCatalogueProgram : public test::RunningProgram {
protected:
    UserCatalogueProgram()
    {
        // Galaxies evenly over the sky.
        const std::vector<vur::UserCatalogueRecord> recs = lattice(kCount, vur::ObjectKind::Galaxy, "U");
        for (const vur::UserCatalogueRecord &r : recs)
            places.push_back({r.rightAscension, r.declination});
        catalogue = QDir(cat.path()).filePath(QStringLiteral("sky.ccc"));
        std::ofstream(catalogue.toStdString(), std::ios::binary) << vur::CompiledCatalogueBytes("Ciel", recs);
    }
    QString extraSettings() const override { return QStringLiteral("Display_user_catalogues=1\r\n"); }
    // The dialog opened from its menu entry, the row `row` highlighted and `button` clicked
    // (cmdScheduler2: all the objects, cmdScheduler1: those of the field), the questions
    // answered in turn with `answers` (then with their default), the dialog left with Escape.
    void clickAdd(const char *button, int row, const std::vector<core::MessageButton> &answers)
    {
        bool ran = false;
        sink.clear();
        for (core::MessageButton a : answers)
            sink.presetAnswer(a);
        auto *timer = new QTimer;
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, [&ran, timer, row, button] {
            QWidget *m = QApplication::activeModalWidget();
            if (!m || m->objectName() != QStringLiteral("fmUserCatalogue"))
                return;
            timer->stop();
            timer->deleteLater();
            m->findChild<QListWidget *>(QStringLiteral("lstFiles"))->setCurrentRow(row);
            QTest::mouseClick(m->findChild<QPushButton *>(QLatin1String(button)), Qt::LeftButton);
            ran = true;
            QTest::keyClick(m, Qt::Key_Escape);
        });
        timer->start();
        w->entry(QStringLiteral("UserCatalogueListMenuItem"))->trigger();
        EXPECT_TRUE(ran);
        // An answer no question took is not left for the next click.
        sink.dropAnswers();
    }
    // The question "Etes vous sûr de vouloir ajouter les N objets ..." among the boxes shown,
    // empty when none was asked.
    QString question() const
    {
        for (const auto &b : sink.boxes())
            if (b.text.contains(QStringLiteral("Etes vous sûr de vouloir ajouter les")))
                return b.text;
        return {};
    }
    // The count the question offers ("no question" when none was asked).
    QString offered() const
    {
        const QString q = question();
        if (q.isEmpty())
            return QStringLiteral("no question");
        return q.mid(q.indexOf(QStringLiteral("Etes vous sûr"))).section(QLatin1Char(' '), 7, 7);
    }
    // The boxes that are not the question.
    QStringList otherBoxes() const
    {
        QStringList others;
        for (const auto &b : sink.boxes())
            if (!b.text.contains(QStringLiteral("Etes vous sûr de vouloir ajouter les")))
                others << b.text.simplified();
        return others;
    }
    // The count the question offers for "all the objects" of the first catalogue; the question
    // answered `answer`.
    QString askedCount(core::MessageButton answer = core::No, int row = 0)
    {
        clickAdd("cmdScheduler2", row, {answer});
        return offered();
    }
    // A compiled catalogue of `n` stars evenly over the sky, named S0, S1...
    QString writeStars(const char *name, int n)
    {
        const QString path = QDir(cat.path()).filePath(QLatin1String(name));
        std::ofstream(path.toStdString(), std::ios::binary)
            << vur::CompiledCatalogueBytes("Etoiles", lattice(n, vur::ObjectKind::Star, "S"));
        return path;
    }
    int listed() { return app->services()->observationList().list().count(); }
    // The catalogue users make (500 stars and 500 galaxies of magnitude 13 to 16, 200 objects
    // without one; `mix` for another size) written as `file` (*.qor: the planner's text, *.ccc:
    // compiled); `records` takes its objects as the file holds them.
    QString writeUsersCatalogue(const char *file, std::vector<vur::UserCatalogueRecord> &records,
                                const test::UsersCatalogueMix &mix = {})
    {
        records = test::UsersCatalogue(mix);
        const QString path = QDir(cat.path()).filePath(QLatin1String(file));
        if (path.endsWith(QLatin1String(".qor")))
            test::writeFile(path, QByteArray::fromStdString(test::UsersCatalogueText(records)));
        else
            std::ofstream(path.toStdString(), std::ios::binary) << vur::CompiledCatalogueBytes("Mes objets", records);
        return path;
    }
    // The views a user goes through: square fields on Orion from the start's wide view down to
    // one degree, and the horizon view looking south.
    struct View {
        const char *name;
        double field; // degrees; 0: the horizon view of 180 degrees
    };
    static std::vector<View> views()
    {
        return {{"120 degrees", 120}, {"60 degrees", 60}, {"30 degrees", 30}, {"10 degrees", 10},
                {"3 degrees", 3},     {"1 degree", 1},    {"180 degrees", 180}, {"200 degrees", 200},
                {"the horizon view", 0}};
    }
    void look(const View &v)
    {
        if (v.field > 0.0) {
            app->params().set(IntKey::Map_field, 1);
            const float side = float(v.field * M_PI / 180.0);
            engine().SetView(float(83.75 * M_PI / 180.0), float(2.0 * M_PI / 180.0), side, side);
        } else {
            app->params().set(IntKey::Map_field, 0);
            app->params().set(core::DblKey::Az, M_PI);
            app->params().set(core::DblKey::Alt, 30.0 * M_PI / 180.0);
            const float side = float(M_PI);
            engine().SetView(engine().view().CentreRA, engine().view().CentreDE, side, side);
            engine().RefreshChart(-1, 0);
        }
        drawn();
    }
    QTemporaryDir cat;
    QString catalogue;
    std::vector<std::pair<double, double>> places; // J2000, radians, in catalogue order
};

} // namespace

TEST_F(UserCatalogueProgram, AllTheObjectsAreOfferedWhateverTheHorizonViewLooksAt)
{
    test::writeFile(dir.filePath(QStringLiteral("vur.ucl")), ("1 " + catalogue + "\r\n").toUtf8());
    app->params().set(IntKey::Map_field, 0);
    app->params().set(IntKey::Display_user_catalogues, 1);
    for (const auto &[az, alt] : {std::pair{180.0, 30.0}, std::pair{45.0, 60.0}, std::pair{300.0, 10.0}}) {
        SCOPED_TRACE(az);
        app->params().set(core::DblKey::Az, az * M_PI / 180.0);
        app->params().set(core::DblKey::Alt, alt * M_PI / 180.0);
        engine().RefreshChart(-1, 0);
        EXPECT_EQ(askedCount(), QString::number(kCount));
    }
}

// Hipparcos as the star catalogue and the PGC as the deep-sky one on a 2-degree field: the
// whole-sky listing is filled by them far past the object buffer, and still offers and adds
// every object of the user catalogue, with no box on the way but the question.
TEST_F(UserCatalogueProgram, AllTheObjectsAreOfferedWhateverTheOtherCataloguesHold)
{
    test::writeFile(dir.filePath(QStringLiteral("vur.ucl")), ("1 " + catalogue + "\r\n").toUtf8());
    app->params().set(IntKey::Display_user_catalogues, 1);
    app->params().set(IntKey::Star_database, 17);
    app->params().set(IntKey::Deepsky_database, 21);
    app->params().set(SngKey::Star_mag_filter, 1000.0f);
    app->params().set(SngKey::Deepsky_mag_filter, 1000.0f);
    app->params().set(IntKey::Dsadv_inmo, 1);
    const float field = float(2.0 * M_PI / 180.0);
    for (const auto &[ra, de] : {std::pair{10.0, 12.0}, std::pair{190.0, 12.0}, std::pair{300.0, -60.0}}) {
        SCOPED_TRACE(ra);
        engine().SetView(float(ra * M_PI / 180.0), float(de * M_PI / 180.0), field, field);
        drawn();
        const int before = app->services()->observationList().list().count();
        EXPECT_EQ(askedCount(core::Yes).toStdString(), std::to_string(kCount));
        QStringList others;
        for (const auto &b : sink.boxes())
            if (!b.text.startsWith(QStringLiteral("Etes vous sûr de vouloir ajouter les")))
                others << b.text;
        EXPECT_TRUE(others.isEmpty()) << others.join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(app->services()->observationList().list().count(), before + kCount);
        app->services()->observationList().list().items.clear();
    }
}

// A larger ticked catalogue before the highlighted one in vur.ucl (200,000 stars, more than the
// object buffer holds, without magnitudes so that no filter drops them): the listing of the highlighted one offers and adds its every object,
// with no box on the way but the question.
TEST_F(UserCatalogueProgram, TheHighlightedCatalogueIsListedWholeAfterALargerTickedOne)
{
    const QString big = writeStars("big.ccc", 200000);
    test::writeFile(dir.filePath(QStringLiteral("vur.ucl")), ("1 " + big + "\r\n1 " + catalogue + "\r\n").toUtf8());
    app->params().set(IntKey::Display_user_catalogues, 1);
    engine().RefreshChart(-1, 0);
    drawn();
    const int before = app->services()->observationList().list().count();
    EXPECT_EQ(askedCount(core::Yes, 1).toStdString(), std::to_string(kCount));
    QStringList others;
    for (const auto &b : sink.boxes())
        if (!b.text.startsWith(QStringLiteral("Etes vous sûr de vouloir ajouter les")))
            others << b.text;
    EXPECT_TRUE(others.isEmpty()) << others.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(app->services()->observationList().list().count(), before + kCount);
}

// With the refraction switch on, the listed places are the catalogue's own J2000 places, those
// near the horizon and below it too, wherever the horizon view looks.
TEST_F(UserCatalogueProgram, TheListedPlacesAreTheCataloguesWhateverTheRefraction)
{
    test::writeFile(dir.filePath(QStringLiteral("vur.ucl")), ("1 " + catalogue + "\r\n").toUtf8());
    app->params().set(IntKey::Map_field, 0);
    app->params().set(IntKey::Display_user_catalogues, 1);
    for (int refraction : {0, 1}) {
        app->params().set(IntKey::Refraction_used, std::int16_t(refraction));
        for (const auto &[az, alt] : {std::pair{180.0, 10.0}, std::pair{45.0, 60.0}}) {
            SCOPED_TRACE("refraction " + std::to_string(refraction) + ", azimuth " + std::to_string(az));
            app->params().set(core::DblKey::Az, az * M_PI / 180.0);
            app->params().set(core::DblKey::Alt, alt * M_PI / 180.0);
            engine().RefreshChart(-1, 0);
            auto &items = app->services()->observationList().list().items;
            items.clear();
            ASSERT_EQ(askedCount(core::Yes).toStdString(), std::to_string(kCount));
            ASSERT_EQ(int(items.size()), kCount);
            int off = 0;
            double worst = 0.0;
            for (const obslist::ObservationListItem &it : items) {
                const int i = it.Name.mid(1).toInt();
                ASSERT_TRUE(i >= 0 && i < kCount) << it.Name.toStdString();
                const double d = vur::AngularDistance(it.RightAscension, it.Declination, places[std::size_t(i)].first,
                                                      places[std::size_t(i)].second);
                worst = std::max(worst, d);
                off += d > 1e-9 ? 1 : 0; // 0.2 mas: the 15 digits the list keeps
            }
            EXPECT_EQ(off, 0) << "worst " << worst * 180.0 / M_PI * 3600.0 << "\"";
            items.clear();
        }
    }
}

namespace {

// What may stand ticked in vur.ucl beside the highlighted catalogue: a catalogue with one bad
// line among good ones, a catalogue that is no longer there, a folder in a catalogue's place.
struct Neighbour {
    const char *name;
    std::function<QString(const QString &folder)> make; // its path
};

std::vector<Neighbour> faultyNeighbours()
{
    return {
        {"a catalogue with a bad line",
         [](const QString &folder) {
             const QString path = QDir(folder).filePath(QStringLiteral("faulty.qor"));
             test::writeFile(path, "# Objets\r\n"
                                   "galaxie, 00 42 44, +41 16 09, 3.4, 1, \"M 31\"\r\n"
                                   "soucoupe, 00 40 22, +41 41 07, 8.1, 8 0 -1, \"M 110\"\r\n");
             return path;
         }},
        {"a catalogue no longer there", [](const QString &folder) { return QDir(folder).filePath(QStringLiteral("gone.qor")); }},
        {"a folder in a catalogue's place",
         [](const QString &folder) {
             const QString path = QDir(folder).filePath(QStringLiteral("folder.qor"));
             QDir().mkpath(path);
             return path;
         }},
    };
}

} // namespace

// The good catalogue highlighted beside a faulty ticked one, listed before it or after it:
// "Tous les objets au programme" offers and adds every object of the good one, once the user
// has switched the display on (the chart's own report of the faulty one switches it off
// again, as before); the field's button offers what the chart shows of it, as it does
// with the good catalogue alone. With the display left off, nothing is found, as always.
TEST_F(UserCatalogueProgram, TheHighlightedCatalogueIsListedWholeBesideAFaultyOrMissingOne)
{
    // The field's count of the good catalogue alone, the reference.
    test::writeFile(dir.filePath(QStringLiteral("vur.ucl")), ("1 " + catalogue + "\r\n").toUtf8());
    app->params().set(IntKey::Display_user_catalogues, 1);
    engine().RefreshChart(-1, 0);
    clickAdd("cmdScheduler1", 0, {core::No});
    const QString inField = offered();
    ASSERT_GT(inField.toInt(), 0) << inField.toStdString();
    ASSERT_LT(inField.toInt(), kCount);

    for (const Neighbour &n : faultyNeighbours()) {
        for (bool faultyFirst : {true, false}) {
            const QString folder = QDir(cat.path()).filePath(QString::fromLatin1(n.name).replace(u' ', u'_')
                                                             + (faultyFirst ? QStringLiteral("-1") : QStringLiteral("-2")));
            QDir().mkpath(folder);
            const QString faulty = n.make(folder);
            const int good = faultyFirst ? 1 : 0;
            test::writeFile(dir.filePath(QStringLiteral("vur.ucl")),
                            (faultyFirst ? "1 " + faulty + "\r\n1 " + catalogue + "\r\n"
                                         : "1 " + catalogue + "\r\n1 " + faulty + "\r\n")
                                .toUtf8());
            for (const char *button : {"cmdScheduler2", "cmdScheduler1"}) {
                const bool all = std::strcmp(button, "cmdScheduler2") == 0;
                SCOPED_TRACE(std::string(n.name) + (faultyFirst ? ", listed first, " : ", listed last, ") + button);
                // The chart shows the user catalogues, meets the faulty one and switches them off.
                app->params().set(IntKey::Display_user_catalogues, 1);
                engine().RefreshChart(-1, 0);
                drawn();
                ASSERT_EQ(app->params().get(IntKey::Display_user_catalogues), 0);
                auto &items = app->services()->observationList().list().items;
                items.clear();
                // Switched on again at the dialog's question, then the objects' question.
                clickAdd(button, good, {core::Yes, core::Yes});
                EXPECT_EQ(offered().toStdString(), (all ? QString::number(kCount) : inField).toStdString())
                    << otherBoxes().join(QStringLiteral(" | ")).toStdString();
                EXPECT_EQ(listed(), all ? kCount : inField.toInt());
                EXPECT_FALSE(otherBoxes().contains(app->texts().text(8947).simplified()));
                EXPECT_FALSE(otherBoxes().contains(app->texts().text(8943).simplified()));
                items.clear();
            }
            // The display left off at the question: none of the catalogue's objects is shown,
            // none is found.
            SCOPED_TRACE(std::string(n.name) + (faultyFirst ? ", listed first" : ", listed last") + ", display left off");
            app->params().set(IntKey::Display_user_catalogues, 0);
            engine().RefreshChart(-1, 0);
            clickAdd("cmdScheduler2", good, {core::No});
            EXPECT_EQ(offered().toStdString(), "no question");
            EXPECT_TRUE(otherBoxes().contains(app->texts().text(8947).simplified()))
                << otherBoxes().join(QStringLiteral(" | ")).toStdString();
            EXPECT_EQ(listed(), 0);
        }
    }
}

// A highlighted catalogue larger than the observation list takes (200,000 stars, more than the
// chart lists too): the question offers the count the list can still take and says why, that
// count is added, and no other box comes on the way; a full list is said, nothing added.
TEST_F(UserCatalogueProgram, ACatalogueLargerThanTheListOffersWhatTheListTakes)
{
    const QString big = writeStars("big.ccc", 200000);
    test::writeFile(dir.filePath(QStringLiteral("vur.ucl")), ("1 " + big + "\r\n").toUtf8());
    app->params().set(IntKey::Display_user_catalogues, 1);
    engine().RefreshChart(-1, 0);
    drawn();
    // The observation list takes 2,047 objects from the program's own additions.
    constexpr int kListTakes = 2047;
    for (int before : {0, 1500, kListTakes - 1, kListTakes}) {
        SCOPED_TRACE("the list holding " + std::to_string(before));
        auto &items = app->services()->observationList().list().items;
        items.clear();
        for (int i = 0; i < before; ++i) {
            obslist::ObservationListItem it;
            it.Name = QStringLiteral("Déjà %1").arg(i);
            items.push_back(it);
        }
        clickAdd("cmdScheduler2", 0, {core::Yes});
        const int room = kListTakes - before;
        if (room == 0) {
            EXPECT_EQ(offered().toStdString(), "no question");
            EXPECT_EQ(otherBoxes(), QStringList{app->texts().text(8945).simplified()});
            EXPECT_EQ(listed(), before);
            continue;
        }
        EXPECT_EQ(offered().toStdString(), std::to_string(room)) << question().toStdString();
        // Why no more: the list's bound and what it holds already.
        EXPECT_TRUE(question().contains(QString::number(kListTakes))) << question().toStdString();
        EXPECT_TRUE(question().contains(QString::number(before))) << question().toStdString();
        EXPECT_TRUE(otherBoxes().isEmpty()) << otherBoxes().join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(listed(), kListTakes);
        // The first objects of the catalogue, in its order.
        EXPECT_EQ(items[std::size_t(before)].Name, QStringLiteral("S0"));
    }
}

// "Tous les objets au programme" on a catalogue as users make it (stars and galaxies of
// magnitude 13 to 16, fainter than the wide views' limits, and objects without a magnitude),
// in its text and compiled forms: in every view, from the start's wide one down to a degree,
// the question offers every object of the catalogue, as the button's tip says ("tous les
// objets du catalogue"); Yes adds each of them, with its magnitude. The view's limits are the
// chart's, not the listing's.
TEST_F(UserCatalogueProgram, AllTheObjectsOfACatalogueWithMagnitudesAreOfferedInEveryView)
{
    app->params().set(IntKey::Display_user_catalogues, 1);
    for (const char *file : {"mes objets.qor", "mes objets.ccc"}) {
        std::vector<vur::UserCatalogueRecord> records;
        const QString path = writeUsersCatalogue(file, records);
        test::writeFile(dir.filePath(QStringLiteral("vur.ucl")), ("1 " + path + "\r\n").toUtf8());
        for (const View &v : views()) {
            SCOPED_TRACE(std::string(file) + ", " + v.name);
            look(v);
            EXPECT_EQ(askedCount().toStdString(), std::to_string(records.size()))
                << otherBoxes().join(QStringLiteral(" | ")).toStdString();
        }
        // Added with their magnitudes, whatever the view's limits: the start's wide view.
        SCOPED_TRACE(std::string(file) + ", added in the 120-degree view");
        look(views().front());
        auto &items = app->services()->observationList().list().items;
        items.clear();
        ASSERT_EQ(askedCount(core::Yes).toStdString(), std::to_string(records.size()));
        ASSERT_EQ(items.size(), records.size());
        std::map<QString, float> magnitudes;
        for (const vur::UserCatalogueRecord &r : records)
            magnitudes[QString::fromStdString(r.name)] = r.magnitude;
        int faint = 0, wrong = 0;
        for (const obslist::ObservationListItem &it : items) {
            const auto m = magnitudes.find(it.Name);
            ASSERT_NE(m, magnitudes.end()) << it.Name.toStdString();
            faint += m->second >= 13.0f ? 1 : 0;
            wrong += std::fabs(it.Magnitude - double(m->second)) > 1e-4 ? 1 : 0;
        }
        EXPECT_EQ(faint, 1000);
        EXPECT_EQ(wrong, 0);
        items.clear();
    }
}

// A catalogue larger than the observation list takes (1,250 stars and 1,250 galaxies of
// magnitude 13 to 16, 500 objects without one): every view offers the list's bound, the
// catalogue's first objects in its order, and says why.
TEST_F(UserCatalogueProgram, ALargerCatalogueWithMagnitudesIsOfferedTheListsBoundInEveryView)
{
    app->params().set(IntKey::Display_user_catalogues, 1);
    std::vector<vur::UserCatalogueRecord> records;
    const QString path = writeUsersCatalogue("grand.qor", records, {.stars = 1250, .galaxies = 1250, .unmeasured = 500});
    test::writeFile(dir.filePath(QStringLiteral("vur.ucl")), ("1 " + path + "\r\n").toUtf8());
    constexpr int kListTakes = 2047;
    for (const View &v : views()) {
        SCOPED_TRACE(v.name);
        look(v);
        auto &items = app->services()->observationList().list().items;
        items.clear();
        clickAdd("cmdScheduler2", 0, {core::Yes});
        EXPECT_EQ(offered().toStdString(), std::to_string(kListTakes)) << question().toStdString();
        EXPECT_EQ(listed(), kListTakes);
        for (int i : {0, 1, std::min(listed(), kListTakes) - 1})
            EXPECT_EQ(items[std::size_t(i)].Name.toStdString(), records[std::size_t(i)].name);
        items.clear();
    }
}

namespace {

// The program started on a work folder whose vur.ucl ticks a good catalogue (the one users
// make, in view on the start's chart) and one with a bad line, the user catalogues shown: the
// start's computation meets the bad line and says that the user catalogues will not be shown.
class UserCatalogueStart : public UserCatalogueProgram {
protected:
    void SetUp() override
    {
        std::vector<vur::UserCatalogueRecord> records;
        good = writeUsersCatalogue("mes objets.qor", records);
        faulty = QDir(cat.path()).filePath(QStringLiteral("faulty.qor"));
        test::writeFile(faulty, "# Objets\r\n"
                                "galaxie, 05 35 17, +05 23 28, 4.0, 1, \"bon\"\r\n"
                                "soucoupe, 05 40 00, +02 00 00, 8.1, 8 0 -1, \"mauvais\"\r\n");
        test::writeFile(dir.filePath(QStringLiteral("vur.ucl")),
                        ("1 " + good + "\r\n1 " + faulty + "\r\n").toUtf8());
        UserCatalogueProgram::SetUp();
    }
    // The program's own window size: the start's drawing is the one the start made.
    QSize mainWindowSize() const override { return {}; }
    // The chart's picture drawn anew as it stands (no computation).
    QImage frame()
    {
        drawn();
        return picture().buffer().copy();
    }
    static int differing(const QImage &a, const QImage &b)
    {
        if (a.size() != b.size())
            return -1;
        int n = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                n += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
        return n;
    }
    QString good, faulty;
};

} // namespace

// After the box "Les catalogues utilisateur ne seront pas affichés." the chart shows no
// user-catalogue mark, at the start and after any computation that meets the bad line: its
// picture, drawn at once and drawn again before the next computation, is pixel for pixel the
// one the chart draws without the user catalogues. The same catalogue shown alone marks
// that picture: the comparison sees its marks.
TEST_F(UserCatalogueStart, NoUserCatalogueMarkIsDrawnAfterTheBoxSaysTheyWillNotBe)
{
    auto saidOff = [this] {
        QStringList said;
        for (const auto &b : sink.boxes())
            said << b.text;
        return said.join(QLatin1Char('|')).contains(app->texts().text(5232));
    };
    ASSERT_TRUE(saidOff());
    ASSERT_EQ(app->params().get(IntKey::Display_user_catalogues), 0);
    const QImage atTheStart = picture().buffer().copy();
    const QImage atTheStartDrawnAgain = frame();

    // A computation that meets the bad line again, the user having switched the display on.
    sink.clear();
    app->params().set(IntKey::Display_user_catalogues, 1);
    engine().RefreshChart(0, 0);
    ASSERT_TRUE(saidOff());
    const QImage afterTheBox = frame();
    const QImage afterTheBoxDrawnAgain = frame();

    // The chart computed without the user catalogues.
    engine().RefreshChart(0, 0);
    const QImage without = frame();
    for (const auto &[name, image] : {std::pair{"at the start", &atTheStart},
                                      std::pair{"at the start, drawn again", &atTheStartDrawnAgain},
                                      std::pair{"after a computation's box", &afterTheBox},
                                      std::pair{"after a computation's box, drawn again", &afterTheBoxDrawnAgain}})
        EXPECT_EQ(differing(*image, without), 0) << "pixels of user-catalogue marks " << name;

    // The good catalogue alone, shown: its marks are on this picture.
    test::writeFile(dir.filePath(QStringLiteral("vur.ucl")), ("1 " + good + "\r\n").toUtf8());
    app->params().set(IntKey::Display_user_catalogues, 1);
    engine().RefreshChart(0, 0);
    const QImage with = frame();
    EXPECT_GT(differing(with, without), 100) << "the catalogue's marks on the start's view";
}

// After the box no user-catalogue object is picked either: a click where one of the good
// catalogue's objects lies picks what the chart shows there, never the object it does not
// show; the same catalogue shown alone has those objects picked.
TEST_F(UserCatalogueStart, NoUserCatalogueObjectIsPickedAfterTheBoxSaysTheyWillNotBe)
{
    ASSERT_EQ(app->params().get(IntKey::Display_user_catalogues), 0);
    auto pickedUsers = [this] {
        const chart::ChartView &v = engine().view();
        const auto &objects = engine().buffers().ChartObjects;
        std::vector<vur::ChartObject> users;
        for (std::int32_t i = 0; i < objects.count; ++i)
            if (objects.records[std::size_t(i)].Catalogue == vur::CatalogueCode::UserCatalogue)
                users.push_back(objects.records[std::size_t(i)]);
        int picked = 0;
        for (const vur::ChartObject &o : users) {
            const float x = v.ScreenCentreX + o.X * v.Scale, y = v.ScreenCentreY - o.Y * v.Scale;
            chart::ChartInteraction &i = mouse().interaction();
            if (i.PickObjectAt(x, y) && i.picker.PickedObject.Catalogue == vur::CatalogueCode::UserCatalogue)
                ++picked;
        }
        return std::pair{int(users.size()), picked};
    };
    const auto [listed, picked] = pickedUsers();
    ASSERT_GT(listed, 10) << "the good catalogue's objects the computation listed before its box";
    EXPECT_EQ(picked, 0) << "user-catalogue objects picked after the box";

    test::writeFile(dir.filePath(QStringLiteral("vur.ucl")), ("1 " + good + "\r\n").toUtf8());
    app->params().set(IntKey::Display_user_catalogues, 1);
    engine().RefreshChart(0, 0);
    drawn();
    const auto [shown, pickedShown] = pickedUsers();
    EXPECT_GT(pickedShown, shown / 2) << "of " << shown << " shown";
}

namespace {

// Whether the chart shows a place (J2000, radians; refraction off) as the Parts draw it: its
// chart-plane point through Equa2XY and the view, then its picture point (ScreenCentreX + x
// Scale, ScreenCentreY - y Scale), inside the field frame that the mask leaves open (half-width
// RadiusX; half-height RadiusY / PictureAspect on a picture wider than high unless the whole
// field is fitted, else RadiusY) and on the picture, edges included.
bool shownAt(const chart::ChartView &v, QSizeF picture, bool fullFieldVisible, double ra, double de)
{
    double x = 0, y = 0;
    if (vur::Equa2XY(ra, de, v.CentreRA, v.CentreDE, v.LargerField, v.Rotation, v.MirrorBits, x, y) != 0)
        return false;
    const double px = v.ScreenCentreX + x * v.Scale, py = v.ScreenCentreY - y * v.Scale;
    const double ry = v.PictureAspect > 1.0f && !fullFieldVisible ? v.RadiusY / v.PictureAspect : v.RadiusY;
    return std::fabs(px - v.ScreenCentreX) <= v.RadiusX && std::fabs(py - v.ScreenCentreY) <= ry && px >= 0.0
           && px <= picture.width() && py >= 0.0 && py <= picture.height();
}

} // namespace

// "Objets du champ" and the export of the field's objects list what the chart shows of a
// catalogue as users make it (its objects over the sky and 600 more within 3 degrees of the
// view's centre, magnitudes 13 to 16 and none), in every view from 200 degrees to one and
// the horizon view: the objects within the chart's magnitude limits whose place lies inside the
// field frame on the picture (not those the mask covers above and below it on a wide picture),
// and, while the deep-sky filter leaves the galaxies out or the Messier-only option leaves the
// deep-sky objects without their symbol (and the user tags are off), without those objects.
TEST_F(UserCatalogueProgram, TheFieldsObjectsAreThoseTheChartShows)
{
    app->params().set(IntKey::Display_user_catalogues, 1);
    app->params().set(IntKey::Refraction_used, 0);
    std::vector<vur::UserCatalogueRecord> records = test::UsersCatalogue();
    const test::UsersCatalogueMix near{
        .stars = 250, .galaxies = 250, .unmeasured = 100, .prefix = "c", .capRadius = 3.0, .capRA = 83.75, .capDE = 2.0};
    for (const vur::UserCatalogueRecord &r : test::UsersCatalogue(near, 7))
        records.push_back(r);
    const QString path = QDir(cat.path()).filePath(QStringLiteral("champ.qor"));
    test::writeFile(path, QByteArray::fromStdString(test::UsersCatalogueText(records)));
    test::writeFile(dir.filePath(QStringLiteral("vur.ucl")), ("1 " + path + "\r\n").toUtf8());
    const QString file = dir.filePath(QStringLiteral("objets.txt"));
    w->commands().targets.saveFileDialog = [&](const app::FileDialogRequest &) { return file; };
    app->params().set(IntKey::Export_open, 0);
    app::DeepSkyFilter &filter = app->lists().DeepSkyFilterFlags;

    struct Filters {
        const char *name;
        bool galaxiesFiltered, messierOnly;
    };
    for (const Filters &fs : {Filters{"no filter", false, false}, Filters{"the deep-sky filter without galaxies", true, false},
                              Filters{"Messier objects only, no user tags", false, true}}) {
        filter.typeFlags[0] = fs.galaxiesFiltered ? 0 : 1;
        filter.active = fs.galaxiesFiltered;
        app->params().set(IntKey::Deepsky_messier_only, fs.messierOnly ? 1 : 0);
        app->params().set(IntKey::Tag_user_objects, fs.messierOnly ? 0 : 1);
        for (const View &v : views()) {
            SCOPED_TRACE(std::string(v.name) + ", " + fs.name);
            look(v);
            const chart::ChartView &view = engine().view();
            const QSizeF picture = engine().hooks.pictureSize();
            const float starLimit = engine().results().CurrentStarMagnitudeLimit;
            const float deepSkyLimit = engine().results().CurrentDeepSkyMagnitudeLimit;
            int expected = 0;
            for (const vur::UserCatalogueRecord &r : records) {
                const bool star = r.kind <= vur::ObjectKind::MultipleStar;
                if (r.magnitude > -1000.0f && r.magnitude > (star ? starLimit : deepSkyLimit))
                    continue;
                if ((fs.galaxiesFiltered && r.kind == vur::ObjectKind::Galaxy) || (fs.messierOnly && r.kind != 0))
                    continue;
                expected += shownAt(view, picture, app->params().get(IntKey::FullFieldVisible) == 1, r.rightAscension,
                                    r.declination) ? 1 : 0;
            }
            clickAdd("cmdScheduler1", 0, {core::No});
            EXPECT_EQ(offered().toStdString(), expected > 0 ? std::to_string(expected) : std::string("no question"))
                << "limits " << starLimit << " and " << deepSkyLimit;

            QFile::remove(file);
            test::whenModal(QStringLiteral("fmExport"), [](QDialog *d) {
                QTest::mouseClick(d->findChild<QAbstractButton *>(QStringLiteral("cmdExport")), Qt::LeftButton);
            });
            w->entry(QStringLiteral("ExportObjectsMenuItem"))->trigger();
            int exported = 0;
            const QRegularExpression userName(QStringLiteral(" c?[SGN]\\d+$"));
            for (const QByteArray &line : test::readFile(file).split('\n'))
                exported += userName.match(QString::fromLatin1(line.trimmed())).hasMatch() ? 1 : 0;
            EXPECT_EQ(exported, expected) << "lines of the export";
        }
    }
    filter.typeFlags[0] = 1;
    filter.active = false;
}

// The other roads to a catalogue as users make it never follow the view's limits: in every
// view, the quick search finds its faintest galaxy and star by name and marks them (centring
// the chart on those off the picture), and the planner's search of the user catalogues (everywhere, magnitude 15 at most,
// objects without a magnitude kept) finds every object its own criteria keep.
TEST_F(UserCatalogueProgram, TheQuickSearchAndThePlannerReachTheWholeCatalogueInEveryView)
{
    app->params().set(IntKey::Display_user_catalogues, 1);
    app->params().set(IntKey::Refraction_used, 0);
    // Named as a user names them, not as another catalogue's identifiers ("S10" reads as one).
    std::vector<vur::UserCatalogueRecord> records;
    const QString path = writeUsersCatalogue("mes objets.qor", records, {.prefix = "Perso "});
    test::writeFile(dir.filePath(QStringLiteral("vur.ucl")), ("1 " + path + "\r\n").toUtf8());
    const vur::UserCatalogueRecord *faintest[2] = {nullptr, nullptr}; // galaxy, star
    int plannerKeeps = 0;
    for (const vur::UserCatalogueRecord &r : records) {
        const int k = r.kind == vur::ObjectKind::Galaxy ? 0 : r.kind == vur::ObjectKind::Star && r.magnitude > 0 ? 1 : -1;
        if (k >= 0 && (!faintest[k] || r.magnitude > faintest[k]->magnitude))
            faintest[k] = &r;
        plannerKeeps += r.magnitude <= 15.0f ? 1 : 0; // -1000: none, kept
    }
    ASSERT_TRUE(faintest[0] && faintest[1]);
    app->params().set(IntKey::Plnr_object_type, 5);
    app->params().set(IntKey::Plnr_search_everywhere, 1);
    app->params().set(IntKey::Plnr_mag_wo, 0);
    app->params().set(core::SngKey::Plnr_mag_prim_max, 15.0f);
    for (const View &v : views()) {
        SCOPED_TRACE(v.name);
        for (const vur::UserCatalogueRecord *r : faintest) {
            look(v);
            app->services()->find().QuickSearch(QString::fromStdString(r->name));
            // The found place marked where the view draws it (the view centred on it when it
            // was off the picture): picture point ScreenCentre + plane point x Scale.
            const chart::ChartView &view = engine().view();
            double x = 0, y = 0;
            ASSERT_EQ(vur::Equa2XY(r->rightAscension, r->declination, view.CentreRA, view.CentreDE, view.LargerField,
                                   view.Rotation, view.MirrorBits, x, y),
                      0);
            const chart::ChartMarkers &marks = engine().markers();
            EXPECT_EQ(marks.TargetMarkerPicture, 0) << r->name;
            EXPECT_NEAR(marks.TargetMarkerX, view.ScreenCentreX + x * view.Scale, 1.0) << r->name << " magnitude "
                                                                                         << r->magnitude;
            EXPECT_NEAR(marks.TargetMarkerY, view.ScreenCentreY - y * view.Scale, 1.0) << r->name;
        }
        look(v);
        w->entry(QStringLiteral("ObservationPlannerMenuItem"))->trigger();
        planner::PlannerWindow &window = app->services()->planner().window();
        ASSERT_TRUE(test::waitFor([&] { return window.isVisible(); }));
        QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("cmdPlnrApply")), Qt::LeftButton);
        EXPECT_EQ(app->services()->planner().list().count, plannerKeeps);
        window.close();
    }
}
