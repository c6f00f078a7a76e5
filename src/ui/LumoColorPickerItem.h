#pragma once

#include "ui/TargetAction.h"

#include <QColor>
#include <QWidget>

// One round colour swatch of the colour picker: a disc in its colour with a faint light outline,
// a dark dot in the centre while selected, and a darkening while pressed. It sends its action on
// release (wherever the pointer is then) when target and action are set.
//
// The circles are sized once, from the frame the swatch is created with; the picker only ever
// moves swatches afterwards.
class LumoColorPickerItem : public QWidget
{
    Q_OBJECT
public:
    // The shares of the swatch's size the centre dot leaves free on each side (0.28), so the dot
    // is 0.44 of the swatch across.
    static constexpr double selectionInset = 0.28;

    explicit LumoColorPickerItem(QWidget *parent = nullptr);
    LumoColorPickerItem(const QRect &frame, QWidget *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    bool selected() const { return m_selected; }
    void setSelected(bool selected);

    TargetAction &targetAction() { return m_targetAction; }
    void setTargetAction(QObject *target, TargetAction::Action action)
    {
        m_targetAction.setTargetAction(target, std::move(action));
    }

    // The circles, in the swatch's coordinates.
    QRectF mainCircleRect() const { return m_bounds; }
    QRectF outlineRect() const { return m_bounds.adjusted(0.5, 0.5, -0.5, -0.5); }
    QRectF selectionCircleRect() const;
    bool isHighlighted() const { return m_highlighted; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    void press();
    void release();
    void updateAccessibleName();

    QColor m_color = Qt::red;
    bool m_selected = false;
    bool m_highlighted = false;
    QRectF m_bounds; // the bounds at creation, which the circles keep
    TargetAction m_targetAction;
};
