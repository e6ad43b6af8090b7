#pragma once
// The small windows other subsystems borrow: the plain text window fmTextInformation (and
// the distance text shown in it), the month-calendar control stCalendar, the modal date
// and time dialog fmDateTime, and the field dialog fmField.
#include "chart/view/chartview.h"
#include "core/chartinstant.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "info/datetimeexchange.h"
#include "info/fieldsnapshot.h"
#include "info/monthcalendar.h"
#include "info/windows/infowindow.h"

#include <QDialog>
#include <QWidget>

#include <array>
#include <functional>

class QPlainTextEdit;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace qor::info {

class TextInformationWindow : public QWidget {
    Q_OBJECT
public:
    TextInformationWindow(core::ParamStore &settings, QWidget *parent = nullptr);
    // Empties the text, sets the caption and the lines (joined by CR LF), shows modeless.
    void showText(const QString &caption, const QStringList &lines);
    QString text() const;
    void ok();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    core::ParamStore &m_settings;
    QPlainTextEdit *m_text = nullptr;
};

// The lines of vur.adi as ShowDistanceInformation shows them: leading empty lines
// dropped; false (nothing shown) when the file is missing, cannot be opened or is far
// larger than the computation writes it (1 MiB).
bool ReadDistanceInformation(const QString &path, QStringList &lines);
// ShowDistanceInformation: reads WorkFolder/vur.adi into the text window (caption UI text 6909).
void ShowDistanceInformation(const QString &workFolder, TextInformationWindow &window, const core::UiTexts &texts);

// stCalendar: draws a MonthCalendar; 15 twips a pixel.
class CalendarWidget : public QWidget {
    Q_OBJECT
public:
    explicit CalendarWidget(QWidget *parent = nullptr);
    MonthCalendar &model() { return m_model; }
    // Properties saved by name with their defaults.
    void saveProperties(std::function<void(const QString &, int)> write) const;
    void loadProperties(const std::function<int(const QString &, int)> &read);
    // Set to true by a DayClicked handler to cancel the click.
    std::function<bool(int button, Qt::KeyboardModifiers shift, int day)> dayClicked;

signals:
    void SelChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    MonthCalendar m_model;
    int m_viewHeaderCell = 2, m_viewDayCell = 0, m_viewSelCell = 1, m_viewEmptyCell = 3;
    std::array<QColor, 4> m_markColours;
};

// fmDateTime: the modal date and time dialog over DateTimeExchange.
class DateTimeDialog : public QDialog {
    Q_OBJECT
public:
    DateTimeDialog(const core::ParamStore &settings, const core::UiTexts &texts, const core::Clock &clock,
                   double siteZone, const char *theoryPath, QWidget *parent = nullptr);
    // Shows the dialog modally for the exchange and writes the answer into it.
    void run(DateTimeExchange &exchange);
    // The steps without the modal loop (tests): open, OK, cancel.
    void open(DateTimeExchange &exchange);
    void accept() override;
    void reject() override;
    CalendarWidget *calendar() const { return m_calendar; }
    QComboBox *timeList(int i) const { return m_time[std::size_t(i)]; }

private:
    void showDate(const DateTimeShown &s, bool withTime);

    const core::ParamStore &m_settings;
    const core::UiTexts &m_texts;
    const core::Clock &m_clock;
    double m_siteZone;
    DateTimeExchange *m_exchange = nullptr;
    CalendarWidget *m_calendar = nullptr;
    QComboBox *m_month = nullptr;
    QComboBox *m_year = nullptr;
    std::array<QComboBox *, 3> m_time{};
    QWidget *m_timeFrame = nullptr;
    int m_firstYear = 1900;
};

// Opens the modal date dialog (what the sixteen calendar images of other windows call).
bool EditDateTime(DateTimeExchange &exchange, const core::ParamStore &settings, const core::UiTexts &texts,
                  const core::Clock &clock, double siteZone, const char *theoryPath, QWidget *parent);

// fmField: centre and field of the chart, with AppliedFieldSnapshot.
struct FieldWindowHooks {
    // ValidateView and, on success, RefreshChart(0, -1); false when refused.
    std::function<bool()> applyView;
    std::function<chart::FieldWindowContent()> fill;
    MainCommandKeys keys;
};

class FieldWindow : public QWidget {
    Q_OBJECT
public:
    FieldWindow(core::ParamStore &settings, const core::UiTexts &texts, QWidget *parent = nullptr);
    // ShowFieldWindow: snapshot, show, fill.
    void showField();
    void fill();
    // The chart was computed for another centre or field while the window is shown: the boxes
    // show it, and Close comes back to it (it is the view the chart shows).
    void followView();
    void apply();
    void closeField();
    // At exit: the place as on Close and the window marked to open again at the next start
    // (Field_displayed_at_launch 1); the settings are not restored; the window hides.
    void unloadWindow();
    const FieldValues &snapshot() const { return m_snapshot; }
    QLineEdit *fieldBox(const char *name) const;
    FieldWindowHooks hooks;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    // The close box closes it as its Close button does (its place stored).
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    core::ParamStore &m_settings;
    const core::UiTexts &m_texts;
    FieldValues m_snapshot{};
    // The view the boxes were last filled with.
    FieldValues m_shown{};
    bool m_shownSquare = true;
};

} // namespace qor::info
