// The catalogue folders as the published discs lay them out, chosen by a user in the running
// program: the eleven USNO-A2.0 discs copied as sub-folders of one folder (nothing at its root)
// through Affichage > Catalogues d'étoiles > USNO-A, and a Guide Star folder holding only its
// "gsc" and "tables" folders through the options' "Guide Star" button. The readers take both;
// so do the folder checks.
#include "support/currentfolder.h"
#include "support/runningprogram.h"

#include "../vur/gscfiles.h"
#include "../vur/usnoarecords.h"
#include "vur/usnoa.h"

#include <QAbstractButton>
#include <QFile>
#include <QFileInfo>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <filesystem>

using namespace qor;
using core::IntKey;
using core::StrKey;
using namespace usnoa_fixture;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRad = kPi / 180.0;

// Runs `act` once, on the first modal window of that name to become the active one.
void whenModal(const QString &name, std::function<void(QWidget *)> act)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, name, act = std::move(act)] {
        QWidget *m = QApplication::activeModalWidget();
        if (!m || m->objectName() != name)
            return;
        timer->stop();
        timer->deleteLater();
        act(m);
    });
    timer->start();
}

void click(QWidget *parent, const char *name)
{
    auto *b = parent->findChild<QAbstractButton *>(QString::fromLatin1(name));
    ASSERT_NE(b, nullptr) << name;
    for (QWidget *page = b; page && page->parentWidget(); page = page->parentWidget())
        if (auto *stack = qobject_cast<QStackedWidget *>(page->parentWidget()))
            if (auto *tabs = qobject_cast<QTabWidget *>(stack->parentWidget()))
                tabs->setCurrentWidget(page);
    const bool mark = qobject_cast<QRadioButton *>(b) != nullptr;
    QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, mark ? QPoint(8, b->height() / 2) : b->rect().center());
}

// Five stars of zone 0825 in Sextans, on USNO-A2.0's disc 10.
const std::vector<UaStar> kSextans = {
    {150.000, -3.010, 112, 104}, {150.010, -3.030, 135, 126}, {150.025, -3.000, 148, 139},
    {150.040, -3.040, 151, 146}, {150.050, -3.020, 160, 150},
};

class CatalogueFolders : public test::RunningProgram {
protected:
    CatalogueFolders()
    {
        // Each disc in a sub-folder of its own, its zones inside; one star in each other zone.
        std::map<int, std::vector<UaStar>> discs;
        for (int zone = 0; zone <= 1725; zone += 75) {
            const double dec = zone / 10.0 - 90.0 + 3.75;
            discs[vur::catalog::UsnoADisc(zone)].push_back({200.0, dec, 120, 110});
        }
        for (const UaStar &s : kSextans)
            discs[vur::catalog::UsnoADisc(zoneOf(s.dec))].push_back(s);
        for (const auto &[disc, stars] : discs)
            writeZones(usno.filePath(QStringLiteral("USNO-A2.0 CD %1").arg(disc, 2, 10, QLatin1Char('0'))), stars);
        // The Guide Star discs: their region index and region files, and nothing else.
        const std::filesystem::path root = gsc.path().toStdString();
        const std::vector<gsc_files::Bounds> regions = gsc_files::partition();
        gsc_files::Row row;
        row.ra = 150.02;
        row.dec = -3.02;
        std::map<int, std::vector<gsc_files::Row>> rows;
        rows[gsc_files::regionAt(regions, row.ra, row.dec)].push_back(row);
        gsc_files::writeCatalogue(root, rows);
        std::filesystem::remove(root / "README.TXT");
    }
    QString extraSettings() const override
    {
        return QStringLiteral("Star_database=1\r\nUsnoa_path=%1\r\nUsnoa_path_alt=\r\nGuideStar_path=%2\r\nInfo_integrate=0\r\n")
            .arg(usno.path(), gsc.path());
    }
    void view(double ra, double dec, double degrees)
    {
        engine().SetView(float(ra * kRad), float(dec * kRad), float(degrees * kRad), float(degrees * kRad));
        const int before = picture().drawingCount();
        engine().RefreshChart(-1, 0);
        test::waitFor([&] { return picture().drawingCount() > before && app->state().ChartRedrawPending == 0; });
        QCoreApplication::processEvents();
    }
    int countOf(std::int16_t catalogue)
    {
        int n = 0;
        const auto &objects = engine().buffers().ChartObjects;
        for (std::int32_t i = 0; i < objects.count; ++i)
            n += objects.records[std::size_t(i)].Catalogue == catalogue;
        return n;
    }
    QStringList boxes() const
    {
        QStringList out;
        for (const auto &b : sink.boxes())
            out << b.text;
        return out;
    }
    QTemporaryDir usno, gsc;
};

// A settings file written by hand that names the catalogue folders and the Python interpreter
// relative to the folder the program is started in.
class CatalogueFoldersNamedRelative : public CatalogueFolders {
protected:
    CatalogueFoldersNamedRelative() : here(started.path())
    {
        startFolder = test::CurrentFolder::here();
        // A stand-in interpreter that answers the version question.
        const QString python = started.filePath(QStringLiteral("bin/python3"));
        test::writeFile(python, "#!/bin/sh\nif [ \"$1\" = --version ]; then echo 'Python 3.11.2'; fi\nexit 0\n");
        QFile::setPermissions(python, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString extraSettings() const override
    {
        return QStringLiteral("Star_database=3\r\nUsnoa_path=../%1\r\nUsnoa_path_alt=\r\nGuideStar_path=../%2/\r\n"
                              "Info_integrate=0\r\nPython_interpreter=bin/python3\r\n")
            .arg(QFileInfo(usno.path()).fileName(), QFileInfo(gsc.path()).fileName());
    }
    QString inStartFolder(const QString &relative) const
    {
        return QDir::cleanPath(startFolder + QLatin1Char('/') + relative);
    }
    QTemporaryDir started, later;
    test::CurrentFolder here;
    QString startFolder;
};

} // namespace

TEST_F(CatalogueFolders, TheMenusUsnoAChoiceTakesTheDiscsAsSubFolders)
{
    ASSERT_TRUE(QDir(usno.path()).entryList(QDir::Files).isEmpty()) << "nothing at the folder's root";
    view(150.025, -3.02, 0.2);
    sink.clear();
    QAction *entry = w->entry(QStringLiteral("starDbMenuItem(2)"));
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(entry->text().remove(QLatin1Char('&')), QStringLiteral("USNO-A"));
    ASSERT_TRUE(findable(entry));
    entry->trigger();
    EXPECT_TRUE(boxes().isEmpty()) << boxes().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(app->params().get(IntKey::Star_database), 3);
    ASSERT_TRUE(findable(entry)); // the menu opened again, its marks set as a user sees them
    EXPECT_TRUE(entry->isChecked());
    EXPECT_EQ(engine().results().StarCatalogueFallback, 0);
    EXPECT_EQ(countOf(vur::CatalogueCode::UsnoA), int(kSextans.size())) << "the stars of disc 10's zone";
}

TEST_F(CatalogueFolders, TheOptionsGuideStarChoiceTakesAFolderOfItsSubFoldersOnly)
{
    ASSERT_TRUE(QDir(gsc.path()).entryList(QDir::Files).isEmpty()) << "nothing at the folder's root";
    sink.clear();
    bool ran = false;
    whenModal(QStringLiteral("fmOptions"), [&](QWidget *d) {
        click(d, "opOptionsStarsDatabasesGSC");
        click(d, "cmdOptionsApply");
        ran = true;
        QTest::keyClick(d, Qt::Key_Escape);
    });
    w->entry(QStringLiteral("OptionsMenuItem"))->trigger();
    ASSERT_TRUE(ran);
    EXPECT_FALSE(boxes().contains(QStringLiteral("Impossible d'accéder au CD-ROM du Guide Star")))
        << boxes().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(app->params().get(IntKey::Star_database), 2);
    view(150.02, -3.02, 1.0);
    EXPECT_EQ(engine().results().StarCatalogueFallback, 0);
    EXPECT_EQ(countOf(vur::CatalogueCode::Gsc), 1);
}

// Read whole from the start folder: the settings name the folders and the interpreter whole,
// the chart still draws the USNO-A stars of their disc and Python still answers once the
// program's current folder has moved on.
TEST_F(CatalogueFoldersNamedRelative, StillServeOnceTheCurrentFolderMoves)
{
    test::CurrentFolder::moveTo(later.path());
    EXPECT_EQ(app->params().get(StrKey::Usnoa_path), inStartFolder(QStringLiteral("../") + QFileInfo(usno.path()).fileName()));
    EXPECT_EQ(app->params().get(StrKey::GuideStar_path), inStartFolder(QStringLiteral("../") + QFileInfo(gsc.path()).fileName()));
    EXPECT_EQ(app->params().get(StrKey::Python_interpreter), inStartFolder(QStringLiteral("bin/python3")));
    sink.clear();
    view(150.025, -3.02, 0.2);
    EXPECT_TRUE(boxes().isEmpty()) << boxes().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(engine().results().StarCatalogueFallback, 0);
    EXPECT_EQ(countOf(vur::CatalogueCode::UsnoA), int(kSextans.size())) << "the stars of disc 10's zone";
    core::ScriptRunner &scripts = app->services()->scripts();
    scripts.DetectPython();
    EXPECT_TRUE(scripts.PythonAvailable);
    EXPECT_EQ(scripts.interpreter(), inStartFolder(QStringLiteral("bin/python3")));
}
