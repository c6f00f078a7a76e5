#pragma once

#include "platform/Date.h"
#include "ui/TargetAction.h"

#include <QColor>
#include <QPainterPath>
#include <QWidget>

#include <vector>

class QLabel;

// One cell of the month grid: the month's short name and under it a miniature calendar of the
// month, one small dot per day in week rows that start on the locale's first weekday. It looks
// normal, pressed or selected (selected wins), and sends its action when the mouse button is
// released on it, wherever the pointer is then.
//
// The grid owns the selection: it sets `selected` and then calls setNeedsLayout(), as a change
// of `selected` or `pressed` shows only at the next layout pass. Title and dots are placed once,
// from the size the cell is created with (tall enough for six rows of dots: the sixth lies 95 to
// 99 px below the top edge).
class LumoMonthyPickerItemView : public QWidget
{
    Q_OBJECT
public:
    static constexpr double padding = 8.0;
    static constexpr double dotSize = 4.0;
    static constexpr double dotSpacing = 12.0;

    // The grid's way: a cell for the month of `date` with the frame `frame`.
    LumoMonthyPickerItemView(platform::Date date, const QRect &frame, QWidget *parent = nullptr);
    // A cell made by a window's layout: the month of the current date.
    explicit LumoMonthyPickerItemView(QWidget *parent = nullptr);

    platform::Date dateValue() const { return m_dateValue; }
    bool selected() const { return m_selected; }
    void setSelected(bool selected) { m_selected = selected; }
    bool pressed() const { return m_pressed; }
    void setPressed(bool pressed) { m_pressed = pressed; }
    double dayPointSize() const { return m_dayPointSize; }
    // Kept with the cell; the dots stay 4 × 4 whatever it holds.
    void setDayPointSize(double size) { m_dayPointSize = size; }

    // Drawn at half opacity when false. The mouse handling does not look at it: the grid
    // decides what a click on a disabled month means.
    bool isControlEnabled() const { return m_controlEnabled; }
    void setControlEnabled(bool enabled);

    TargetAction &targetAction() { return m_targetAction; }
    void setTargetAction(QObject *target, TargetAction::Action action)
    {
        m_targetAction.setTargetAction(target, std::move(action));
    }

    QLabel *titleLabel();
    // The dots, in the cell's coordinates, one per day of the month in calendar order.
    const std::vector<QRectF> &dotRects() const { return m_dotRects; }
    QPainterPath pointsPath() const { return m_pointsPath; }

    // The look as the last layout pass left it.
    QColor layerBackgroundColor() const { return m_backgroundColor; }
    QColor pointsFillColor() const { return m_pointsColor; }
    QColor titleTextColor() const { return m_titleColor; }
    double alphaValue() const { return m_alpha; }

    // Asks for a layout pass, which brings the look in line with `selected` and `pressed`.
    void setNeedsLayout();
    void layoutIfNeeded();

protected:
    virtual void setup();
    virtual void layoutTitle();
    virtual void layoutPoints();
    virtual void updateColors();

    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    platform::Date m_dateValue;
    bool m_selected = false;
    bool m_pressed = false;
    double m_dayPointSize = 4.0;
    bool m_controlEnabled = true;
    bool m_needsLayout = true;
    QLabel *m_titleLabel = nullptr;
    QPainterPath m_pointsPath;
    std::vector<QRectF> m_dotRects;
    QColor m_backgroundColor = Qt::transparent;
    QColor m_pointsColor;
    QColor m_titleColor;
    double m_alpha = 1.0;
    TargetAction m_targetAction;
};
