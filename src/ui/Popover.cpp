/*
 * Runs a popup through opening and closing and works out where it stands. show() tells the
 * delegate, sizes, places and shows the frame, then sets m_shown, which means open rather than
 * visible. performClose() and closeEvent() both pass through closeFor(), which asks the delegate
 * and clears m_shown before the frame is hidden; popoverDidClose() comes last.
 */
#include "ui/Popover.h"

#include "ui/ModalAbovePopups.h"
#include "ui/PopoverCloseReason.h"
#include "ui/PopoverDelegate.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// The room between the rectangle and the popover.
constexpr int spacing = 4;
} // namespace

Popover::Popover(QWidget *parent) : QFrame(parent, Qt::Popup)
{
    // A question asked while the popover is up must reach the user.
    ModalAbovePopups::install();
    setFrameShape(QFrame::StyledPanel);
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

Popover::~Popover()
{
    // The form goes while the popover is still whole: it may be the delegate and look back.
    m_delegate = nullptr;
    // Deleted here rather than by the QWidget destructor, which would run after the Popover part
    // is gone. The guarded pointer is null if the form was deleted earlier.
    delete m_content;
}

void Popover::setContentViewController(QWidget *content)
{
    if (m_content == content)
        return;
    // The old form is destroyed, not handed back; a null `content` leaves the popover empty.
    delete m_content;
    m_content = content;
    if (content)
        layout()->addWidget(content);
}

QPoint Popover::placement(const QRect &rect, const QSize &size, Qt::Edge edge, const QRect &screen)
{
    // QRect::bottom() and right() are the last pixel inside, hence the + 1. For a rectangle at y
    // 200, 20 high, `below` gives 219 + 1 + 4 = 224. A popover 150 high would end at 374, so on a
    // screen 300 high it goes above, at 200 - 4 - 150 = 46.
    const auto below = [&] {
        return QPoint(rect.center().x() - size.width() / 2, rect.bottom() + 1 + spacing);
    };
    const auto above = [&] {
        return QPoint(rect.center().x() - size.width() / 2, rect.top() - spacing - size.height());
    };
    const auto right = [&] {
        return QPoint(rect.right() + 1 + spacing, rect.center().y() - size.height() / 2);
    };
    const auto left = [&] {
        return QPoint(rect.left() - spacing - size.width(), rect.center().y() - size.height() / 2);
    };
    QPoint at;
    switch (edge) {
    case Qt::BottomEdge:
        at = below();
        if (at.y() + size.height() > screen.bottom() + 1)
            at = above();
        break;
    case Qt::TopEdge:
        at = above();
        if (at.y() < screen.top())
            at = below();
        break;
    case Qt::RightEdge:
        at = right();
        if (at.x() + size.width() > screen.right() + 1)
            at = left();
        break;
    case Qt::LeftEdge:
        at = left();
        if (at.x() < screen.left())
            at = right();
        break;
    }
    if (screen.isValid()) {
        // The inner std::max keeps the upper bound from falling under the lower one, which
        // std::clamp forbids. A popover larger than the screen is thus pinned to the left or top
        // edge.
        at.setX(std::clamp(at.x(), screen.left(),
                           std::max(screen.left(), screen.right() + 1 - size.width())));
        at.setY(std::clamp(at.y(), screen.top(),
                           std::max(screen.top(), screen.bottom() + 1 - size.height())));
    }
    return at;
}

void Popover::show(const QRect &rect, QWidget *view, Qt::Edge preferredEdge)
{
    m_positioningView = view;
    if (m_delegate)
        m_delegate->popoverWillShow(this);
    // After popoverWillShow(), so changes the delegate makes to the form are measured, and before
    // placement(), which needs the final size.
    fitToContent();
    QRect global = rect;
    QRect screen;
    if (view) {
        // Only the corner is mapped; the size stays. Without a view, `rect` is taken as global
        // already.
        global.moveTopLeft(view->mapToGlobal(rect.topLeft()));
        if (QScreen *s = view->screen())
            screen = s->availableGeometry();
    } else if (QScreen *s = QGuiApplication::primaryScreen()) {
        screen = s->availableGeometry();
    }
    move(placement(global, size(), preferredEdge, screen));
    QFrame::show();
    m_shown = true;
    if (m_delegate)
        m_delegate->popoverDidShow(this);
}

void Popover::fitToContent()
{
    adjustSize();
    // Only ever grows what adjustSize() chose: a hint of 300x900 against 300x600 gives 300x900,
    // then 300x800 where the screen offers 800.
    const QSize wanted = sizeHint().expandedTo(size());
    if (wanted == size())
        return;
    const QScreen *screen = this->screen();
    resize(screen ? wanted.boundedTo(screen->availableGeometry().size()) : wanted);
}

void Popover::showAgain()
{
    // QFrame::show() skips the placement and the delegate calls of show().
    if (m_shown && !isVisible())
        QFrame::show();
}

bool Popover::performClose(std::optional<int> closeReason)
{
    if (!closeFor(closeReason))
        return false;
    hide();
    if (m_delegate)
        m_delegate->popoverDidClose(this);
    return true;
}

bool Popover::closeFor(std::optional<int> closeReason)
{
    // A popover that is not open, or is already being asked, reports false to the second caller.
    if (!m_shown || m_closing)
        return false;
    // A delegate that asks the user something (an alert) while deciding must not see a second
    // close meanwhile.
    m_closing = true;
    const bool closes = !m_delegate || m_delegate->popoverShouldClose(this, closeReason);
    if (closes && m_delegate)
        m_delegate->popoverWillClose(this, closeReason);
    m_closing = false;
    // After a refusal m_shown stays set, so the popover counts as open and can be closed later.
    if (closes)
        m_shown = false;
    return closes;
}

void Popover::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Handled before the base class, which closes a popup on Escape itself and would bring the
        // wrong reason through closeEvent(). The key is used up even if the delegate refuses.
        performClose(int(PopoverCloseReason::cancelled));
        event->accept();
        return;
    }
    QFrame::keyPressEvent(event);
}

void Popover::closeEvent(QCloseEvent *event)
{
    // The window system closes a popup on a click outside it (and on close requests).
    if (!m_shown) {
        // Already closed through closeFor(), or never shown: the delegate is not asked again.
        event->accept();
        return;
    }
    if (!closeFor(int(PopoverCloseReason::dismissedOutside))) {
        event->ignore();
        return;
    }
    event->accept();
    hide();
    if (m_delegate)
        m_delegate->popoverDidClose(this);
}
