#pragma once

#include "ui/TargetAction.h"

#include <QAbstractButton>
#include <QColor>
#include <QImage>

#include <map>
#include <optional>

// The small check box of the reports' task filter: a 14 px box filled with the node's colour
// (darker while pressed) or, for archived nodes, outlined in grey, with a check mark or a dash
// in a dark mark colour. It draws itself in its lower left corner and shows no title (the title
// only names it for assistive technology).
//
// A click turns off and mixed into on, on into off, and then sends the action (target and action
// both set) and clicked().
class LumoColoredCheckbox : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr double boxSize = 14.0;

    explicit LumoColoredCheckbox(QWidget *parent = nullptr);

    std::optional<QColor> color() const { return m_color; }
    void setColor(std::optional<QColor> color);
    bool isOutlined() const { return m_isOutlined; }
    void setOutlined(bool outlined);

    Qt::CheckState checkState() const { return m_checkState; }
    void setCheckState(Qt::CheckState state);

    // The mark for each state (none for off): `states` normally, `alternateStates` while
    // pressed. Both are empty until awakeFromNib(), and nothing but the box is drawn without
    // them.
    using StateImages = std::map<Qt::CheckState, QImage>;
    const StateImages &states() const { return m_states; }
    void setStates(StateImages images);
    const StateImages &alternateStates() const { return m_alternateStates; }
    void setAlternateStates(StateImages images);

    // Gives both maps their marks: the check mark for on, the dash for mixed.
    void awakeFromNib();

    // The marks as white silhouettes, tinted when drawn.
    static QImage checkboxOnImage();
    static QImage checkboxMixedImage();

    TargetAction &targetAction() { return m_targetAction; }
    void setTargetAction(QObject *target, TargetAction::Action action)
    {
        m_targetAction.setTargetAction(target, std::move(action));
    }

    // The box, in widget coordinates.
    QRectF boxRect() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void nextCheckState() override;
    void checkStateSet() override;

private:
    std::optional<QColor> m_color;
    bool m_isOutlined = false;
    Qt::CheckState m_checkState = Qt::Unchecked;
    StateImages m_states;
    StateImages m_alternateStates;
    TargetAction m_targetAction;
};
