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
#include <fstream>

using namespace qor;
using core::IntKey;
using core::SngKey;

namespace {

constexpr int kCount = 2000;

class UserCatalogueProgram : public test::RunningProgram {
protected:
    UserCatalogueProgram()
    {
        // A Fibonacci lattice: the objects evenly over the sky, galaxies without magnitude.
        std::vector<vur::UserCatalogueRecord> recs;
        for (int i = 0; i < kCount; ++i) {
            vur::UserCatalogueRecord r;
            r.kind = vur::ObjectKind::Galaxy;
            r.declination = std::asin(1.0 - 2.0 * (i + 0.5) / kCount);
            r.rightAscension = std::fmod(i * M_PI * (3.0 - std::sqrt(5.0)), 2 * M_PI);
            r.name = "U" + std::to_string(i);
            recs.push_back(r);
            places.push_back({r.rightAscension, r.declination});
        }
        catalogue = QDir(cat.path()).filePath(QStringLiteral("sky.ccc"));
        std::ofstream(catalogue.toStdString(), std::ios::binary) << vur::CompiledCatalogueBytes("Ciel", recs);
    }
    QString extraSettings() const override { return QStringLiteral("Display_user_catalogues=1\r\n"); }
    // The count the question offers for "all the objects" of the first catalogue; the question
    // answered `answer`.
    QString askedCount(core::MessageButton answer = core::No, int row = 0)
    {
        bool ran = false;
        sink.clear();
        sink.presetAnswer(answer);
        auto *timer = new QTimer;
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, [&ran, timer, row] {
            QWidget *m = QApplication::activeModalWidget();
            if (!m || m->objectName() != QStringLiteral("fmUserCatalogue"))
                return;
            timer->stop();
            timer->deleteLater();
            m->findChild<QListWidget *>(QStringLiteral("lstFiles"))->setCurrentRow(row);
            QTest::mouseClick(m->findChild<QPushButton *>(QStringLiteral("cmdScheduler2")), Qt::LeftButton);
            ran = true;
            QTest::keyClick(m, Qt::Key_Escape);
        });
        timer->start();
        w->entry(QStringLiteral("UserCatalogueListMenuItem"))->trigger();
        EXPECT_TRUE(ran);
        for (const auto &b : sink.boxes())
            if (b.text.startsWith(QStringLiteral("Etes vous sûr de vouloir ajouter les")))
                return b.text.section(QLatin1Char(' '), 7, 7);
        return QStringLiteral("no question");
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
    std::vector<vur::UserCatalogueRecord> stars;
    constexpr int kStars = 200000;
    for (int i = 0; i < kStars; ++i) {
        vur::UserCatalogueRecord r;
        r.kind = vur::ObjectKind::Star;
        r.declination = std::asin(1.0 - 2.0 * (i + 0.5) / kStars);
        r.rightAscension = std::fmod(i * M_PI * (3.0 - std::sqrt(5.0)), 2 * M_PI);
        r.name = "S" + std::to_string(i);
        stars.push_back(r);
    }
    const QString big = QDir(cat.path()).filePath(QStringLiteral("big.ccc"));
    std::ofstream(big.toStdString(), std::ios::binary) << vur::CompiledCatalogueBytes("Etoiles", stars);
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
