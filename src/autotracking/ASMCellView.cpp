/*
 * Lays out one application's state as a bold identifier above four title and value lines. The
 * constructor makes the labels once, leaving their values empty; fill() then writes a state into
 * them and switches the last two lines between a browser's address and another application's
 * documents. It can be called again with a state of either kind.
 */
#include "autotracking/ASMCellView.h"

#include "activityservice/shared/AppState.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"

#include <QGridLayout>
#include <QLabel>

namespace {

// Plain text matters because the values come from other applications: a window title containing
// HTML tags is shown as typed instead of being rendered.
QLabel *plainLabel(QWidget *parent, const QColor &color, int pixelSize = 12)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(Fonts::systemFont(pixelSize));
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

} // namespace

ASMCellView::ASMCellView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ASMCellView"));
    // The same height is given to the list item as its size hint, so the row and its view stay in
    // step.
    setFixedHeight(rowHeight);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(12, 6, 12, 6);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(2);
    grid->setColumnStretch(1, 1);

    textField = plainLabel(this, Palette::labelColor(), 13);
    QFont bold = textField->font();
    bold.setWeight(QFont::DemiBold);
    textField->setFont(bold);
    grid->addWidget(textField, 0, 0, 1, 2);

    const QColor titleColor = Palette::secondaryLabelColor();
    const QColor valueColor = Palette::labelColor();
    // `value` is a reference to the member pointer: the lambda creates the label, stores it in
    // that member and places it beside its title.
    auto row = [&](int at, QLabel *title, QLabel *&value) {
        title->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(title, at, 0);
        value = plainLabel(this, valueColor);
        // Long texts are cut at the row's end rather than widening the window.
        value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        grid->addWidget(value, at, 1);
    };
    QLabel *frontTitleTitle = plainLabel(this, titleColor);
    frontTitleTitle->setText(tr("Front window:"));
    row(1, frontTitleTitle, frontTitleValue);
    QLabel *titlesTitle = plainLabel(this, titleColor);
    titlesTitle->setText(tr("Windows:"));
    row(2, titlesTitle, titlesValue);
    // Left without text, since the wording depends on the kind of application and is set by
    // fill().
    frontDocTitle = plainLabel(this, titleColor);
    row(3, frontDocTitle, frontDocValue);
    docsTitle = plainLabel(this, titleColor);
    docsTitle->setText(tr("Docs:"));
    row(4, docsTitle, docsValue);
    // A browser's row hides its documents line: the lines stay at the top.
    grid->setRowStretch(5, 1);
    frontTitleValue->setObjectName(QStringLiteral("frontTitleValue"));
    titlesValue->setObjectName(QStringLiteral("titlesValue"));
    frontDocValue->setObjectName(QStringLiteral("frontDocValue"));
    docsValue->setObjectName(QStringLiteral("docsValue"));
}

void ASMCellView::fill(const AppState &state)
{
    m_filled = true;
    textField->setText(state.bundleId);
    // A missing title gives an empty line, which also wipes the text of an earlier fill.
    frontTitleValue->setText(state.frontWindowTitle.value_or(QString()));
    titlesValue->setText(state.windowTitles.join(QStringLiteral(", ")));
    if (state.type == AppType::browser) {
        frontDocTitle->setText(QStringLiteral("URL:"));
        frontDocValue->setText(state.frontUrl ? state.frontUrl->toString() : QString());
        docsTitle->hide();
        docsValue->hide();
        // Cleared as well as hidden, so no documents of an earlier state remain in the label.
        docsValue->clear();
    } else {
        frontDocTitle->setText(QStringLiteral("Front doc:"));
        frontDocValue->setText(state.frontDoc.value_or(QString()));
        // Undoes the hiding left by an earlier fill with a browser.
        docsTitle->show();
        docsValue->show();
        docsValue->setText(state.docs.join(QStringLiteral(", ")));
    }
}
