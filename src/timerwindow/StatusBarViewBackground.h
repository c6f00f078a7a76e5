#pragma once

#include <QWidget>

// The rounded pill behind the status item's durations: filled in the light look, outlined in the
// dark one, white on the highlight colour while the timer window is open.
class StatusBarViewBackground : public QWidget
{
    Q_OBJECT
public:
    explicit StatusBarViewBackground(QWidget *parent = nullptr);

    bool isHighlighted() const { return _isHighlighted; }
    void setHighlighted(bool highlighted);
    bool darkMode() const { return _darkMode; }
    void setDarkMode(bool dark);

    // The pill's outline in this view's coordinates.
    QRectF pillRect() const;

    double _paddingVert = 3.0;
    double _paddingHoriz = 5.0;
    double _cornerRadius = 2.0;
    double _strokeWidth = 1.0;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool _isHighlighted = false;
    bool _darkMode = false;
};
