/*
 * Builds a folder's row and keeps it in step with the folder through observations, each of which
 * refreshes just the part that changed. The name field has two texts: capitals while idle, the
 * stored name while edited; updateName() writes the first and stands back during editing. Both
 * setFolder() and the destructor end an edit first, while m_folder still points to the folder the
 * text belongs to. Colours and fonts are set again at each layout, before the positions that
 * depend on them.
 */
#include "tasks/FolderCellView.h"

#include "model/Folder.h"
#include "platform/Observation.h"
#include "tasks/TaskCellView.h"
#include "tasks/TaskListImages.h"
#include "ui/AnimationContext.h"
#include "ui/Fonts.h"
#include "ui/LumoInlineEditingLabel.h"
#include "ui/Palette.h"
#include "ui/WDDurationView.h"

#include <QLabel>

#include <cmath>

namespace {

constexpr int folderCellMargin = 12;
constexpr QSize iconSize(16, 13);
constexpr int iconToName = 6;

} // namespace

// The icon, the name field and the duration exist before the first resize, because
// positionSubviews() uses the latter two without a check. Until setFolder() is called the row
// shows a white icon, no name and no seconds.
FolderCellView::FolderCellView(QWidget *parent) : TaskListOutlineCellView(parent)
{
    setIdentifier(identifierName);

    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("icon"));
    icon->resize(iconSize);
    setImageView(icon);

    auto *name = new LumoInlineEditingLabel(this);
    name->setObjectName(QStringLiteral("name"));
    setTextField(name);
    name->setRespondableDelegate(this);
    connect(name, &NSTextFieldRespondable::editingDidEnd, this, [this] { nameEditingEnded(); });
    connect(name, &NSTextFieldRespondable::editingWasCancelled, this, [this] { updateName(); });

    m_durationView = new WDDurationView(this);
    m_durationView->setFontSize(11.0);
    m_durationView->awakeFromNib();

    resize(320, rowHeight);
    awakeFromNib();
    updateIcon();
    showSeconds(false, false);
}

// The order matters: the edit ends while the connections and m_folder still work, so the name
// reaches the folder; then the observations go, and last the field is cut off. The folder must
// therefore still exist if its name is being edited here.
FolderCellView::~FolderCellView()
{
    // A name being typed when the list lets the row go is kept, as if the user had left the
    // field.
    if (NSTextFieldRespondable *field = textField(); field && field->isEditing())
        field->endEditing();
    m_observations.clear();
    // The name field outlives this part of the row: losing the focus while the row goes away
    // must not call back into it.
    if (NSTextFieldRespondable *field = textField()) {
        field->disconnect(this);
        field->setRespondableDelegate(nullptr);
    }
}

LumoInlineEditingLabel *FolderCellView::nameField() const
{
    return static_cast<LumoInlineEditingLabel *>(textField());
}

void FolderCellView::setFolder(Folder *folder)
{
    // A name being typed belongs to the folder shown so far.
    if (NSTextFieldRespondable *field = textField(); field && field->isEditing())
        field->endEditing();
    // The old observations go before m_folder changes, and the new ones are made after it, since
    // observeFolder() reads m_folder.
    m_observations.clear();
    m_folder = folder;
    observeFolder();
    if (m_folder) {
        if (!m_folder->issueId().isEmpty()) {
            nameField()->setEditable(false);
            nameField()->setEnabled(false);
        } else {
            nameField()->setEditable(true);
            nameField()->setEnabled(true);
        }
        m_durationView->setDuration(m_folder->effectiveDuration());
    }
    updateName();
    // Without animation: another folder's state is not a change worth showing as one.
    showSeconds(m_folder && m_folder->hasRunningSession(), false);
    updateIcon();
}

void FolderCellView::observeFolder()
{
    if (!m_folder)
        return;
    Folder *folder = m_folder;
    // Each observation remembers the folder it was made for and is ignored once the row shows
    // another, so the handlers can use m_folder without a null check.
    const auto on = [this, folder](const char *key, std::function<void()> handle) {
        m_observations.push_back(
                platform::observe(*folder, key, [this, folder, handle](const auto &) {
                    if (m_folder == folder)
                        handle();
                }));
    };
    on("hasRunningSession", [this] { animateRunningState(); });
    on("effectiveDuration", [this] { m_durationView->setDuration(m_folder->effectiveDuration()); });
    on("colorId", [this] { updateIcon(); });
    on("name", [this] { updateName(); });
}

// Takes its opacities and trailing distances from the task row, so that durations of folders and
// tasks look alike and change alike.
void FolderCellView::showSeconds(bool running, bool animated)
{
    if (running)
        m_durationView->showSeconds(animated, TaskCellView::runningDurationAlpha,
                                    TaskCellView::runningTrailingConstant,
                                    TaskCellView::runningSecondsAlpha);
    else
        m_durationView->hideSeconds(animated, TaskCellView::idleDurationAlpha,
                                    TaskCellView::idleTrailingConstant);
}

// The state is read once, before the animation group, so the group and both of its callbacks work
// from the same answer. A row without a folder counts as idle.
void FolderCellView::animateRunningState()
{
    const bool running = m_folder && m_folder->hasRunningSession();
    AnimationContext::runAnimationGroup([this, running](AnimationContext &context) {
        WDDurationView::runSecondsAnimation(
                context, running, [this](bool animated) { showSeconds(true, animated); },
                [this](bool animated) { showSeconds(false, animated); });
    });
}

void FolderCellView::updateIcon()
{
    TaskListImages::showFolderIcon(imageView(), m_folder ? m_folder->color() : QColor(Qt::white));
}

void FolderCellView::updateName()
{
    LumoInlineEditingLabel *field = nameField();
    // Writing into a field in use would replace what the user is typing with the stored name in
    // capitals.
    if (!field || field->isEditing())
        return;
    field->setText(m_folder ? m_folder->name().toUpper() : QString());
}

// Without this step, entering the field of "Design" and leaving it unchanged would store "DESIGN".
void FolderCellView::textFieldBecomeFirstResponderWithTextField(NSTextFieldRespondable *textField)
{
    // The capitals are only the look: editing starts from the name as stored.
    if (!m_folder || !textField)
        return;
    textField->setText(m_folder->name());
    textField->selectAll();
}

void FolderCellView::nameEditingEnded()
{
    LumoInlineEditingLabel *field = nameField();
    if (!m_folder || !field)
        return;
    // Blanks are trimmed only for this test; commitNameEdit() takes the text as typed.
    if (field->text().trimmed().isEmpty()) {
        // A folder without a name could not be told from the others: the stored name stays.
        updateName();
        return;
    }
    commitNameEdit();
}

void FolderCellView::commitNameEdit()
{
    LumoInlineEditingLabel *field = nameField();
    // Copied first, because updateName() below puts the capitals into the field. The delegate is
    // called last, when both the folder and the row already have the new name.
    const QString typed = field ? field->text() : QString();
    if (m_folder)
        m_folder->setName(typed);
    updateName();
    if (FolderCellViewDelegate *delegate = m_delegate.get())
        delegate->folderCellViewDidChangeNameWithCell(this, typed);
}

void FolderCellView::layout()
{
    TaskListOutlineCellView::layout();
    if (LumoInlineEditingLabel *field = nameField()) {
        // Font before position: the height and width that positionSubviews() asks of the field
        // depend on it.
        field->setTextColor(Palette::withAlpha(Palette::paletteLabel(), 1.0));
        field->setFont(Fonts::systemFont(10.0, QFont::Bold));
    }
    positionSubviews();
}

void FolderCellView::positionSubviews()
{
    // Centres on the height less one pixel. At 33 px the middle is 16; the 13 px icon gets 16 -
    // 6.5 = 9.5, rounded to a top of 10.
    const double middle = (height() - 1) / 2.0;
    const auto top = [middle](int h) { return static_cast<int>(std::lround(middle - h / 2.0)); };
    if (QLabel *icon = imageView())
        icon->setGeometry(folderCellMargin, top(iconSize.height()), iconSize.width(), iconSize.height());

    const QSize durationSize = m_durationView->sizeHint();
    const int durationLeft = width() - folderCellMargin - durationSize.width();
    m_durationView->setGeometry(durationLeft, top(durationSize.height()), durationSize.width(),
                                durationSize.height());

    LumoInlineEditingLabel *field = nameField();
    // The name gets what the duration leaves. In a row 320 px wide with a duration of 60, the
    // duration starts at 248 and the name at 12 + 16 + 6 = 34, so the name may take 248 - 8 - 34 =
    // 206 px. In a very narrow row the limit stops at 0. It is set before sizeToFit(), which needs
    // it.
    const int nameLeft = folderCellMargin + iconSize.width() + iconToName;
    const int nameHeight = field->fittingHeight();
    field->move(nameLeft, top(nameHeight));
    field->resize(field->width(), nameHeight);
    field->setMaxWidth(std::max(0, durationLeft - 8 - nameLeft));
    field->sizeToFit();
}
