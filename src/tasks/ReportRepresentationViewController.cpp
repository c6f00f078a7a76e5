/*
 * Holds what representations share: a message for an empty report, a spinner, and a counter that
 * tells the newest load from outdated ones. The message's visibility is derived from
 * numberOfEntries() and the loading flag, and is worked out again when a load begins or ends and
 * when the widget is shown.
 */
#include "tasks/ReportRepresentationViewController.h"

#include "ui/Fonts.h"
#include "ui/LumoProgressIndicator.h"
#include "ui/Palette.h"

#include <QLabel>
#include <QVBoxLayout>

ReportRepresentationViewController::ReportRepresentationViewController(ReportScopePtr scope,
                                                                       QWidget *parent)
    : QWidget(parent), m_scope(std::move(scope))
{
    m_noEntriesContainer = new QWidget(this);
    m_noEntriesContainer->setObjectName(QStringLiteral("NoEntries"));
    auto *layout = new QVBoxLayout(m_noEntriesContainer);
    // Equal stretches above and below the labels keep them vertically centred.
    layout->addStretch();
    m_noEntriesLabel1 = new QLabel(tr("No Entries"), m_noEntriesContainer);
    m_noEntriesLabel2
            = new QLabel(tr("No time was tracked in this period."), m_noEntriesContainer);
    m_noEntriesLabel1->setFont(Fonts::systemFont(18.0, QFont::Medium));
    QPalette palette = m_noEntriesLabel1->palette();
    palette.setColor(QPalette::WindowText, Palette::paletteSecondaryLabel());
    m_noEntriesLabel1->setPalette(palette);
    palette.setColor(QPalette::WindowText, Palette::paletteTertiaryLabel());
    m_noEntriesLabel2->setPalette(palette);
    for (QLabel *label : {m_noEntriesLabel1, m_noEntriesLabel2}) {
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label);
    }
    layout->addStretch();

    m_progressIndicator = new LumoProgressIndicator(this);
    m_progressIndicator->setDisplayedWhenStopped(false);
    m_progressIndicator->resize(24, 24);
    m_progressIndicator->hide();
}

void ReportRepresentationViewController::setScope(ReportScopePtr scope)
{
    m_scope = std::move(scope);
    // A load begun earlier now fails in finishLoad(), which returns before clearing m_isLoading,
    // so loading stays on for the next load to end.
    ++m_generation;
}

std::uint64_t ReportRepresentationViewController::beginLoad()
{
    m_isLoading = true;
    updateNoEntriesView();
    updateLoadingState();
    return ++m_generation;
}

bool ReportRepresentationViewController::finishLoad(std::uint64_t generation)
{
    // If two loads took 1 and 2, finishLoad(1) returns false and changes nothing, while
    // finishLoad(2) ends the loading, in whichever order they arrive.
    if (generation != m_generation)
        return false;
    m_isLoading = false;
    // numberOfEntries() is asked before the caller learns that its result counts. A subclass that
    // stores its data only after true must call updateNoEntriesView() again.
    updateNoEntriesView();
    updateLoadingState();
    return true;
}

int ReportRepresentationViewController::numberOfEntries() const
{
    return 0;
}

void ReportRepresentationViewController::updateNoEntriesView()
{
    m_noEntriesContainer->setHidden(numberOfEntries() >= 1 || m_isLoading);
}

void ReportRepresentationViewController::updateLoadingState() { }

QWidget *ReportRepresentationViewController::representationCustomView()
{
    return nullptr;
}

void ReportRepresentationViewController::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    updateNoEntriesView();
}

void ReportRepresentationViewController::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Neither view is in a layout of this widget, so both are placed by hand. At a width of 300
    // the 24 wide spinner starts at x = 138.
    m_noEntriesContainer->setGeometry(rect());
    m_progressIndicator->move((width() - m_progressIndicator->width()) / 2,
                              (height() - m_progressIndicator->height()) / 2);
}
