#pragma once
// The sky-survey window: server, survey, format, field centre and size, equinox and where the
// image goes; the request is kept in the ODSS_ settings, sent and followed by SurveyDownload.
#include "surveys/survey.h"

#include <QWidget>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qor::core {
class UiTexts;
}

namespace qor::surveys {

struct SurveyWindowHooks {
    SurveyHooks download;
    // The chart's field (radians): width and height.
    std::function<std::pair<float, float>()> chartField;
};

class SurveyWindow : public QWidget {
    Q_OBJECT
public:
    SurveyWindow(core::ParamStore &params, core::Messages &messages, const core::UiTexts &texts, QString workFolder,
                 SurveyWindowHooks hooks, QWidget *parent = nullptr);
    ~SurveyWindow() override;

    void SaveSurveyDialog();
    void cmdODSSSet();
    void cmdODSSSend();
    void cmdStopTransfer();
    void cmdExit();
    // The field-image command: the chart's field requested at once, the window hidden after.
    void RequestCurrentField();
    void activate();

    QLineEdit *box(int i) const { return m_boxes[i]; } // RA h m s, DE d m s, X m s, Y m s
    QComboBox *surveyList() const { return m_survey; }
    QComboBox *formatList() const { return m_format; }
    QRadioButton *serverOption(int i) const { return m_server[i]; }
    QRadioButton *imageBackOption(int i) const { return m_imageBack[i]; }
    QRadioButton *equinoxOption(int i) const { return m_coosys[i]; }
    QCheckBox *autoUpdate() const { return m_auto; }
    QPushButton *button(const QString &name) const;
    QLineEdit *legend() const { return m_legend; }
    SurveyDownload &download() { return *m_download; }

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // The close box closes it as its Close button does (its place stored).
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillSurveyList(int server);
    void setAutoUpdate(bool on);
    core::ParamStore &m_params;
    core::Messages &m_messages;
    const core::UiTexts &m_texts;
    SurveyWindowHooks m_hooks;
    std::unique_ptr<SurveyDownload> m_download;
    QLineEdit *m_boxes[10] = {};
    QComboBox *m_survey = nullptr, *m_format = nullptr;
    QRadioButton *m_server[2] = {}, *m_imageBack[2] = {}, *m_coosys[2] = {};
    QCheckBox *m_auto = nullptr;
    QLineEdit *m_legend = nullptr;
    std::map<QString, QPushButton *> m_buttons;
    bool m_filling = false;
    bool m_activating = false;
    int m_shownServer = -1;
};

} // namespace qor::surveys
