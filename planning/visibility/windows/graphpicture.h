#pragma once
// A graph's picture box: shows the image the last drawing left (repaints never compute) and
// reports the mouse in twips from its top-left corner; children may carry tool tips (hot
// zones) laid over the picture.
#include <QImage>
#include <QWidget>
#include <functional>

namespace qor::planning {

class GraphPicture : public QWidget {
    Q_OBJECT
public:
    GraphPicture(int widthTwips, int heightTwips, QWidget *parent = nullptr);

    QImage &image() { return m_image; }
    const QImage &image() const { return m_image; }
    // Sets the size in twips; the image is reallocated (black).
    void setSizeTwips(int widthTwips, int heightTwips);

    std::function<void(float xTwips, float yTwips)> doubleClicked;
    std::function<void(float xTwips, float yTwips)> mouseReleased;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QImage m_image;
};

} // namespace qor::planning
