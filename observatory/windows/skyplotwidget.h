#pragma once
// The console's altitude-azimuth diagram: three altitude circles, the meridian and the prime
// vertical, the four cardinal points and the mount's dot, drawn by us at the scale of the
// diagram's twips (3,120 × 1,860 around the zenith at 1,560, 930).
#include "observatory/link/consolepictures.h"

#include <QWidget>

namespace qor::observatory {

class SkyPlotWidget : public QWidget {
    Q_OBJECT
public:
    explicit SkyPlotWidget(QWidget *parent = nullptr);
    void setDot(const SkyPlotDot &dot);
    const SkyPlotDot &dot() const { return m_dot; }
    QSize sizeHint() const override { return {150, 150}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    SkyPlotDot m_dot;
};

} // namespace qor::observatory
