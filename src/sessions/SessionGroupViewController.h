#pragma once

#include "model/SessionGroup.h"
#include "ui/ElidingLabel.h"

#include <QWidget>

#include <memory>

class QLabel;
class TransientPopover;

// The content of the chart's segment popover: one task's part of a bar, with the task's name,
// its folder upper-cased (when it has one), and the duration followed by " · " and the amount
// when the part earned money. It sizes its popover: at least 50 points of text width plus 16,
// the names no wider than maximumNameWidth (a longer one ends in "…"), 72 points high with a
// folder line, 50 without.
class SessionGroupViewController : public QWidget
{
    Q_OBJECT
public:
    SessionGroupViewController(std::shared_ptr<SessionGroup> sessionGroup,
                               TransientPopover *popover, QWidget *parent = nullptr);

    const std::shared_ptr<SessionGroup> &sessionGroup() const { return m_sessionGroup; }
    // The size the popover's content gets.
    QSize contentSize() const { return m_contentSize; }

    // The names take at most this width, ending in "…" beyond it.
    static constexpr int maximumNameWidth = 300;

    ElidingLabel *_taskName() const { return m_taskName; }
    ElidingLabel *_parentName() const { return m_parentName; }
    QLabel *_durationLabel() const { return m_durationLabel; }

private:
    std::shared_ptr<SessionGroup> m_sessionGroup;
    TransientPopover *m_popover = nullptr;
    ElidingLabel *m_taskName = nullptr;
    ElidingLabel *m_parentName = nullptr;
    QLabel *m_durationLabel = nullptr;
    QSize m_contentSize;
};
