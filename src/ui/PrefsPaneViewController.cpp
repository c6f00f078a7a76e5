/*
 * Lays out preference rows in a two-column grid. m_row is the next free row: each add function
 * places its widgets there and then advances it, so the order of calls is the order on screen.
 * finishLayout() comes last, because it measures the rows present at that moment and fixes the
 * size.
 */
#include "ui/PrefsPaneViewController.h"

#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/PrefsIcons.h"
#include "ui/VibrantSeparatorView.h"

#include <QGridLayout>
#include <QLabel>

namespace {

constexpr int titleColumnWidth = 160;

} // namespace

PrefsPaneViewController::PrefsPaneViewController(const QString &label, const QString &symbolName,
                                                 QWidget *parent)
    : QWidget(parent), m_label(label), m_symbolName(symbolName)
{
    m_form = new QGridLayout(this);
    m_form->setContentsMargins(24, 20, 24, 24);
    m_form->setHorizontalSpacing(10);
    m_form->setVerticalSpacing(8);
    m_form->setColumnMinimumWidth(0, titleColumnWidth);
    m_form->setColumnStretch(1, 1);
}

TabViewItem PrefsPaneViewController::tabViewItem()
{
    return TabViewItem{m_label, PrefsIcons::symbol(m_symbolName), this};
}

void PrefsPaneViewController::addRow(const QString &title, QWidget *field)
{
    if (!title.isEmpty()) {
        auto *label = new QLabel(title, this);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // A mnemonic in the title then moves the focus to the field.
        label->setBuddy(field);
        m_form->addWidget(label, m_row, 0);
    }
    m_form->addWidget(field, m_row, 1, Qt::AlignLeft | Qt::AlignVCenter);
    ++m_row;
}

QLabel *PrefsPaneViewController::addNote(const QString &text)
{
    QLabel *note = makeNote(text);
    m_form->addWidget(note, m_row, 1);
    ++m_row;
    return note;
}

QLabel *PrefsPaneViewController::makeNote(const QString &text)
{
    // The pane owns the note, but no row is taken: the caller has to place it.
    auto *note = new QLabel(text, this);
    note->setWordWrap(true);
    note->setFont(Fonts::systemFont(11));
    QPalette palette = note->palette();
    palette.setColor(QPalette::WindowText, Palette::secondaryLabelColor());
    note->setPalette(palette);
    // Leaves 520 - 160 - 60 = 300 pixels, beyond which the text wraps.
    note->setMaximumWidth(paneWidth - titleColumnWidth - 60);
    return note;
}

void PrefsPaneViewController::addWideRow(QWidget *field)
{
    m_form->addWidget(field, m_row, 0, 1, 2, Qt::AlignHCenter | Qt::AlignVCenter);
    ++m_row;
}

QWidget *PrefsPaneViewController::addSeparator()
{
    auto *separator = new VibrantSeparatorView(this);
    separator->setFixedHeight(1);
    m_form->addWidget(separator, m_row, 0, 1, 2);
    ++m_row;
    return separator;
}

void PrefsPaneViewController::finishLayout()
{
    // The empty row below the last one takes any surplus height, which keeps the rows together at
    // the top.
    m_form->setRowStretch(m_row, 1);
    const QSize size(paneWidth, m_form->sizeHint().height());
    setFixedSize(size);
}
