/*
 * Runs the popover form that creates or edits one session. The static present functions build a
 * popover and an editor, buildForm creates the fields and wires them, and viewDidLoad fills them.
 * From then on the fields write into a SessionEditValues object, whose change signal refreshes the
 * duration, the Create button and any message on show. The session itself is touched in
 * applyValues, which copies over what differs from the draft. save wraps the inherited save and
 * moves the running markers between tasks once it has succeeded.
 */
#include "sessions/SessionEditViewController.h"

#include "engine/sessions/SessionEditValues.h"
#include "model/CurrentSessionSource.h"
#include "model/DataProvider.h"
#include "model/Folder.h"
#include "model/Session.h"
#include "model/Task.h"
#include "model/TimeInterval.h"
#include "platform/store/Context.h"
#include "ui/ElidingLabel.h"
#include "ui/Fonts.h"
#include "ui/LumoDatePicker.h"
#include "ui/NameComboBox.h"
#include "ui/Palette.h"
#include "ui/Popover.h"
#include "ui/SmallFolderIcon.h"
#include "ui/WindowShake.h"

#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

using platform::Date;

namespace {

// The form is placed by hand: these sizes feed layoutForm, and the icon sizes feed rowIcon and the
// popup's icon size.
constexpr int sessionEditMargin = 16;
constexpr int labelWidth = 64;
constexpr int sessionRowHeight = 24;
constexpr int sessionNotesHeight = 58;
// How far each level of the task popup is indented.
constexpr int sessionPopupIndent = 10;
constexpr int iconWidth = 13;
// Where the pickers' text begins inside them.
constexpr int durationIndent = 9;

// The icon of a popup row: the node's dot (a folder's ringed dot, a task's plain disc in its
// colour), indented by its level; none at all for `node` none, at the same width. At level 0 of
// a list whose deepest level is 0, the dot alone, as the closed button shows it.
QIcon rowIcon(const Node *node, int level, int maxLevel)
{
    // With a deepest level of 2 the icon is 2 * 10 + 13 = 33 points wide, drawn on 66 pixels. A
    // task at level 1 starts at x = 10 and its disc covers 12 to 19.
    QImage image(QSize(maxLevel * sessionPopupIndent + iconWidth, 12) * 2,
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2.0);
    image.fill(Qt::transparent);
    if (node) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        const double x = level * sessionPopupIndent;
        if (node->isFolder()) {
            SmallFolderIcon icon;
            icon.resize(iconWidth, 12);
            icon.setColor(node->color());
            painter.drawImage(QPointF(x, 0), icon.toImage(2.0));
        } else {
            painter.setPen(Qt::NoPen);
            painter.setBrush(node->color());
            painter.drawEllipse(QRectF(x + 2.0, 3.0, 7.0, 7.0));
        }
    }
    return QIcon(QPixmap::fromImage(image));
}

} // namespace

// Hands on the session's id instead of the pointer, so the form works on an object of its own.
// Without a session there is no id, which is the case of a new one.
SessionEditViewController::SessionEditViewController(Session *session, Popover *popover,
                                                     QWidget *parent)
    : PopoverEditViewController(session ? std::optional(session->objectID()) : std::nullopt,
                                QStringLiteral("Session"), popover, parent)
{
    buildForm();
}

// For a new session with its times, and perhaps its task, already filled in. The draft is changed
// after buildForm, so the user starts from these values.
SessionEditViewController::SessionEditViewController(Task *task, Date begin, Date end,
                                                     Popover *popover, QWidget *parent)
    : PopoverEditViewController(std::nullopt, QStringLiteral("Session"), popover, parent)
{
    buildForm();
    values()->setBegin(begin);
    values()->setEnd(end);
    if (task) {
        // Looked up again by id in the form's own context, since a task of another context must
        // not be linked to the draft. If it isn't found there, the draft is left without a task.
        auto *here = dynamic_cast<Task *>(moc().existingObject(task->objectID()));
        values()->setTask(here);
    }
}

SessionEditViewController::~SessionEditViewController() = default;

// --- Opening ----------------------------------------------------------------------------------

Popover *SessionEditViewController::presentPopover(
        Session *session, Task *task, std::optional<Date> begin, std::optional<Date> end,
        QWidget *view, Qt::Edge edge, ManagedObjectEditViewControllerDelegate *delegate,
        PopoverDelegate *popoverDelegate, QRect rect, bool focusOnNotes)
{
    // Shared by the public ways of opening the form. A session is edited; otherwise a given begin
    // starts a new session, and a missing begin stands for now.
    auto *popover = new Popover(view ? view->window() : nullptr);
    SessionEditViewController *editor = nullptr;
    if (session) {
        editor = new SessionEditViewController(session, popover);
    } else if (begin) {
        // A begin without an end gives a session of zero length: 14:00 alone becomes 14:00 to
        // 14:00, and the user sets the end.
        editor = new SessionEditViewController(task, *begin, end.value_or(*begin), popover);
    } else {
        const Date now = Date::now();
        editor = new SessionEditViewController(task, now, now, popover);
    }
    // Delegates and the notes flag are set before the popover is shown, because viewDidAppear
    // already looks at the flag.
    editor->setDelegate(delegate);
    editor->setPopoverDelegate(popoverDelegate);
    editor->setFocusOnNotes(focusOnNotes);
    popover->setContentViewController(editor);
    // An empty rectangle means the whole view is the anchor.
    if (rect.isEmpty() && view)
        rect = view->rect();
    popover->show(rect, view, edge);
    return popover;
}

// Answers null without a session instead of falling through to a form for a new one.
Popover *SessionEditViewController::presentEditor(Session *session, QWidget *view, QRect rect,
                                                  Qt::Edge edge, bool focusOnNotes,
                                                  ManagedObjectEditViewControllerDelegate *delegate,
                                                  PopoverDelegate *popoverDelegate)
{
    if (!session)
        return nullptr;
    return presentPopover(session, nullptr, std::nullopt, std::nullopt, view, edge, delegate,
                          popoverDelegate, rect, focusOnNotes);
}

// Passes no edit delegate on, just the popover's. Task, begin and end may each be missing;
// presentPopover fills in the times.
Popover *SessionEditViewController::presentNewSession(Task *task, std::optional<Date> begin,
                                                      std::optional<Date> end, QWidget *view,
                                                      QRect rect, Qt::Edge edge,
                                                      PopoverDelegate *popoverDelegate)
{
    return presentPopover(nullptr, task, begin, end, view, edge, nullptr, popoverDelegate, rect);
}

Popover *SessionEditViewController::presentNewSessionOnDay(Date day, QWidget *view, QRect rect,
                                                           Qt::Edge edge,
                                                           PopoverDelegate *popoverDelegate)
{
    // Begin and end are both nine o'clock, so the form opens with a duration of zero on the chosen
    // day.
    const Date nine = nineOClockOf(day);
    return presentPopover(nullptr, nullptr, nine, nine, view, edge, nullptr, popoverDelegate, rect);
}

// The calendar day is taken in local time and kept, whatever the time of day: 23:30 on 5 March
// gives 09:00 on 5 March, even where that moment is already 6 March in UTC.
Date SessionEditViewController::nineOClockOf(Date day)
{
    const QDateTime local = day.toLocalQDateTime();
    return Date::fromQDateTime(QDateTime(local.date(), QTime(9, 0, 0), local.timeZone()));
}

// The shortened name is for display; reloadTaskPopup passes the full name along beside it.
QString SessionEditViewController::popupTitle(const QString &name)
{
    return ElidingLabel::listTitle(name, taskNameLimit);
}

// --- The form ---------------------------------------------------------------------------------

Session *SessionEditViewController::session() const
{
    // The cast holds because both constructors name "Session" as the entity to edit.
    return static_cast<Session *>(managedObject());
}

// The cast relies on makeValuesObject, which installs a SessionEditValues and nothing else.
SessionEditValues *SessionEditViewController::values()
{
    return static_cast<SessionEditValues *>(valuesObject());
}

void SessionEditViewController::makeValuesObject()
{
    setValuesObject(std::make_unique<SessionEditValues>(*session()));
}

// Creates and connects the fields without filling them: viewDidLoad supplies the values and
// layoutForm the positions, as there is no Qt layout here.
void SessionEditViewController::buildForm()
{
    m_titleLabel = new QLabel(this);
    m_taskLabel = new QLabel(tr("Task"), this);
    m_taskPopupButton = new NameComboBox(this);
    m_beginLabel = new QLabel(tr("Begin"), this);
    m_beginDatePicker = new LumoDatePicker(this);
    m_endLabel = new QLabel(tr("End"), this);
    m_endDatePicker = new LumoDatePicker(this);
    m_durationTitle = new QLabel(tr("Duration"), this);
    m_durationLabel = new QLabel(this);
    m_notesField = new QPlainTextEdit(this);
    m_invalidLabel = new QLabel(this);
    m_bottomContainer = new QWidget(this);
    m_createButton = new QPushButton(tr("Create"), m_bottomContainer);

    QFont title = m_titleLabel->font();
    title.setBold(true);
    m_titleLabel->setFont(title);
    for (QLabel *label : {m_taskLabel, m_beginLabel, m_endLabel, m_durationTitle}) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, Palette::paletteSecondaryLabel());
        label->setPalette(palette);
    }
    m_durationLabel->setFont(Fonts::timerFont(Fonts::systemFontSize));
    // In line with the pickers' text.
    m_durationLabel->setIndent(durationIndent);
    m_notesField->setPlaceholderText(tr("Notes"));
    m_notesField->setTabChangesFocus(true);
    // Return ends the form as in every field of it; Shift+Return starts a new line.
    watchReturn(m_notesField);
    m_invalidLabel->setStyleSheet(QStringLiteral("color: #ff6b61;"));
    m_invalidLabel->setWordWrap(true);
    m_invalidLabel->hide();
    m_createButton->setDefault(false);
    m_createButton->setAutoDefault(false);

    // activated is sent for a choice by the user, not for setCurrentIndex, so reloadTaskPopup can
    // select a row without writing to the draft.
    connect(m_taskPopupButton, &QComboBox::activated, this,
            [this](int index) { selectTaskFromPopup(index); });
    for (LumoDatePicker *picker : {m_beginDatePicker, m_endDatePicker}) {
        connect(picker, &QDateTimeEdit::dateTimeChanged, this,
                [this, picker] { adjustDatesAfterPickerChange(picker); });
        picker->onEnterPressed = [this] { controlTextDidEndEditing(true); };
        // The reason a typed date was refused is kept until the next accepted change or until
        // showInvalidValues has told it; meanwhile invalidReason puts it first.
        connect(picker, &DateTimeField::typedValueRefused, this,
                [this](const QString &reason) { m_typedRefusal = reason; });
    }
    connect(m_notesField, &QPlainTextEdit::textChanged, this,
            [this] { values()->setNotes(m_notesField->toPlainText()); });
    connect(m_createButton, &QPushButton::clicked, this, [this] { createOrClose(); });
    setFixedWidth(formWidth);
}

// Order matters: the bottom height and the visibility of its container are settled before
// layoutForm reads them, and the fields are filled before the change signal is connected.
void SessionEditViewController::viewDidLoad()
{
    PopoverEditViewController::viewDidLoad();
    const bool isNew = mode() == EditMode::newObject;
    m_titleLabel->setText(isNew ? tr("New Session") : tr("Edit session"));
    m_bottom = isNew ? newModeBottom : editModeBottom;
    m_bottomContainer->setHidden(!isNew);
    m_notesField->setReadOnly(false);
    {
        // Filling the field would otherwise send textChanged and write the notes straight back
        // into the draft.
        const QSignalBlocker quiet(m_notesField);
        m_notesField->setPlainText(values()->notes());
        m_notesField->moveCursor(QTextCursor::End);
    }
    showValues();
    // While the session runs its end can't be edited; applyValues leaves it out of the comparison
    // for the same reason.
    m_endDatePicker->setEnabled(!isRunningSession());
    reloadTaskPopup();
    updateCreateButton();
    connect(values(), &SessionEditValues::changed, this, [this] {
        m_durationLabel->setText(TimeInterval::durationString(values()->duration()));
        updateCreateButton();
        // A message on show is withdrawn as soon as the draft is valid again, and the form is laid
        // out anew to give its space back. No message appears from here: that is left to
        // showInvalidValues.
        if (!m_invalidLabel->isHidden() && validateValues()) {
            m_invalidLabel->hide();
            layoutForm();
        }
    });
    layoutForm();
}

void SessionEditViewController::viewDidAppear()
{
    PopoverEditViewController::viewDidAppear();
    if (m_focusOnNotes)
        m_notesField->setFocus(Qt::OtherFocusReason);
}

// Copies the draft into the pickers and the duration label. The task popup is filled on its own by
// reloadTaskPopup.
void SessionEditViewController::showValues()
{
    m_beginDatePicker->setDateValue(values()->begin());
    m_endDatePicker->setDateValue(values()->end());
    m_durationLabel->setText(TimeInterval::durationString(values()->duration()));
}

// Create needs a task and nothing more; wrong dates are caught by the validation, which can tell
// the user why.
void SessionEditViewController::updateCreateButton()
{
    m_createButton->setEnabled(values()->task() != nullptr);
}

// Compares ids, not pointers, because the form edits its own copy of the session. Without an id,
// or without a current session, the answer is false.
bool SessionEditViewController::isRunningSession() const
{
    const Session *current = CurrentSessionSource::currentSession();
    const std::optional<platform::store::ObjectID> id = managedObjectId();
    return current && id && current->isRunning() && current->objectID() == *id;
}

// Fills the popup in up to two parts: a heading entry with a separator when there is no task or
// the listing lacks it, then the listed nodes. selectTaskFromPopup counts back from the end, so
// the listed nodes have to stay last.
void SessionEditViewController::reloadTaskPopup()
{
    m_taskPopupButton->clear();
    Task *current = values()->task();
    m_flatNodeStructure
            = dataProvider().flatNodeStructure(nullptr, 0, true, current && current->archived());
    m_popupFilled = true;
    int maxLevel = 0;
    int selected = -1;
    // The deepest level is needed before the first icon is drawn, as each icon is made wide enough
    // for it.
    for (const FlatNodeStuctureItem &row : m_flatNodeStructure)
        maxLevel = std::max(maxLevel, row.level);
    // Qt scales an icon down to the icon size but not up, so this has to match the width rowIcon
    // draws or deep rows would shrink.
    m_taskPopupButton->setIconSize(QSize(maxLevel * sessionPopupIndent + iconWidth, 12));
    auto *model = qobject_cast<QStandardItemModel *>(m_taskPopupButton->model());

    const bool listed = current
            && std::any_of(m_flatNodeStructure.begin(), m_flatNodeStructure.end(),
                           [current](const FlatNodeStuctureItem &row) {
                               return row.node && row.node->objectID() == current->objectID();
                           });
    if (!current) {
        m_taskPopupButton->addName(rowIcon(nullptr, 0, maxLevel), tr("Select task..."),
                                   tr("Select task..."), rowIcon(nullptr, 0, 0));
        // The prompt can be shown but not chosen. The separator after it is an entry too, so the
        // first listed node has index 2.
        model->item(0)->setEnabled(false);
        m_taskPopupButton->insertSeparator(1);
        selected = 0;
    } else if (!listed) {
        // A task the listing leaves out (archived inside an archived folder) is still the
        // session's: it heads the popup, so that what is shown is what is kept.
        m_taskPopupButton->addName(rowIcon(current, 0, maxLevel), popupTitle(current->name()),
                                   current->name(), rowIcon(current, 0, 0));
        m_taskPopupButton->insertSeparator(1);
        selected = 0;
    }
    for (const FlatNodeStuctureItem &row : m_flatNodeStructure) {
        if (!row.node)
            continue;
        m_taskPopupButton->addName(rowIcon(row.node, row.level, maxLevel),
                                   popupTitle(row.node->name()), row.node->name(),
                                   rowIcon(row.node, 0, 0));
        const int index = m_taskPopupButton->count() - 1;
        // Folders are there to show the structure; just tasks can be picked.
        model->item(index)->setEnabled(row.node->isTask());
        // Compared by id, since the listed node and the draft's task need not be the same object.
        if (current && row.node->objectID() == current->objectID())
            selected = index;
    }
    m_taskPopupButton->setCurrentIndex(std::max(selected, 0));
}

// Turns a popup index into a row of the flat structure and puts that task into the draft. Choosing
// the heading entry changes nothing.
void SessionEditViewController::selectTaskFromPopup(int index)
{
    const int rows = int(m_flatNodeStructure.size());
    // With a heading, a separator and five listed rows the count is 7 and the offset 2: index 4 is
    // row 2, and index 0 gives -2, which the next test rejects. This relies on each structure row
    // having its own entry in the popup.
    const int position = index - (m_taskPopupButton->count() - rows);
    if (position >= 0 && position < rows) {
        if (const Node *node = m_flatNodeStructure[std::size_t(position)].node) {
            // Fetched from the form's own context; a folder, or an id no longer found there, fails
            // the cast and leaves the task as it was.
            if (auto *task = dynamic_cast<Task *>(moc().existingObject(node->objectID())))
                values()->setTask(task);
        }
    }
    updateCreateButton();
}

// Writes the changed picker into the draft and keeps begin at or before end by dragging the other
// one along. An accepted change also drops an earlier refusal.
void SessionEditViewController::adjustDatesAfterPickerChange(LumoDatePicker *picker)
{
    m_typedRefusal.clear();
    SessionEditValues *v = values();
    if (picker == m_beginDatePicker) {
        v->setBegin(picker->dateValue());
        // With 10:00 to 11:00, moving the begin to 12:00 gives 12:00 to 12:00: the length is not
        // kept.
        if (v->begin() > v->end()) {
            v->setEnd(v->begin());
            m_endDatePicker->setDateValue(v->end());
        }
    } else if (picker == m_endDatePicker) {
        v->setEnd(picker->dateValue());
        // The mirror case: with 10:00 to 11:00, an end of 9:00 pulls the begin back to 9:00.
        if (v->end() < v->begin()) {
            v->setBegin(v->end());
            m_beginDatePicker->setDateValue(v->begin());
        }
    }
}

// Doesn't save by itself: with a task chosen it asks the popover to close, without one it shows
// the reason and stays open.
void SessionEditViewController::createOrClose()
{
    endEditing();
    if (!values()->task()) {
        showInvalidValues();
        return;
    }
    if (Popover *p = popover())
        p->performClose();
}

// Gives the first reason that applies, or an empty text when the draft can be accepted. A refused
// typed date leads, since the picker's value is then not what the user typed.
QString SessionEditViewController::invalidReason()
{
    if (!m_typedRefusal.isEmpty())
        return m_typedRefusal;
    SessionEditValues *v = values();
    if (!v->task())
        return tr("Choose a task for the session.");
    if (v->end() < v->begin())
        return tr("The session cannot end before it begins.");
    // Only a begin the user chose: a stored one is not held against a change of the notes.
    const bool beginChosen = mode() == EditMode::newObject || session()->begin() != v->begin();
    // A session that begins exactly now passes. A stored begin that lies ahead passes too, as long
    // as the user leaves it unchanged.
    if (beginChosen && v->begin() > Date::now())
        return tr("The session cannot begin in the future.");
    return {};
}

bool SessionEditViewController::validateValues()
{
    return invalidReason().isEmpty();
}

void SessionEditViewController::showInvalidValues()
{
    // Has to come before the refusal is cleared below, otherwise that reason would be lost before
    // it was shown.
    m_invalidLabel->setText(invalidReason());
    m_invalidLabel->setHidden(m_invalidLabel->text().isEmpty());
    // Told once: the next close takes what the pickers show.
    m_typedRefusal.clear();
    // The message takes up room in the form, so positions and height are worked out again before
    // the window shakes.
    layoutForm();
    shake();
}

void SessionEditViewController::shake()
{
    if (QWidget *w = window(); w && w->isVisible())
        WindowShake::shake(w, 2, 0.03, 0.3);
}

// Climbs from the parent upwards and takes the nearest folder with a rate of its own: a folder at
// 80 inside one at 50 gives 80. The node's own rate is not looked at, so the caller has to try
// that first.
std::optional<float> SessionEditViewController::inheritedHourlyRate(const Node *node) const
{
    for (const Node *folder = node ? node->parent() : nullptr; folder; folder = folder->parent()) {
        if (folder->hourlyRateIsSet())
            return folder->hourlyRate();
    }
    return std::nullopt;
}

// Carries the draft over to the session. Rate and billing state are set directly; task, times and
// notes are gathered in a map and handed to the data provider together.
std::optional<platform::ErrorReport> SessionEditViewController::applyValues()
{
    Session *edited = session();
    SessionEditValues *v = values();
    Task *task = v->task();
    const bool isNew = mode() == EditMode::newObject;
    // Worked out before anything is written, because both the rate and the map below depend on the
    // task the session had until now.
    const bool taskChanged = task != edited->task();

    // The rate a session was tracked at is history: only a session that comes to a task (a
    // new one, or one moved) takes that task's rate, and with it the not-billed state.
    if (task && task->isBillable() && (isNew || taskChanged)) {
        // The task's own rate wins over an inherited one. If neither exists, rate and billing
        // state are left as they are.
        const std::optional<float> rate = task->hourlyRateIsSet()
                ? std::optional<float>(task->hourlyRate())
                : inheritedHourlyRate(task);
        if (rate) {
            edited->setHourlyRate(*rate);
            edited->setBillableState(Session::billable);
        }
    }

    // Holds just the fields that differ: after a change of the notes alone the map has one entry,
    // and with no change at all updateSession isn't called.
    QVariantMap changed;
    if (taskChanged)
        changed.insert(QStringLiteral("task"), QVariant::fromValue(task));
    if (edited->begin() != v->begin())
        changed.insert(QStringLiteral("begin"), QVariant::fromValue(v->begin()));
    // A running session's end is the timer's.
    const bool compareEnd = isNew || (edited->end().has_value() && !isRunningSession());
    // An existing session without an end is left without one, even though the form shows a value
    // in its end picker.
    if (compareEnd && edited->end() != v->end())
        changed.insert(QStringLiteral("end"), QVariant::fromValue(v->end()));
    if (edited->notes() != v->notes())
        changed.insert(QStringLiteral("notes"), v->notes());
    if (!changed.isEmpty())
        dataProvider().updateSession(edited, changed);
    return std::nullopt;
}

bool SessionEditViewController::save()
{
    // The running markers of the tasks are not part of the copy the form edits: when the
    // running session moves to another task, they move in the main context once it is saved.
    Session *running = nullptr;
    if (isRunningSession())
        running = CurrentSessionSource::currentSession();
    // Remembered before the save, since afterwards the running session may already report its new
    // task.
    Task *before = running ? running->task() : nullptr;
    if (!PopoverEditViewController::save())
        return false;
    // After a move from task A to task B the mark is taken off A and put on B; a side without a
    // task is skipped. A failed save has returned by now, so the marks then stay where they were.
    if (running && running->task() != before) {
        DataProvider &main = *DataProvider::shared();
        if (before)
            main.setHasRunningSession(before, false);
        if (Task *after = running->task())
            main.setHasRunningSession(after, true);
    }
    return true;
}

// The inherited handling runs first, while form and draft still exist. deleteLater puts the
// deletion off until control is back in the event loop, so the popover isn't destroyed inside its
// own callback.
void SessionEditViewController::popoverDidClose(Popover *popover)
{
    PopoverEditViewController::popoverDidClose(popover);
    // The form and its draft go with the closed popover.
    if (popover)
        popover->deleteLater();
}

// Places everything from the top down, with y as the running position, and ends by fixing the
// form's height. Has to run again whenever the message appears or goes.
void SessionEditViewController::layoutForm()
{
    const int inner = formWidth - 2 * sessionEditMargin;
    int y = 14;
    m_titleLabel->setGeometry(sessionEditMargin, y, inner, 18);
    y += 28;
    // Label and field share one line, and y moves on by 24 + 8 = 32. The three calls below take it
    // from 42 to 138.
    const auto row = [&](QLabel *label, QWidget *field) {
        label->setGeometry(sessionEditMargin, y, labelWidth, sessionRowHeight);
        field->setGeometry(sessionEditMargin + labelWidth, y, inner - labelWidth, sessionRowHeight);
        y += sessionRowHeight + 8;
    };
    row(m_taskLabel, m_taskPopupButton);
    row(m_beginLabel, m_beginDatePicker);
    row(m_endLabel, m_endDatePicker);
    m_durationTitle->setGeometry(sessionEditMargin, y, labelWidth, 18);
    m_durationLabel->setGeometry(sessionEditMargin + labelWidth, y, inner - labelWidth, 18);
    y += 18 + 10;
    m_notesField->setGeometry(sessionEditMargin, y, inner, sessionNotesHeight);
    y += sessionNotesHeight;
    // isHidden reports the flag set on the label itself, so this also works before the form is on
    // screen. Without a message y is 224 after the notes; with one it is 248.
    if (!m_invalidLabel->isHidden()) {
        y += 8;
        m_invalidLabel->setGeometry(sessionEditMargin, y, inner, 16);
        y += 16;
    }
    // Skipped when editing, where viewDidLoad hides the container; the bottom height is added
    // below in both modes.
    if (!m_bottomContainer->isHidden()) {
        m_createButton->adjustSize();
        const int buttonHeight = m_createButton->sizeHint().height();
        m_bottomContainer->setGeometry(0, y, formWidth, int(m_bottom));
        m_createButton->move(formWidth - sessionEditMargin - m_createButton->width(),
                             (int(m_bottom) - buttonHeight) / 2);
    }
    y += int(std::lround(m_bottom));
    setFixedHeight(y);
    // An open popover has to follow the new height; one that isn't visible yet is left alone.
    if (Popover *p = popover(); p && p->isVisible())
        p->adjustSize();
}
