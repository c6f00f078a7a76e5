/*
 * Builds a small fixed-size panel of a title, a wrapped text and a button, with the widgets as
 * children of the view, so they are destroyed with it. A click goes from the button's target
 * action through a lambda to _onLeaveFeedback(), which hands the recipient, subject and empty body
 * to MailComposer. The view itself keeps no state apart from the button pointer.
 */
#include "ui/FeedbackViewController.h"

#include "engine/desktop/MailComposer.h"
#include "ui/Fonts.h"
#include "ui/LumoFlatButton.h"
#include "ui/Palette.h"

#include <QLabel>
#include <QVBoxLayout>

FeedbackViewController::FeedbackViewController(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 16);
    layout->setSpacing(8);

    auto *title = new QLabel(tr("How is Tikora working for you?"), this);
    title->setFont(Fonts::systemFont(14, QFont::DemiBold));
    layout->addWidget(title);
    auto *text = new QLabel(tr("Tell us what works, what doesn't and what you miss. Every "
                               "message is read."),
                            this);
    text->setWordWrap(true);
    // A wrapping label has no natural width of its own; fixing it gives the layout one definite
    // height for the text.
    text->setFixedWidth(260);
    QPalette palette = text->palette();
    palette.setColor(QPalette::WindowText, Palette::secondaryLabelColor());
    text->setPalette(palette);
    layout->addWidget(text);

    m_button = new LumoFlatButton(this);
    m_button->setTitle(tr("Write to us"));
    m_button->setCornerRadius(4.0);
    m_button->setBackgroundColor(Palette::systemBlueColor());
    m_button->setBackgroundPressedColor(Palette::withAlpha(Palette::systemBlueColor(), 0.6));
    m_button->setTitleColor(Qt::white);
    m_button->setTitlePressedColor(Qt::white);
    m_button->setFixedSize(120, 28);
    m_button->setTargetAction(this, [this](QObject *sender) { _onLeaveFeedback(sender); });
    layout->addWidget(m_button, 0, Qt::AlignRight);
    // Ties the view's size to the layout's size hint, so a longer translation makes the panel grow
    // instead of being cut off.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    adjustSize();
}

void FeedbackViewController::_onLeaveFeedback(QObject *)
{
    MailComposer::compose({QString::fromLatin1(MailComposer::feedbackAddress)},
                          QStringLiteral("Hello!"), QString());
}
