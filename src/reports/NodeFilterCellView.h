#pragma once

#include "platform/ObservationToken.h"
#include "ui/ElidingLabel.h"

#include <QColor>
#include <QWidget>

class LumoColoredCheckbox;
class Node;
class NodeFilterCellView;
class QLabel;

// Told when the user clicks a row's check box.
class NodeFilterCellViewDelegate
{
public:
    virtual ~NodeFilterCellViewDelegate() = default;
    // `activated`: the box is on or mixed after the click; `exclusively`: Ctrl was held.
    virtual void nodeFilterCellChanged(NodeFilterCellView &cell, bool activated, bool exclusively)
            = 0;
};

// One node of the reports' task filter: a check box in the node's colour (outlined for an
// archived node, grey while the row is inactive) with three states, the node's name and its
// total for the period at the right (a duration, or an amount). An inactive row (no time in the
// period and not running) is dimmed to 0.3; so are the texts of a row whose box is off.
class NodeFilterCellView : public QWidget
{
    Q_OBJECT
public:
    static inline const QString identifier = QStringLiteral("NodeFilterCellView");

    explicit NodeFilterCellView(QWidget *parent = nullptr);
    ~NodeFilterCellView() override;

    NodeFilterCellViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(NodeFilterCellViewDelegate *delegate) { m_delegate = delegate; }

    Node *node() const { return m_node; }
    // The node shown; follows its colour from then on.
    void setNode(Node *node);
    QColor nodeColor() const;

    QString duration() const { return m_duration; }
    void setDuration(const QString &text);
    double durationValue() const { return m_durationValue; }
    void setDurationValue(double seconds) { m_durationValue = seconds; }
    // 1 on, 0 off, -1 mixed.
    int checkboxState() const { return m_checkboxState; }
    void setCheckboxState(int state);
    bool isActive() const { return m_isEnabled; }
    void setActive(bool enabled) { m_isEnabled = enabled; }

    void updateAppearance();
    void updateCheckboxColor();

    LumoColoredCheckbox *checkbox() const { return _checkbox; }
    QLabel *nameLabel() const { return m_nameLabel; }
    QLabel *durationLabel() const { return _durationLabel; }
    // The opacity of the name and duration labels.
    double labelsAlpha() const { return m_labelsAlpha; }
    double checkboxAlpha() const { return m_checkboxAlpha; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void checkboxClicked();
    void applyLabelsAlpha();
    void updateName();

    NodeFilterCellViewDelegate *m_delegate = nullptr;
    Node *m_node = nullptr;
    QString m_duration;
    double m_durationValue = 0.0;
    int m_checkboxState = 1;
    bool m_isEnabled = false;
    double m_labelsAlpha = 1.0;
    double m_checkboxAlpha = 1.0;
    Qt::KeyboardModifiers m_clickModifiers;
    LumoColoredCheckbox *_checkbox = nullptr;
    ElidingLabel *m_nameLabel = nullptr;
    QLabel *_durationLabel = nullptr;
    platform::ObservationToken m_colorObservation;
    platform::ObservationToken m_nameObservation;
};
