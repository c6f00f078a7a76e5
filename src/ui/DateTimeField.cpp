#include "ui/DateTimeField.h"

#include "platform/desktop/KeyboardShortcut.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionSpinBox>

#include <algorithm>
#include <cmath>

namespace {
// How long a refusal stays on show when nothing else takes it away.
constexpr int refusalShownMs = 8000;
constexpr int refusalMaxWidth = 320;
// What a line edit keeps between its contents' edge and its text, on either side.
constexpr int lineEditTextMargin = 2;
// Room for the caret after the last character.
constexpr int caretRoom = 2;

} // namespace

DateTimeField::DateTimeField(QWidget *parent) : QDateTimeEdit(parent)
{
    m_refusalTimer.setSingleShot(true);
    m_refusalTimer.setInterval(refusalShownMs);
    connect(&m_refusalTimer, &QTimer::timeout, this, [this] { hideRefusal(); });
}

void DateTimeField::startTyping(bool replaceAll)
{
    m_typing = true;
    m_typedOnly.clear();
    m_onlyTyped = true;
    // The field's own section editing stays out of it: it would read each key into one section
    // and move the caret between sections.
    lineEdit()->blockSignals(true);
    if (replaceAll && !lineEdit()->hasSelectedText())
        lineEdit()->selectAll();
}

void DateTimeField::discardTyping()
{
    if (!m_typing)
        return;
    m_typing = false;
    lineEdit()->blockSignals(false);
    // Shows the value again.
    setDateTime(dateTime());
    lineEdit()->setText(textFromDateTime(dateTime()));
}

bool DateTimeField::takeTypedValue()
{
    if (!m_typing)
        return true;
    const TypedDateReader::Parts parts = (displayedSections() & TimeSections_Mask)
            ? TypedDateReader::Parts::dateAndTime
            : TypedDateReader::Parts::date;
    const QString typed = lineEdit()->text();
    TypedDateReader::Result result
            = TypedDateReader::read(typed, dateTime(), parts, displayFormat());
    // A whole value typed over a part of the text ("20:15" over the hour) is read on its own,
    // and a refusal quotes what the user typed.
    if (!result.value && m_onlyTyped && !m_typedOnly.isEmpty() && m_typedOnly != typed)
        result = TypedDateReader::read(m_typedOnly, dateTime(), parts, displayFormat());
    if (result.value && (*result.value < minimumDateTime() || *result.value > maximumDateTime()))
        result = {std::nullopt,
                  tr("Type a date between %1 and %2.")
                          .arg(textFromDateTime(minimumDateTime()),
                               textFromDateTime(maximumDateTime()))};
    if (!result.value) {
        showRefusal(result.refusal);
        emit typedValueRefused(result.refusal);
        return false;
    }
    m_typing = false;
    lineEdit()->blockSignals(false);
    const QDateTime value = *result.value;
    if (value == dateTime())
        lineEdit()->setText(textFromDateTime(value));
    else
        setDateTime(value);
    return true;
}

void DateTimeField::showRefusal(const QString &reason)
{
    if (reason.isEmpty()) {
        hideRefusal();
        return;
    }
    QLabel *label = m_refusalLabel;
    if (!label) {
        // A window of its own, so that it shows whole below a field at the bottom of a popup.
        label = new QLabel(this,
                           Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
        label->setObjectName(QStringLiteral("DateFieldRefusal"));
        label->setAttribute(Qt::WA_ShowWithoutActivating);
        label->setWordWrap(true);
        label->setMargin(6);
        label->setForegroundRole(QPalette::ToolTipText);
        label->setBackgroundRole(QPalette::ToolTipBase);
        label->setAutoFillBackground(true);
        m_refusalLabel = label;
    }
    label->setText(reason);
    label->setFixedWidth(std::max(width(), refusalMaxWidth));
    label->adjustSize();
    QPoint at = mapToGlobal(QPoint(0, height() + 2));
    if (const QScreen *s = screen()) {
        const QRect area = s->availableGeometry();
        at.setX(std::clamp(at.x(), area.left(),
                           std::max(area.left(), area.right() + 1 - label->width())));
        if (at.y() + label->height() > area.bottom() + 1)
            at.setY(mapToGlobal(QPoint(0, 0)).y() - 2 - label->height());
    }
    label->move(at);
    label->show();
    label->raise();
    m_refusalTimer.start();
}

QString DateTimeField::refusal() const
{
    const QLabel *label = m_refusalLabel;
    return label && label->isVisible() ? label->text() : QString();
}

void DateTimeField::hideRefusal()
{
    m_refusalTimer.stop();
    if (m_refusalLabel)
        m_refusalLabel->hide();
}

void DateTimeField::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const QString text = event->text();
    const bool plain = !(event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
    const bool printable = plain && !text.isEmpty() && text.at(0).isPrint();
    const bool erase = key == Qt::Key_Backspace || key == Qt::Key_Delete;
    // A lone modifier only changes what the next key means: a real ":" comes as Shift, then
    // the colon.
    const bool modifier = platform::KeyboardShortcut::isModifierKey(key);
    if (!modifier)
        hideRefusal();

    const bool paste = event->matches(QKeySequence::Paste);
    if (!m_typing && (printable || erase || paste))
        startTyping(printable || paste);
    if (!m_typing) {
        QDateTimeEdit::keyPressEvent(event);
        return;
    }
    switch (key) {
    case Qt::Key_Escape:
        // What was typed goes; Escape goes on to the widgets around the field.
        discardTyping();
        event->ignore();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!takeTypedValue()) {
            event->accept();
            return;
        }
        QDateTimeEdit::keyPressEvent(event);
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (takeTypedValue())
            QDateTimeEdit::keyPressEvent(event);
        else
            event->accept();
        return;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // A whole value typed: the focus moves on to the next field, not to the next section.
        event->accept();
        if (takeTypedValue())
            QWidget::focusNextPrevChild(key == Qt::Key_Tab
                                        && !(event->modifiers() & Qt::ShiftModifier));
        return;
    default:
        break;
    }
    if (printable)
        m_typedOnly += text;
    else if (!modifier)
        m_onlyTyped = false;
    forwardToLineEdit(event);
}

void DateTimeField::forwardToLineEdit(QKeyEvent *event)
{
    // Straight to the line edit's own handler, as the spin box does it. Sent as an event, a key
    // the line edit leaves (a lone Shift, a function key) would travel on to its parent, this
    // field, be forwarded again and never end; here it stays left, and goes on from this field
    // to the widgets around it once, as any key the field does not take.
    if (m_forwarding) {
        event->ignore();
        return;
    }
    const QScopedValueRollback<bool> forwarding(m_forwarding, true);
    static_cast<QObject *>(lineEdit())->event(event);
}

QRect DateTimeField::editFieldRect(const QRect &rect) const
{
    // Where the field puts its line edit: a field with a calendar button is laid out as an
    // editable combo box, any other as a spin box.
    if (calendarPopup()) {
        QStyleOptionComboBox option;
        option.initFrom(this);
        option.editable = true;
        option.subControls = QStyle::SC_ComboBoxEditField;
        option.rect = rect;
        return style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField,
                                       this);
    }
    QStyleOptionSpinBox option;
    initStyleOption(&option);
    option.rect = rect;
    return style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxEditField, this);
}

QSize DateTimeField::sizeHint() const
{
    QSize hint = QDateTimeEdit::sizeHint();
    // The spin box measures its texts in its own font and leaves out the room the style keeps
    // around the edit field when there is no frame; the text is drawn by the line edit, in the
    // line edit's font, inside that field. Sized short, the field scrolls its last characters
    // out of sight.
    ensurePolished();
    const QLineEdit *edit = lineEdit();
    const QFontMetricsF metrics(edit->font());
    double text = 0;
    for (const QDateTime &value : {minimumDateTime(), maximumDateTime(), dateTime()})
        text = std::max(text, metrics.horizontalAdvance(textFromDateTime(value)));
    const int around = hint.width() - editFieldRect(QRect(QPoint(), hint)).width();
    const QMargins margins = edit->textMargins();
    const int needed = int(std::ceil(text)) + margins.left() + margins.right()
            + 2 * lineEditTextMargin + caretRoom + around;
    hint.setWidth(std::max(hint.width(), needed));
    return hint;
}

void DateTimeField::focusInEvent(QFocusEvent *event)
{
    QDateTimeEdit::focusInEvent(event);
    // Only a focus moved by the keyboard (or a click) picks a section to type over. A field that
    // gets the focus because its window or popup opened, or from code, shows its date with the
    // caret at the end and nothing selected (a caller that wants a section selects it after).
    switch (event->reason()) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
    case Qt::MouseFocusReason:
        return;
    default:
        break;
    }
    if (lineEdit()->hasSelectedText()) {
        lineEdit()->deselect();
        lineEdit()->setCursorPosition(int(lineEdit()->text().size()));
    }
}

void DateTimeField::focusOutEvent(QFocusEvent *event)
{
    // Leaving the field is being done with it: a text that cannot be read gives way to the
    // value, with the reason on show.
    if (m_typing && !takeTypedValue()) {
        const QString reason = refusal();
        discardTyping();
        showRefusal(reason);
    }
    QDateTimeEdit::focusOutEvent(event);
}

void DateTimeField::hideEvent(QHideEvent *event)
{
    hideRefusal();
    QDateTimeEdit::hideEvent(event);
}

QValidator::State DateTimeField::validate(QString &input, int &pos) const
{
    // Typed text is read whole when the user is done with it.
    if (m_typing)
        return QValidator::Intermediate;
    return QDateTimeEdit::validate(input, pos);
}

void DateTimeField::stepBy(int steps)
{
    if (!takeTypedValue())
        return;
    QDateTimeEdit::stepBy(steps);
}
