/*
 * Builds the auto-tracking pane of the preferences: a switch or an activation button, a note on
 * what can be tracked, and a set of example pictures to page through. updateActivationStatus()
 * works out the status from the accessibility access and the preference, keeps it in m_state, and
 * applyActivationStatus() and updateReadableDetails() turn it into visible controls and text.
 * While the pane is shown, it follows the preference and the tracking problem through observers,
 * and checks again when its window becomes active. The switch writes the preference, whose
 * observer then leads back to the same update.
 */
#include "autotracking/AutoTrackingPrefsViewController.h"

#include "engine/PrefsManager.h"
#include "engine/autotracking/AutoTrackingSwitch.h"
#include "platform/NotificationCenter.h"
#include "platform/Observation.h"
#include "ui/LumoDarkButton.h"
#include "ui/LumoFlatButton.h"
#include "ui/LumoSwitch.h"
#include "ui/Palette.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

#include <utility>

namespace {

// One function shared by all panes, made on first use and empty until setShowActivationWindow()
// fills it.
std::function<void()> &showActivation()
{
    static std::function<void()> show;
    return show;
}

PrefsManager &prefs()
{
    return PrefsManager::shared();
}

} // namespace

// Returns the function set before, so that a caller can put it back later.
std::function<void()>
AutoTrackingPrefsViewController::setShowActivationWindow(std::function<void()> show)
{
    return std::exchange(showActivation(), std::move(show));
}

QString AutoTrackingPrefsViewController::localKey()
{
    // Each translation names its own set of pictures.
    return QCoreApplication::translate("AutoTrackingPrefsViewController", "en", "localKey")
            .toUpper();
}

// Pages count from 1 here: page 1 with the key "EN" gives ":/autotracking/ATExample1_EN.png".
QString AutoTrackingPrefsViewController::examplePicturePath(int page)
{
    return QStringLiteral(":/autotracking/ATExample%1_%2.png").arg(page).arg(localKey());
}

AutoTrackingPrefsViewController::AutoTrackingPrefsViewController(QWidget *parent)
    : PrefsPaneViewController(tr("Auto-tracking"), QStringLiteral("wand.and.rays"), parent)
{
    setObjectName(QStringLiteral("AutoTrackingPrefsViewController"));

    auto *controls = new QWidget(this);
    auto *controlsRow = new QHBoxLayout(controls);
    controlsRow->setContentsMargins(0, 0, 0, 0);
    controlsRow->setSpacing(0);
    _switch = new LumoSwitch(controls);
    _switch->setObjectName(QStringLiteral("AutoTrackingSwitch"));
    controlsRow->addWidget(_switch);
    _activateButton = new LumoDarkButton(controls);
    _activateButton->awakeFromNib();
    _activateButton->setTitle(tr("Activate Auto-tracking…"));
    _activateButton->setObjectName(QStringLiteral("ActivateButton"));
    _activateButton->setFixedSize(190, 28);
    controlsRow->addWidget(_activateButton);
    _accessibilityButton = new LumoDarkButton(controls);
    _accessibilityButton->awakeFromNib();
    _accessibilityButton->setTitle(tr("Turn On Accessibility"));
    _accessibilityButton->setObjectName(QStringLiteral("AccessibilityButton"));
    _accessibilityButton->setFixedSize(190, 28);
    controlsRow->addWidget(_accessibilityButton);
    // Between the switch and the accessibility button; a hidden control takes no room.
    controlsRow->setSpacing(12);
    // A fixed height keeps the row from changing its size as its controls are hidden and shown.
    controls->setFixedHeight(28);
    addRow(tr("Auto-tracking:"), controls);
    _statusNote = addNote(QString());
    _statusNote->setTextFormat(Qt::PlainText);
    _statusNote->setObjectName(QStringLiteral("StatusNote"));
    addSeparator();

    auto *examples = new QWidget(this);
    auto *column = new QVBoxLayout(examples);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(6);
    _exampleLabel = new QLabel(examples);
    _exampleLabel->setTextFormat(Qt::PlainText);
    _exampleLabel->setAlignment(Qt::AlignCenter);
    column->addWidget(_exampleLabel);
    // The frame has no layout: picture and button get the same geometry and lie on top of each
    // other. The button is made after the picture, which puts it above and lets it take the
    // clicks.
    auto *frame = new QWidget(examples);
    frame->setFixedSize(exampleWidth, exampleHeight);
    _exampleImageView = new QLabel(frame);
    _exampleImageView->setObjectName(QStringLiteral("ExampleImageView"));
    _exampleImageView->setAlignment(Qt::AlignCenter);
    _exampleImageView->setGeometry(0, 0, exampleWidth, exampleHeight);
    // Over the picture: a click shows the next example.
    _exampleImageButton = new LumoFlatButton(frame);
    _exampleImageButton->setObjectName(QStringLiteral("ExampleImageButton"));
    _exampleImageButton->setGeometry(0, 0, exampleWidth, exampleHeight);
    _exampleImageButton->setBackgroundColor(QColor(Qt::transparent));
    _exampleImageButton->setBackgroundHoverColor(QColor(255, 255, 255, 10));
    _exampleImageButton->setBackgroundPressedColor(QColor(255, 255, 255, 20));
    _exampleImageButton->setFocusPolicy(Qt::NoFocus);
    column->addWidget(frame, 0, Qt::AlignHCenter);
    _pageControl = new PageControl(examples);
    _pageControl->setObjectName(QStringLiteral("PageControl"));
    column->addWidget(_pageControl, 0, Qt::AlignHCenter);
    addWideRow(examples);

    _switch->setDelegate(this);
    setUpPageControl();
    _exampleImageButton->setCornerRadius(8.0);
    connect(_exampleImageButton, &QAbstractButton::clicked, this, [this] { gotoNextPage(); });
    connect(_activateButton, &QAbstractButton::clicked, this, [this] { startActivation(); });
    connect(_accessibilityButton, &QAbstractButton::clicked, this, [this] { startActivation(); });
    showExample(0);
    applyActivationStatus(false);
    finishLayout();
}

AutoTrackingPrefsViewController::~AutoTrackingPrefsViewController() = default;

void AutoTrackingPrefsViewController::setUpPageControl()
{
    _pageControl->setDelegate(this);
    _pageControl->setNumberOfPages(numberOfExamples);
    _pageControl->setCurrentPage(0);
    _pageControl->setDotDiameter(8.0);
    _pageControl->setDotMargin(5.0);
    _pageControl->setDotPainter([](QPainter &painter, const QRectF &rect, bool selected) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(selected ? Palette::labelColor() : Palette::tertiaryLabelColor());
        painter.drawEllipse(rect);
    });
    // Comes last, so that the size hint is asked for with the page count, dot diameter and margin
    // already set.
    _pageControl->setFixedSize(_pageControl->sizeHint());
}

// Pages count from 0 here, while the file names and the label count from 1: page 0 shows picture 1
// and "Example 1". A page out of range changes nothing.
void AutoTrackingPrefsViewController::showExample(int page)
{
    if (page < 0 || page >= numberOfExamples)
        return;
    QPixmap picture(examplePicturePath(page + 1));
    // A null picture has width 0 and would get a ratio of 0, so it is left alone. Otherwise the
    // ratio comes from the real width: a picture twice exampleWidth gets 2.0 and is shown
    // exampleWidth wide. The cast to double keeps the fraction for other widths.
    if (!picture.isNull()) {
        // The resource is drawn for 2x screens: twice the view's size.
        picture.setDevicePixelRatio(double(picture.width()) / exampleWidth);
    }
    // A missing picture leaves the view empty.
    _exampleImageView->setPixmap(picture);
    _pageControl->setCurrentPage(page);
    _exampleLabel->setText(tr("Example %1").arg(page + 1));
}

void AutoTrackingPrefsViewController::showNextExample()
{
    // Wraps around: after the last page, next equals the number of pages and goes back to 0.
    int next = _pageControl->currentPage() + 1;
    if (next > _pageControl->numberOfPages() - 1)
        next = 0;
    showExample(next);
}

void AutoTrackingPrefsViewController::pageControlDidSelectPage(PageControl *, int index)
{
    showExample(index);
}

void AutoTrackingPrefsViewController::startActivation()
{
    // Without a function set, the click does nothing.
    if (showActivation())
        showActivation()();
}

void AutoTrackingPrefsViewController::switchDidChange(LumoSwitch *, bool on)
{
    // Writing the preference makes the observer from showEvent() update the switch again. The
    // comparison ends that circle, as a switch that already agrees with the preference writes
    // nothing.
    if (prefs().autoTrackingEnabled() != on)
        prefs().setAutoTrackingEnabled(on);
}

void AutoTrackingPrefsViewController::updateActivationStatus(bool animated)
{
    ATStatus status = ATStatus::off;
    // Without access the status stays off, even if the preference is on. With access the
    // preference decides between on and accessibilityActivated.
    if (AutoTrackingSwitch::accessibilityAccessGranted())
        status = prefs().autoTrackingEnabled() ? ATStatus::on : ATStatus::accessibilityActivated;
    // The note is refreshed even for the same status, because the readable documents and the
    // problem can change without it.
    if (status == m_state) {
        updateReadableDetails();
        return;
    }
    m_state = status;
    applyActivationStatus(animated);
}

// Brings the controls in line with m_state, which must be set before, and does so whether or not
// it has changed. The switch and the activation button take turns: one is hidden while the other
// shows.
void AutoTrackingPrefsViewController::applyActivationStatus(bool animated)
{
    switch (m_state) {
    case ATStatus::off:
        _switch->hide();
        // A switch that stood on goes off, and with it the preference.
        _switch->setOn(false, false);
        _activateButton->show();
        break;
    // Both cases show the switch and differ only in its position.
    case ATStatus::accessibilityActivated:
    case ATStatus::on:
        _switch->show();
        _switch->setOn(m_state == ATStatus::on, animated);
        _activateButton->hide();
        break;
    }
    updateReadableDetails();
}

void AutoTrackingPrefsViewController::updateReadableDetails()
{
    if (m_state == ATStatus::off) {
        _accessibilityButton->hide();
        _statusNote->setText(tr("Tikora cannot watch other applications in this session yet. "
                                "The activation window tells what auto-tracking needs."));
        return;
    }
    // Applications and window titles come from the window manager; documents, folders and web
    // addresses only through the accessibility interface, which may well be off.
    const bool readable = AutoTrackingSwitch::documentsReadable();
    // The button is offered just when documents cannot be read; the note below is chosen by the
    // same value.
    _accessibilityButton->setVisible(!readable);
    QString note;
    if (readable)
        note = tr("Tikora starts and pauses the timer on its own when the applications, "
                  "documents, window titles or web sites of a task's rules are in use.");
    else
        note = tr("Tikora starts and pauses the timer on its own when the applications or "
                  "window titles of a task's rules are in use. Documents, folders and web "
                  "sites go unseen while the desktop's accessibility interface is off.");
    // What keeps auto-tracking from running comes first: with it, nothing starts on its own.
    const QString problem = AutoTrackingSwitch::problem();
    // Only while tracking is on does a problem replace the note; with the preference off, the
    // general text stays.
    if (m_state == ATStatus::on && !problem.isEmpty())
        note = problem;
    _statusNote->setText(note);
}

// The observers live only while the pane is shown, so what changed in the meantime is read again
// here, without animation.
void AutoTrackingPrefsViewController::showEvent(QShowEvent *event)
{
    PrefsPaneViewController::showEvent(event);
    m_observation = platform::observe(prefs(), "autoTrackingEnabled",
                                      [this](const platform::ObservedChange &) {
                                          updateActivationStatus(true);
                                      });
    // A changed problem touches only the text, so the switch and the status are left as they are.
    m_problemObservation = platform::NotificationCenter::defaultCenter().addObserver(
            AutoTrackingSwitch::problemChangedNotification(), nullptr,
            [this](const platform::Notification &) { updateReadableDetails(); });
    updateActivationStatus(false);
    // Right even when the status did not change.
    applyActivationStatus(false);
}

void AutoTrackingPrefsViewController::hideEvent(QHideEvent *event)
{
    // The observers' functions use this pane; once they are dropped, changes wait for the next
    // showEvent().
    m_observation.reset();
    m_problemObservation.reset();
    PrefsPaneViewController::hideEvent(event);
}

bool AutoTrackingPrefsViewController::event(QEvent *event)
{
    // The window became active again (back from the activation window or the desktop's
    // settings): the session may let Tikora watch other applications now, or no longer.
    if (event->type() == QEvent::WindowActivate && isVisible())
        updateActivationStatus(true);
    // The base class gets the event in any case; the check above only adds to its handling.
    return PrefsPaneViewController::event(event);
}
