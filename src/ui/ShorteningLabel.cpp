/*
 * Chooses which of several texts QLabel displays at the current width. New forms, resizes and font
 * or style changes all lead to showFittingForm(), which compares the sizes cached by formSize().
 * Both size hints are computed from all the forms, not from the one shown, so switching forms does
 * not change what the layout is told.
 */
#include "ui/ShorteningLabel.h"

#include <QEvent>

#include <algorithm>

ShorteningLabel::ShorteningLabel(QWidget *parent) : QLabel(parent)
{
    setWordWrap(false);
}

void ShorteningLabel::setForms(const QStringList &forms)
{
    if (forms == m_forms)
        return;
    m_forms = forms;
    m_sizes.clear();
    // Without this reset, a new list that picks the same index as the old one would leave the old
    // text showing.
    m_shown = -1;
    if (m_forms.isEmpty())
        QLabel::setText(QString());
    showFittingForm();
    updateGeometry();
}

QSize ShorteningLabel::formSize(int index) const
{
    // A count that differs from the number of forms marks the cache as stale; clearing m_sizes is
    // enough to have everything measured again.
    if (m_sizes.size() != std::size_t(m_forms.size())) {
        // Measured by a label that is never shown, as this one measures its own text.
        QLabel measure;
        measure.setTextFormat(textFormat());
        measure.setFont(font());
        measure.setContentsMargins(contentsMargins());
        measure.setMargin(margin());
        measure.setIndent(indent());
        m_sizes.clear();
        for (const QString &form : m_forms) {
            measure.setText(form);
            m_sizes.push_back(measure.sizeHint());
        }
    }
    return m_sizes[std::size_t(index)];
}

QSize ShorteningLabel::sizeHint() const
{
    if (m_forms.isEmpty())
        return QLabel::sizeHint();
    QSize size(0, 0);
    for (int i = 0; i < m_forms.size(); ++i)
        size = size.expandedTo(formSize(i));
    return size;
}

QSize ShorteningLabel::minimumSizeHint() const
{
    if (m_forms.isEmpty())
        return QLabel::minimumSizeHint();
    // Narrowest width with greatest height: forms of 120×16 and 70×18 give 70×18.
    QSize size = formSize(0);
    for (int i = 1; i < m_forms.size(); ++i)
        size = QSize(std::min(size.width(), formSize(i).width()),
                     std::max(size.height(), formSize(i).height()));
    return size;
}

void ShorteningLabel::showFittingForm()
{
    if (m_forms.isEmpty())
        return;
    // The first form that fits, else the shortest.
    int fitting = -1, shortest = 0;
    // For widths 140, 90 and 60, a label 100 wide shows form 1; one 50 wide holds none and falls
    // back to form 2.
    for (int i = 0; i < m_forms.size(); ++i) {
        if (fitting < 0 && formSize(i).width() <= width())
            fitting = i;
        if (formSize(i).width() < formSize(shortest).width())
            shortest = i;
    }
    const int shown = fitting < 0 ? shortest : fitting;
    if (shown == m_shown)
        return;
    m_shown = shown;
    QLabel::setText(m_forms[shown]);
}

void ShorteningLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    showFittingForm();
}

void ShorteningLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        // Cleared first, or the choice below would compare widths measured in the old font.
        m_sizes.clear();
        updateGeometry();
        showFittingForm();
    }
}
