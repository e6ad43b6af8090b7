#pragma once
// The Gemini Pulsar's seven parameter tabs of the controller set-up panel. Every value shown
// was read back from the controller: green when it answered, "?" and dark red when it did not
// or refused a write. Only the tab shown is read; clicks and Enter act only once its read is
// over (armed), so that a read's own selections never write back.
#include "telescope/mount/mountstate.h"
#include "telescope/windows/exchangerunner.h"

#include <QTabWidget>
#include <vector>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qor::core {
class UiTexts;
}

namespace qor::telescope {

inline const QColor kConfirmedColour(0, 128, 0);
inline const QColor kUnansweredColour(192, 0, 0);

class PulsarTabs : public QTabWidget {
    Q_OBJECT
public:
    PulsarTabs(const core::UiTexts &texts, const TelescopeState &state, ExchangeRunner &runner,
               QWidget *parent = nullptr);

    // Disarms, shows tab 0 and reads it.
    void openFirstTab();
    void tabSwitch(int index);
    bool armed() const { return m_armed; }

    // Named controls, for the window's tests.
    QLineEdit *box(int code, bool second) const;
    QButtonGroup *group(int code, bool second) const;
    QComboBox *rateList() const { return m_rate; }
    QPushButton *rateButton() const { return m_rateOk; }
    QPushButton *homeButton() const { return m_homeGet; }
    QPushButton *swapButton() const { return m_swap; }
    QLabel *microcodeLabel() const { return m_microcode; }
    QLabel *homeLabel() const { return m_home; }

private:
    struct Pair {
        int code;
        QLineEdit *a, *b;
        int tab;
    };
    struct Options {
        int code;
        QButtonGroup *a, *b; // b null: one group
        int offset;          // value of item 0 (mount type 1)
        int tab;
    };

    QWidget *page(const QString &caption);
    QButtonGroup *optionGroup(QWidget *page, const QString &name, const QString &caption, int text0, int text1,
                              std::vector<QWidget *> &inputs);
    void addPair(QWidget *page, int code, const QString &row, const QString &nameA, const QString &nameB,
                 const QString &range);
    void addOptions(int code, QButtonGroup *a, QButtonGroup *b, int offset, int tab);
    void updatePair(const Pair &p, int mode, int a, int b);
    void showPair(const Pair &p, int result);
    void updateOptions(const Options &o, int mode, int a, int b);
    void showOptions(const Options &o, int result);
    void optionClicked(const Options &o, bool second, int index);
    void updateRate(int mode, int index);
    void showRate(int result);
    void readMicrocode();
    void readHomeState();
    std::pair<int, int> answers(int code) const;
    void colour(QWidget *w, const QColor &c);
    void neutral(QWidget *w);
    QString ui(int n) const;

    const core::UiTexts &m_texts;
    const TelescopeState &m_state;
    ExchangeRunner &m_runner;
    bool m_armed = false;
    std::vector<Pair> m_pairs;
    std::vector<Options> m_options;
    std::vector<std::vector<QWidget *>> m_inputs; // per tab
    QComboBox *m_rate = nullptr;
    QPushButton *m_rateOk = nullptr, *m_homeGet = nullptr, *m_swap = nullptr;
    QLabel *m_microcode = nullptr, *m_home = nullptr;
};

} // namespace qor::telescope
