#pragma once

#include <QColor>
#include <QPointF>
#include <QWidget>

// A background that runs from startColor to endColor along the line from startPoint to
// endPoint, given in unit coordinates of the view with y pointing up: the default (0, 1) to
// (0, 0) runs from the top edge to the bottom edge. Like a gradient layer's colours, new values
// show after the next layout pass (a resize, being shown, a layout request), not at once.
class GradientView : public QWidget
{
    Q_OBJECT
    // Set by name, as interface descriptions do.
    Q_PROPERTY(QColor startColor READ startColor WRITE setStartColor)
    Q_PROPERTY(QColor endColor READ endColor WRITE setEndColor)
    Q_PROPERTY(QPointF startPoint READ startPoint WRITE setStartPoint)
    Q_PROPERTY(QPointF endPoint READ endPoint WRITE setEndPoint)
public:
    explicit GradientView(QWidget *parent = nullptr);

    QColor startColor() const { return m_startColor; }
    void setStartColor(const QColor &color) { m_startColor = color; }
    QColor endColor() const { return m_endColor; }
    void setEndColor(const QColor &color) { m_endColor = color; }
    QPointF startPoint() const { return m_startPoint; }
    void setStartPoint(QPointF point) { m_startPoint = point; }
    QPointF endPoint() const { return m_endPoint; }
    void setEndPoint(QPointF point) { m_endPoint = point; }

    // Asks for a layout pass, after which the current values show.
    void setNeedsLayout();

protected:
    // Hands the current values to the drawing.
    virtual void layout();

    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QColor m_startColor = Qt::transparent;
    QColor m_endColor = Qt::transparent;
    QPointF m_startPoint{0.0, 1.0};
    QPointF m_endPoint{0.0, 0.0};

    // What the drawing uses: the values of the last layout pass.
    QColor m_layerStartColor = Qt::transparent;
    QColor m_layerEndColor = Qt::transparent;
    QPointF m_layerStartPoint{0.0, 1.0};
    QPointF m_layerEndPoint{0.0, 0.0};
};
