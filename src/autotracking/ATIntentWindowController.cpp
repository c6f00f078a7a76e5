#include "autotracking/ATIntentWindowController.h"

#include "autotracking/ATPromptHost.h"
#include "engine/ColorSetManager.h"
#include "engine/autotracking/ATIntentWindowControllerDelegate.h"
#include "model/DateUtil.h"
#include "model/Folder.h"
#include "model/Match.h"
#include "model/Task.h"
#include "tasks/CircledStartPauseButton.h"
#include "ui/ElidingLabel.h"
#include "ui/LumoDarkButton.h"
#include "ui/Palette.h"

#include <QLabel>

namespace {

constexpr int intentWindowWidth = 380;
constexpr int intentWindowHeight = 132;

} // namespace

ATIntentWindowController::ATIntentWindowController(QObject *parent) : QObject(parent)
{
    _taskVerticalCenter.setOnChange([this] { layoutWindow(); });
}

ATIntentWindowController::~ATIntentWindowController()
{
    close();
    delete m_window;
}

ATPromptWindow *ATIntentWindowController::window()
{
    if (!m_window) {
        m_window = new ATPromptWindow;
        m_window->resize(intentWindowWidth, intentWindowHeight);
        _startPauseButton = new CircledStartPauseButton(m_window);
        // The names end in "…" where the prompt's width does not hold them.
        _taskNameLabel = new ElidingLabel(m_window);
        _folderNameLabel = new ElidingLabel(m_window);
        _titleLabel = new QLabel(m_window);
        _rulesButton = new LumoDarkButton(m_window);
        _cancelButton = new LumoDarkButton(m_window);
        _actionButton = new LumoDarkButton(m_window);
        windowDidLoad();
    }
    return m_window;
}

void ATIntentWindowController::windowDidLoad()
{
    // The window read once (window() made it just before).
    ATPromptWindow *shown = m_window;
    if (!shown)
        return;
    shown->onCancel = [this] { handleCancel(); };
    for (LumoDarkButton *button : {_rulesButton, _cancelButton, _actionButton})
        button->awakeFromNib();
    _rulesButton->setTitle(tr("Edit Rules"));
    _cancelButton->setTitle(tr("Cancel"));
    connect(_actionButton, &QAbstractButton::clicked, this, [this] { performAction(); });
    connect(_cancelButton, &QAbstractButton::clicked, this, [this] { handleCancel(); });
    connect(_rulesButton, &QAbstractButton::clicked, this, [this] { handleShowRules(); });
    _startPauseButton->awakeFromNib();

    QFont nameFont;
    nameFont.setPixelSize(15);
    nameFont.setWeight(QFont::DemiBold);
    _taskNameLabel->setFont(nameFont);
    QFont smallFont;
    smallFont.setPixelSize(12);
    _folderNameLabel->setFont(smallFont);
    _titleLabel->setFont(smallFont);
    Palette::setTextColor(_titleLabel, Palette::paletteSecondaryLabel());
    Palette::setTextColor(_folderNameLabel, Palette::paletteSecondaryLabel());
    Palette::setTextColor(_taskNameLabel, Palette::paletteLabel());

    updateTaskView();
    updateTexts();
    shown->onReturn = [this] { performAction(); };
    _actionButton->setFocus();
    layoutWindow();
}

void ATIntentWindowController::setTask(Task *task)
{
    ATIntentPrompt::setTask(task);
    if (m_window)
        updateTaskView();
}

void ATIntentWindowController::setType(IntentType type)
{
    ATIntentPrompt::setType(type);
    updateTexts();
}

void ATIntentWindowController::updateTaskView()
{
    Task *t = task();
    _taskNameLabel->setText(t ? t->name() : QString());
    Folder *folder = t ? t->parent() : nullptr;
    _folderNameLabel->setText(folder ? folder->name() : QString());
    _folderNameLabel->setVisible(folder != nullptr);
    _taskVerticalCenter.setConstant(folder ? 8.0 : 0.0);
    if (t)
        _startPauseButton->setColorSet(ColorSetManager::shared().colorSet(t->colorId()));
    _startPauseButton->updateColors(false);
    _startPauseButton->setState(StartPauseButtonState::startCountdown);
    _startPauseButton->updateIcons(false);
    _startPauseButton->setEnabled(false);
}

void ATIntentWindowController::updateTexts()
{
    if (!m_window)
        return;
    const Match *m = match().get();
    QString time;
    // The short time of the user's locale ("6:22 AM"), as every other window writes a time.
    if (m && m->lastActive)
        time = DateUtil::timeString(*m->lastActive) + QLatin1Char(' ');
    // The blank after the time belongs to the time, so without one the sentence reads on.
    _titleLabel->setText(type() == IntentType::start
                                 ? tr("It looks like since %1you're working on").arg(time)
                                 : tr("It looks like since %1you finished working on").arg(time));
    _actionButton->setTitle(type() == IntentType::start ? tr("Start Timer") : tr("Pause Timer"));
    layoutWindow();
}

void ATIntentWindowController::layoutWindow()
{
    const ATPromptWindow *shown = m_window;
    if (!shown)
        return;
    const int w = shown->width();
    _titleLabel->setGeometry(16, 12, w - 32, 18);
    _startPauseButton->setGeometry(16, 40, 36, 36);
    const int centre = 58 + int(_taskVerticalCenter.constant());
    const int nameHeight = _taskNameLabel->sizeHint().height();
    _taskNameLabel->setGeometry(62, centre - nameHeight / 2, w - 78, nameHeight);
    _folderNameLabel->setGeometry(62, centre - nameHeight / 2 - 16, w - 78, 16);
    const int buttonTop = shown->height() - 38;
    _rulesButton->setGeometry(16, buttonTop, 96, 26);
    _actionButton->setGeometry(w - 16 - 104, buttonTop, 104, 26);
    _cancelButton->setGeometry(_actionButton->x() - 8 - 80, buttonTop, 80, 26);
}

void ATIntentWindowController::showWindow()
{
    window()->runModal();
}

void ATIntentWindowController::close()
{
    if (m_window)
        m_window->endModal();
}

void ATIntentWindowController::performAction()
{
    if (ATIntentWindowControllerDelegate *d = delegate())
        d->intentWindowControllerDidPerformAction(*this);
    close();
}

void ATIntentWindowController::handleCancel()
{
    if (ATIntentWindowControllerDelegate *d = delegate())
        d->intentWindowControllerDidCancel(*this);
    close();
}

void ATIntentWindowController::handleShowRules()
{
    if (task() && ATPromptHost::shared().showRulesWindow)
        ATPromptHost::shared().showRulesWindow(task());
    handleCancel();
}
