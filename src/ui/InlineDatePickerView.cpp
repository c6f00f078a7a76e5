#include "ui/InlineDatePickerView.h"

#include "ui/InlineDatePickerViewDelegate.h"
#include "ui/LumoDatePicker.h"
#include "ui/Palette.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

InlineDatePickerView::InlineDatePickerView(QWidget *parent)
    : QWidget(parent), m_datePicker(new LumoDatePicker(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_datePicker->move(pickerInset, 1);
    // The time the label showed comes first, where the label had it, with the day after it:
    // the caret starts in the time and what is typed goes there.
    m_datePicker->setDisplayFormat(LumoDatePicker::timeFormat() + QLatin1String("  ")
                                   + LumoDatePicker::dateFormat());
    m_datePicker->onEnterPressed = [this] { commit(); };
    connect(m_datePicker, &QDateTimeEdit::dateTimeChanged, this, [this] { proposed(); });
    // Typed text that cannot be read is refused as a value the owner refuses is.
    connect(m_datePicker, &DateTimeField::typedValueRefused, this,
            [this] { m_shake.shake(this, 2, 0.03, 0.3); });
    QWidget::hide();
}

InlineDatePickerView::~InlineDatePickerView()
{
    stopWatchingClicks();
}

int InlineDatePickerView::timeFieldOffset() const
{
    // The field starts with the time: its text begins after the field's inner margin.
    const QLineEdit *edit = m_datePicker->findChild<QLineEdit *>();
    const int inner = edit
            ? edit->mapTo(m_datePicker, QPoint(0, 0)).x() + edit->textMargins().left() + 2
            : 2;
    return pickerInset + inner;
}

void InlineDatePickerView::show(QWidget *superview, QPoint origin)
{
    if (!superview)
        return;
    if (parentWidget() != superview)
        setParent(superview);
    m_datePicker->resize(m_datePicker->sizeHint());
    stopWatchingClicks();
    startWatchingClicks();
    // The time lines up with the label; the box stays inside the superview, as the date before
    // the time may reach past its edge.
    const QSize size(m_datePicker->width() + 2 * pickerInset, m_datePicker->height() + 2);
    const int x = std::clamp(origin.x() - timeFieldOffset(), 0,
                             std::max(0, superview->width() - size.width()));
    setGeometry(x, origin.y() - 1, size.width(), size.height());
    m_prevFirstResponder = window()->focusWidget();
    QWidget::show();
    raise();
    m_datePicker->setFocus(Qt::OtherFocusReason);
    // The time is selected: what is typed replaces it, and the day stays.
    if (QLineEdit *edit = m_datePicker->findChild<QLineEdit *>()) {
        const qsizetype gap = edit->text().indexOf(QLatin1String("  "));
        edit->setSelection(0, int(gap > 0 ? gap : edit->text().size()));
    }
    m_isShown = true;
}

void InlineDatePickerView::commit()
{
    if (!m_isShown)
        return;
    // Typed text becomes the value first; text that cannot be read is refused with its reason.
    if (!m_datePicker->takeTypedValue())
        return;
    if (m_delegate) {
        const QString refusal = m_delegate->refusalForDate(m_datePicker->dateValue());
        if (!refusal.isEmpty()) {
            m_shake.shake(this, 2, 0.03, 0.3);
            m_datePicker->showRefusal(refusal);
            return;
        }
    }
    if (m_delegate)
        m_delegate->inlineDatePickerDidCommit(*this);
    // The click watcher stays until the next show or dismiss; it ignores clicks meanwhile.
    hideAndRestoreFocus();
}

void InlineDatePickerView::dismiss()
{
    // Text typed but not taken is abandoned with the rest.
    m_datePicker->discardTyping();
    if (m_delegate)
        m_delegate->inlineDatePickerDidCancel();
    stopWatchingClicks();
    hideAndRestoreFocus();
}

void InlineDatePickerView::cancelOperation()
{
    dismiss();
}

void InlineDatePickerView::hideAndRestoreFocus()
{
    const bool hadFocus = isAncestorOf(QApplication::focusWidget());
    m_isShown = false;
    QWidget::hide();
    if (m_prevFirstResponder)
        m_prevFirstResponder->setFocus(Qt::OtherFocusReason);
    else if (hadFocus && window())
        window()->setFocus(Qt::OtherFocusReason);
    m_prevFirstResponder = nullptr;
}

void InlineDatePickerView::proposed()
{
    m_proposedDateValue = m_datePicker->dateValue();
    if (m_delegate)
        m_delegate->inlineDatePickerDidChangeDate(*this);
}

void InlineDatePickerView::startWatchingClicks()
{
    qApp->installEventFilter(this);
    m_watchingClicks = true;
}

void InlineDatePickerView::stopWatchingClicks()
{
    if (!m_watchingClicks)
        return;
    qApp->removeEventFilter(this);
    m_watchingClicks = false;
}

bool InlineDatePickerView::eventFilter(QObject *watched, QEvent *event)
{
    // Presses reach the filter once for the window and again for each widget they travel
    // through; the first widget of this window that gets one decides.
    if (event->type() == QEvent::MouseButtonPress && m_isShown && watched->isWidgetType()) {
        auto *target = static_cast<QWidget *>(watched);
        const auto *press = static_cast<QMouseEvent *>(event);
        if (press->button() == Qt::LeftButton && target->window() == window()
            && !rect().contains(mapFromGlobal(press->globalPosition().toPoint())))
            commit();
    }
    return false;
}

void InlineDatePickerView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        cancelOperation();
        return;
    }
    QWidget::keyPressEvent(event);
}

void InlineDatePickerView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.fillPath(box, Palette::paletteTextBackground());
}
