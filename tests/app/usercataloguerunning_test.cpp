// The user catalogues' "all the objects to the observation list" in the running program: a
// catalogue of 2,000 objects spread over the whole sky, the chart in the horizon view; the
// question counts every object of the catalogue, those beside the point opposite the view's
// centre too, wherever the chart looks.
#include "support/runningprogram.h"

#include "vur/usercatalogues.h"

#include <QListWidget>
#include <QPushButton>
#include <fstream>

using namespace qor;
using core::IntKey;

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
        }
        catalogue = QDir(cat.path()).filePath(QStringLiteral("sky.ccc"));
        std::ofstream(catalogue.toStdString(), std::ios::binary) << vur::CompiledCatalogueBytes("Ciel", recs);
    }
    QString extraSettings() const override { return QStringLiteral("Display_user_catalogues=1\r\n"); }
    // The count the question offers for "all the objects" of the first catalogue.
    QString askedCount()
    {
        bool ran = false;
        sink.clear();
        sink.presetAnswer(core::No);
        auto *timer = new QTimer;
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, [&ran, timer] {
            QWidget *m = QApplication::activeModalWidget();
            if (!m || m->objectName() != QStringLiteral("fmUserCatalogue"))
                return;
            timer->stop();
            timer->deleteLater();
            m->findChild<QListWidget *>(QStringLiteral("lstFiles"))->setCurrentRow(0);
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
