/*
 * Paints the status bar view and its tray icon in a series of fixed looks and registers the
 * pictures with the gallery. A Look holds the settings of one picture; made() turns it into a
 * configured StatusBarView, which onPanel() renders enlarged and icons() asks for an icon to draw
 * at several sizes. picture() wraps the resulting image as a gallery item. The pictures share no
 * state: a fresh view is built for every image and dropped once the image is painted.
 */
#include "Gallery.h"

#include "model/ColorSet.h"
#include "timerwindow/StatusBarDurationLabel.h"
#include "timerwindow/StatusBarProgressBar.h"
#include "timerwindow/StatusBarStartPauseButton.h"
#include "timerwindow/StatusBarView.h"
#include "ui/Palette.h"

#include <QPainter>

#include <cmath>

namespace {

using State = StartPauseButtonState;

// The settings of one picture; the defaults describe a running session in the dark look. Some
// entries fill it by position, as in Look{State::paused, 6, true, false, "01:07", "00", "03:15"},
// so the field order is part of its use: a new field belongs at the end, or those values land in
// the wrong place.
struct Look
{
    State state = State::running;
    int colorId = 6;
    bool dark = true;
    bool seconds = true;
    const char *current = "00:07";
    // Goes to a label of its own and is not taken from `current`, so a look that changes one has
    // to change the other to match, as "00:00" does with "00".
    const char *secondsText = "07";
    // Null hides the total; its label then still gets the text "00:00", out of sight.
    const char *total = nullptr;
    bool highlighted = false;
    double countdown = -1.0; // the bar's progress; below 0: no bar
    bool dot = false;
};

// The view as its controller leaves it, scaled up four times for reading.
std::unique_ptr<StatusBarView> made(const Look &look)
{
    auto view = std::make_unique<StatusBarView>();
    view->setDarkMode(look.dark);
    view->currentDurationLabel()->setText(QString::fromUtf8(look.current));
    view->currentDurationSecondsLabel()->setText(QString::fromUtf8(look.secondsText));
    view->totalDurationLabel()->setText(look.total ? QString::fromUtf8(look.total)
                                                   : QStringLiteral("00:00"));
    view->setCurrentDurationShowSeconds(look.seconds);
    view->setTotalDurationLabelVisible(look.total != nullptr);
    // The needed width depends on the durations and on which labels show, so it is asked for after
    // the texts and visibility are set.
    view->setItemWidth(view->requiredItemWidth());
    const ColorSet &colors = ColorSet::forColorId(look.colorId);
    StatusBarStartPauseButton *button = view->startPauseButton();
    button->setColorSet(colors);
    button->setState(look.state);
    // The colour set and the state go in before these two calls, so that they work from this look
    // and not from what the button started with.
    button->updateColors(false);
    button->updateIcons(false);
    view->progressBar()->setBarColor(colors.baseColor);
    // Zero still shows the bar, with no progress in it. The progress is set before the bar becomes
    // visible; 0.4 fills 40 % of its length.
    if (look.countdown >= 0.0) {
        view->progressBar()->setProgress(float(look.countdown));
        view->progressBar()->updateProgress(false);
        view->setProgressBarVisible(true, false);
    }
    view->setBlacklistedMatchedIndicatorVisible(look.dot, false);
    view->setHighlighted(look.highlighted);
    return view;
}

// The view on a dark panel strip, four times its size.
QImage onPanel(const Look &look)
{
    std::unique_ptr<StatusBarView> view = made(look);
    constexpr int scale = 4;
    // The image has four times the view's pixels per side, so a view 22 high gives 88 rows. With
    // the device pixel ratio at 4 the painter keeps counting in the view's units, and text and
    // shapes are drawn at the finer resolution instead of being enlarged afterwards.
    QImage image(view->size() * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(QColor(0x1d, 0x1d, 0x1d));
    QPainter painter(&image);
    // DrawChildren without DrawWindowBackground leaves out the widget's own background, so the
    // panel colour filled in above shows around and through the view.
    view->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    painter.end();
    // Back at ratio 1 the image counts as large as its pixels; at 4 it would be shown at the
    // view's normal size again.
    image.setDevicePixelRatio(1.0);
    return image;
}

// Tray icons of one look at the sizes panels use (16, 22, 32) and as sent (64), on a dark
// panel.
QImage icons(const Look &look, const QString &text)
{
    std::unique_ptr<StatusBarView> view = made(look);
    // Rendered once at 64 px and scaled down below for the smaller sizes. With an empty text the
    // icon shows the state's glyph, otherwise the text takes its place.
    const QImage icon = view->itemIcon(64, text);
    // The four sizes add up to 134, and five gaps of 10 make the width 184. The height is the
    // largest icon plus 10 above and below.
    QImage image(16 + 22 + 32 + 64 + 5 * 10, 84, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0x1d, 0x1d, 0x1d));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    int x = 10;
    // The left edges come out at 10, 36, 68 and 110, which leaves the last gap at the right. Icons
    // are centred vertically: the 16 px one starts at (84 - 16) / 2 = 34.
    for (int size : {16, 22, 32, 64}) {
        painter.drawImage(QRect(x, (image.height() - size) / 2, size, size), icon);
        x += size + 10;
    }
    return image;
}

GalleryItem picture(QImage image)
{
    // The widget is null and the last member, the hook run after showing, is empty: the image is
    // all there is.
    return GalleryItem{nullptr, std::move(image), {}};
}

// Constructed during static initialisation, when no QApplication need exist yet. The entries
// therefore hand over functions instead of finished pictures, because a QWidget cannot be built
// without one.
const GalleryRegistration statusBarViewRegistration{
        {QStringLiteral("timerwindow"), QStringLiteral("StatusBarView"),
         QStringLiteral("running, seconds"),
         QStringLiteral("×4. 22 high; the button (5, 3, 18, 16) filled #1E8DE8 (darkened) with "
                        "dark pause bars; \"00:07\" in #f3f3f3, \":07\" at half alpha; the "
                        "pill outlined in #f3f3f3 at 0.5; width = seconds' right end + 8"),
         [] { return picture(onPanel(Look{})); }},
        {QStringLiteral("timerwindow"), QStringLiteral("StatusBarView"),
         QStringLiteral("paused, session and total"),
         QStringLiteral("×4. Play triangle in the task colour on its dimmed background; "
                        "\"01:07\" then the total \"03:15\" 4 points after it; no seconds"),
         [] {
             // Seconds are off here, so the "00" given for them stays hidden; it is needed just to
             // reach `total` by position.
             return picture(onPanel(Look{State::paused, 6, true, false, "01:07", "00", "03:15"}));
         }},
        {QStringLiteral("timerwindow"), QStringLiteral("StatusBarView"),
         QStringLiteral("highlighted"),
         QStringLiteral("×4. The timer window is open: the item on the highlight blue, the pill "
                        "white, the durations in the selection blue, seconds at full alpha"),
         [] {
             Look look;
             look.highlighted = true;
             look.total = "01:57";
             return picture(onPanel(look));
         }},
        {QStringLiteral("timerwindow"), QStringLiteral("StatusBarView"),
         QStringLiteral("countdown with the dot"),
         QStringLiteral("×4. Counting down to a start in #FF0050: the bolt on the dimmed "
                        "background, the bar 40 % along the pill's lower edge, the white dot "
                        "over the button's upper right corner"),
         [] {
             Look look;
             look.state = State::startCountdown;
             look.colorId = 0;
             look.current = "00:00";
             look.secondsText = "00";
             look.countdown = 0.4;
             look.dot = true;
             return picture(onPanel(look));
         }},
        {QStringLiteral("timerwindow"), QStringLiteral("StatusBarView"),
         QStringLiteral("counting down to a start"),
         QStringLiteral("×4. Auto-tracking counts down to a start in #1E8DE8: the bolt on the "
                        "dimmed background, the bar 60 % along the pill's lower edge, no dot"),
         [] {
             Look look;
             look.state = State::startCountdown;
             look.colorId = 6;
             look.current = "00:00";
             look.secondsText = "00";
             look.countdown = 0.6;
             return picture(onPanel(look));
         }},
        {QStringLiteral("timerwindow"), QStringLiteral("StatusBarView"),
         QStringLiteral("light look"),
         QStringLiteral("×4. The light look: button (6, 4, 16, 14), white durations on a dark "
                        "filled pill"),
         [] {
             Look look;
             look.dark = false;
             return picture(onPanel(look));
         }},
        {QStringLiteral("timerwindow"), QStringLiteral("StatusBarViewIcon"),
         QStringLiteral("running"),
         QStringLiteral("At 16, 22, 32 and 64 px: a rounded square filled #1E8DE8 (darkened) "
                        "with the dark pause bars"),
         [] { return picture(icons(Look{}, QString())); }},
        {QStringLiteral("timerwindow"), QStringLiteral("StatusBarViewIcon"),
         QStringLiteral("paused"),
         QStringLiteral("The play triangle in #1E8DE8 on its dimmed background"),
         [] { return picture(icons(Look{State::paused}, QString())); }},
        {QStringLiteral("timerwindow"), QStringLiteral("StatusBarViewIcon"),
         QStringLiteral("auto-tracking"),
         QStringLiteral("Filled with the colour, the dark lightning bolt"),
         [] {
             return picture(icons(Look{State::autoTracking, 4}, QString()));
         }},
        {QStringLiteral("timerwindow"), QStringLiteral("StatusBarViewIcon"),
         QStringLiteral("countdown and dot"),
         QStringLiteral("The bolt in #FF0050 on its dimmed background, the countdown bar 40 % "
                        "along the bottom, the white dot ringed in dark grey at the top right"),
         [] {
             // The countdown and the dot reach the icon through the view that made() sets up,
             // since itemIcon() itself is given just a size and a text.
             Look look;
             look.state = State::startCountdown;
             look.colorId = 0;
             look.countdown = 0.4;
             look.dot = true;
             return picture(icons(look, QString()));
         }},
        {QStringLiteral("timerwindow"), QStringLiteral("StatusBarViewIcon"),
         QStringLiteral("H:MM, running"),
         QStringLiteral("For panels without a label: \"1:07\" in dark ink on the full colour"),
         [] { return picture(icons(Look{}, QStringLiteral("1:07"))); }},
        {QStringLiteral("timerwindow"), QStringLiteral("StatusBarViewIcon"),
         QStringLiteral("H:MM, paused"),
         QStringLiteral("\"0:42\" in the task colour on its dimmed background"),
         [] {
             return picture(icons(Look{State::paused, 3}, QStringLiteral("0:42")));
         }},
};

} // namespace
