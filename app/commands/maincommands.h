#pragma once
// The main window's commands: every menu entry, context-menu entry, tool-bar button and
// drop-down entry, by name, in one table. Display toggles keep the entry's check, the
// button's pressed state and the setting in step; the rest calls the program through
// CommandTargets. A command whose target does not exist yet says so.
#include "app/commands/commandtargets.h"
#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"

#include <QHash>
#include <QStringList>
#include <array>
#include <span>
#include <QPointF>
#include <QString>
#include <functional>

class QAction;
class QDir;

namespace qor::app {

struct DefaultConfigurationHooks;

// What the commands need of the main window and the application.
struct CommandContext {
    std::function<core::ParamStore &()> params;
    core::Messages *messages = nullptr;
    const core::UiTexts *texts = nullptr;
    std::function<QAction *(const QString &name)> entry;  // menu entry; nullptr when none
    std::function<QAction *(const QString &key)> button;  // tool-bar button; nullptr when none
    std::function<QString()> workFolder;
    std::function<QString()> programFolder;
    // The status line: a code of the status table, or the free text (code 0).
    std::function<void(int code)> status;
    std::function<void(const QString &text)> statusFreeText;
};

// The filter of the configuration dialogs: UI texts 948 and 949 as a Qt filter list.
QString ConfigurationDialogFilter(const core::UiTexts &texts);
// Deletes the image copies "Img*" of the default configuration and their folder
// (backimg/qor_default of the work folder); a missing folder is skipped.
void RemoveDefaultConfigurationImages(const QDir &workFolder);

// The keyboard shortcut of a menu entry.
struct EntryShortcut {
    const char *entry;
    int keys; // Qt key combination (modifiers | key)
};
std::span<const EntryShortcut> entryShortcuts();

// One display toggle of the View menu.
enum class AfterToggle { Recompute, Redraw };
struct DisplayToggle {
    const char *entry;
    const char *button;
    core::IntKey setting;
    AfterToggle after;
};

class MainCommands {
public:
    explicit MainCommands(CommandContext context);

    CommandTargets targets;

    // Runs a menu entry, a context-menu entry, a tool-bar button or a drop-down entry by its
    // name or key; false when no command has that name.
    bool run(const QString &name);
    bool has(const QString &name) const { return m_table.contains(name); }
    QStringList names() const { return m_table.keys(); }

    // The caption of an entry or button as the user sees it (no "&").
    QString captionOf(const QString &name) const;

    // State of the main window that the commands read and write.
    std::int16_t KeyboardTarget = 1;     // 1: the chart owns the keyboard
    std::int16_t OptionsStartTab = -1;
    std::int16_t ContinuousTracking = 0;
    // Sets continuous tracking on or off: the Telescope menu's check mark, the flag and the
    // chart's following of the mount together.
    void SetContinuousTracking(bool on);
    QPointF ContextMenuPoint;
    std::int16_t ContextMenuConstellation = -1;
    // The five preset positions: defined flag, name, azimuth and altitude in degrees.
    struct Preset {
        int defined = 0;
        QString name;
        double azimuth = -1000;
        double altitude = -1000;
    };
    std::array<Preset, 5> Presets{};

    // Enables the mirror and rotation controls of the secondary bar for a field view.
    void UpdateToolBarToggles(bool fieldView);
    // Ticks of the catalogue entries of the View menu, set when it opens.
    void ViewMenuAboutToShow();
    // The default configuration: the File menu's entries and the keys Ctrl+Home and Ctrl+End
    // run these, nothing else.
    void LoadDefaultConfiguration();
    void SaveDefaultConfiguration();
    void ClearDefaultConfiguration();
    void CreateRestorePoint();
    void ShowStatusFreeText(const QString &text);
    // Says the command of an entry or button found unconnected as a fault of the program (the
    // program's wiring connects every one): "Erreur interne" with the entry's caption.
    void Unwired(const QString &name) { unwired(name); }
    // Opens the help page of a context number (0: the index).
    void OpenHelpContext(int context);

    static std::span<const DisplayToggle> displayToggles();

private:
    using Handler = std::function<void()>;
    void add(const QString &name, Handler handler);
    void buildTable();
    void unwired(const QString &name);
    DefaultConfigurationHooks defaultConfigurationHooks();
    // Runs `call` when `target` is set, else the internal-fault box for `name` (unwired).
    template <typename F, typename... A>
    void call(const QString &name, const F &target, A &&...args)
    {
        if (target)
            target(std::forward<A>(args)...);
        else
            unwired(name);
    }

    core::ParamStore &params() { return m_ctx.params(); }
    QString text(int n) const { return m_ctx.texts->text(n); }
    void setChecked(const QString &entry, bool on);
    bool isChecked(const QString &entry) const;
    void setPressed(const QString &key, bool on);
    bool isPressed(const QString &key) const;
    void setEnabled(const QString &name, bool on, bool isButton);
    void refresh();
    void redraw();

    // Command groups.
    void displayToggle(const DisplayToggle &t);
    void solarSystem(bool on, bool fromContextMenu);
    void labelEntry(int index);
    void tagEntry(int index);
    void buttonToggle(const QString &key, core::IntKey setting, bool inverted, bool recompute);
    void groupToggle(bool labels);
    void controlPanel();
    void gridTypeEntry(const QString &key);
    void secondaryButton(const QString &key);
    void fieldPreset(const QString &key);
    void mirror(core::IntKey setting, const QString &key);
    void clearRotation();
    void viewCharacter(const QString &name, QChar c);
    void buttonCharacter(QChar c);
    void chartTakesKeyboard();
    void openConfiguration();
    void saveConfiguration();
    void print();
    void copyChart();
    void gotoLandmark();
    void clearLandmark();
    void exportFieldMarker();
    void fieldCommand();
    void findCommand();
    // Selects a catalogue code or hides its layer; true when the code was selected.
    bool chooseCatalogue(core::IntKey database, core::IntKey display, const QString &button, std::int16_t code);
    void starCatalogue(int index);
    void otherStarCatalogue(int index);
    void deepSkyCatalogue(int index);
    void otherLayer(int index);
    void toolBarDisplay(bool mainBar);
    void optionsWithTab(int tab);
    void moonPhases();
    void logbook();
    void referencePoints();
    void telescopeConnect(bool connect);
    void telescopePosition();
    void positionCommand(int code);
    void samplingCommand();
    void presetCommand(int index);
    void boundaries();
    void clearBoundaries();
    void timeIncrement(int index);

    CommandContext m_ctx;
    QHash<QString, Handler> m_table;
    // The button whose click runs a menu command: a missing target is named after it.
    QString m_runningButton;
};

} // namespace qor::app
