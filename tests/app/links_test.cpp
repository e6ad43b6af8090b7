// The program's links through its one opener, on a desktop the test builds (a graphical
// browser, only a text browser, none): the help pages (the Help menu) and the console's
// weather links. The user sees the page, or is told in French why not.
#include "observatory/wiring/observatoryservice.h"
#include "observatory/windows/tarvwindow.h"
#include "support/privatedesktop.h"
#include "support/runningprogram.h"

#include <QLabel>
#include <QTest>

#include <functional>

using namespace qor;
using qor::test::RunningProgram;

namespace {

struct DesktopRow {
    const char *name;
    std::function<void(test::PrivateDesktop &)> prepare;
    const char *shownBy; // the program that shows the page, or nullptr
    const char *reason;  // what the box says otherwise
};

class Links : public RunningProgram {
protected:
    // What the user sees once the link was followed on the row's desktop: the page in the
    // program that shows it and no box, or one box that says why, naming the page.
    void expectShownOrTold(const DesktopRow &row, const test::PrivateDesktop &desktop, const QString &target)
    {
        if (row.shownBy) {
            EXPECT_TRUE(test::waitFor([&] { return desktop.received(QString::fromLatin1(row.shownBy)) == target; }));
            EXPECT_TRUE(sink.boxes().empty()) << boxes().toStdString();
            return;
        }
        EXPECT_TRUE(test::waitFor([&] { return !sink.boxes().empty(); }));
        EXPECT_TRUE(boxes().contains(QString::fromUtf8(row.reason))) << boxes().toStdString();
        EXPECT_TRUE(boxes().contains(target)) << boxes().toStdString();
        EXPECT_TRUE(desktop.received(QStringLiteral("lynx")).isEmpty()) << "a text browser ran without a terminal";
    }

    // The boxes of the run, joined.
    QString boxes() const
    {
        QStringList texts;
        for (const auto &b : sink.boxes())
            texts << b.text;
        return texts.join(u" | ");
    }
};

const DesktopRow kDesktops[] = {
    {"a graphical browser", [](test::PrivateDesktop &d) { d.graphicalBrowser(); }, "firefox", nullptr},
    {"only a text browser", [](test::PrivateDesktop &d) { d.textBrowserOnly(); }, nullptr,
     "fonctionne dans un terminal"},
    {"no browser at all", [](test::PrivateDesktop &) {}, nullptr, "aucun navigateur web"},
};

} // namespace

TEST_F(Links, TheHelpPagesAreShownOrTheUserIsToldWhyNot)
{
    // The program's own opener, not the test's recorder.
    w->commands().targets.shellOpen = nullptr;
    const QString index = QDir(dir.filePath(QStringLiteral("help"))).filePath(QStringLiteral("index.html"));
    for (const DesktopRow &row : kDesktops) {
        SCOPED_TRACE(row.name);
        test::PrivateDesktop desktop;
        row.prepare(desktop);
        sink.clear();
        w->entry(QStringLiteral("HelpMenuItem"))->trigger();
        expectShownOrTold(row, desktop, index);
    }
}

TEST_F(Links, TheConsolesWeatherLinksAreShownOrTheUserIsToldWhyNot)
{
    const QString page = QStringLiteral("https://meteo.example/regional");
    app->params().set(core::StrKey::Tarv_weather_regional_url, page);
    observatory::ObservatoryService &observatory = app->services()->observatory();
    observatory.ShowConsole();
    observatory::TarvWindow &console = observatory.window();
    auto *link = console.findChild<QLabel *>(QStringLiteral("lblTarv(31)"));
    ASSERT_NE(link, nullptr);
    for (const DesktopRow &row : kDesktops) {
        SCOPED_TRACE(row.name);
        test::PrivateDesktop desktop;
        row.prepare(desktop);
        sink.clear();
        QTest::mouseDClick(link, Qt::LeftButton);
        expectShownOrTold(row, desktop, page);
    }
}
