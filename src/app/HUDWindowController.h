#pragma once

#include "platform/Clock.h"
#include "ui/BaseWindowController.h"

#include <QSizeF>

#include <functional>
#include <optional>

class HUDNonClickableView;
class QLabel;

// The heads-up window: a small translucent plate with a title and a subtitle that shows for a
// moment over everything, on every desktop, without taking the focus or catching clicks, and then
// fades away. Auto-tracking uses it to say that it started or paused the timer.
//
// show() puts it up at full opacity for showDuration seconds, then it fades over fadeDuration
// seconds and closes. A show() during the fade brings it back and starts afresh; a show() while
// it is up replaces the texts and restarts the wait. Where no compositing manager runs, windows
// cannot fade: the window closes when the fade would begin. Time goes by platform::Clock.
class HUDWindowController : public BaseWindowController
{
    Q_OBJECT
public:
    static constexpr double showDuration = 1.5;
    static constexpr double fadeDuration = 1.0;
    static constexpr double fadeStep = 1.0 / 60.0;

    explicit HUDWindowController(QObject *parent = nullptr);
    ~HUDWindowController() override;

    void show(const QString &title, const QString &subtitle);
    void fadeOut();

    // Whether the window can fade; by default, whether a compositing manager runs.
    void setCanFade(std::function<bool()> canFade) { m_canFade = std::move(canFade); }

    // For owners and tests.
    bool isVisible() const;
    bool isFading() const { return m_fadeTimer.isActive(); }
    bool isClosing() const { return _closing; }
    double windowOpacity() const;
    QLabel *titleLabel() const { return _titleLabel; }
    QLabel *subtitleLabel() const { return _subtitleLabel; }
    HUDNonClickableView *effectView() const { return _effectView; }

    double _maxLabelWidth = 400.0;
    double _minLabelWidth = 200.0;

protected:
    std::unique_ptr<QWidget> loadWindow() override;
    void windowDidLoad() override;

private:
    QSizeF fittingSize(QLabel *label) const;
    void stepFade();
    void finishFade();

    // Owned by the window, which lives as long as the controller.
    QWidget *_mainView = nullptr;
    HUDNonClickableView *_effectView = nullptr;
    QLabel *_titleLabel = nullptr;
    QLabel *_subtitleLabel = nullptr;
    platform::Timer _timer;
    bool _closing = false;
    double _initWindowWidthWithoutLabel = 0.0;
    double _initWindowVerticalX = 0.0;

    platform::Timer m_fadeTimer;
    platform::Date m_fadeStart;
    std::function<bool()> m_canFade;
};
