#pragma once
// The sky-survey window in the running program: its downloads go through the shared transfer
// layer on a worker while the window's events run, and the image reaches the picture window
// or the chart's background images.
#include "core/wiring/hookslot.h"
#include "core/wiring/servicecontext.h"

#include <QPointer>

namespace qor::chart {
class ChartEngine;
}
namespace qor::images {
class PictureDisplay;
}

namespace qor::surveys {

class SurveyWindow;

class SurveyService {
public:
    // What the service calls in the rest of the program.
    struct Links {
        images::PictureDisplay &pictures;
    };
    // The hooks it answers.
    struct Entries {
        core::HookSlot<void(int mode)> dss; // Images menu: 0 the window, -1 the chart's field at once
    };

    // The chart's field is the default request's.
    SurveyService(const core::ServiceContext &context, const chart::ChartEngine &engine, Links links);
    ~SurveyService();

    // 0: the window shown; -1: the chart's field requested at once.
    void ShowSurvey(int mode);
    SurveyWindow &window();
    void wire(const Entries &entries);

private:
    core::ServiceContext m_ctx;
    const chart::ChartEngine &m_engine;
    Links m_links;
    QPointer<SurveyWindow> m_window;
};

} // namespace qor::surveys
