#pragma once
// The options dialog: eleven tabs (the telescope tab hidden) over OptionsValues. The window
// only binds its controls to the values and calls the options logic: the fill, Apply and
// the decision after it, and the location and date tab rules. It is built hidden at
// start-up and only hidden and shown afterwards.
#include "chart/compute/referencelists.h"
#include "options/afterapply.h"
#include "options/gpsreader.h"
#include "options/indexrebuild.h"
#include "options/siteentry.h"

#include <QDialog>
#include <functional>
#include <map>
#include <vector>

class QTabWidget;
class QPushButton;
class QLineEdit;
class QComboBox;
class QCheckBox;
class QButtonGroup;
class QGridLayout;

namespace qor::options {

// What the dialog's buttons open or start outside it. The program's wiring connects every
// member not listed as left empty; one found unconnected is said as a fault of the program
// ("Erreur interne", with the button's caption).
struct OptionsDialogHooks {
    // A sub-dialog by the name of its button ("cmdOptionsMiscColors", ...).
    std::map<QString, std::function<void()>> subDialogs;
    // GPS reading in mode 1 (position), 2 (set the clock) or 3 (fixed date); unset: the
    // dialog's own reading of the serial line.
    std::function<void(int mode)> readGps;
    // Sets the system clock (UTC); unset: timedated over D-Bus.
    std::function<ClockSetResult(const NmeaDateTime &)> setClock;
    // Folder and file pickers (start folder or file in, choice out, empty on Cancel);
    // unset: the desktop's dialogs.
    std::function<QString(const QString &start)> pickFolder;
    std::function<QString(const QString &start, const QString &filter)> pickFile;
    // Location lists read again (the list of the dialog follows).
    std::function<void()> reloadLocations;
    // Starts a program without waiting; false when it cannot be started.
    std::function<bool(const QString &program, const QStringList &arguments)> startDetached;
    // The date and time dialog over a record (UT or local, as the fields show it); false
    // when it was cancelled.
    std::function<bool(vur::DateRecord &)> editDateTime;
    // Input box: the answer, or an empty text for Cancel.
    std::function<QString(const QString &title, const QString &prompt, const QString &text)> inputBox;
    // The compound-magnitude window for a catalogue (1..5) in mode 1 or 2, and one piece of
    // the CMC15 index rebuild, for the advanced star-catalogue options.
    std::function<void(int catalogue, int mode)> compoundMagnitudes;
    RebuildPieceCall cmc15RebuildPiece;
    // The windows put aside while an index is rebuilt (the main window minimised).
    std::function<void()> putWindowsAside;
    // The colour picker: the colour chosen from `start` (0x00BBGGRR), `start` on Cancel;
    // unset: the desktop's colour dialog.
    std::function<std::uint32_t(std::uint32_t start)> pickColour;
    // The order and captions of the chart colours; unset: the built-in table.
    std::function<chart::ColourLookupTable()> colourLookup;
};

class OptionsDialog : public QDialog {
    Q_OBJECT
public:
    OptionsDialog(OptionsState &state, OptionsContext &context, AfterApplyActions actions, QWidget *parent = nullptr);

    OptionsDialogHooks hooks;

    // Opens the dialog modally on `tab` (-1: the tab it last showed), filled anew.
    int ShowOptionsDialog(int tab = -1);
    // The commands of the three buttons.
    void applyClicked();
    // Reads the receiver in a mode and puts what it gave into the fields or the clock.
    void ReadGpsNmea(int mode);
    void okClicked();
    void cancelClicked();

    QTabWidget *tabs() const { return m_tabs; }
    // Controls by their names, for the tool-tip builder and tests.
    QWidget *control(const QString &name) const;
    // Writes every control from the values, then the dependent states.
    void showValues();
    // The Object Filter button: light red while the stored filter restricts anything, the
    // button face otherwise (at each fill).
    void SetObjectFilterButtonColor();
    // The same from what the filter window holds (after it closes, after the clear button).
    void SetObjectFilterButtonColorFromDialog(bool restricts);
    // What Apply runs once the settings are stored (the program fills the main window's part).
    AfterApplyActions &afterApplyActions() { return m_actions; }
    // Reads every control into the values.
    void readValues();

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Binding {
        std::function<void()> show;
        std::function<void()> read;
    };
    QString text(int number) const;
    QWidget *page(int index, const QString &name);
    QCheckBox *check(QGridLayout *grid, int row, int col, const QString &name, const QString &caption, int *value);
    QLineEdit *edit(QGridLayout *grid, int row, int col, const QString &name, QString *value);
    QComboBox *combo(QGridLayout *grid, int row, int col, const QString &name, const QStringList &items, int *value);
    QButtonGroup *options(QGridLayout *grid, int row, int col, const QString &name, const QStringList &captions,
                          int *value, bool vertical = true);
    QPushButton *button(QGridLayout *grid, int row, int col, const QString &name, const QString &caption);
    void label(QGridLayout *grid, int row, int col, const QString &name, const QString &caption);
    void subDialogButton(QGridLayout *grid, int row, int col, const QString &name, const QString &caption);
    void unwired(const QString &caption);
    void buildStars();
    void buildDeepSky();
    void buildSolarSystem();
    void buildMaps();
    void buildField();
    void buildDate();
    void buildLocation();
    void buildPaths();
    void buildAtlas();
    void buildTelescope();
    void buildMiscellaneous();
    void updateDependentStates();
    void locationFieldEdited(SiteField field);
    void predefinedChosen(int index);
    void decimalEntry(bool latitude);
    void focusTab(int index);
    void storePosition();

    OptionsState &m_state;
    OptionsContext &m_context;
    AfterApplyActions m_actions;
    QTabWidget *m_tabs = nullptr;
    QPushButton *m_ok = nullptr;
    std::vector<Binding> m_bindings;
    bool m_showing = false; // values being written into the controls
};

} // namespace qor::options
