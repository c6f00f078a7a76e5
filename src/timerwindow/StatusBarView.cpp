/*
 * Lays out the status item's pill and paints the same state as a square icon.
 * layoutDurationLabels() places the labels by moving an x rightwards from the button's edge;
 * requiredItemWidth() reads the frames it left, and setItemWidth() resizes the view and lays it
 * out again. Presses end at the delegate, if there is one: the button reports a toggle or an
 * aborted countdown, the rest of the view an item click. itemIcon() copies the button's state to a
 * second button and draws from that, so the state must be set before an icon is asked for.
 */
#include "timerwindow/StatusBarView.h"

#include "engine/autotracking/AutoTrackingIndicatorSource.h"
#include "model/CurrentSessionSource.h"
#include "model/Session.h"
#include "timerwindow/BlacklistedMatchesIndicator.h"
#include "timerwindow/StatusBarDurationLabel.h"
#include "timerwindow/StatusBarProgressBar.h"
#include "timerwindow/StatusBarStartPauseButton.h"
#include "timerwindow/StatusBarViewBackground.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// Vertical frames, which the layout keeps: labels centred on the pill, the bar just above the
// pill's lower edge, the dot over the button's upper right corner.
constexpr double labelY = 2.0;
constexpr double labelHeight = 18.0;
constexpr double progressBarY = 17.0;
constexpr double progressBarHeight = 2.0;
constexpr double indicatorSize = 6.0;
// The separator starts 4 points before the seconds; this width centres its colon between the
// minutes and the seconds.
constexpr double colonWidth = 7.5;
constexpr double progressBarFade = 0.5;
constexpr double indicatorFade = 0.3;

// The tray icon is drawn at this many points and scaled to the pixels asked for.
constexpr double iconPoints = 18.0;
constexpr double iconCornerRadius = 3.5;
constexpr double iconBarHeight = 2.5;
constexpr double iconDotSize = 6.0;

// Keeps length and separators: "12:34" becomes "00:00". Texts that differ only in their digits
// give the same result.
QString zeroed(QString text)
{
    for (QChar &c : text)
        if (c.isDigit())
            c = u'0';
    return text;
}

} // namespace

StatusBarView::StatusBarView(QWidget *parent)
    : QWidget(parent),
      m_progressBarAlpha(1,
                         [this] {
                             if (_progressBar)
                                 _progressBar->setAlphaValue(m_progressBarAlpha.value(0));
                         }),
      m_indicatorAlpha(1, [this] { applyBlacklistedIndicatorAlpha(); })
{
    resize(100, viewHeight);
    _backgroundView = new StatusBarViewBackground(this);
    _startPauseButton = new StatusBarStartPauseButton(this);
    _startPauseButton->setObjectName(QStringLiteral("StatusBarStartPauseButton"));
    _startPauseButton->setTargetAction(this, [this](QObject *) { _onPlayPauseClick(); });
    _currentDurationLabel = new StatusBarDurationLabel(this);
    _currentDurationColonLabel = new StatusBarDurationLabel(this);
    _currentDurationSecondsLabel = new StatusBarDurationLabel(this);
    _totalDurationLabel = new StatusBarDurationLabel(this);
    _currentDurationLabel->setText(QStringLiteral("00:00"));
    _currentDurationColonLabel->setText(QStringLiteral(":"));
    _currentDurationSecondsLabel->setText(QStringLiteral("00"));
    _totalDurationLabel->setText(QStringLiteral("00:00"));
    for (StatusBarDurationLabel *label : {_currentDurationLabel, _currentDurationColonLabel,
                                          _currentDurationSecondsLabel, _totalDurationLabel})
        label->setFrame(QRectF(0, labelY, 30, labelHeight));
    _currentDurationColonLabel->setFrame(QRectF(0, labelY, colonWidth, labelHeight));
    _currentDurationColonLabel->setAlignment(Qt::AlignHCenter);

    _progressBar = new StatusBarProgressBar(this);
    // No track colour: the bar paints a missing one as transparent, so only the progress itself
    // shows on the pill.
    _progressBar->setBackgroundColor(std::nullopt);
    _blacklistedMatchedIndicator = new BlacklistedMatchesIndicator(this);
    _blacklistedMatchedIndicator->hide();

    // This button has no parent and never appears in the view; it only lends itemIcon() its
    // colours and layers. The unique_ptr owns it, while the other widgets belong to the view as
    // children.
    m_iconButton = std::make_unique<StatusBarStartPauseButton>();
    m_iconButton->resize(int(iconPoints), int(iconPoints));
    // Comes last, as it touches both buttons, the labels and the bar.
    awakeFromNib();
}

StatusBarView::~StatusBarView() = default;

void StatusBarView::awakeFromNib()
{
    _startPauseButton->awakeFromNib();
    // The button's own setup rounds only its left corners with radius 1, so the icon's corners
    // have to be set after it.
    m_iconButton->awakeFromNib();
    // Standing alone, the icon's button is rounded all round.
    m_iconButton->setCornerPositions(Corners::all);
    m_iconButton->setCornerRadius(iconCornerRadius);
    m_iconButton->updateMaskPath();

    m_progressBarTargetAlpha = 0.0;
    // The bar starts out invisible without a fade.
    m_progressBarAlpha.setTargets({0.0}, false);
    updateLabelFonts();
    _startPauseButton->setEnabled(true);
    setHighlighted(false);
    layoutStartPauseButton();
    layoutDurationLabels();
}

// --- Properties ---------------------------------------------------------------------------------

void StatusBarView::setTotalDurationLabelVisible(bool visible)
{
    // The view keeps its width here. requiredItemWidth() changes with the flag, so the owner has
    // to ask for it again and call setItemWidth().
    _totalDurationLabelVisible = visible;
    layoutDurationLabels();
}

void StatusBarView::setCurrentDurationShowSeconds(bool show)
{
    _currentDurationShowSeconds = show;
    layoutDurationLabels();
}

void StatusBarView::setHighlighted(bool highlighted)
{
    // The value is kept even while the view is disabled, but the look then stays as it was last
    // applied.
    _isHighlighted = highlighted;
    if (_isEnabled)
        applyHighlightedLook();
}

void StatusBarView::applyHighlightedLook()
{
    for (StatusBarDurationLabel *label : {_currentDurationLabel, _currentDurationColonLabel,
                                          _currentDurationSecondsLabel, _totalDurationLabel})
        label->setHighlighted(_isHighlighted);
    _backgroundView->setHighlighted(_isHighlighted);
    // The seconds read dimmer than hours and minutes, except while the timer window is open.
    const double secondsAlpha = _isHighlighted ? 1.0 : 0.5;
    _currentDurationColonLabel->setAlphaValue(secondsAlpha);
    _currentDurationSecondsLabel->setAlphaValue(secondsAlpha);
    layoutStartPauseButton();
}

void StatusBarView::setDarkMode(bool dark)
{
    _darkMode = dark;
    updateLabelFonts();
    for (StatusBarDurationLabel *label : {_currentDurationLabel, _currentDurationColonLabel,
                                          _currentDurationSecondsLabel, _totalDurationLabel}) {
        // The label's setter only stores the value, so the recolouring has to follow it.
        label->setDarkMode(dark);
        label->updateDurationTextColor();
    }
    _backgroundView->setDarkMode(dark);
    for (StatusBarStartPauseButton *button : {_startPauseButton, m_iconButton.get()}) {
        button->setDarkMode(dark);
        button->updateColors(false);
        button->setDarkIconOpacity(dark ? 0.9f : 0.7f);
        button->updateIcons(false);
    }
    // The button's frame is wider in dark mode and the labels start at its right edge, so the
    // button is laid out before them.
    updateLabelFonts();
    layoutStartPauseButton();
    layoutDurationLabels();
}

// --- Operations ---------------------------------------------------------------------------------

void StatusBarView::setSessionRunning(bool running)
{
    // Picks the button's state. A running timer outranks a countdown to an automatic start; with
    // neither, the button shows paused. The state chosen here also decides what a click on the
    // button reports.
    _running = running;
    const bool countingDownToStart
            = m_autoTracking && m_autoTracking->countdownState() == ATCountdownState::toStart;
    StartPauseButtonState state = countingDownToStart ? StartPauseButtonState::startCountdown
                                                      : StartPauseButtonState::paused;
    if (running) {
        // Running without a running session: a start that waits, which is the user's own.
        const Session *session = CurrentSessionSource::currentSession();
        state = session && session->isRunning() && session->autotracked()
                ? StartPauseButtonState::autoTracking
                : StartPauseButtonState::running;
    }
    _startPauseButton->setState(state);
    _startPauseButton->updateColors(true);
    _startPauseButton->updateIcons(true);
}

double StatusBarView::requiredItemWidth() const
{
    // The rightmost visible label ends the content: the total if shown, else the seconds, else
    // hours and minutes. Its frame dates from the last layoutDurationLabels(), so after a text
    // change the layout has to run before this is asked.
    const StatusBarDurationLabel *last = _totalDurationLabelVisible ? _totalDurationLabel
            : _currentDurationShowSeconds                           ? _currentDurationSecondsLabel
                                                                    : _currentDurationLabel;
    // The 2 taken off is the label's right inset, so the padding counts from the end of the text
    // and not from the end of the frame.
    return last->frame().right() + _paddingRight + _horizMargin - 2.0;
}

void StatusBarView::setProgressBarVisible(bool visible, bool animated)
{
    // The target is kept apart from the animated value: itemIcon() goes by it, so the icon gains
    // or loses its bar at once and not at some point of the fade.
    m_progressBarTargetAlpha = visible ? 1.0 : 0.0;
    m_progressBarAlpha.setTargets({m_progressBarTargetAlpha}, animated, progressBarFade);
}

double StatusBarView::progressBarAlpha() const
{
    return m_progressBarAlpha.value(0);
}

void StatusBarView::setBlacklistedMatchedIndicatorVisible(bool visible, bool animated)
{
    // Set before the animation starts, since applyBlacklistedIndicatorAlpha() reads it to decide
    // whether to hide the dot. The dot is shown first because a hidden widget would fade in
    // unseen.
    _blacklistedMatchedIndicatorIsVisible = visible;
    if (visible)
        _blacklistedMatchedIndicator->show();
    m_indicatorAlpha.setTargets({visible ? 1.0 : 0.0}, animated, indicatorFade);
}

void StatusBarView::applyBlacklistedIndicatorAlpha()
{
    _blacklistedMatchedIndicator->setAlphaValue(m_indicatorAlpha.value(0));
    // Hidden once the fade has ended, unless it was shown again meanwhile.
    if (!m_indicatorAlpha.isAnimating() && !_blacklistedMatchedIndicatorIsVisible)
        _blacklistedMatchedIndicator->hide();
}

void StatusBarView::_onPlayPauseClick()
{
    StatusBarItemViewDelegate *target = delegate.get();
    if (!target)
        return;
    // While the button shows the countdown, a click calls off the automatic start and does not
    // start the timer.
    if (_startPauseButton->state() == StartPauseButtonState::startCountdown)
        target->statusBarItemDidAbortCountdown();
    else
        target->statusBarItemDidToggleStartPause();
}

void StatusBarView::click()
{
    if (_isEnabled)
        if (StatusBarItemViewDelegate *target = delegate.get())
            target->statusBarItemDidClick();
}

void StatusBarView::mousePressEvent(QMouseEvent *event)
{
    // The event stops here: the item is the only thing under it.
    event->accept();
    // The labels let presses through, so a click on a text also ends up here.
    click();
}

QRectF StatusBarView::buttonFrame() const
{
    // Converted to QRectF because its right() is x plus width, while that of QRect is one less:
    // for x 6 and width 16 it gives 22, not 21.
    return QRectF(_startPauseButton->geometry());
}

void StatusBarView::layoutDurationLabels()
{
    // Runs the x from left to right through the visible labels, then places the bar and the dot.
    // Labels are sized first, as each position depends on the widths before it. The colon is left
    // out of the sizing and keeps its fixed width.
    double x = buttonFrame().right();
    for (StatusBarDurationLabel *label :
         {_currentDurationLabel, _totalDurationLabel, _currentDurationSecondsLabel})
        label->sizeToFit();

    x += _span1;
    _currentDurationLabel->setFrameOrigin({x, labelY});
    // Less the right inset, x is now where the text ends: a label at 30 with an advance of 31 is
    // 35 wide, its text runs from 32 to 63, and x becomes 63.
    x += _currentDurationLabel->frame().width() - 2.0;

    if (_currentDurationShowSeconds) {
        _currentDurationColonLabel->show();
        // With the minutes ending at x 63, the colon's frame runs from 61.5 to 69 and is centred
        // on 65.25. The seconds' frame starts at 65.5 and their text at 67.5, so the colon sits
        // halfway between 63 and 67.5.
        _currentDurationColonLabel->setFrameOrigin({x - 1.5, labelY});
        _currentDurationSecondsLabel->show();
        _currentDurationSecondsLabel->setFrameOrigin({(x - 1.5) + 3.5 + 0.5, labelY});
        // Leaves x half a point before the end of the seconds' text, which is where the gap to the
        // total starts.
        x = (x - 1.5) + 3.5 + _currentDurationSecondsLabel->frame().width() - 2.0;
    } else {
        _currentDurationColonLabel->hide();
        _currentDurationSecondsLabel->hide();
    }

    if (_totalDurationLabelVisible) {
        _totalDurationLabel->show();
        _totalDurationLabel->setFrameOrigin({x + _span2, labelY});
    } else {
        _totalDurationLabel->hide();
    }

    const double barX = buttonFrame().right() + 1.0;
    // The bar ends 2 points plus the margin before the view's right edge. A view too narrow for it
    // gets width 0 instead of a negative one.
    const double barWidth = std::max(0.0, width() - buttonFrame().right() - 3.0 - _horizMargin);
    _progressBar->setGeometry(QRectF(barX, progressBarY, barWidth, progressBarHeight).toRect());
    // With the button's right edge at 22 the dot covers x 18 to 24 and y 1 to 7, so it juts out 2
    // points beyond the button.
    _blacklistedMatchedIndicator->setGeometry(
            QRectF(buttonFrame().right() - indicatorSize / 2.0 - 1.0, 1.0, indicatorSize,
                   indicatorSize)
                    .toRect());
}

void StatusBarView::layoutStartPauseButton()
{
    // y runs downwards here; the frames are those of a 22-point bar either way up.
    const QRect frame = _darkMode ? QRect(5, 3, 18, 16) : QRect(6, 4, 16, 14);
    _startPauseButton->setGeometry(frame);
    _startPauseButton->setCornerRadius(_darkMode ? 1.8 : 1.0);
    _startPauseButton->updateMaskPath();
    _startPauseButton->setStartButtonOffset(_darkMode ? QPointF(0.5, 0.0) : QPointF(0.0, 0.0));
    _startPauseButton->updateStartLayer();
    _startPauseButton->updateIcons(false);
    // The icon's button has its own size and corners, but takes over the offset of the play glyph
    // so that both look alike.
    m_iconButton->setStartButtonOffset(_startPauseButton->startButtonOffset());
}

void StatusBarView::updateLabelFonts()
{
    // Medium always: the semibold of older dark menu bars does not apply here.
    const QFont font = Fonts::timerFont(labelFontSize, QFont::Medium);
    // A new font repaints a label but leaves its frame, so layoutDurationLabels() has to run
    // afterwards for the widths to fit.
    for (StatusBarDurationLabel *label : {_currentDurationLabel, _currentDurationColonLabel,
                                          _currentDurationSecondsLabel, _totalDurationLabel})
        label->setFont(font);
}

void StatusBarView::setItemWidth(double width)
{
    // Rounded up so that the content is never cut: 71.5 becomes 72.
    resize(int(std::ceil(width)), viewHeight);
    // A view that is never shown gets no resize event: lay out here.
    _backgroundView->setGeometry(rect());
    _backgroundView->lower();
    layoutDurationLabels();
}

void StatusBarView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _backgroundView->setGeometry(rect());
    _backgroundView->lower();
    // The bar's width depends on the view's, so a resize needs a new layout. The layout does not
    // resize the view itself, so this cannot loop.
    layoutDurationLabels();
}

// --- The tray's pictures ------------------------------------------------------------------------

QString StatusBarView::labelText() const
{
    // Goes by the two flags and not by the widgets' visibility, so it also works for a view that
    // is never shown. With both set it reads like "01:23:45 · 04:10".
    QString text = _currentDurationLabel->text();
    if (_currentDurationShowSeconds)
        text += u':' + _currentDurationSecondsLabel->text();
    if (_totalDurationLabelVisible)
        text += QStringLiteral(" · ") + _totalDurationLabel->text();
    return text;
}

QString StatusBarView::labelGuide() const
{
    return zeroed(labelText());
}

QImage StatusBarView::itemIcon(int size, const QString &text) const
{
    // Copies colour set and state from the visible button, then updates without animation, as the
    // picture is taken right away and would otherwise catch a transition midway.
    StatusBarStartPauseButton &button = *m_iconButton;
    button.setColorSet(_startPauseButton->colorSet());
    button.setState(_startPauseButton->state());
    button.updateColors(false);
    button.updateIcons(false);

    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // From here on drawing is in points: at size 36 one point is 2 pixels.
    painter.scale(size / iconPoints, size / iconPoints);
    const QRectF square(0, 0, iconPoints, iconPoints);

    if (text.isEmpty()) {
        // Only the children are drawn, without the widget's window background, so the picture
        // stays transparent outside the rounded button.
        button.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    } else {
        // The glyph's place goes to the text, in the colours the glyph would have: the colour
        // on its dimmed background while paused, dark on the full colour while running.
        const StartPauseButtonState state = button.state();
        const bool filled = state == StartPauseButtonState::running
                || state == StartPauseButtonState::autoTracking;
        QColor background = button.backgroundLayerColor();
        // Colour and layer opacity are multiplied into one alpha, as the plate is painted in a
        // single fill: 0.8 at opacity 0.5 gives 0.4.
        background.setAlphaF(background.alphaF() * button.backgroundLayerOpacity());
        QColor ink = button.layerFill(StartPauseButtonNew::Layer::start);
        if (filled) {
            background = button.layerFill(StartPauseButtonNew::Layer::start);
            ink = button.layerFill(StartPauseButtonNew::Layer::pause);
        } else if (state == StartPauseButtonState::startCountdown) {
            ink = button.layerFill(StartPauseButtonNew::Layer::autoTracking);
        }
        QPainterPath plate;
        plate.addRoundedRect(square, iconCornerRadius, iconCornerRadius);
        painter.fillPath(plate, background);
        // The text is fitted in the image's own pixels, not in points: a whole-pixel font size
        // chosen in an 18-point square and scaled up comes out a size or two too small at 32 and
        // 64 pixels, where most of the square's width would stay empty.
        painter.save();
        painter.resetTransform();
        const double pixelsPerPoint = size / iconPoints;
        QFont font = Fonts::timerFont(iconPoints * 0.55 * pixelsPerPoint, QFont::Bold);
        const double available = (iconPoints - 2.0) * pixelsPerPoint;
        const double advance = QFontMetricsF(font).horizontalAdvance(text);
        // Only shrinks, and rounds down so that the text surely fits: 17 pixels with an advance of
        // 40 and 28.4 available gives 12. The lower bound of 1 is there because Qt rejects a pixel
        // size of 0.
        if (advance > available)
            font.setPixelSize(std::max(1, int(std::floor(font.pixelSize() * available / advance))));
        painter.setFont(font);
        painter.setPen(ink);
        painter.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, text);
        // Brings the scaling in points back, which the bar and the dot below rely on.
        painter.restore();
    }

    if (m_progressBarTargetAlpha > 0.0) {
        const QRectF track(0, iconPoints - iconBarHeight, iconPoints, iconBarHeight);
        painter.fillRect(track, QColor(0, 0, 0, 150));
        // Clamped so that the bar stays within its track; a progress of 0.25 fills 4.5 of the 18
        // points.
        const double progress = std::clamp(double(_progressBar->progress()), 0.0, 1.0);
        const QColor bar = _progressBar->barColor().value_or(Palette::systemBlueColor());
        painter.fillRect(QRectF(track.topLeft(), QSizeF(track.width() * progress, track.height())),
                         bar);
    }
    if (_blacklistedMatchedIndicatorIsVisible) {
        // The half point at the top and right makes room for the outer half of the ring's pen: the
        // dot ends at 17.5 and the ring at 18, just inside the icon.
        const QRectF dot(iconPoints - iconDotSize - 0.5, 0.5, iconDotSize, iconDotSize);
        // A dark ring keeps the dot apart from a light task colour.
        painter.setPen(QPen(Palette::paletteDark222222(), 1.0));
        painter.setBrush(_blacklistedMatchedIndicator->color());
        painter.drawEllipse(dot);
    }
    return image;
}
