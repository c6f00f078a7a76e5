#pragma once

#include "ui/AnimatedValues.h"
#include "ui/AnimationContext.h"
#include "ui/LayoutConstraint.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

#include <functional>

// The duration of a task or folder row: hours and minutes ("HH:MM", hours not wrapped at 24),
// and, while the row's task or folder holds the running session, a colon and the seconds after
// them. Showing the seconds slides the hours and minutes left (by the trailing constant the row
// passes) and brightens them while the colon and seconds fade in; hiding them reverses that,
// leaving the colon and seconds in place but fully transparent.
//
// The three texts are painted by the view itself, each with its own opacity: the seconds stand
// at the right edge, the colon just left of them, and the hours and minutes end
// _durationLabelRight's constant left of the right edge. All three share one font, the timer
// font (equally wide digits) at the size the layout gives the hours and minutes.
//
// The view decides nothing: the rows call showSeconds / hideSeconds, at once when configured
// and inside runSecondsAnimation when the running state changes.
class WDDurationView : public QWidget
{
    Q_OBJECT
public:
    // One text of the view as it is drawn.
    struct Label
    {
        QString text;
        QFont font;
        QColor textColor;
        double alpha = 1.0;
        bool hidden = false;
    };

    static constexpr double defaultFontSize = 13.0;
    static constexpr double animationDuration = 0.3;

    explicit WDDurationView(QWidget *parent = nullptr);

    // The size the layout gives the hours and minutes; awakeFromNib() sets every font from it.
    double fontSize() const { return m_fontSize; }
    void setFontSize(double size) { m_fontSize = size; }

    // The texts as drawn now (mid-animation: the current opacity).
    Label _durationLabel() const { return shown(duration); }
    Label _secondsLabel() const { return shown(seconds); }
    Label _colonLabel() const { return shown(colon); }
    LayoutConstraint &_durationLabelRight() { return m_durationLabelRight; }
    const LayoutConstraint &_durationLabelRight() const { return m_durationLabelRight; }

    // "HH:MM" and the seconds "SS" of a time interval in seconds.
    virtual void setDuration(double interval);

    // Unhides the colon and seconds at once, then sets the hours-and-minutes opacity, the
    // trailing constant and the seconds' and colon's opacity: animated within the current
    // AnimationContext, or at once.
    void showSeconds(bool animated, double durationAlpha, double trailingConstant,
                     double secondsAlpha);
    // The same with the colon and seconds going to opacity 0 (they stay unhidden).
    void hideSeconds(bool animated, double durationAlpha, double trailingConstant);
    // The body of an animation group: 0.3 s, ease-in-ease-out, then showAction or hideAction
    // with animated = true.
    static void runSecondsAnimation(AnimationContext &context, bool show,
                                    const std::function<void(bool)> &showAction,
                                    const std::function<void(bool)> &hideAction);

    // Set-up once placed: the timer font of fontSize() for all three texts.
    virtual void awakeFromNib();

    // The room the texts need: the hours and minutes with the seconds beside them.
    QSize sizeHint() const override;
    // Where each text is drawn now, in view coordinates.
    QRectF durationLabelFrame() const;
    QRectF secondsLabelFrame() const;
    QRectF colonLabelFrame() const;

protected:
    // Runs after each resize, when shown and after a layout request: the text colours.
    virtual void layout();

    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    enum Index { duration = 0, seconds = 1, colon = 2 };

    AnimatedValues &alphaOf(Index index);
    const AnimatedValues &alphaOf(Index index) const;
    void setAlpha(Index index, double alpha, bool animated);
    double textWidth(Index index) const;
    Label shown(Index index) const;

    double m_fontSize = defaultFontSize;
    // Text, font, colour and hidden flag; the opacities live in the animated values below.
    Label m_labels[3];
    AnimatedValues m_durationAlpha;
    AnimatedValues m_secondsAlpha;
    AnimatedValues m_colonAlpha;
    LayoutConstraint m_durationLabelRight;
};
