#pragma once

#include "platform/WeakRef.h"
#include "timerwindow/StatusBarItemViewDelegate.h"
#include "ui/AnimatedValues.h"

#include <QImage>
#include <QWidget>

#include <memory>

class AutoTrackingIndicatorSource;
class BlacklistedMatchesIndicator;
class StatusBarDurationLabel;
class StatusBarProgressBar;
class StatusBarStartPauseButton;
class StatusBarViewBackground;

// The view of the status item: a start/pause button at the left edge, then hours and minutes of
// the main value, optionally a separator and its seconds (dimmer, except while the timer window
// is open), optionally the total label, all over a rounded pill; a thin countdown bar along the
// pill and a dot for blacklisted matches. Its controller feeds it; clicks go to its delegate.
//
// The tray shows the view as a square icon (the button with the bar and the dot drawn into it,
// itemIcon()) and its texts as the item's label: a panel has no room for a widget.
//
// Geometry, in points, x to the right: the button at (6, 4, 16, 14) in the light look and
// (5, 3, 18, 16) in the dark one; the current-duration label 3 after the button; the seconds 0.5
// after it with the separator 4 before them; the total 4 after the last; the item as wide as the
// last label's right end plus 8.
class StatusBarView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int viewHeight = 22;
    static constexpr double labelFontSize = 14.0;

    explicit StatusBarView(QWidget *parent = nullptr);
    ~StatusBarView() override;

    // Set-up once the subviews exist: the bar transparent, fonts, the button enabled, not
    // highlighted.
    void awakeFromNib();

    platform::WeakRef<StatusBarItemViewDelegate> delegate;

    // Where the view reads the countdown state when it picks the button's state (none: no
    // auto-tracking).
    void setAutoTracking(AutoTrackingIndicatorSource *source) { m_autoTracking = source; }

    bool totalDurationLabelVisible() const { return _totalDurationLabelVisible; }
    void setTotalDurationLabelVisible(bool visible);
    bool currentDurationShowSeconds() const { return _currentDurationShowSeconds; }
    void setCurrentDurationShowSeconds(bool show);
    bool isEnabled() const { return _isEnabled; }
    void setEnabled(bool enabled) { _isEnabled = enabled; }
    bool darkMode() const { return _darkMode; }
    void setDarkMode(bool dark);
    bool isHighlighted() const { return _isHighlighted; }
    void setHighlighted(bool highlighted);
    bool blacklistedMatchedIndicatorIsVisible() const
    {
        return _blacklistedMatchedIndicatorIsVisible;
    }
    void setBlacklistedMatchedIndicatorIsVisible(bool visible)
    {
        _blacklistedMatchedIndicatorIsVisible = visible;
    }

    // --- Operations --------------------------------------------------------------------------
    virtual void setSessionRunning(bool running);
    virtual double requiredItemWidth() const;
    virtual void setProgressBarVisible(bool visible, bool animated);
    virtual void setBlacklistedMatchedIndicatorVisible(bool visible, bool animated);
    virtual void _onPlayPauseClick();
    virtual void layoutDurationLabels();
    virtual void layoutStartPauseButton();
    virtual void updateLabelFonts();
    // The item's length: the view takes that width (whole pixels) and lays out the pill and the
    // bar for it.
    void setItemWidth(double width);
    // A click on the item outside the button: the delegate hears of it while enabled.
    void click();

    // --- Subviews ----------------------------------------------------------------------------
    StatusBarDurationLabel *currentDurationLabel() const { return _currentDurationLabel; }
    StatusBarDurationLabel *currentDurationSecondsLabel() const
    {
        return _currentDurationSecondsLabel;
    }
    StatusBarDurationLabel *currentDurationColonLabel() const { return _currentDurationColonLabel; }
    StatusBarDurationLabel *totalDurationLabel() const { return _totalDurationLabel; }
    StatusBarStartPauseButton *startPauseButton() const { return _startPauseButton; }
    StatusBarViewBackground *backgroundView() const { return _backgroundView; }
    StatusBarProgressBar *progressBar() const { return _progressBar; }
    BlacklistedMatchesIndicator *blacklistedMatchedIndicator() const
    {
        return _blacklistedMatchedIndicator;
    }
    bool isRunning() const { return _running; }
    // The countdown bar's alpha as shown now (it fades).
    double progressBarAlpha() const;
    bool progressBarIsVisible() const { return m_progressBarTargetAlpha > 0.0; }

    // --- The tray's pictures -----------------------------------------------------------------
    // The square icon at `size` pixels: the button in its current state and colours (as it rests
    // after its animations), the countdown bar along the bottom while it shows, the dot at the
    // top right while it shows. With `text` ("H:MM"), the text takes the glyph's place, in the
    // glyph's colour, for panels that draw no label beside icons.
    QImage itemIcon(int size, const QString &text = QString()) const;
    // What the labels read, as one line: "00:12:07" or "00:12 · 03:40".
    QString labelText() const;
    // The same with every digit 0: the widest the line gets while hours have two digits.
    QString labelGuide() const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyHighlightedLook();
    void applyBlacklistedIndicatorAlpha();
    QRectF buttonFrame() const;

    bool _totalDurationLabelVisible = false;
    bool _currentDurationShowSeconds = false;
    bool _isEnabled = true;
    bool _darkMode = false;
    bool _isHighlighted = false;
    bool _blacklistedMatchedIndicatorIsVisible = false;
    StatusBarDurationLabel *_currentDurationLabel = nullptr;
    StatusBarDurationLabel *_currentDurationSecondsLabel = nullptr;
    StatusBarDurationLabel *_currentDurationColonLabel = nullptr;
    StatusBarDurationLabel *_totalDurationLabel = nullptr;
    StatusBarStartPauseButton *_startPauseButton = nullptr;
    StatusBarViewBackground *_backgroundView = nullptr;
    StatusBarProgressBar *_progressBar = nullptr;
    BlacklistedMatchesIndicator *_blacklistedMatchedIndicator = nullptr;
    bool _running = false;
    double _horizMargin = 5.0;
    double _paddingRight = 5.0;
    double _span1 = 3.0;
    double _span2 = 4.0;

    AutoTrackingIndicatorSource *m_autoTracking = nullptr;
    double m_progressBarTargetAlpha = 0.0;
    AnimatedValues m_progressBarAlpha;
    AnimatedValues m_indicatorAlpha;
    // The square button the tray icon is drawn from: the view's button's state and colours,
    // always at rest. Never shown.
    std::unique_ptr<StatusBarStartPauseButton> m_iconButton;
};
