#pragma once
// fmSunRiseSet: the nine Sun times of one date at the site (morning twilights, rise, transit,
// set, evening twilights) in UT or legal time. The shown date lives in the settings
// Sunriseset_day, _month and _year, so the window reopens on the last date shown.
#include "planning/visibility/suntimes.h"

#include <QDate>
#include <QWidget>
#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace qor::core {
class ParamStore;
class UiTexts;
} // namespace qor::core

namespace qor::planning {

struct SunRiseSetHooks {
    // ComputeSunTimes for the site of the chart.
    std::function<SunTimes(const vur::DateRecord &date, std::int16_t localTime)> computeSunTimes;
    // The chart instant's UT date; the PC clock's date.
    std::function<vur::DateRecord()> chartDate;
    std::function<QDate()> today;
    // The date dialog, date only, opened on `date`; false when cancelled.
    std::function<bool(vur::DateRecord &date)> chooseDate;
};

// The picture of the nine Sun positions with French labels, 700 x 250 pixels.
QImage NineSunsPicture(const core::UiTexts &texts);

class SunRiseSetWindow : public QWidget {
    Q_OBJECT
public:
    SunRiseSetWindow(core::ParamStore &params, const core::UiTexts &texts, SunRiseSetHooks hooks,
                     QWidget *parent = nullptr);

    // Rebuilds the date label and the nine times from the settings.
    void RefreshSunTimes();
    // The text of time label i (0 morning astronomical twilight .. 8 evening one).
    QString timeText(int i) const;
    QString dateText() const;

    void cmdIncrDecr_Click(int index); // 0 previous day, 1 next day
    void cmdSunRiseSetMapDate_Click();
    void cmdSunRiseSetNow_Click();
    void imgSunRiseSetDate_Click();
    void cmdSunRiseSetClose_Click();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void activate();
    void setShownDate(int day, int month, int year);
    vur::DateRecord shownDate() const;

    core::ParamStore &m_params;
    const core::UiTexts &m_texts;
    SunRiseSetHooks m_hooks;
    QLabel *m_times[9] = {};
    QLabel *m_date = nullptr;
    QCheckBox *m_localTime = nullptr;
    QPushButton *m_close = nullptr, *m_now = nullptr, *m_mapDate = nullptr, *m_calendar = nullptr;
    bool m_activating = false;
};

} // namespace qor::planning
