/*
 * Shows a row with a coloured checkbox, an eliding name and a duration, and passes clicks on the
 * box to a delegate. setNode, setDuration and setCheckboxState push state in without telling the
 * delegate. A user's click goes through the event filter, which notes the modifiers, and then to
 * checkboxClicked, which reports it. The look follows from m_isEnabled, m_checkboxState and the
 * node's colour and archived flag.
 */
#include "reports/NodeFilterCellView.h"

#include "model/Node.h"
#include "platform/Observation.h"
#include "ui/ElidingLabel.h"
#include "ui/Fonts.h"
#include "ui/LumoColoredCheckbox.h"
#include "ui/Palette.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

namespace {

// The widget owns its effect, and setting another or a null one deletes the old, so the effect is
// looked up on each call instead of being kept.
void setAlpha(QWidget *widget, double alpha)
{
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(widget->graphicsEffect());
    if (alpha >= 1.0) {
        // No effect at full strength: it would only cost a redirection of the painting.
        if (effect)
            widget->setGraphicsEffect(nullptr);
        return;
    }
    if (!effect) {
        effect = new QGraphicsOpacityEffect(widget);
        widget->setGraphicsEffect(effect);
    }
    effect->setOpacity(alpha);
}

} // namespace

NodeFilterCellView::NodeFilterCellView(QWidget *parent) : QWidget(parent)
{
    setObjectName(identifier);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 0, 12, 0);
    layout->setSpacing(7);
    _checkbox = new LumoColoredCheckbox(this);
    _checkbox->setObjectName(QStringLiteral("NodeFilterCheckbox"));
    _checkbox->awakeFromNib();
    _checkbox->setFixedSize(16, 16);
    _checkbox->setFocusPolicy(Qt::NoFocus);
    // The clicked signal carries no modifiers, so the filter has to pick them up beforehand.
    _checkbox->installEventFilter(this);
    layout->addWidget(_checkbox, 0, Qt::AlignVCenter);
    m_nameLabel = new ElidingLabel(this);
    m_nameLabel->setObjectName(QStringLiteral("NodeFilterName"));
    m_nameLabel->setFont(Fonts::systemFont(13.0));
    QPalette name = m_nameLabel->palette();
    name.setColor(QPalette::WindowText, Palette::paletteLabel());
    m_nameLabel->setPalette(name);
    m_nameLabel->setMinimumWidth(20);
    // Ignoring the text's own width lets a long name shrink, down to 20 pixels, instead of pushing
    // the duration out.
    m_nameLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(m_nameLabel, 1);
    _durationLabel = new QLabel(this);
    _durationLabel->setObjectName(QStringLiteral("NodeFilterDuration"));
    _durationLabel->setFont(Fonts::timerFont(12.0));
    QPalette duration = _durationLabel->palette();
    duration.setColor(QPalette::WindowText, Palette::paletteSecondaryLabel());
    _durationLabel->setPalette(duration);
    _durationLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(_durationLabel);
    // setCheckState does not emit clicked, so a state set through setCheckboxState does not come
    // back to the delegate.
    connect(_checkbox, &QAbstractButton::clicked, this, [this] { checkboxClicked(); });
    updateAppearance();
}

NodeFilterCellView::~NodeFilterCellView() = default;

void NodeFilterCellView::setNode(Node *node)
{
    // The earlier node's tokens are replaced before m_node changes, and name and colour are then
    // filled in directly, without waiting for a change. With a null node the name empties and the
    // box keeps its last colour.
    m_colorObservation = {};
    m_nameObservation = {};
    m_node = node;
    if (m_node) {
        m_colorObservation
                = platform::observe(*m_node, "colorId", [this](const platform::ObservedChange &) {
                      updateCheckboxColor();
                  });
        m_nameObservation = platform::observe(
                *m_node, "name", [this](const platform::ObservedChange &) { updateName(); });
    }
    updateName();
    updateCheckboxColor();
}

QColor NodeFilterCellView::nodeColor() const
{
    return m_node ? m_node->color() : QColor(Qt::white);
}

void NodeFilterCellView::updateName()
{
    const QString name = m_node ? m_node->name() : QString();
    m_nameLabel->setText(name);
}

void NodeFilterCellView::setDuration(const QString &text)
{
    m_duration = text;
    _durationLabel->setText(text);
}

void NodeFilterCellView::setCheckboxState(int state)
{
    m_checkboxState = state;
    // 1 is checked, 0 unchecked and any other number partial; checkboxClicked stores -1 for
    // partial.
    _checkbox->setCheckState(state == 1           ? Qt::Checked
                                     : state == 0 ? Qt::Unchecked
                                                  : Qt::PartiallyChecked);
    applyLabelsAlpha();
}

void NodeFilterCellView::applyLabelsAlpha()
{
    // A partial box counts as on: only state 0 or a disabled row fades the labels.
    m_labelsAlpha = m_isEnabled && m_checkboxState != 0 ? 1.0 : 0.3;
    setAlpha(m_nameLabel, m_labelsAlpha);
    setAlpha(_durationLabel, m_labelsAlpha);
}

// Has to run after m_isEnabled changes. The box fades only with the whole row, not when it is
// merely unchecked as the labels do.
void NodeFilterCellView::updateAppearance()
{
    _checkbox->setEnabled(m_isEnabled);
    m_nameLabel->setEnabled(m_isEnabled);
    _durationLabel->setEnabled(m_isEnabled);
    m_checkboxAlpha = m_isEnabled ? 1.0 : 0.3;
    setAlpha(_checkbox, m_checkboxAlpha);
    applyLabelsAlpha();
    updateCheckboxColor();
}

void NodeFilterCellView::updateCheckboxColor()
{
    if (!m_node)
        return;
    _checkbox->setColor(m_isEnabled ? m_node->color() : Palette::grayColor());
    _checkbox->setOutlined(m_node->archived());
    _checkbox->update();
}

bool NodeFilterCellView::eventFilter(QObject *watched, QEvent *event)
{
    // The modifiers of the click that toggles the box: Ctrl makes it exclusive.
    if (watched == _checkbox) {
        // The filter sees a release before the box does, so the modifiers are in place when
        // clicked fires.
        if (event->type() == QEvent::MouseButtonPress
            || event->type() == QEvent::MouseButtonRelease)
            m_clickModifiers = static_cast<QMouseEvent *>(event)->modifiers();
        else if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
            m_clickModifiers = static_cast<QKeyEvent *>(event)->modifiers();
    }
    return QWidget::eventFilter(watched, event);
}

void NodeFilterCellView::checkboxClicked()
{
    // Qt has already toggled the box by now, so this is the new state.
    const Qt::CheckState state = _checkbox->checkState();
    m_checkboxState = state == Qt::Checked ? 1 : state == Qt::Unchecked ? 0 : -1;
    applyLabelsAlpha();
    const bool activated = state != Qt::Unchecked;
    const bool exclusively = m_clickModifiers.testFlag(Qt::ControlModifier);
    // Cleared so that a later click made by code does not inherit an old Ctrl and count as
    // exclusive.
    m_clickModifiers = {};
    if (m_delegate && m_node)
        m_delegate->nodeFilterCellChanged(*this, activated, exclusively);
}
