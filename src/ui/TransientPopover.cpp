/*
 * Floats a dark, rounded window next to a target rectangle and takes it away again on outside
 * input. Content and size are set first, since show() places the window by its current size; each
 * resize also cuts the rounded mask anew. From show() until close() the popover filters the whole
 * application's events, which is how it notices clicks and Escape without ever having the focus.
 */
#include "ui/TransientPopover.h"

#include "ui/Palette.h"
#include "ui/Popover.h"

#include <QApplication>
#include <QBitmap>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

namespace {
constexpr int border = 1;
constexpr double radius = 6.0;
} // namespace

TransientPopover::TransientPopover(QWidget *parent)
    : QFrame(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setObjectName(QStringLiteral("TransientPopover"));
}

TransientPopover::~TransientPopover()
{
    qApp->removeEventFilter(this);
}

void TransientPopover::setContentViewController(QWidget *content)
{
    if (m_content == content)
        return;
    // The previous content is deleted here, so a caller must not go on using it. If it was already
    // destroyed elsewhere, the QPointer is null and this does nothing.
    delete m_content;
    m_content = content;
    if (content) {
        content->setParent(this);
        content->move(border, border);
        if (m_contentSize.isValid())
            content->resize(m_contentSize);
        // setParent() hides a widget, so it has to be shown again explicitly.
        content->show();
    }
}

void TransientPopover::setContentSize(const QSize &size)
{
    m_contentSize = size;
    resize(size + QSize(2 * border, 2 * border));
    if (m_content)
        m_content->resize(size);
}

void TransientPopover::show(const QRect &rect, QWidget *view, Qt::Edge preferredEdge)
{
    QRect global = rect;
    QRect screen;
    if (view) {
        global.moveTopLeft(view->mapToGlobal(rect.topLeft()));
        if (QScreen *s = view->screen())
            screen = s->availableGeometry();
    }
    move(Popover::placement(global, size(), preferredEdge, screen));
    QFrame::show();
    raise();
    // Showing again while open is fine: Qt moves an already installed filter instead of adding a
    // second one.
    qApp->installEventFilter(this);
}

void TransientPopover::close()
{
    qApp->removeEventFilter(this);
    hide();
}

bool TransientPopover::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        // A click anywhere but on the popover itself ends it; the click goes on to its target.
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (!geometry().contains(mouse->globalPosition().toPoint()))
            close();
        break;
    }
    case QEvent::KeyPress:
        // The visibility test keeps a hidden popover from swallowing Escape.
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape && isVisible()) {
            close();
            return true;
        }
        break;
    case QEvent::ApplicationDeactivate:
        close();
        break;
    default:
        break;
    }
    return QFrame::eventFilter(watched, event);
}

void TransientPopover::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // Rounded corners without relying on a compositor.
    QBitmap shape(size());
    shape.fill(Qt::color0);
    QPainter painter(&shape);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::color1);
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
    // Painting must end before the bitmap is used as the mask.
    painter.end();
    setMask(shape);
}

void TransientPopover::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), Palette::paletteDark272727());
    painter.setPen(QPen(QColor(255, 255, 255, 40), border));
    painter.setBrush(Qt::NoBrush);
    // The half-pixel inset centres the one-pixel pen on the edge pixels; the radius shrinks by the
    // same half, to 5.5, so the line stays concentric with the mask.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5,
                            radius - 0.5);
}
