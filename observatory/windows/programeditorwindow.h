#pragma once
// fmTarvObservationProgram: the editor of one observation program. The controls show a
// SequenceFormModel; every click goes to the model, which runs the control's rule, and the
// window then shows the model again. Close and Escape hide the window (the program stays);
// the system's close request unloads it.
#include "core/unsavededits.h"
#include "observatory/programs/sequenceformmodel.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace qor::core {
class Messages;
class ParamStore;
class UiTexts;
}

namespace qor::observatory {

// What the editor asks of the rest of the program. An unset hook answers that the command is
// not available yet.
struct ProgramEditorServices {
    // The observatory commands: each gets the whole program (shown sequence stored).
    std::function<void(const ObservationProgram &)> start, test, timeTable;
    std::function<void()> shutdownObservatory;
    // index 0 cools to the start-up temperature, 1 warms the camera.
    std::function<void(int index, const ObservationProgram &)> cameraTemperature;
    // Sequence and focus positions (row -1: the sequence position; 0..7 a focus row).
    // mode 0 the identified object, 1 centre the chart, 2 a focus star; 3 the chart's centre,
    // 4 the test point.
    std::function<void(int row, int mode, SequenceFormModel &)> position;
    // The calendar dialog: returns true and sets jd when the user chose a date.
    std::function<bool(double &jd)> pickDate;
    // The Julian day of the PC clock's local date and time (no zone conversion).
    std::function<double()> localJulianDayNow;
    // The program's positions were shown on the chart or hidden (ProgramPositionsShown): the
    // chart is to be drawn again and the main window to take the focus.
    std::function<void(bool shown)> positionsShown;
    // Open and save file names; empty for Cancel.
    std::function<QString(const QString &folder)> openFileName, saveFileName;
};

class ProgramEditorWindow : public QWidget, public core::UnsavedEdits {
    Q_OBJECT
public:
    ProgramEditorWindow(core::ParamStore &params, const core::UiTexts &texts, core::Messages &messages,
                        ProgramEditorServices services, QWidget *parent = nullptr);
    ~ProgramEditorWindow() override;

    SequenceFormModel &model() { return *m_model; }
    const QString &programFilePath() const { return m_filePath; }
    QString savedProgramString() const { return m_savedString; }
    QString savedDescriptions() const { return m_savedDescriptions; }
    QPushButton *button(const QString &name) const;
    QMenu *sequenceMenu() const { return m_menu; }

    // The commands, as their buttons run them.
    void cmdLoad();
    void cmdSave();
    void cmdSaveAs();
    void cmdReset();
    void cmdAdjustDate();
    void cmdShowCommand();
    // The program's positions marked on the chart (the shown sequence stored first), or not.
    void cmdDisplayPositions();
    void cmdHidePositions();
    bool positionsShown() const { return m_positionsShown; }
    void cmdClose();
    void cmdAddSequence();
    void cmdRemoveSequence();
    void duplicateSequence();
    void clearSequences();
    void CheckUnsavedChanges();
    // The program differs from the one last loaded or saved (what CheckUnsavedChanges asks
    // about): its Close hides it with the program kept, and the program's end asks again.
    bool hasUnsavedEdits() override;
    // Writes the program to `path` (temporary file, then rename); false after its message.
    bool WriteProgramFile(const QString &path);
    // Reads a file into the editor; on any fault the editor stays as it was.
    bool LoadProgramFile(const QString &path);

    // Shows the model in the widgets.
    void refresh();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    QWidget *buildProgramPanel();
    QWidget *buildSequencePanel();
    QWidget *buildDateGroup(int group, const QString &title, const QStringList &captions, int dateOption);
    QLineEdit *box(FormBox &b, const QString &name, bool selectAllOnFocus = true, bool freeText = false);
    QCheckBox *check(FormCheck &c, const QString &name, const QString &caption, std::function<void(bool)> click);
    template <int N>
    QButtonGroup *options(FormOptions<N> &o, const QString &name, const QStringList &captions,
                          std::function<void(int)> select, std::vector<QRadioButton *> *out = nullptr);
    QPushButton *command(const QString &name, const QString &caption, std::function<void()> action);
    bool ask(int text);
    void unwired(const QString &what);
    QString programLine();
    void setCaption();
    void savePosition();
    void applyTooltips();
    void setPositionsShown(bool shown);

    core::ParamStore &m_params;
    const core::UiTexts &m_texts;
    core::Messages &m_messages;
    ProgramEditorServices m_services;
    std::unique_ptr<SequenceFormModel> m_model;
    std::vector<std::function<void()>> m_refreshers;
    QString m_filePath;
    QString m_savedString;
    QString m_savedDescriptions;
    bool m_positionsShown = false;
    QMenu *m_menu = nullptr;
    QAction *m_duplicate = nullptr;
    QAction *m_clear = nullptr;
    std::array<QLabel *, 4> m_dateLabels{};
    std::vector<QLabel *> m_letters;
    std::vector<QWidget *> m_allControls;
};

}  // namespace qor::observatory
