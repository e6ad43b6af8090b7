#pragma once
// The window listing every user image or every user observation file: a grid of object,
// number and format filtered by object name, the selected file's comment, Display (the file
// in the picture window) and Go to (the object found and centred).
#include "core/settings/paramstore.h"
#include "userfiles/userfiles.h"

#include <QWidget>
#include <functional>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace qor::core {
class UiTexts;
}

namespace qor::userfiles {

struct UserFilesWindowHooks {
    // Opens the chosen file of the object with Previous and Next over the object's files.
    std::function<void(int kind, const QString &object, const QString &path)> display;
    // The find window's quick search with the object's name.
    std::function<void(const QString &object)> goTo;
    std::function<QString(int type)> typeName;
};

class UserFilesWindow : public QWidget {
    Q_OBJECT
public:
    UserFilesWindow(core::ParamStore &params, const core::UiTexts &texts, UserFiles &files,
                    UserFilesWindowHooks hooks, QWidget *parent = nullptr);

    void FillUserFileGrid(const QString &filter);
    void cmdDisplay();
    void cmdGoto();
    void cmdClose();

    QTableWidget *grid() const { return m_grid; }
    QLineEdit *filter() const { return m_filter; }
    QPlainTextEdit *comment() const { return m_comment; }
    QRadioButton *kindOption(int i) const { return m_kind[i]; }
    QPushButton *button(const QString &name) const;

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // The close box closes it as its Close button does (its place stored).
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int kind() const;
    void rowChanged();
    core::ParamStore &m_params;
    const core::UiTexts &m_texts;
    UserFiles &m_files;
    UserFilesWindowHooks m_hooks;
    QRadioButton *m_kind[2] = {};
    QLineEdit *m_filter = nullptr;
    QTableWidget *m_grid = nullptr;
    QPlainTextEdit *m_comment = nullptr;
    std::map<QString, QPushButton *> m_buttons;
    std::vector<UserFileEntry> m_rows;
    bool m_filling = true;
    int m_shownKind = -1;
};

} // namespace qor::userfiles
