#pragma once
// The sky-survey window in the running program: its downloads go through the shared transfer
// layer on a worker while the window's events run, and the image reaches the picture window
// or the chart's background images.
#include <QPointer>

namespace qor::surveys {
class SurveyWindow;
}

namespace qor::app {

class Application;
class ProgramServices;

class SurveyService {
public:
    SurveyService(Application &app, ProgramServices &services);
    ~SurveyService();

    // 0: the window shown; -1: the chart's field requested at once.
    void ShowSurvey(int mode);
    surveys::SurveyWindow &window();
    void wire();

private:
    Application &m_app;
    ProgramServices &m_services;
    QPointer<surveys::SurveyWindow> m_window;
};

} // namespace qor::app
