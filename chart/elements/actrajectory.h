#pragma once
// What the chart's and the paper's drawings of an asteroid or comet trajectory share: the
// eligibility of a record, the samples (at most 1000, two library calls each), the label
// texts and the rule that decides which samples get a date label.
#include "chart/elements/acdrawing.h"
#include "vur/acposition.h"

#include <QPointF>
#include <QString>

#include <unordered_map>
#include <vector>

namespace qor::chart {

// The name label of a record: its name up to the first NUL, else its number when 1 or more.
QString ACLabelText(const core::OrbitalElementRecord &r);

struct ACTrajectorySample {
    double JulianDay = 0.0;
    float RA = 0.0F, DE = 0.0F; // radians
    float X = 0.0F, Y = 0.0F;   // chart plane
    float Magnitude = 0.0F;
    bool Visible = false;       // inside the chart's aspects
    double SunRA = 0.0, SunDE = 0.0; // the Sun seen from the Earth at the sample (radians)
};

struct ACTrajectory {
    double Step = 0.0; // days between samples
    std::vector<ACTrajectorySample> Samples;
};

// The instants of one drawing (Earth, velocity, rotation to the date, site), each prepared
// once and shared by every trajectory sampled at that date; the theory file is checked once,
// before the first instant.
class ACInstantCache {
public:
    ACInstantCache(const ChartView &v, const ACDrawSettings &s) : m_v(v), m_s(s) {}
    const vur::ACPositionContext &at(double jd);

private:
    const ChartView &m_v;
    const ACDrawSettings &m_s;
    std::unordered_map<double, vur::ACPositionContext> m_instants;
    bool m_theoryReady = false;
};

// Samples the trajectory of a record whose ShowTrajectory is 1 (false, nothing sampled, when
// the record or its dates, steps or unit give nothing to draw). Instants come from `instants`
// when given (shared by the trajectories of one drawing), else from a cache of this call.
bool SampleACTrajectory(const core::OrbitalElementRecord &r, const ACDrawSettings &s, const ChartView &v,
                        ACTrajectory &out, ACInstantCache *instants = nullptr);

// Which visible samples get a date label: every Solsys_traj_date_steps-th one (and the last
// one) when that is not 0, else those far enough from the previous label.
class ACDateLabelRule {
public:
    ACDateLabelRule(std::int16_t dateSteps, double step, double to, float dateWidth, float dateHeight)
        : m_steps(dateSteps), m_step(step), m_to(to), m_width(dateWidth), m_height(dateHeight)
    {
    }
    // Called once per visible sample, in order.
    bool take(QPointF at, double julianDay);

private:
    std::int16_t m_steps;
    double m_step, m_to;
    float m_width, m_height;
    int m_counter = -1;
    bool m_have = false;
    QPointF m_last;
};

// The date of a sample as the chart writes it, and its time ("" at midnight exactly).
void ACDateTexts(double julianDay, std::int16_t dateFormat, QString &date, QString &time);

} // namespace qor::chart
