#pragma once
// The natural-satellite script's answers kept per planet and instant: the bodies are drawn
// every second and each script run blocks the window, so the script runs once for a
// planet at a given instant (date text) and again only when the instant changes.
#include <QString>
#include <functional>
#include <map>

namespace qor::chart {

class NaturalSatelliteScriptCache {
public:
    using Run = std::function<QString(int body, const QString &dateText)>;
    explicit NaturalSatelliteScriptCache(Run run) : m_run(std::move(run)) {}

    QString answer(int body, const QString &dateText)
    {
        auto it = m_last.find(body);
        if (it == m_last.end() || it->second.first != dateText)
            it = m_last.insert_or_assign(body, std::make_pair(dateText, m_run ? m_run(body, dateText) : QString()))
                     .first;
        return it->second.second;
    }

private:
    Run m_run;
    std::map<int, std::pair<QString, QString>> m_last; // body -> (date text, answer)
};

} // namespace qor::chart
