/*
 * Lays out an explanation and three controls once, then only shows, hides or resets them to fit
 * the current state. updateActivationControls asks AutoTrackingSwitch and PrefsManager afresh at
 * construction and at each show, so no answer is cached here. User input comes back as a switch
 * change, which writes the preference, or as a click, which writes it or calls the activation
 * window function. That function sits in one slot shared by all instances of the view.
 */
#include "autotracking/RuleSetBlockingViewController.h"

#include "engine/PrefsManager.h"
#include "engine/autotracking/AutoTrackingSwitch.h"
#include "ui/LumoDarkButton.h"
#include "ui/LumoSwitch.h"
#include "ui/Palette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace {

// A function-local static, built on first use and empty until setShowActivationWindow fills it.
// The click handlers test it first, because calling an empty std::function throws.
std::function<void()> &blockingShowActivation()
{
    static std::function<void()> show;
    return show;
}

// Works on a copy of the label's palette and replaces only WindowText, the role a QLabel draws its
// text with, so the other colours stay as they were.
void setTextColor(QLabel *label, const QColor &color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

} // namespace

std::function<void()>
RuleSetBlockingViewController::setShowActivationWindow(std::function<void()> show)
{
    // The previous function goes back to the caller, who can put it in place again later.
    return std::exchange(blockingShowActivation(), std::move(show));
}

RuleSetBlockingViewController::RuleSetBlockingViewController(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("RuleSetBlockingView"));
    setWindowTitle(title());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(32, 28, 32, 28);
    column->setSpacing(14);
    auto *heading = new QLabel(tr("Auto-tracking is off"), this);
    heading->setTextFormat(Qt::PlainText);
    QFont headingFont = heading->font();
    headingFont.setPixelSize(17);
    headingFont.setWeight(QFont::DemiBold);
    heading->setFont(headingFont);
    setTextColor(heading, Palette::paletteLabel());
    heading->setAlignment(Qt::AlignCenter);
    column->addStretch(1);
    column->addWidget(heading);
    _textLabel = new QLabel(tr("Tikora can start and pause the timer on its own when the "
                               "applications, documents, folders, window titles or web sites "
                               "of a task's rules are in use. Turn auto-tracking on to edit "
                               "this task's rules."),
                            this);
    _textLabel->setTextFormat(Qt::PlainText);
    _textLabel->setWordWrap(true);
    _textLabel->setAlignment(Qt::AlignCenter);
    setTextColor(_textLabel, Palette::paletteSecondaryLabel());
    column->addWidget(_textLabel);

    // The equal stretches at both ends keep whichever controls are visible centred in the row.
    auto *controls = new QHBoxLayout;
    controls->addStretch(1);
    _switch = new LumoSwitch(this);
    _switch->setObjectName(QStringLiteral("AutoTrackingSwitch"));
    controls->addWidget(_switch);
    _activateButton = new LumoDarkButton(this);
    _activateButton->awakeFromNib();
    _activateButton->setTitle(tr("Activate Auto-tracking…"));
    _activateButton->setObjectName(QStringLiteral("ActivateButton"));
    _activateButton->setFixedSize(190, 28);
    controls->addWidget(_activateButton);
    _accessibilityButton = new LumoDarkButton(this);
    _accessibilityButton->awakeFromNib();
    _accessibilityButton->setTitle(tr("Turn On Accessibility"));
    _accessibilityButton->setObjectName(QStringLiteral("AccessibilityButton"));
    _accessibilityButton->setFixedSize(190, 28);
    controls->addWidget(_accessibilityButton);
    controls->addStretch(1);
    // Between the switch and the accessibility button; a hidden control takes no room.
    controls->setSpacing(12);
    column->addLayout(controls);
    column->addStretch(1);

    _switch->setDelegate(this);
    connect(_activateButton, &QAbstractButton::clicked, this, [this] { activateAction(); });
    // Goes straight to the window instead of through activateAction: this button is shown when
    // access is already granted, and activateAction would then turn auto-tracking on.
    connect(_accessibilityButton, &QAbstractButton::clicked, this, [] {
        if (blockingShowActivation())
            blockingShowActivation()();
    });
    // Comes last because it touches all three controls, which must exist by now.
    updateActivationControls();
}

QString RuleSetBlockingViewController::title() const
{
    return tr("Auto-tracking Rules");
}

void RuleSetBlockingViewController::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Access or the preference can have changed while the view was hidden.
    updateActivationControls();
}

void RuleSetBlockingViewController::updateActivationControls()
{
    if (AutoTrackingSwitch::accessibilityAccessGranted()) {
        // With auto-tracking already on, the controls stay as they are, so a switch that has just
        // been turned on is not set back to off.
        if (PrefsManager::shared().autoTrackingEnabled())
            return;
        _activateButton->hide();
        // Rules on documents, folders and web sites need the accessibility interface too.
        _accessibilityButton->setVisible(!AutoTrackingSwitch::documentsReadable());
        // The switch can still stand at on from an earlier use of the view, while the preference
        // is known to be off here.
        _switch->setOn(false, false);
        _switch->show();
        return;
    }
    // Return presses the activate button.
    _accessibilityButton->hide();
    _activateButton->show();
    _activateButton->setFocus();
    _switch->setOn(false, false);
    _switch->hide();
}

void RuleSetBlockingViewController::activateAction()
{
    // Access can have been granted after the button was shown; the click then turns auto-tracking
    // on directly and opens no window.
    if (AutoTrackingSwitch::accessibilityAccessGranted()) {
        if (!PrefsManager::shared().autoTrackingEnabled())
            PrefsManager::shared().setAutoTrackingEnabled(true);
        return;
    }
    if (blockingShowActivation())
        blockingShowActivation()();
}

void RuleSetBlockingViewController::switchDidChange(LumoSwitch *, bool on)
{
    // Writes only a real change, so a switch that merely catches up with the preference does not
    // store it again.
    if (PrefsManager::shared().autoTrackingEnabled() != on)
        PrefsManager::shared().setAutoTrackingEnabled(on);
}
