// The advanced deep-sky and solar-system pages with real clicks and keys: what OK stores,
// which flag asks for a new computation, the longitude checks in the French locale, the file
// picker and the link.
#include "dialogdriving.h"
#include "optionsfixture.h"

#include "options/windows/advanceddialogs.h"
#include "support/currentfolder.h"
#include "support/testsupport.h"
#include "support/privatedesktop.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace qor;
using namespace qor::options;
using core::DblKey;
using core::IntKey;
using core::StrKey;
using test::child;
using test::clickOn;

namespace {

TEST(DeepSkyAdvanced, MagnitudeChoiceAsksForAComputationTheTickBoxDoesNot)
{
    test::OptionsFixture f;
    DeepSkyAdvancedDialog d(f.params, f.texts, f.state.flags);
    d.show();
    EXPECT_TRUE(child<QRadioButton>(d, "optRngcicMag(0)")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(d, "chkDeepSkyIgnoreNoMagObj")->isChecked());
    clickOn(child<QRadioButton>(d, "optRngcicMag(1)"));
    clickOn(child<QPushButton>(d, "cmdOk"));
    EXPECT_EQ(f.params.get(IntKey::Dsadv_visual_magnitude), 1);
    EXPECT_EQ(f.state.flags.OptionsRecomputePending, -1);
    // OK again without a change leaves the flag as it was.
    f.state.flags.OptionsRecomputePending = 0;
    d.show();
    clickOn(child<QPushButton>(d, "cmdOk"));
    EXPECT_EQ(f.state.flags.OptionsRecomputePending, 0);
    // Unticking the box alone stores it without the flag.
    d.show();
    clickOn(child<QCheckBox>(d, "chkDeepSkyIgnoreNoMagObj"));
    clickOn(child<QPushButton>(d, "cmdOk"));
    EXPECT_EQ(f.params.get(IntKey::Dsadv_inmo), 0);
    EXPECT_EQ(f.state.flags.OptionsRecomputePending, 0);
    // Escape after changes keeps both settings; the next showing shows them.
    d.show();
    clickOn(child<QRadioButton>(d, "optRngcicMag(0)"));
    clickOn(child<QCheckBox>(d, "chkDeepSkyIgnoreNoMagObj"));
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(f.params.get(IntKey::Dsadv_visual_magnitude), 1);
    EXPECT_EQ(f.params.get(IntKey::Dsadv_inmo), 0);
    d.show();
    EXPECT_TRUE(child<QRadioButton>(d, "optRngcicMag(1)")->isChecked());
}

TEST(SolarSystemAdvanced, LongitudeChecks)
{
    struct Case {
        const char *name;
        QString typed;
        std::vector<QString> messages;
        double stored;
    };
    const Case cases[] = {
        {"zero", QStringLiteral("0"), {}, 0.0},
        {"regional comma", QStringLiteral("359,9"), {}, 359.9},
        {"360", QStringLiteral("360"), {QStringLiteral("7108")}, 168.0},
        {"negative", QStringLiteral("-1"), {QStringLiteral("7108")}, 168.0},
        {"empty", QString(), {QStringLiteral("7107")}, 168.0},
        {"letters", QStringLiteral("abc"), {QStringLiteral("7107")}, 168.0},
        {"point is not the French separator", QStringLiteral("12.5"), {QStringLiteral("7107")}, 168.0},
    };
    for (const Case &c : cases) {
        test::OptionsFixture f;
        SolarSystemAdvancedDialog d(f.params, f.messages, f.context.locale);
        int refreshed = 0;
        d.refreshVisibility = [&] { ++refreshed; };
        d.show();
        auto *longitude = child<QLineEdit>(d, "txtGRSLongitude");
        EXPECT_EQ(longitude->text(), QStringLiteral("168")) << c.name;
        longitude->clear();
        QTest::keyClicks(longitude, c.typed);
        QTest::keyClicks(child<QLineEdit>(d, "txtAstorbPath"), QStringLiteral("/data/astorb.dat"));
        clickOn(child<QPushButton>(d, "cmdOk"));
        EXPECT_FALSE(d.isVisible()) << c.name; // closed after a message too
        std::vector<QString> shown;
        for (const auto &b : f.sink.boxes())
            shown.push_back(b.text);
        EXPECT_EQ(shown, c.messages) << c.name;
        EXPECT_DOUBLE_EQ(f.params.get(DblKey::Solsys_grs_longitude), c.stored) << c.name;
        EXPECT_EQ(f.params.get(StrKey::Solsys_astorb_path), QStringLiteral("/data/astorb.dat")) << c.name;
        EXPECT_EQ(refreshed, c.messages.empty() ? 1 : 0) << c.name;
    }
}

// The astorb.dat file typed relative to the program's current folder is kept whole: the
// setting and the next showing name it whole, and it is still found once the current folder
// has moved on. A whole path and an empty box are kept as they are.
TEST(SolarSystemAdvanced, AnAstorbFileTypedInAFolderIsKeptWhole)
{
    struct Case {
        const char *name;
        QString typed;
        QString expected; // relative to the folder of the moment; "=" for the text as typed
    };
    const Case cases[] = {
        {"in a sub-folder", QStringLiteral("elements/astorb.dat"), QStringLiteral("elements/astorb.dat")},
        {"with dots", QStringLiteral("./elements/../elements/astorb.dat"), QStringLiteral("elements/astorb.dat")},
        {"whole", QStringLiteral("/data/astorb.dat"), QStringLiteral("=")},
        {"empty", QString(), QStringLiteral("=")},
    };
    for (const Case &c : cases) {
        test::OptionsFixture f;
        QTemporaryDir started, later;
        test::writeFile(started.path() + QStringLiteral("/elements/astorb.dat"), "x");
        test::CurrentFolder here(started.path());
        const QString whole = c.expected == u"=" ? c.typed : test::CurrentFolder::here() + QLatin1Char('/') + c.expected;
        SolarSystemAdvancedDialog d(f.params, f.messages, f.context.locale);
        d.show();
        auto *path = child<QLineEdit>(d, "txtAstorbPath");
        path->clear();
        QTest::keyClicks(path, c.typed);
        clickOn(child<QPushButton>(d, "cmdOk"));
        test::CurrentFolder::moveTo(later.path());
        EXPECT_EQ(f.params.get(StrKey::Solsys_astorb_path), whole) << c.name;
        if (c.expected != u"=") {
            EXPECT_TRUE(QFileInfo::exists(f.params.get(StrKey::Solsys_astorb_path))) << c.name;
        }
        d.show();
        EXPECT_EQ(path->text(), whole) << c.name;
    }
}

// The web site's link through the program's one opener: shown by the desktop's graphical
// browser, or a box that says why not (only a text browser here, which shows nothing without
// a terminal).
TEST(SolarSystemAdvanced, TheWebSitesLinkIsShownOrTheUserIsToldWhyNot)
{
    for (const bool graphical : {true, false}) {
        SCOPED_TRACE(graphical ? "a graphical browser" : "only a text browser");
        test::OptionsFixture f;
        SolarSystemAdvancedDialog d(f.params, f.messages, f.context.locale);
        test::PrivateDesktop desktop;
        graphical ? desktop.graphicalBrowser() : desktop.textBrowserOnly();
        d.show();
        auto *link = child<QLabel>(d, "lblJuposWebSite");
        QTest::mouseClick(link, Qt::LeftButton);
        if (graphical) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return desktop.received(QStringLiteral("firefox")) == link->text(); }, 5000));
            EXPECT_TRUE(f.sink.boxes().empty());
            continue;
        }
        ASSERT_EQ(f.sink.boxes().size(), 1u);
        EXPECT_TRUE(f.sink.boxes()[0].text.contains(QStringLiteral("fonctionne dans un terminal")))
            << f.sink.boxes()[0].text.toStdString();
        EXPECT_TRUE(f.sink.boxes()[0].text.contains(link->text())) << f.sink.boxes()[0].text.toStdString();
    }
}

TEST(SolarSystemAdvanced, FilePickerLinkToolTipsAndEscape)
{
    test::OptionsFixture f;
    f.params.set(StrKey::Solsys_astorb_path, QStringLiteral("/old/astorb.dat"));
    SolarSystemAdvancedDialog d(f.params, f.messages, f.context.locale);
    QString answer = QStringLiteral("/new/astorb.dat"), start, filter, opened;
    d.pickFile = [&](const QString &s, const QString &fl) {
        start = s;
        filter = fl;
        return answer;
    };
    d.openUrl = [&](const QString &url) { opened = url; };
    d.show();
    auto *path = child<QLineEdit>(d, "txtAstorbPath");
    clickOn(child<QPushButton>(d, "cmdFileAstorb"));
    EXPECT_EQ(start, QStringLiteral("/old/astorb.dat"));
    EXPECT_TRUE(filter.startsWith(QStringLiteral("5069 (*.dat)")));
    EXPECT_EQ(path->text(), QStringLiteral("/new/astorb.dat"));
    answer.clear(); // Cancel: the box keeps its text
    clickOn(child<QPushButton>(d, "cmdFileAstorb"));
    EXPECT_EQ(path->text(), QStringLiteral("/new/astorb.dat"));
    QTest::mouseClick(child<QLabel>(d, "lblJuposWebSite"), Qt::LeftButton);
    EXPECT_TRUE(opened.endsWith(QStringLiteral("/rGrs.htm")));
    EXPECT_EQ(path->toolTip(), QStringLiteral("2170"));
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_EQ(f.params.get(StrKey::Solsys_astorb_path), QStringLiteral("/old/astorb.dat"));
    // Tool tips off: none left, also after a showing with them on.
    f.params.set(IntKey::Display_tooltips_help, 0);
    d.show();
    for (QWidget *w : d.findChildren<QWidget *>())
        EXPECT_TRUE(w->toolTip().isEmpty()) << w->objectName().toStdString();
    EXPECT_EQ(path->text(), QStringLiteral("/old/astorb.dat"));
}

} // namespace
