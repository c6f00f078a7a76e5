/*
 * Answers Qt's size hints from the height of the laid-out text while the field has the focus, and
 * from the remembered m_lastSize otherwise. Each text change asks the layout for a new hint
 * through updateGeometry(). The focus handlers switch between the two ways of answering.
 */
#include "ui/AutoGrowingTextField.h"

#include "ui/Palette.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QFocusEvent>

#include <algorithm>
#include <cmath>

AutoGrowingTextField::AutoGrowingTextField(QWidget *parent) : QTextEdit(parent)
{
    setFrameShape(QFrame::NoFrame);
    setAcceptRichText(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    document()->setDocumentMargin(0.0);
    connect(this, &QTextEdit::textChanged, this, [this] { updateGeometry(); });
}

void AutoGrowingTextField::awakeFromNib()
{
    const QByteArray source = placeholderText().toUtf8();
    setPlaceholderText(source.isEmpty()
                               ? QString()
                               : QCoreApplication::translate("Localizable", source.constData()));
    QPalette palette = this->palette();
    palette.setColor(QPalette::PlaceholderText, Palette::secondaryLabelColor());
    palette.setColor(QPalette::Text, Palette::secondaryLabelColor());
    setPalette(palette);
}

void AutoGrowingTextField::focusInEvent(QFocusEvent *event)
{
    QTextEdit::focusInEvent(event);
    m_isEditing = true;
    updateGeometry();
}

void AutoGrowingTextField::focusOutEvent(QFocusEvent *event)
{
    QTextEdit::focusOutEvent(event);
    // Another window or a popup such as the context menu takes the focus only for a while, so the
    // field still counts as edited.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    m_isEditing = false;
}

QSizeF AutoGrowingTextField::intrinsicContentSize() const
{
    const QSizeF standard(QTextEdit::sizeHint().width(),
                          std::ceil(document()->documentLayout()->documentSize().height()));
    // Before the first edit there is no last size; the plain text height is answered then, but not
    // stored.
    if (!m_isEditing)
        return m_lastSize.value_or(standard);

    double h = std::ceil(document()->documentLayout()->documentSize().height()) + m_bottomSpace;
    double w = standard.width();
    // With a limit of 60 and a last height of 51, text that needs 68 is answered with 51.
    if (m_heightLimit && m_lastSize && *m_heightLimit < h) {
        // At the limit it stops growing: the last size below it stays.
        w = m_lastSize->width();
        h = m_lastSize->height();
    }
    // Applied after the limit, so the minimum wins where the two conflict.
    if (m_minHeight)
        h = std::max(h, *m_minHeight);
    // Stored although the method is const: each hint asked for while editing changes what later
    // calls start from.
    m_lastSize = QSizeF(w, h);
    return *m_lastSize;
}

QSize AutoGrowingTextField::sizeHint() const
{
    const QSizeF size = intrinsicContentSize();
    return QSize(static_cast<int>(std::ceil(size.width())),
                 static_cast<int>(std::ceil(size.height())));
}

QSize AutoGrowingTextField::minimumSizeHint() const
{
    return QSize(0, sizeHint().height());
}
