#pragma once
// "Options TARV" (fmTarvOptions): five pages of observatory settings over a TarvOptionsModel.
// The dialog only shows the model's fields and hands every click to it; Close and Escape both
// check and apply (there is no Cancel).
#include "observatory/windows/tarvoptionsmodel.h"

#include <QDialog>

#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;

namespace qor::core {
class UiTexts;
} // namespace qor::core

namespace qor::observatory {

class TarvOptionsDialog : public QDialog {
    Q_OBJECT
public:
    TarvOptionsDialog(TarvOptionsModel &model, const core::UiTexts &texts, QWidget *parent = nullptr);

    // Fills the controls from the settings and shows the dialog modally, on `page` when it is
    // above 0, else on the page last shown.
    int open(int page = -1);
    // The fill alone (what open() does before showing).
    void fill(int page = -1);

    // File and folder pickers (tests replace them): the current text in, the chosen path out,
    // empty for Cancel.
    std::function<QString(const QString &)> pickKstFile;
    std::function<QString(const QString &)> pickFolder;

    QTabWidget *tabs() const { return m_tabs; }
    QPushButton *closeButton() const { return m_close; }
    const TarvOptionsFields &fields() const { return m_fields; }
    // Runs Close (the button, Escape and the window's close box all come here).
    void closeCommand();

protected:
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Binding {
        std::function<void()> show;
        std::function<void()> read;
    };
    QLineEdit *text(QWidget *parent, const QString &name, std::function<QString &(TarvOptionsFields &)> field,
                    std::function<bool &(TarvOptionsFields &)> enabled = {});
    QCheckBox *check(QWidget *parent, const QString &name, const QString &caption,
                     std::function<bool &(TarvOptionsFields &)> field);
    QComboBox *list(QWidget *parent, const QString &name, const QStringList &items,
                    std::function<int &(TarvOptionsFields &)> field);
    std::vector<QRadioButton *> options(QWidget *parent, const QString &name, const QStringList &captions,
                                        std::function<int &(TarvOptionsFields &)> field);
    QWidget *systemPage();
    QWidget *observatoryPage();
    QWidget *telescopePage();
    QWidget *alarmsPage();
    QWidget *weatherPage();
    void showFields();
    void readFields();
    // Reads the controls, lets `change` act on the fields, shows the result.
    void edit(const std::function<void(TarvOptionsFields &)> &change);

    TarvOptionsModel &m_model;
    const core::UiTexts &m_texts;
    TarvOptionsFields m_fields;
    std::vector<Binding> m_bindings;
    std::vector<QLineEdit *> m_passwordBoxes;
    QTabWidget *m_tabs = nullptr;
    QPushButton *m_close = nullptr;
    bool m_showing = false;
    bool m_closing = false;
};

} // namespace qor::observatory
