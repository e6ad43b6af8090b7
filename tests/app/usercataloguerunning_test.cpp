// The user catalogues' "all the objects to the observation list" in the running program: a
// catalogue of 2,000 objects spread over the whole sky, the chart in the horizon view; the
// question counts every object of the catalogue, those beside the point opposite the view's
// centre too, wherever the chart looks.
#include "support/runningprogram.h"

#include "obslist/wiring/observationlistservice.h"
#include "vur/usercatalogues.h"
#include "vur/vur.h"

#include <QListWidget>
#include <QPushButton>
#include <cstring>
#include <fstream>
#include <functional>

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
