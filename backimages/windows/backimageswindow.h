#pragma once
// The background-image manager (a tool window above the main window) and the adjustment
// window that moves, scales and turns one image over the chart by steps.
#include "backimages/backgroundtable.h"
#include "core/settings/paramstore.h"

#include <QWidget>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace qor::core {
class Messages;
class UiTexts;
} // namespace qor::core

namespace qor::backimages {

struct BackImagesHooks {
    std::function<void()> requestChartRedraw;
    // Centres the chart on a position with a field (the image's rotation is not applied) and
    // marks the chart centre with the target marker.
    std::function<void(float ra, float de, float fieldX, float fieldY)> goTo;
    // The field view: view history reset, Map_field 1, tool bar toggles, no horizon orientation.
    std::function<void()> switchToFieldView;
    // Opens a PIC file in the picture window as the source of background slot `slot`.
    std::function<void(const QString &path, const QString &title, int slot)> editSource;
    // Shows the adjustment window on the table's adjusted slot.
    std::function<void()> showAdjustment;
    // Asks for a text; the answer, empty when cancelled.
    std::function<QString(const QString &prompt, const QString &title, const QString &value)> askText;
    std::function<void(int code)> setStatus;
    std::function<void()> openSurvey;  // F8
    std::function<void()> openPicture; // F11
};

// Detail texts of the manager: "05h 35m 17s", "-05° 23' 28\"", a field "01° 30' 00\"".
QString RightAscensionText(float ra);
QString DeclinationText(float de);
QString FieldText(float field);

class BackImagesWindow : public QWidget {
    Q_OBJECT
public:
    BackImagesWindow(core::ParamStore &params, core::Messages &messages, const core::UiTexts &texts,
                     BackgroundTable &table, BackImagesHooks hooks, QWidget *parent = nullptr);

    // Rebuilds the list from the table (on every activation and after every change).
    void FillImageList();
    // The details of the focused item; called by the picture window after it replaced an
    // entry's picture.
    void lstImages_Click();

    void cmdUp();
    void cmdDown();
    void cmdRename();
    void cmdGoto();
    void cmdPosition();
    void cmdEdit();
    void cmdDelete();
    void cmdClear();
    void cmdClearCache();
    void cmdClose();
    void chkVisibleClicked();

    QListWidget *list() const { return m_list; }
    QPushButton *button(const QString &name) const;
    QCheckBox *visibleBox() const { return m_visible; }
    QLineEdit *detail(int i) const { return m_details[i]; }
    QLabel *preview() const { return m_preview; }
    int currentPosition() const { return m_position; }

protected:
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void setTips();
    void clearDetails();
    void storePosition();
    void finishChange(bool redraw);
    int focusedSlot() const;

    core::ParamStore &m_params;
    core::Messages &m_messages;
    const core::UiTexts &m_texts;
    BackgroundTable &m_table;
    BackImagesHooks m_hooks;
    QListWidget *m_list = nullptr;
    QLineEdit *m_details[4] = {nullptr, nullptr, nullptr, nullptr};
    QCheckBox *m_visible = nullptr;
    QLabel *m_preview = nullptr;
    std::map<QString, QPushButton *> m_buttons;
    int m_position = 0;
    bool m_filling = false;
};

struct AdjustHooks {
    std::function<void()> requestChartRedraw;
    std::function<void(bool zoomIn)> zoom;
    // The chart's field (radians) and projection radii (twips).
    std::function<chart::ChartView()> view;
    float twipsPerPixelX = 15, twipsPerPixelY = 15;
};

class BackImageAdjustWindow : public QWidget {
    Q_OBJECT
public:
    BackImageAdjustWindow(core::ParamStore &params, const core::UiTexts &texts, BackgroundTable &table,
                          AdjustHooks hooks, QWidget *parent = nullptr);

    void cmdUp();
    void cmdDown();
    void cmdLeft();
    void cmdRight();
    void cmdSize(bool larger);
    void cmdRotation(int index);
    void cmdZoom(bool in);
    void optShift(int index);
    void cmdClose();

    QPushButton *button(const QString &name) const;
    QRadioButton *shiftOption(int i) const { return m_shift[i]; }

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    chart::BackgroundImageEntry *entry();
    int row() const;
    void shift(bool vertical, float sign);
    core::ParamStore &m_params;
    const core::UiTexts &m_texts;
    BackgroundTable &m_table;
    AdjustHooks m_hooks;
    std::map<QString, QPushButton *> m_buttons;
    QRadioButton *m_shift[4] = {nullptr, nullptr, nullptr, nullptr};
};

} // namespace qor::backimages
