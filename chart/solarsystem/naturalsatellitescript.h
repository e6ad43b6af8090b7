#pragma once
// The natural-satellite script's answers kept per planet, instant and frame: the bodies are
// drawn every second and each script run blocks the window, so the script runs once for a
// planet at a given instant (date text) and again only when the instant or frame changes.
#include <QString>
#include <functional>
#include <map>

namespace qor::chart {

class NaturalSatelliteScriptCache {
public:
    using Run = std::function<QString(int body, const QString &dateText, int frame)>;
    explicit NaturalSatelliteScriptCache(Run run) : m_run(std::move(run)) {}

    // frame: 1 astrometric J2000, 0 apparent of date.
    QString answer(int body, const QString &dateText, int frame)
    {
        const QString key = dateText + QLatin1Char('|') + QString::number(frame);
        auto it = m_last.find(body);
        if (it == m_last.end() || it->second.first != key)
            it = m_last.insert_or_assign(body, std::make_pair(key, m_run ? m_run(body, dateText, frame) : QString()))
                     .first;
        return it->second.second;
    }

private:
    Run m_run;
    std::map<int, std::pair<QString, QString>> m_last; // body -> (date text and frame, answer)
};

} // namespace qor::chart
