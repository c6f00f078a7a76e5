#pragma once

#include "engine/tasks/NodeEditValues.h"
#include "platform/Clock.h"
#include "tasks/NodeEditViewContoller.h"
#include "ui/AnimatedValues.h"

class QGraphicsOpacityEffect;
class QPlainTextEdit;
class Task;

// The values of the task editor: those of every node and the task's notes.
class TaskEditValues : public NodeEditValues
{
    Q_OBJECT
    Q_PROPERTY(QString notes READ notes WRITE setNotes)
public:
    explicit TaskEditValues(const Node &node) : NodeEditValues(node) { }

    QString notes() const { return m_notes; }
    void setNotes(const QString &notes) { m_notes = notes; }

private:
    QString m_notes;
};

// The popover form of a task: the node editor's fields and the task's notes. A task inside a
// folder takes its folder's colour, so its colour row is hidden; moving the task into or out of
// a folder in the popup fades the row and slides the notes, one after the other (0.1 s each). A
// task linked to a Jira issue keeps its name, folder, notes and colour.
class TaskEditViewController : public NodeEditViewContoller
{
    Q_OBJECT
public:
    static constexpr double notesTopCollapsed = 10.0;
    static constexpr double notesTopExpanded = 64.0;
    static constexpr double sectionAnimationDuration = 0.1;

    TaskEditViewController(Task *task, Popover *popover, QWidget *parent = nullptr);

    Task *task() const;
    TaskEditValues *taskValues();
    QPlainTextEdit *notesField() const { return m_notesField; }
    LayoutConstraint &notesTop() { return m_notesTop; }
    // The colour row's opacities as drawn now: the picker's and the label's.
    double colorPickerAlpha() const { return m_alphas.value(0); }
    double colorLabelAlpha() const { return m_alphas.value(1); }

    void updateBilling(bool animated) override;
    QVariantMap changedValues() override;
    virtual void updateColorSection(bool isTopLevel, bool animated);

protected:
    void makeValuesObject() override;
    void viewDidLoad() override;
    int layoutMiddleSection(int top) override;

private:
    void applyAlphas();
    void setAlphas(double alpha, bool animated);
    void setNotesTop(double constant, bool animated);

    QPlainTextEdit *m_notesField;
    LayoutConstraint m_notesTop{notesTopExpanded};
    AnimatedValues m_alphas{2, [this] { applyAlphas(); }};
    QGraphicsOpacityEffect *m_pickerOpacity;
    QGraphicsOpacityEffect *m_labelOpacity;
    // The second step of a running change of the colour row.
    platform::Timer m_secondStep;
};
