/*
 * Adds notes and a collapsible colour row to the node editor's form. Typed notes go into the
 * values object, and changedValues() compares them with the task's own. updateBilling() passes on
 * whether the task has a parent folder, and updateColorSection() then drives two quantities: the
 * row's opacities and the notes' top offset, which feeds the form's layout. One timer sequences
 * the animated steps, so each change stops it before starting its own.
 */
#include "tasks/TaskEditViewController.h"

#include "model/Folder.h"
#include "model/Task.h"
#include "ui/AnimationContext.h"
#include "ui/LumoColorPicker.h"
#include "ui/Palette.h"

#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <cmath>

namespace {
constexpr int taskEditMargin = 16;
constexpr int taskNotesHeight = 54;
constexpr MediaTimingFunction easeOut{0.0, 0.0, 0.58, 1.0};
} // namespace

TaskEditViewController::TaskEditViewController(Task *task, Popover *popover, QWidget *parent)
    : NodeEditViewContoller(task->objectID(), QStringLiteral("Task"), popover, parent),
      m_notesField(new QPlainTextEdit(this)),
      m_pickerOpacity(new QGraphicsOpacityEffect(colorPicker())),
      m_labelOpacity(new QGraphicsOpacityEffect(colorLabel()))
{
    titleLabel()->setText(tr("Edit task"));
    m_notesField->setPlaceholderText(tr("Notes"));
    m_notesField->setTabChangesFocus(true);
    colorPicker()->setGraphicsEffect(m_pickerOpacity);
    colorLabel()->setGraphicsEffect(m_labelOpacity);
    m_alphas.setTargets({1.0, 1.0}, false);
    m_notesTop.setOnChange([this] { layoutForm(); });
    connect(m_notesField, &QPlainTextEdit::textChanged, this,
            [this] { taskValues()->setNotes(m_notesField->toPlainText()); });
}

Task *TaskEditViewController::task() const
{
    return static_cast<Task *>(node());
}

TaskEditValues *TaskEditViewController::taskValues()
{
    // The cast holds because makeValuesObject() stores a TaskEditValues.
    return static_cast<TaskEditValues *>(valuesObject());
}

void TaskEditViewController::makeValuesObject()
{
    auto values = std::make_unique<TaskEditValues>(*task());
    // The constructor hands the node to the base only; without this line the notes would start
    // empty and changedValues() would report them as cleared.
    values->setNotes(task()->notes());
    setValuesObject(std::move(values));
}

void TaskEditViewController::viewDidLoad()
{
    {
        // Filling the field would otherwise fire textChanged and write the text back through
        // toPlainText(), which can alter characters such as non-breaking spaces and make untouched
        // notes look edited.
        const QSignalBlocker quiet(m_notesField);
        m_notesField->setPlainText(taskValues()->notes());
    }
    NodeEditViewContoller::viewDidLoad();
    if (!task()->issueId().isEmpty()) {
        nameField()->setEnabled(false);
        QPalette palette = nameField()->palette();
        // Keeps the disabled name in the normal label colour instead of the greyed one.
        palette.setColor(QPalette::Disabled, QPalette::Text, Palette::labelColor());
        nameField()->setPalette(palette);
        folderPopup()->setEnabled(false);
        m_notesField->setEnabled(false);
        // Dimmed on top of whatever the colour row shows.
        m_pickerOpacity->setOpacity(0.4 * colorPickerAlpha());
    }
    m_notesField->setReadOnly(false);
}

void TaskEditViewController::applyAlphas()
{
    // The dimming of a linked task multiplies the fade rather than replacing it: halfway through,
    // the picker is drawn at 0.4 * 0.5 = 0.2 and the label at 0.5.
    const double dim = task() && !task()->issueId().isEmpty() ? 0.4 : 1.0;
    m_pickerOpacity->setOpacity(dim * m_alphas.value(0));
    m_labelOpacity->setOpacity(m_alphas.value(1));
}

void TaskEditViewController::setAlphas(double alpha, bool animated)
{
    m_alphas.setTargets({alpha, alpha}, animated, sectionAnimationDuration, easeOut);
}

void TaskEditViewController::setNotesTop(double constant, bool animated)
{
    if (!animated) {
        m_notesTop.setConstant(constant);
        return;
    }
    AnimationContext::runAnimationGroup([&](AnimationContext &context) {
        context.duration = sectionAnimationDuration;
        context.timingFunction = easeOut;
        m_notesTop.animateConstant(constant);
    });
}

void TaskEditViewController::updateBilling(bool animated)
{
    NodeEditViewContoller::updateBilling(animated);
    updateColorSection(!taskValues()->parentFolder(), animated);
}

void TaskEditViewController::updateColorSection(bool isTopLevel, bool animated)
{
    // Drops the pending step of an earlier change; otherwise a task moved into a folder and
    // quickly out again could still have its picker hidden by the old sequence.
    m_secondStep.stop();
    if (!animated) {
        if (isTopLevel) {
            colorPicker()->setHidden(false);
            setAlphas(1.0, false);
            setNotesTop(notesTopExpanded, false);
        } else {
            setAlphas(0.0, false);
            setNotesTop(notesTopCollapsed, false);
            colorPicker()->setHidden(true);
        }
        return;
    }
    if (isTopLevel) {
        // The notes make room first, then the colour row fades in.
        setNotesTop(notesTopExpanded, true);
        m_secondStep.start(sectionAnimationDuration, false, [this] {
            colorPicker()->setHidden(false);
            setAlphas(1.0, true);
        });
    } else {
        // The colour row fades out first, then the notes move up.
        setAlphas(0.0, true);
        m_secondStep.start(sectionAnimationDuration, false, [this] {
            setNotesTop(notesTopCollapsed, true);
            // Reuses the same timer, so the stop above also cancels this last step. The picker is
            // hidden about 0.2 s after the start, once fade and slide have had their time.
            m_secondStep.start(sectionAnimationDuration, false,
                               [this] { colorPicker()->setHidden(true); });
        });
    }
}

QVariantMap TaskEditViewController::changedValues()
{
    QVariantMap result = NodeEditViewContoller::changedValues();
    // "Discard changes" in the rate question drops every change, the notes' too.
    if (billingChangeDiscarded())
        return result;
    if (taskValues()->notes() != task()->notes())
        result.insert(QStringLiteral("notes"), taskValues()->notes());
    return result;
}

int TaskEditViewController::layoutMiddleSection(int top)
{
    placeColorRow(top);
    // With top = 100 the expanded offset of 64 puts the notes at 164 and returns 164 + 54 + 14 =
    // 232; collapsed, 110 and 178. Rounding gives whole pixels while the offset slides.
    const int notesY = top + int(std::lround(m_notesTop.constant()));
    m_notesField->setGeometry(taskEditMargin, notesY, formWidth - 2 * taskEditMargin, taskNotesHeight);
    return notesY + taskNotesHeight + 14;
}
