/*
 * Draws the glyphs of the bottom bar's three buttons in code, builds the buttons and their two
 * menus, and places them by hand instead of with a layout. A click on the add or settings button
 * pops up its menu over the button, while the reports button runs the stored callback. That
 * callback also decides whether the reports button is enabled, so both change together in
 * setOpenReports. Positions depend on the bar's current size and are worked out again at each
 * resize.
 */
#include "timerwindow/TimerWindowToolbarViewController.h"

#include "ui/LumoFlatButton.h"
#include "ui/Palette.h"

#include <QAbstractButton>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace {

constexpr int toolbarMargin = 6;
// Between the reports and the settings button.
constexpr int buttonGap = 2;
constexpr int glyphSize = 16;
constexpr double glyphScale = 2.0;

// The buttons' glyphs, opaque on transparency: the buttons show them as silhouettes in their
// tint colours.
QImage glyphImage(const std::function<void(QPainter &)> &draw)
{
    // The image has 32 by 32 pixels, but with the pixel ratio of 2 the painter works in 16 by 16
    // units, so the drawing functions below use coordinates from 0 to 16.
    QImage image(QSize(glyphSize, glyphSize) * glyphScale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(glyphScale);
    // A new QImage has uninitialised pixels, so it must be cleared before anything is drawn.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    return image;
}

QImage plusImage()
{
    return glyphImage([](QPainter &painter) {
        QPen pen(Qt::black, 1.6, Qt::SolidLine, Qt::RoundCap);
        painter.setPen(pen);
        painter.drawLine(QPointF(8, 2.5), QPointF(8, 13.5));
        painter.drawLine(QPointF(2.5, 8), QPointF(13.5, 8));
    });
}

QImage chartImage()
{
    return glyphImage([](QPainter &painter) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        const double heights[] = {6.0, 11.0, 8.5};
        // The bars stand on y = 14 and start 4 units apart, which leaves gaps of 1; the middle one
        // (i = 1) starts at x = 6.5 and reaches from y = 3 to 14.
        for (int i = 0; i < 3; ++i)
            painter.drawRoundedRect(QRectF(2.5 + i * 4.0, 14.0 - heights[i], 3.0, heights[i]), 0.8,
                                    0.8);
    });
}

QImage gearImage()
{
    return glyphImage([](QPainter &painter) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        QPainterPath gear;
        gear.addEllipse(QPointF(8, 8), 5.2, 5.2);
        // Each tooth is modelled pointing up at the origin, then turned and moved to the centre
        // (8, 8). It spans radius 3.5 to 7.5, so it overlaps the disc of radius 5.2 and clears the
        // hole of 2.2. The shapes are united because overlaps in a path with the default odd-even
        // fill would come out as gaps.
        for (int tooth = 0; tooth < 8; ++tooth) {
            QPainterPath rect;
            rect.addRoundedRect(QRectF(-1.3, -7.5, 2.6, 4.0), 0.6, 0.6);
            QTransform turn;
            turn.translate(8, 8);
            turn.rotate(tooth * 45.0);
            gear = gear.united(turn.map(rect));
        }
        QPainterPath hole;
        hole.addEllipse(QPointF(8, 8), 2.2, 2.2);
        painter.drawPath(gear.subtracted(hole));
    });
}

LumoFlatButton *makeButton(QWidget *parent, const QImage &image, const QString &toolTip,
                           const QString &name)
{
    auto *button = new LumoFlatButton(parent);
    button->setObjectName(name);
    button->awakeFromNib();
    button->setImage(image);
    button->setImageColor(Palette::paletteSecondaryLabel());
    button->setImagePressedColor(Palette::paletteLabel());
    button->setBackgroundColor(Qt::transparent);
    button->setBackgroundHoverColor(Palette::paletteSeparator());
    button->setBackgroundPressedColor(Palette::withAlpha(Palette::paletteLabel(), 0.14));
    button->setCornerRadius(4.0);
    button->setToolTip(toolTip);
    // The button is given no text, so the tool tip also serves as its name for assistive
    // technology.
    button->setAccessibleName(toolTip);
    button->resize(TimerWindowToolbarViewController::buttonSize,
                   TimerWindowToolbarViewController::buttonSize);
    return button;
}

} // namespace

TimerWindowToolbarViewController::TimerWindowToolbarViewController(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TimerWindowToolbar"));
    _addMenu = new QMenu(this);
    _addMenu->setObjectName(QStringLiteral("AddMenu"));
    _settingsMenu = new QMenu(this);
    _settingsMenu->setObjectName(QStringLiteral("SettingsMenu"));
    _addButton = makeButton(this, plusImage(), tr("Add"), QStringLiteral("AddButton"));
    _reportsButton = makeButton(this, chartImage(), tr("Reports"), QStringLiteral("ReportsButton"));
    _settingsButton
            = makeButton(this, gearImage(), tr("Settings"), QStringLiteral("SettingsButton"));
    connect(_addButton, &QAbstractButton::clicked, this, [this] { _onAddButtonClicked(); });
    connect(_settingsButton, &QAbstractButton::clicked, this,
            [this] { _onSettingsButtonClicked(_settingsButton); });
    connect(_reportsButton, &QAbstractButton::clicked, this,
            [this] { _onShowReportsButtonClicked(); });
    _reportsButton->setEnabled(false);
    resize(sizeHint());
    // Qt holds back the resize event of a widget that is not yet shown, so the first placement is
    // done here directly.
    layoutButtons();
}

TimerWindowToolbarViewController::~TimerWindowToolbarViewController() = default;

// Replaces the earlier callback; an empty function disables the button again.
void TimerWindowToolbarViewController::setOpenReports(std::function<void()> open)
{
    m_openReports = std::move(open);
    _reportsButton->setEnabled(bool(m_openReports));
}

void TimerWindowToolbarViewController::_onAddButtonClicked()
{
    const QList<QAction *> actions = _addMenu->actions();
    // The button's geometry is in the bar's coordinates, so the bar does the mapping. Given an
    // action, popup puts that action at the point instead of the menu's corner; an empty menu has
    // no first action to pass.
    _addMenu->popup(mapToGlobal(_addButton->geometry().topLeft()),
                    actions.isEmpty() ? nullptr : actions.first());
}

void TimerWindowToolbarViewController::_onSettingsButtonClicked(QObject *sender)
{
    showSettingsMenu(sender);
}

void TimerWindowToolbarViewController::showSettingsMenu(QObject *sender)
{
    auto *button = qobject_cast<QAbstractButton *>(sender);
    if (!button || !button->parentWidget())
        return;
    const QList<QAction *> actions = _settingsMenu->actions();
    // Mapped through the sender's own parent, so a button outside this bar works too.
    _settingsMenu->popup(button->parentWidget()->mapToGlobal(button->geometry().topLeft()),
                         actions.isEmpty() ? nullptr : actions.first());
}

void TimerWindowToolbarViewController::_onShowReportsButtonClicked()
{
    // This method can also be called directly, past the disabled button, and calling an empty
    // std::function throws.
    if (m_openReports)
        m_openReports();
}

QSize TimerWindowToolbarViewController::sizeHint() const
{
    return {320, toolbarHeight};
}

QSize TimerWindowToolbarViewController::minimumSizeHint() const
{
    // With the present constants 3 * 6 + 3 * 28 + 2 = 104, where the third margin keeps the add
    // and reports buttons 6 apart.
    return {3 * toolbarMargin + 3 * buttonSize + buttonGap, toolbarHeight};
}

void TimerWindowToolbarViewController::paintEvent(QPaintEvent *)
{
    // A hairline separates the bar from the list above it.
    QPainter painter(this);
    painter.fillRect(QRect(0, 0, width(), 1), Palette::paletteSeparator());
}

void TimerWindowToolbarViewController::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutButtons();
}

void TimerWindowToolbarViewController::layoutButtons()
{
    // One pixel below the centre, as the hairline takes the top row: at height 36, y is 5.
    const int y = (height() - buttonSize) / 2 + 1;
    _addButton->move(toolbarMargin, y);
    _settingsButton->move(width() - toolbarMargin - buttonSize, y);
    // At width 320 the settings button is at x = 286 and this one at 256, ending 2 before it.
    _reportsButton->move(width() - toolbarMargin - 2 * buttonSize - buttonGap, y);
}
