#pragma once

#include "ui/ClockAnimation.h"
#include "ui/Corners.h"
#include "ui/NSLocalizedButton.h"
#include "ui/TargetAction.h"

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPointer>

#include <array>
#include <optional>
#include <vector>

// The flat button every window is built from. It paints a background (rounded as a whole, or
// with only some corners rounded), an optional border, an image shown as a silhouette in a tint
// colour, a single-line title and an optional badge, each coloured by the interaction state from
// a set of optional colours. It handles the mouse itself and sends its action on release.
//
// Colours by state (pressed = the mouse or the space bar is down on it, selected = state on):
//
//   pressed selected | border                background                image tint          title
//   no      no       | borderColor           backgroundColor           imageColor titleColor yes no
//   | borderPressedColor    backgroundPressedColor    imagePressedColor   titlePressedColor no yes
//   | borderSelectedColor   backgroundSelectedColor   imageSelectedColor  titleSelectedColor yes
//   yes      | borderSelected...     backgroundSelected...     imageSelected...    titleSelected...
//                    |   PressedColor          PressedColor              PressedColor PressedColor
//   unset            | clear                 grey                      clear               label
//   colour
//
// An unset colour never falls back to the normal one: a button with only backgroundColor turns
// grey while pressed, and an image without a tint for the state is invisible.
//
// Background modes: with all four corners rounded and a solid border the background is a
// rounded rectangle with the border along it; otherwise it is the outline of
// roundedRectWithCorners(), while a solid border stays a square frame around the bounds and a
// dashed border (dashes 1 on 2, in borderColor in every state) follows the outline.
//
// State changes show at once; only the two flashes animate, paced by platform::Clock.
//
// Keyboard: the button takes focus by Tab; the space bar presses and releases it like the mouse,
// Return and Enter click it. click() (also the accessibility press action) clicks it without the
// pressed look.
class OverflowOverlay;

class LumoFlatButton : public NSLocalizedButton
{
    Q_OBJECT
public:
    enum class BorderStyle { solid, dashed };
    // Where the image goes relative to the title.
    enum class ImagePosition {
        noImage,
        imageOnly,
        imageLeft,
        imageRight,
        imageBelow,
        imageAbove,
        imageOverlaps,
        imageLeading,
        imageTrailing
    };
    enum class StateValue { mixed = -1, off = 0, on = 1 };

    struct EdgeInsets
    {
        double top = 0.0;
        double left = 0.0;
        double bottom = 0.0;
        double right = 0.0;
        bool operator==(const EdgeInsets &) const = default;
    };

    // The badge: a ring (#222222, 2 wide) around an orange dot 10 across at (1, 1) inside the
    // ring's frame. Created on first use and then shown until hidden; its frame, radius and
    // visibility are the business of the subclasses that show a badge.
    struct BadgeLayer
    {
        QRectF frame;
        double cornerRadius = 0.0;
        bool hidden = false;
    };

    explicit LumoFlatButton(QWidget *parent = nullptr);
    ~LumoFlatButton() override;

    bool momentary() const { return m_momentary; }
    void setMomentary(bool momentary);
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius);
    Corners cornerPositions() const { return m_cornerPositions; }
    void setCornerPositions(Corners corners);
    double borderWidth() const { return m_borderWidth; }
    void setBorderWidth(double width);
    BorderStyle borderStyle() const { return m_borderStyle; }
    // Lays the background out again at once.
    void setBorderStyle(BorderStyle style);
    EdgeInsets padding() const { return m_padding; }
    void setPadding(EdgeInsets padding);
    // The gap between image and title.
    double innerSpacing() const { return m_innerSpacing; }
    void setInnerSpacing(double spacing);

    // clang-format off
    std::optional<QColor> borderColor() const { return color(Role::border); }
    void setBorderColor(std::optional<QColor> c) { setColor(Role::border, c); }
    std::optional<QColor> borderPressedColor() const { return color(Role::borderPressed); }
    void setBorderPressedColor(std::optional<QColor> c) { setColor(Role::borderPressed, c); }
    std::optional<QColor> borderSelectedColor() const { return color(Role::borderSelected); }
    void setBorderSelectedColor(std::optional<QColor> c) { setColor(Role::borderSelected, c); }
    std::optional<QColor> borderSelectedPressedColor() const { return color(Role::borderSelectedPressed); }
    void setBorderSelectedPressedColor(std::optional<QColor> c) { setColor(Role::borderSelectedPressed, c); }
    std::optional<QColor> backgroundColor() const { return color(Role::background); }
    void setBackgroundColor(std::optional<QColor> c) { setColor(Role::background, c); }
    std::optional<QColor> backgroundHoverColor() const { return color(Role::backgroundHover); }
    void setBackgroundHoverColor(std::optional<QColor> c) { setColor(Role::backgroundHover, c); }
    std::optional<QColor> backgroundPressedColor() const { return color(Role::backgroundPressed); }
    void setBackgroundPressedColor(std::optional<QColor> c) { setColor(Role::backgroundPressed, c); }
    std::optional<QColor> backgroundSelectedColor() const { return color(Role::backgroundSelected); }
    void setBackgroundSelectedColor(std::optional<QColor> c) { setColor(Role::backgroundSelected, c); }
    std::optional<QColor> backgroundSelectedPressedColor() const { return color(Role::backgroundSelectedPressed); }
    void setBackgroundSelectedPressedColor(std::optional<QColor> c) { setColor(Role::backgroundSelectedPressed, c); }
    std::optional<QColor> imageColor() const { return color(Role::image); }
    void setImageColor(std::optional<QColor> c) { setColor(Role::image, c); }
    std::optional<QColor> imagePressedColor() const { return color(Role::imagePressed); }
    void setImagePressedColor(std::optional<QColor> c) { setColor(Role::imagePressed, c); }
    std::optional<QColor> imageSelectedColor() const { return color(Role::imageSelected); }
    void setImageSelectedColor(std::optional<QColor> c) { setColor(Role::imageSelected, c); }
    std::optional<QColor> imageSelectedPressedColor() const { return color(Role::imageSelectedPressed); }
    void setImageSelectedPressedColor(std::optional<QColor> c) { setColor(Role::imageSelectedPressed, c); }
    std::optional<QColor> titleColor() const { return color(Role::title); }
    void setTitleColor(std::optional<QColor> c) { setColor(Role::title, c); }
    std::optional<QColor> titleHoverColor() const { return color(Role::titleHover); }
    void setTitleHoverColor(std::optional<QColor> c) { setColor(Role::titleHover, c); }
    std::optional<QColor> titlePressedColor() const { return color(Role::titlePressed); }
    void setTitlePressedColor(std::optional<QColor> c) { setColor(Role::titlePressed, c); }
    std::optional<QColor> titleSelectedColor() const { return color(Role::titleSelected); }
    void setTitleSelectedColor(std::optional<QColor> c) { setColor(Role::titleSelected, c); }
    std::optional<QColor> titleSelectedPressedColor() const { return color(Role::titleSelectedPressed); }
    void setTitleSelectedPressedColor(std::optional<QColor> c) { setColor(Role::titleSelectedPressed, c); }
    // Read when a flash starts; setting it changes nothing shown.
    std::optional<QColor> flashColor() const { return m_flashColor; }
    void setFlashColor(std::optional<QColor> c) { m_flashColor = c; }
    // clang-format on

    // on (selected), off or mixed; a non-momentary button flips between on and off per click.
    StateValue state() const { return m_state; }
    void setState(StateValue state);

    ImagePosition imagePosition() const { return m_imagePosition; }
    void setImagePosition(ImagePosition position);
    QImage image() const { return m_image; }
    // Only stores the image: the next title, font, image position or size change places it. A
    // button without an image position shows a newly set image (alone when it has no title,
    // else left of the title).
    void setImage(const QImage &image);

    // The title is laid out again on every change (QAbstractButton::setText alone is not).
    void setTitle(const QString &title) override;

    // Where the action goes on release (see TargetAction).
    TargetAction &targetAction() { return m_targetAction; }
    void setTarget(QObject *target) { m_targetAction.setTarget(target); }
    void setAction(TargetAction::Action action) { m_targetAction.setAction(std::move(action)); }
    void setTargetAction(QObject *target, TargetAction::Action action)
    {
        m_targetAction.setTargetAction(target, std::move(action));
    }

    BadgeLayer &badgeLayer();
    bool hasBadgeLayer() const { return m_badge.has_value(); }

    // Whether what the button draws stays inside its bounds (the default). Off, a badge that
    // reaches over the edge shows whole: up to overflowMargin beyond the bounds on every side.
    static constexpr int overflowMargin = 8;
    bool masksToBounds() const { return m_masksToBounds; }
    void setMasksToBounds(bool masks);

    // A one-shot highlight: the outline's fill runs backgroundColor → flashColor →
    // backgroundColor over 0.5 s (visible only where the background is an outline).
    virtual void flashFill();
    // A one-shot highlight of the whole background from flashColor back to backgroundColor over
    // 0.5 s, easing in and out.
    virtual void flashBackground();

    virtual void layoutImage();
    virtual void layoutTitle();
    virtual void layoutBackground();
    virtual void updateBackgroundColors();
    virtual void updateTitleColor();
    virtual void updateImageColor();
    virtual void updateHoverColors();

    // What the layouts decided, in widget coordinates: the title's field and the image's place.
    bool isTitleShown() const { return m_titleShown; }
    QRectF titleFrame() const { return m_titleFrame; }
    bool isImageShown() const { return m_imageShown; }
    QRectF imageFrame() const { return m_imageFrame; }
    // The outline of path mode; empty while the background is a rounded rectangle.
    QPainterPath backgroundPath() const { return m_background.path; }
    bool isRoundedLayerMode() const;
    // Whether a flash is under way.
    bool isFlashing() const { return m_flash.isRunning(); }

    QSize sizeHint() const override;

protected:
    // Runs once at creation: the opacity (0.5 when created disabled, which later changes of the
    // enabled state leave alone) and what the widget needs to paint itself.
    virtual void setup();
    // Moves the laid-out title field by `delta` (widget coordinates): for subclasses that place
    // their title a little off the base's centre line.
    void offsetTitleFrame(QPointF delta);
    // The layout pass: runs after a resize, when first shown and after setNeedsLayout(); here the
    // three colour updates. Presets re-apply their colours in it.
    virtual void layout();
    void setNeedsLayout();

    bool isMouseDown() const { return m_mouseIsDown; }
    bool isMouseOver() const { return m_mouseIsOver; }

    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void nextCheckState() override;

private:
    enum class Role {
        border,
        borderPressed,
        borderSelected,
        borderSelectedPressed,
        background,
        backgroundHover,
        backgroundPressed,
        backgroundSelected,
        backgroundSelectedPressed,
        image,
        imagePressed,
        imageSelected,
        imageSelectedPressed,
        title,
        titleHover,
        titlePressed,
        titleSelected,
        titleSelectedPressed,
        count
    };

    // What the background shows, as the layouts and colour updates leave it.
    struct Background
    {
        double cornerRadius = 0.0; // of the rounded rectangle (rounded-layer mode)
        QPainterPath path;         // the outline (path mode)
        QColor layerColor;         // under everything, over the whole (rounded) bounds
        QColor fillColor;          // inside the outline
        QColor borderColor;        // the frame along the bounds
        double borderWidth = 0.0;
        QColor strokeColor; // the outline's dashed stroke
        double lineWidth = 0.0;
        bool dashed = false;
    };

    // One piece of the title as shown, plain or underlined.
    struct TitleRun
    {
        QString text;
        bool underline = false;
    };

    enum class FlashKind { none, fill, background };

    std::optional<QColor> color(Role role) const { return m_colors[std::size_t(role)]; }
    void setColor(Role role, std::optional<QColor> color);
    // The state table: the colour of `normal`'s column for the current state.
    std::optional<QColor> stateColor(Role normal, Role pressed, Role selected,
                                     Role selectedPressed) const;
    void updateColors();
    void press();
    void release();
    void cancelPress();
    void pointerEntered();
    void pointerExited();
    void completeClick();
    QFont titleFont() const;
    QColor flashedColor(QColor shown) const;
    void paintBackground(QPainter &painter) const;
    void paintTitle(QPainter &painter) const;
    void paintBadge(QPainter &painter) const;

    bool m_momentary = true;
    double m_cornerRadius = 0.0;
    Corners m_cornerPositions = Corners::all;
    double m_borderWidth = 0.0;
    BorderStyle m_borderStyle = BorderStyle::solid;
    EdgeInsets m_padding;
    double m_innerSpacing = 0.0;
    std::array<std::optional<QColor>, std::size_t(Role::count)> m_colors;
    std::optional<QColor> m_flashColor;

    StateValue m_state = StateValue::off;
    ImagePosition m_imagePosition = ImagePosition::noImage;
    QImage m_image;
    TargetAction m_targetAction;

    bool m_mouseIsDown = false;
    bool m_mouseIsOver = false;
    bool m_keyIsDown = false;
    double m_opacity = 1.0;

    Background m_background;
    QColor m_titleTextColor;
    QColor m_imageTint;
    std::optional<BadgeLayer> m_badge;
    bool m_masksToBounds = true;
    // A sibling in the parent, which may delete it first: held weakly, deleted with the button.
    QPointer<OverflowOverlay> m_overflow;

    bool m_titleShown = false;
    QRectF m_titleFrame;
    std::vector<TitleRun> m_titleRuns;
    bool m_imageShown = false;
    QRectF m_imageFrame;
    QImage m_imageMask; // the image as it was when laid out

    ClockAnimation m_flash;
    FlashKind m_flashKind = FlashKind::none;
    QColor m_flashFrom;
    QColor m_flashTo;
};
