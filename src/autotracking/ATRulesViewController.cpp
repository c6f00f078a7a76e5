#include "autotracking/ATRulesViewController.h"

#include "model/Task.h"
#include "platform/Observation.h"
#include "platform/store/Context.h"
#include "ui/ElidingLabel.h"

void ATRulesViewController::viewDidLoad()
{
    DraggableRulesViewController::viewDidLoad();
    // The title follows a rename made elsewhere while the window is open (the task list's): it
    // is made in the main context, of which this editor's draft keeps the copy it took.
    if (Task *edited = task(); edited && moc().parent()) {
        if (auto *shown = static_cast<Task *>(moc().parent()->existingObject(edited->objectID())))
            m_nameObservation = platform::observe(
                    *shown, "name", [this, shown](const auto &) { showTitle(shown->name()); });
    }
    showTitle(task() ? task()->name() : QString());
}

void ATRulesViewController::showTitle(const QString &taskName)
{
    m_title = tr("Auto-tracking Rules for “%1”").arg(taskName);
    setWindowTitle(m_title);
    // The name isolated in the sentence: an Arabic or Hebrew one keeps its direction, and the
    // "…" that cuts it stands at its end, beside the opening quote.
    _titleLabel->setText(tr("Auto-tracking Rules for “%1”").arg(ElidingLabel::isolated(taskName)));
    // The window's title is this view's while it is the one shown.
    if (QWidget *shownIn = window(); shownIn != this && isVisible())
        shownIn->setWindowTitle(m_title);
}
