#pragma once
// fmLogbookTool: the logbook window. It lists the entries of the session under its filter
// and edits the shown entry field by field (a field is saved when it loses the focus, and
// every command first saves the field being edited); it also holds the filter mode, the
// defaults mode and the commands on whole entries, exchange files, backups and pictures.
#include <QDialog>
#include <QPointer>
#include <QStringList>

#include <array>
#include <functional>

#include "logbook/logbooksession.h"

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTimer;
class QToolButton;

namespace qor::core {
class Messages;
class ParamStore;
class UiTexts;
} // namespace qor::core

namespace qor::logbook {

// What the window asks of the rest of the program; unset members answer "not available".
struct LogbookWindowHooks {
    // Names of the constellations in the combo's order (88 names) and the code of each row.
    std::function<QStringList()> constellationNames;
    std::function<int(int row)> constellationCodeOfRow;   // row 1..88 -> code 0..87
    std::function<int(int code)> constellationRowOfCode;  // code 0..87 -> row 1..88
    // The date dialog: true with the chosen local Julian day.
    std::function<bool(double julianDay, double &chosen)> pickDate;
    // Fills the entry from its target's designation (right ascension, declination and the
    // catalogue's details); false when nothing was found.
    std::function<bool(const TargetDesignation &d, LogbookEntry &entry)> fillFromTarget;
    // Opens an attached picture (full path, title).
    std::function<void(const QString &path, const QString &title)> viewImage;
    // File choices: empty when cancelled.
    std::function<QString(const QString &folder)> chooseExportFile;
    std::function<QString(const QString &folder)> chooseImportFile;
    std::function<QString(const QString &folder, int &filterIndex)> chooseImage;
    // The PDF report of the listed entries (-1) or of one entry.
    std::function<void(std::int32_t id)> exportPdf;
    // The main window's visibility (window alone picture).
    std::function<bool()> mainWindowVisible;
    std::function<void()> toggleMainWindow;
    // Tells that the window closed (UpdateMainWindowVisibility with window 5).
    std::function<void()> closed;
};

class LogbookWindow : public QDialog {
    Q_OBJECT
public:
    LogbookWindow(LogbookSession &session, core::ParamStore &params, core::Messages &messages,
                  const core::UiTexts &texts, QWidget *parent = nullptr);
    ~LogbookWindow() override;

    LogbookWindowHooks hooks;

    // The constellation names changed (naming mode): the combo is filled again.
    void refillConstellations();
    // Shows the window (after OpenLogbook answered true).
    void showLogbook();

    // Controls, for tests.
    QWidget *field(int index) const { return m_txt[std::size_t(index)]; }
    QString fieldText(int index) const;
    void setFieldText(int index, const QString &text);
    QListWidget *entryList() const { return m_list; }
    QPushButton *button(const QString &name) const;
    QComboBox *typeCombo() const { return m_cmbType; }
    QComboBox *constellationCombo() const { return m_cmbConst; }
    QComboBox *seeingCombo() const { return m_cmbSeeing; }
    QComboBox *imagesCombo() const { return m_cmbImages; }
    QRadioButton *obsTypeOption(int i) const { return m_optObs[std::size_t(i)]; }
    QRadioButton *sortOption(int i) const { return m_optSort[std::size_t(i)]; }
    QListWidget *distinctValuesList() const { return m_lstValues; }
    QLabel *messageLabel() const { return m_message; }
    bool filterMode() const { return m_filterMode; }
    bool defaultsMode() const { return m_defaultsMode; }

    // The commands (also reached by their buttons and keys).
    void commitEditing();
    void cmdFilter();
    void cmdClearFilter();
    void cmdDefault();
    void cmdClose();
    void removeCommand(Qt::KeyboardModifiers modifiers);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildControls();
    void setCaptions();
    void wireSession();
    void showCurrentEntry();
    void setEntryEditing(bool on);
    void refillList();
    void applyFilterColours();
    void showLogbookMessage(std::uint32_t colour, const QString &text, double seconds);
    void leaveField(int index);
    void leaveCombo(QWidget *combo);
    void runCommand(const std::function<void()> &command);
    void hideValues();
    void dateCommand(int index);
    void calendarCommand(int index);
    void insertTime();
    void fillFromTarget();
    void openValues(int index);
    void chooseValue();
    void exportEntries();
    void importEntries();
    void addImage();
    void removeImage();
    void viewImage();
    void storeImages();
    // A text cut to its field (message 7574, 7575 or 7580), with why when it holds wide characters.
    void tooLong(int text, bool wide);
    void moveFocusOnEnter(QWidget *from);
    bool saving() const;

    LogbookSession &m_session;
    core::ParamStore &m_params;
    core::Messages &m_messages;
    const core::UiTexts &m_texts;

    std::array<QWidget *, 19> m_txt{};
    std::array<QLabel *, 23> m_lbl{};
    std::array<QPushButton *, 5> m_cmdDate{};
    std::array<QToolButton *, 2> m_imgDate{};
    std::array<QRadioButton *, 2> m_optSort{};
    std::array<QRadioButton *, 2> m_optObs{};
    std::array<QRadioButton *, 3> m_optObsFilter{};
    std::array<QPushButton *, 19> m_cmdValues{};
    QGroupBox *m_fraSort = nullptr, *m_fraObs = nullptr, *m_fraObsFilter = nullptr;
    QListWidget *m_list = nullptr, *m_lstValues = nullptr;
    QComboBox *m_cmbType = nullptr, *m_cmbConst = nullptr, *m_cmbSeeing = nullptr, *m_cmbImages = nullptr;
    QLabel *m_message = nullptr;
    QTimer *m_messageTimer = nullptr;
    QToolButton *m_windowAlone = nullptr;
    std::map<QString, QPushButton *> m_buttons;

    QString m_textAtFocus;
    bool m_filterMode = false, m_defaultsMode = false, m_editingEnabled = true, m_listFocused = false;
    bool m_filling = false;
    std::int32_t m_returnId = -1;
    int m_valuesField = -1;
};

} // namespace qor::logbook
