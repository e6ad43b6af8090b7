#pragma once
// A service of the running program made from its narrow interfaces alone, as the wiring list
// makes it but without the program: the settings, messages and UI texts of the test, a
// temporary work folder, Paris on 2024-01-15 at 21:00 UT, a plain widget as the main window
// and a command table that records what it is asked. The service's entries are the test's
// own std::function members, handed to it as hook slots.
#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "core/wiring/servicecontext.h"
#include "vur/vur.h"
#include "vur/vurtypes.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

#include <map>
#include <utility>
#include <vector>

namespace qor::test {

// The window placement: what the service asked of it is recorded.
class RecordingProgramWindows : public core::ProgramWindows {
public:
    explicit RecordingProgramWindows(const core::UiTexts &texts) : m_status(texts, statusLine) {}

    QWidget *mainWindow() const override { return m_main; }
    void dress(QWidget *window) override { dressed.push_back(window); }
    void registerToolWindow(const QString &name, QWidget *, std::function<void()>) override { registered << name; }
    float twipsPerPixelX() const override { return 15.0f; }
    float twipsPerPixelY() const override { return 15.0f; }
    core::StatusText *status() override { return &m_status; }
    void requestChartRedraw() override { ++redraws; }
    bool mainWindowVisible() const override { return m_main->isVisible(); }
    void toggleMainWindow() override { m_main->setVisible(!m_main->isVisible()); }
    void standAloneWindowChanged(int window, int mode) override { switches.emplace_back(window, mode); }

    // Made on first use: the test's QApplication exists by then.
    QWidget &main()
    {
        if (!m_main)
            m_main = new QWidget;
        return *m_main;
    }
    ~RecordingProgramWindows() override { delete m_main; }

    core::RecordingStatusLine statusLine;
    std::vector<QWidget *> dressed;
    QStringList registered;
    int redraws = 0;
    std::vector<std::pair<int, int>> switches;

private:
    QWidget *m_main = nullptr;
    core::StatusText m_status;
};

// The command table: the entries run by name, the checked states set, the toggles asked.
class RecordingCommandTable : public core::CommandTable {
public:
    bool run(const QString &name) override
    {
        ran << name;
        return true;
    }
    void setChecked(const QString &name, bool on) override { checked[name] = on; }
    void updateToolBarToggles() override { ++toggles; }

    QStringList ran;
    std::map<QString, bool> checked;
    int toggles = 0;
};

class ServiceFixture {
public:
    ServiceFixture()
    {
        workFolder = work.path();
        documentsFolder = documents.path();
        windows.main();
        instant.Date.Day = 15;
        instant.Date.Month = 1;
        instant.Date.Year = 2024;
        instant.Date.Hour = 21;
        site.Latitude = 48.8566 * M_PI / 180;
        site.Longitude = -2.3522 * M_PI / 180; // west positive
    }

    QTemporaryDir work;
    QTemporaryDir documents;
    QString workFolder;
    QString documentsFolder;
    core::ParamStore params;
    core::UiTexts texts;
    core::RecordingMessageSink sink;
    core::Messages messages{texts, sink};
    vur::ChartInstant instant{};
    vur::ObserverSite site{};
    RecordingProgramWindows windows{texts};
    RecordingCommandTable commands;
    core::ServiceContext context{params, messages, texts, workFolder, documentsFolder, instant, site, windows, commands};
};

} // namespace qor::test
