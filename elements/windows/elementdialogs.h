#pragma once
// The small modal dialogs of the element window: add or rename a record, search text, the set
// a command applies to, and the filter. Each reads its starting values from the settings or
// its exchange record and writes its result there; closing by the title bar is Cancel.
#include "elements/elementcommands.h"
#include "elements/elementeditor.h"
#include "elements/elementfilter.h"

#include <QDialog>

#include <cstdint>

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace qor::core {
class Messages;
class ParamStore;
} // namespace qor::core

namespace qor::elements {

struct AddDialogExchange {
    std::int16_t Mode = -1;            // -1 add, 0 rename an asteroid, 1 rename a comet
    std::int16_t Confirmed = 0;        // -1 after a valid OK
    std::int16_t AsteroidChosen = -1;  // -1 asteroid, 0 comet
    QString EnteredName;
    std::int32_t EnteredNumber = -1;
    QString InitialName;
    std::int32_t InitialNumber = 0;
};

struct SelectDialogExchange {
    std::int16_t Purpose = 1; // 1 delete, 2 show positions, 3 hide positions, 4 hide trajectories
    std::int16_t Scope = 0;   // RecordSet
    std::int16_t Confirmed = 0;
};

// fmToolACadd. Its boxes keep their text between uses (add twice: the first entry shows again).
class AddDialog : public QDialog {
public:
    AddDialog(core::ParamStore &params, core::Messages &messages, QWidget *parent = nullptr);
    // Shows the dialog modally for the exchange and fills its results.
    void run(AddDialogExchange &exchange);

private:
    void kindClicked();
    void ok();

    core::ParamStore &m_params;
    core::Messages &m_messages;
    AddDialogExchange *m_exchange = nullptr;
    QRadioButton *m_asteroid = nullptr, *m_comet = nullptr;
    QLineEdit *m_name = nullptr, *m_number = nullptr;
    QLabel *m_numberLabel = nullptr;
};

// fmToolACsearch: Ac_search_str and Ac_search_case; true after OK.
class SearchDialog : public QDialog {
public:
    SearchDialog(core::ParamStore &params, core::Messages &messages, QWidget *parent = nullptr);
    bool run();

private:
    core::ParamStore &m_params;
    QLineEdit *m_text = nullptr;
    QCheckBox *m_case = nullptr;
};

// fmToolACselect: caption, question and remembered set chosen by Purpose.
class SelectDialog : public QDialog {
public:
    SelectDialog(core::ParamStore &params, core::Messages &messages, QWidget *parent = nullptr);
    void run(SelectDialogExchange &exchange);

private:
    core::ParamStore &m_params;
    core::Messages &m_messages;
    QLabel *m_question = nullptr;
    QRadioButton *m_options[5] = {};
};

// fmToolACfilter for the listed kind. run() returns true after OK (settings written);
// forceRefresh is set when the automatic position box was ticked.
class FilterDialog : public QDialog {
public:
    FilterDialog(core::ParamStore &params, core::Messages &messages, QWidget *parent = nullptr);
    bool run(std::int16_t kind, bool &forceRefresh);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool checkBox(QLineEdit *box); // the box's value is acceptable, else the message and old text
    void enableGroups();
    void ok();

    core::ParamStore &m_params;
    core::Messages &m_messages;
    std::int16_t m_kind = 1;
    bool m_forceRefresh = false;
    QString m_entryText; // EditEntryText: the text a box held when it got the focus
    QCheckBox *m_on[4] = {};
    QLineEdit *m_name = nullptr;
    QCheckBox *m_case = nullptr;
    QLineEdit *m_num[2] = {}, *m_e[2] = {}, *m_mag[2] = {};
    QCheckBox *m_absolute = nullptr;
    QCheckBox *m_auto = nullptr;
    QLabel *m_numLabel = nullptr, *m_eLabel = nullptr, *m_magLabel = nullptr;
};

// fmToolACsort: the list order of one kind (codes 0 name, 1 number, 2 e, 3 H, 4 magnitude,
// 5 none). run() shows the code, and after OK stores the chosen one in code and returns true.
class SortDialog : public QDialog {
public:
    explicit SortDialog(core::Messages &messages, QWidget *parent = nullptr);
    bool run(std::int16_t kind, std::int16_t &code);

private:
    QRadioButton *m_options[6] = {};
};

} // namespace qor::elements
