#pragma once

#include <QColor>
#include <QWidget>

// The small dot the status item shows while auto-tracking holds blacklisted matches: a filled
// circle of `color` as high as the view.
class BlacklistedMatchesIndicator : public QWidget
{
    Q_OBJECT
public:
    explicit BlacklistedMatchesIndicator(QWidget *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    double alphaValue() const { return m_alpha; }
    void setAlphaValue(double alpha);

    // Paints the dot into `area` of another painter (the tray icon).
    void drawDot(QPainter &painter, const QRectF &area) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color = Qt::white;
    double m_alpha = 1.0;
};
