// The logbook as the running program wires it, made from the service's interfaces alone:
// nothing is made before the first use; the chart's context menu opens the logbook (its
// default folder made on the way) and shows a new entry for the object; the window's closing
// reaches the main window as stand-alone window 5.
#include <gtest/gtest.h>

#include "chart/compute/referencelists.h"
#include "chart/solarsystem/solsys.h"
#include "core/textcodec.h"
#include "logbook/logbookrules.h"
#include "vur/logbookstore.h"
#include "core/chartinstant.h"
#include "logbook/logbooksession.h"
#include "logbook/windows/logbookwindow.h"
#include "logbook/wiring/logbookservice.h"
#include "support/recordingpictures.h"
#include "support/servicefixture.h"
#include "vur/chartrecords.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <cmath>
#include <cstring>

using namespace qor;

namespace {

class LogbookServiceTest : public ::testing::Test, public test::ServiceFixture {
protected:
    void SetUp() override
    {
        folder = QDir(documentsFolder).filePath(QStringLiteral("Journal utilisateur"));
        params.set(core::StrKey::Logbook_path, folder);
    }

    QString folder;
    core::SystemClock clock;
    chart::Solsys solarSystem{chart::SolsysContext{params, messages, instant, site, clock}};
    chart::ConstellationNameTable constellations;
    test::RecordingPictures pictures{messages, params, workFolder};
    logbook::LogbookService service{context, solarSystem, constellations, {.pictures = pictures, .editDateTime = {}}};
    // The hooks the service answers: the Tools menu's two entries and the chart's context menu.
    std::function<bool()> openLogbook, chartOpenLogbook;
    std::function<void()> logbookWindow;
    std::function<void(const QString &, const QString &, const vur::ChartObject &, const QString &, int)> addEntry;
    std::function<void(const QString &)> showEntries;
};

} // namespace

TEST_F(LogbookServiceTest, ChartMenuOpensTheLogbookAndShowsANewEntryForTheObject)
{
    service.wire({openLogbook, logbookWindow, chartOpenLogbook, addEntry, showEntries});
    ASSERT_TRUE(openLogbook && logbookWindow && chartOpenLogbook && addEntry && showEntries);
    EXPECT_TRUE(windows.main().findChildren<logbook::LogbookWindow *>().isEmpty()) << "made on first use";

    ASSERT_TRUE(chartOpenLogbook()) << (sink.boxes().empty() ? "" : sink.boxes().back().text.toStdString());
    EXPECT_TRUE(QFileInfo(folder).isDir()) << "the default folder is made for a new user";
    vur::ChartObject m42{};
    m42.Kind = 11;
    m42.RightAscension = 83.8221 * M_PI / 180;
    m42.Declination = -5.3911 * M_PI / 180;
    m42.Magnitude = 4.0f;
    addEntry(QStringLiteral("M 42"), QStringLiteral("Grande nébuleuse d'Orion"), m42, QString(), -1);
    logbook::LogbookWindow &window = service.window();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.parentWidget(), windows.mainWindow());
    EXPECT_EQ(QString::fromLatin1(service.session().current().targetObject), QStringLiteral("M 42"));

    window.close();
    const std::vector<std::pair<int, int>> expected{{5, -1}};
    EXPECT_EQ(windows.switches, expected);
}

// "Créer une entrée du journal" on an object of a user catalogue written in UTF-8: the entry
// keeps its designation whole, in the window, in the record and in the database read again.
TEST_F(LogbookServiceTest, AnEntryForAUserCatalogueObjectKeepsItsUtf8Name)
{
    service.wire({openLogbook, logbookWindow, chartOpenLogbook, addEntry, showEntries});
    ASSERT_TRUE(chartOpenLogbook());
    vur::ChartObject o{};
    const QByteArray utf8 = QStringLiteral("ω Cen ★ Œuvre").toUtf8(); // as the catalogue's file holds it
    std::memcpy(o.Designation, utf8.constData(), std::size_t(utf8.size()));
    o.Kind = 11;
    o.RightAscension = 201.697 * M_PI / 180;
    o.Declination = -47.479 * M_PI / 180;
    o.Magnitude = 3.9f;
    // The chart's context menu names the object by its designation field.
    const QString name = core::decodeCatalogueField(o.Designation, sizeof o.Designation);
    ASSERT_EQ(name, QStringLiteral("ω Cen ★ Œuvre"));
    addEntry(name, QString(), o, QString(), -1);
    const std::int32_t id = service.session().current().entryId;
    EXPECT_EQ(logbook::FieldText(service.session().current().targetObject), name);
    EXPECT_EQ(service.window().fieldText(4), name);
    EXPECT_TRUE(sink.boxes().empty()) << sink.boxes().back().text.toStdString();

    vur::LogbookStore store;
    ASSERT_EQ(store.LogbookOpen(QDir(folder).filePath(QStringLiteral("Logbook.sqlite")).toStdString()), 0);
    vur::LogbookEntry e;
    e.entryId = id;
    logbook::LogbookNotes notes{};
    ASSERT_EQ(store.LogbookLookupEntry(e, notes.data()), 0);
    EXPECT_EQ(logbook::FieldText(e.targetObject), name);
}
