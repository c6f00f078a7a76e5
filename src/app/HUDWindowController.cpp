#include "app/HUDWindowController.h"

#include "app/AppDelegate.h"
#include "app/HUDNonClickableView.h"
#include "platform/desktop/WindowSystem.h"
#include "ui/ElidingLabel.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLabel>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace {

// The window as it loads: the labels' column 20 points in from either side.
constexpr int initialWidth = 280;
constexpr int initialHeight = 72;
constexpr int sideMargin = 20;
constexpr int titleTop = 14;
constexpr int titleHeight = 22;
constexpr int subtitleTop = 38;
constexpr int subtitleHeight = 18;
// How far above the bottom of the screen's work area the window sits.
constexpr int bottomOffset = 140;

} // namespace

HUDWindowController::HUDWindowController(QObject *parent)
    : BaseWindowController(parent),
      m_canFade([] { return platform::WindowSystem::compositorPresent(); })
{ }

HUDWindowController::~HUDWindowController() = default;

std::unique_ptr<QWidget> HUDWindowController::loadWindow()
{
    auto window = std::make_unique<QWidget>();
    window->setObjectName(QStringLiteral("HUDWindow"));
    window->setWindowTitle(QStringLiteral("Tikora"));
    platform::WindowSystem::prepareHeadsUpWindow(window.get());
    window->setAttribute(Qt::WA_TranslucentBackground);
    window->resize(initialWidth, initialHeight);
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
    window->move(area.center().x() - initialWidth / 2,
                 area.bottom() - bottomOffset - initialHeight);

    // The main view holds the labels; the effect view, its translucent plate, becomes the
    // window's content.
    _effectView = new HUDNonClickableView(window.get());
    _effectView->setGeometry(0, 0, initialWidth, initialHeight);
    _mainView = new QWidget(_effectView);
    _mainView->setGeometry(0, 0, initialWidth, initialHeight);
    _mainView->setAttribute(Qt::WA_TransparentForMouseEvents);

    _titleLabel = new QLabel(_mainView);
    _titleLabel->setObjectName(QStringLiteral("title"));
    QFont titleFont = _titleLabel->font();
    titleFont.setPixelSize(15);
    titleFont.setBold(true);
    _titleLabel->setFont(titleFont);
    _titleLabel->setGeometry(sideMargin, titleTop, initialWidth - 2 * sideMargin, titleHeight);

    _subtitleLabel = new QLabel(_mainView);
    _subtitleLabel->setObjectName(QStringLiteral("subtitle"));
    QFont subtitleFont = _subtitleLabel->font();
    subtitleFont.setPixelSize(12);
    _subtitleLabel->setFont(subtitleFont);
    _subtitleLabel->setGeometry(sideMargin, subtitleTop, initialWidth - 2 * sideMargin,
                                subtitleHeight);
    for (QLabel *label : {_titleLabel, _subtitleLabel}) {
        // The subtitle is a name, never read as markup ("R&D <b>Q4</b>" as it is).
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label->setWordWrap(true);
    }
    return window;
}

void HUDWindowController::windowDidLoad()
{
    QWidget *panel = window();
    _initWindowWidthWithoutLabel = panel->width() - _titleLabel->width();
    _initWindowVerticalX = panel->x() + panel->width() * 0.5;
}

bool HUDWindowController::isVisible() const
{
    return isWindowLoaded() && const_cast<HUDWindowController *>(this)->window()->isVisible();
}

double HUDWindowController::windowOpacity() const
{
    return isWindowLoaded() ? const_cast<HUDWindowController *>(this)->window()->windowOpacity()
                            : 0.0;
}

QSizeF HUDWindowController::fittingSize(QLabel *label) const
{
    const QFontMetricsF metrics(label->font());
    const QRectF bounds = metrics.boundingRect(QRectF(0, 0, _maxLabelWidth, 1e6),
                                               Qt::TextWordWrap | Qt::AlignHCenter, label->text());
    return {std::ceil(bounds.width()), std::ceil(bounds.height())};
}

void HUDWindowController::show(const QString &title, const QString &subtitle)
{
    _timer.stop();
    m_fadeTimer.stop();
    _closing = false; // a fade under way no longer closes the window

    QWidget *panel = window();
    const bool dark = isDarkMode();
    _effectView->setDark(dark);
    const QColor ink = dark ? QColor(0xf3, 0xf3, 0xf3) : QColor(0x1d, 0x1d, 0x1d);
    for (QLabel *label : {_titleLabel, _subtitleLabel}) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, ink);
        label->setPalette(palette);
    }
    panel->setWindowOpacity(1.0);

    _titleLabel->setText(title);
    // The subtitle is a task's name: one line, cut short with "…" where it is wider than the
    // window may grow, at the end of its own direction. Wrapped, its second line would fall below
    // the window, which keeps its height.
    _subtitleLabel->setText(ElidingLabel::inOwnDirection(ElidingLabel::elided(
            subtitle, QFontMetrics(_subtitleLabel->font()), int(_maxLabelWidth))));
    const QSizeF titleSize = fittingSize(_titleLabel);
    const QSizeF subtitleSize = fittingSize(_subtitleLabel);
    const double width = std::max({titleSize.width(), subtitleSize.width(), _minLabelWidth});
    _titleLabel->resize(int(width), int(titleSize.height()));
    _subtitleLabel->resize(int(width), int(subtitleSize.height()));

    // The window keeps its height and stays centred on the line it was loaded on.
    const double windowWidth = width + _initWindowWidthWithoutLabel;
    const int x = int(std::round(float(_initWindowVerticalX - windowWidth * 0.5)));
    panel->setGeometry(x, panel->y(), int(windowWidth), panel->height());
    _effectView->setGeometry(0, 0, panel->width(), panel->height());
    _mainView->setGeometry(0, 0, panel->width(), panel->height());
    if (!m_canFade()) {
        // Without a compositor the corners would show as black squares: cut them off instead.
        QPainterPath outline;
        outline.addRoundedRect(QRectF(panel->rect()), HUDNonClickableView::cornerRadius,
                               HUDNonClickableView::cornerRadius);
        panel->setMask(QRegion(outline.toFillPolygon().toPolygon()));
    } else {
        panel->clearMask();
    }
    panel->show();
    panel->update();

    _timer.start(showDuration, false, [this] { fadeOut(); });
}

void HUDWindowController::fadeOut()
{
    _timer.stop();
    if (!isWindowLoaded())
        return;
    _closing = true;
    if (!m_canFade()) {
        finishFade();
        return;
    }
    m_fadeStart = platform::Clock::current().now();
    m_fadeTimer.start(fadeStep, true, [this] { stepFade(); });
}

void HUDWindowController::stepFade()
{
    const double elapsed = platform::Clock::current().now() - m_fadeStart;
    const double progress = std::clamp(elapsed / fadeDuration, 0.0, 1.0);
    window()->setWindowOpacity(1.0 - progress);
    if (progress >= 1.0)
        finishFade();
}

void HUDWindowController::finishFade()
{
    m_fadeTimer.stop();
    if (!_closing)
        return;
    window()->close();
    _closing = false;
}
