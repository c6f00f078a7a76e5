#pragma once

#include <QColor>
#include <QWidget>

class QPainter;

// A plain view filled with a colour, with an optional border and rounded corners. Every change
// shows at once; subclasses adjust their look in layout(), which runs after each resize, when the
// view is shown and after a layout request.
class BackgroundColoredView : public QWidget
{
    Q_OBJECT
public:
    explicit BackgroundColoredView(QWidget *parent = nullptr);

    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor &color);
    double borderWidth() const { return m_borderWidth; }
    void setBorderWidth(double width);
    QColor borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor &color);
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius);
    // The opacity the whole fill and border are drawn with (0 to 1), as a layer's opacity.
    double opacity() const { return m_opacity; }
    void setOpacity(double opacity);

protected:
    virtual void layout() { }
    // The rounded fill in `fill`, then the border over it.
    void paintBackground(QPainter &painter, const QColor &fill) const;

    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QColor m_backgroundColor = Qt::white;
    double m_borderWidth = 0.0;
    QColor m_borderColor = Qt::transparent;
    double m_cornerRadius = 0.0;
    double m_opacity = 1.0;
};
