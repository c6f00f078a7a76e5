#pragma once

#include "model/ColorSet.h"
#include "tasks/StartPauseButtonState.h"
#include "ui/AnimatedValues.h"
#include "ui/BezierPath.h"
#include "ui/Corners.h"
#include "ui/TargetAction.h"

#include <QAbstractButton>
#include <QColor>

#include <array>
#include <optional>

// The button that starts and pauses the timer, wherever it shows (the timer panel, the task
// rows, the status item, the auto-tracking prompts). It draws four glyphs over a dimmed
// background in the task's colour, each glyph a layer with its own scale and opacity per state:
//
//   paused          the play triangle in the task colour
//   running         the triangle scaled up until its colour fills the button, a dark pause
//                   glyph (black at darkIconOpacity) on it
//   autoTracking    as running, with a dark lightning bolt; under the pointer the pause glyph
//                   takes the bolt's place while the bolt swells and fades
//   startCountdown  the lightning bolt in the task colour; under the pointer an abort glyph (a
//                   circle with a cross cut out)
//
// Everything is clipped to a rounded outline (cornerRadius, cornerPositions). The owner decides
// the state: it sets state (and colorSet), then calls updateColors() and updateIcons(), animated
// or not; the button changes nothing of its own accord but its hover look. Changes animate over
// 0.3 s, paced by platform::Clock.
//
// The button sends its action on mouse down (target and action both set), and is drawn at half
// opacity until the mouse goes up. A disabled button neither dims, sends nor follows the
// pointer. Keyboard: the space bar (and the accessibility press action) sends the action.
//
// Glyph paths are written y up, as BezierPath tables are; the button turns them upright.
// Subclasses install the glyphs in awakeFromNib(); without the start, pause and auto-tracking
// glyphs, updateIcons() does nothing and only the background shows.
class StartPauseButtonNew : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr double animationDuration = 0.3;

    // The glyph layers, bottom to top.
    enum class Layer { start = 0, pause = 1, autoTracking = 2, abort = 3 };

    explicit StartPauseButtonNew(QWidget *parent = nullptr);
    ~StartPauseButtonNew() override;

    // Set-up once the owner has placed the button: the layers, their colours and icons.
    virtual void awakeFromNib();

    // The state the timer panel and the status item show: startCountdown while auto-tracking
    // counts down to a start and no session runs; otherwise paused, unless the timer's current
    // session runs, then autoTracking for an auto-tracked session and running for a manual one.
    static StartPauseButtonState stateFor(bool countingDownToStart, bool sessionRunning,
                                          bool sessionAutotracked);

    // --- Properties: they take effect at the next updateColors(), updateIcons() or resize,
    // except the three setters that say otherwise -------------------------------------------
    QColor backgroundColor() const { return m_backgroundColor; }
    // Behind everything, shown at once.
    void setBackgroundColor(const QColor &color);
    const ColorSet &colorSet() const { return m_colorSet; }
    void setColorSet(const ColorSet &colorSet) { m_colorSet = colorSet; }
    double cornerRadius() const { return m_cornerRadius; }
    // Refreshes the outline at once.
    void setCornerRadius(double radius);
    Corners cornerPositions() const { return m_cornerPositions; }
    void setCornerPositions(Corners corners) { m_cornerPositions = corners; }
    double startButtonScale() const { return m_startButtonScale; }
    void setStartButtonScale(double scale) { m_startButtonScale = scale; }
    double autoTrackingButtonScale() const { return m_autoTrackingButtonScale; }
    void setAutoTrackingButtonScale(double scale) { m_autoTrackingButtonScale = scale; }
    QPointF startButtonOffset() const { return m_startButtonOffset; }
    // Places the play triangle again (y up: a positive y moves it up) and shows the icons
    // without animation.
    void setStartButtonOffset(QPointF offset);
    const std::optional<BezierPath> &startButtonPath() const { return m_paths[0]; }
    void setStartButtonPath(std::optional<BezierPath> path) { m_paths[0] = std::move(path); }
    const std::optional<BezierPath> &pauseButtonPath() const { return m_paths[1]; }
    void setPauseButtonPath(std::optional<BezierPath> path) { m_paths[1] = std::move(path); }
    const std::optional<BezierPath> &autoTrackingButtonPath() const { return m_paths[2]; }
    void setAutoTrackingButtonPath(std::optional<BezierPath> path) { m_paths[2] = std::move(path); }
    const std::optional<BezierPath> &abortButtonPath() const { return m_paths[3]; }
    void setAbortButtonPath(std::optional<BezierPath> path) { m_paths[3] = std::move(path); }
    // True: the bolt vanishes under the pointer; false: it stays faintly (0.07).
    bool hideAutoTrackingIconOnMouseOver() const { return m_hideAutoTrackingIconOnMouseOver; }
    void setHideAutoTrackingIconOnMouseOver(bool hide) { m_hideAutoTrackingIconOnMouseOver = hide; }
    float darkIconOpacity() const { return m_darkIconOpacity; }
    void setDarkIconOpacity(float opacity) { m_darkIconOpacity = opacity; }
    // In the menu bar the task colour is fitted to the bar (darker on a dark one).
    bool adjustColorsForStatusBarItem() const { return m_adjustColorsForStatusBarItem; }
    void setAdjustColorsForStatusBarItem(bool adjust) { m_adjustColorsForStatusBarItem = adjust; }
    bool darkMode() const { return m_darkMode; }
    void setDarkMode(bool dark) { m_darkMode = dark; }
    StartPauseButtonState state() const { return m_state; }
    void setState(StartPauseButtonState state);
    bool mouseIsOver() const { return m_mouseIsOver; }

    TargetAction &targetAction() { return m_targetAction; }
    void setTargetAction(QObject *target, TargetAction::Action action)
    {
        m_targetAction.setTargetAction(target, std::move(action));
    }

    // --- Layout and colours ------------------------------------------------------------------
    virtual void updateIcons(bool animated);
    virtual void layoutBackgroundLayer();
    virtual void updateMaskPath();
    virtual void updateStartLayer();
    virtual void updatePauseLayer();
    virtual void updateAutoTrackingLayer();
    virtual void updateAbortLayer();
    virtual void updateColors(bool animated);

    // --- What is shown (for owners and tests) ------------------------------------------------
    // A glyph layer's frame in widget coordinates (empty without its path), and its scale,
    // opacity and fill as shown now.
    QRectF layerFrame(Layer layer) const { return m_frames[index(layer)]; }
    double layerScale(Layer layer) const;
    double layerOpacity(Layer layer) const;
    QColor layerFill(Layer layer) const;
    // The dimmed background as shown: its colour and its opacity.
    QColor backgroundLayerColor() const;
    double backgroundLayerOpacity() const;
    // The outline everything is clipped to.
    QPainterPath maskPath() const { return m_maskPath; }
    // The whole button's opacity: 0.5 while the mouse is down on it.
    double layerOpacity() const { return m_opacity; }

protected:
    virtual void centerIconLayer(Layer layer, const std::optional<BezierPath> &path,
                                 QPointF offset);

    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    static std::size_t index(Layer layer) { return std::size_t(layer); }
    void updateLayer(Layer layer, QPointF offset);
    void paintLayers(QPainter &painter) const;
    void updateAccessibleName();

    QColor m_backgroundColor = Qt::transparent;
    ColorSet m_colorSet;
    double m_cornerRadius = 0.0;
    Corners m_cornerPositions = Corners::all;
    double m_startButtonScale = 2.0;
    double m_autoTrackingButtonScale = 2.0;
    QPointF m_startButtonOffset;
    std::array<std::optional<BezierPath>, 4> m_paths;
    bool m_hideAutoTrackingIconOnMouseOver = true;
    float m_darkIconOpacity = 0.65f;
    bool m_adjustColorsForStatusBarItem = false;
    bool m_darkMode = false;
    StartPauseButtonState m_state = StartPauseButtonState::paused;
    bool m_mouseIsOver = false;

    // The layers: the glyphs' frames and painter paths, the outline, and the animated values.
    std::array<QRectF, 4> m_frames;
    std::array<QPainterPath, 4> m_painterPaths;
    QPainterPath m_maskPath;
    // Scale and opacity per glyph layer: [2 × layer] and [2 × layer + 1].
    AnimatedValues m_icons;
    // Background colour (4 values) and opacity, then the glyphs' fills (4 values each).
    AnimatedValues m_colors;
    double m_opacity = 1.0;
    bool m_mouseIsDown = false;
    TargetAction m_targetAction;
};
