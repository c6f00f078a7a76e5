/*
 * Builds a row of buttons from titles or images and pushes the settings held here into them. New
 * content replaces the old buttons, is laid out, gets its font, colours and corners, and last has
 * the stored selection applied. A click runs the other way: the button's action reaches
 * buttonClicked(), which finds the index and hands it to selectSegment(), and that calls onChange.
 * _buttons holds the current segments from left to right, so a position in it is the segment's
 * index.
 */
#include "ui/LumoSegmentedControl.h"

#include "ui/Corners.h"
#include "ui/LumoFlatButton.h"

#include <QEvent>

#include <algorithm>
#include <cmath>

LumoSegmentedControl::LumoSegmentedControl(QWidget *parent) : QWidget(parent) { }

// The segments are child widgets, so QWidget deletes them; _buttons does not own them.
LumoSegmentedControl::~LumoSegmentedControl() = default;

void LumoSegmentedControl::setSelectedSegment(int index)
{
    m_selectedSegment = index;
    applySelection(index);
}

void LumoSegmentedControl::applySelection(int index)
{
    if (index < 0 || index >= static_cast<int>(_buttons.size()))
        return;
    for (std::size_t i = 0; i < _buttons.size(); ++i)
        _buttons[i]->setState(static_cast<int>(i) == index ? LumoFlatButton::StateValue::on
                                                           : LumoFlatButton::StateValue::off);
}

void LumoSegmentedControl::selectSegment(int index, bool notify)
{
    if (index < 0 || index >= static_cast<int>(_buttons.size()))
        return;
    applySelection(index);
    // The callback comes last, when the buttons already show the new state. It may replace the
    // segments, as nothing here uses them afterwards.
    if (notify && onChange)
        onChange(index);
}

void LumoSegmentedControl::setCornerRadius(double radius)
{
    m_cornerRadius = radius;
    applyCornerPositions();
}

void LumoSegmentedControl::setSeparatorWidth(double width)
{
    m_separatorWidth = width;
    layoutSegments();
}

void LumoSegmentedControl::setTitles(const QStringList &titles, const QStringList &identifiers)
{
    makeTitleSegments(titles, identifiers);
    applySelection(m_selectedSegment);
}

void LumoSegmentedControl::setImages(const std::vector<QImage> &images,
                                     const QStringList &accessibleNames)
{
    makeImageSegments(images, accessibleNames);
    applySelection(m_selectedSegment);
}

void LumoSegmentedControl::removeSegments()
{
    for (LumoFlatButton *button : _buttons) {
        // Detached and hidden at once, because the button lives on until the event loop deletes it
        // and must not report clicks or cover its successors.
        button->setTargetAction(nullptr, nullptr);
        button->hide();
        // Later: the click that led here may still be running inside this button.
        button->deleteLater();
    }
    _buttons.clear();
}

LumoFlatButton *LumoSegmentedControl::makeSegment()
{
    auto *button = new LumoFlatButton(this);
    button->setGeometry(0, 0, width(), height());
    button->setTargetAction(this, [this](QObject *sender) { buttonClicked(sender); });
    _buttons.push_back(button);
    // A child added to a parent that is already visible stays hidden until it is shown.
    button->show();
    return button;
}

void LumoSegmentedControl::finishSegments()
{
    layoutSegments();
    // Only a font set on this control is handed down; changeEvent() covers one set after the
    // segments are made.
    if (testAttribute(Qt::WA_SetFont)) {
        for (LumoFlatButton *button : _buttons)
            button->setFont(font());
    }
    applyColors();
    applyCornerPositions();
}

void LumoSegmentedControl::makeTitleSegments(const QStringList &titles,
                                             const QStringList &identifiers)
{
    if (titles.isEmpty())
        return;
    removeSegments();
    for (qsizetype i = 0; i < titles.size(); ++i) {
        LumoFlatButton *button = makeSegment();
        button->setTitle(titles[i]);
        if (i < identifiers.size())
            button->setObjectName(identifiers[i]);
    }
    finishSegments();
}

void LumoSegmentedControl::makeImageSegments(const std::vector<QImage> &images,
                                             const QStringList &accessibleNames)
{
    if (images.empty())
        return;
    removeSegments();
    for (std::size_t i = 0; i < images.size(); ++i) {
        LumoFlatButton *button = makeSegment();
        button->setImage(images[i]);
        if (static_cast<qsizetype>(i) < accessibleNames.size())
            button->setAccessibleName(accessibleNames[static_cast<qsizetype>(i)]);
    }
    finishSegments();
}

void LumoSegmentedControl::buttonClicked(QObject *sender)
{
    // Compares addresses, so a sender that is no longer in the row finds no match and is ignored.
    const auto it = std::find(_buttons.begin(), _buttons.end(), sender);
    if (it == _buttons.end())
        return;
    selectSegment(static_cast<int>(it - _buttons.begin()), true);
}

QSize LumoSegmentedControl::minimumSizeHint() const
{
    if (_buttons.empty())
        return QWidget::minimumSizeHint();
    QSize widest;
    for (const LumoFlatButton *button : _buttons)
        widest = widest.expandedTo(button->sizeHint());
    // The inverse of layoutSegments(): the padding goes to the outer segments only.
    const double n = static_cast<double>(_buttons.size());
    // Three segments of 40 with a separator of 1 and a padding of 4 need 120 + 2 + 8 = 130.
    const double width = n * widest.width() + m_separatorWidth * (n - 1.0) + 2.0 * _verticalPadding;
    return {static_cast<int>(std::ceil(width)), widest.height()};
}

void LumoSegmentedControl::layoutSegments()
{
    const auto n = static_cast<double>(_buttons.size());
    if (_buttons.empty())
        return;
    const double W = width();
    const double s = m_separatorWidth;
    const double p = _verticalPadding;
    // Width 130 gives three segments a base of 40 and widths of 44, 40 and 44, at x 0, 45 and 86.
    // Rounding down can leave spare pixels at the right: at 132 the base is still 40 and 2 pixels
    // stay empty. A sole segment is both first and last, so it takes both paddings.
    const double base = std::floor((W - 2.0 * p - s * (n - 1.0)) / n);
    double x = 0.0;
    for (std::size_t i = 0; i < _buttons.size(); ++i) {
        double segmentWidth = base;
        if (i == 0)
            segmentWidth += p;
        if (i + 1 == _buttons.size())
            segmentWidth += p;
        // A row too narrow for its paddings and separators has a negative base, so the width is
        // stopped at zero.
        _buttons[i]->setGeometry(static_cast<int>(std::lround(x)), 0,
                                 std::max(0, static_cast<int>(std::lround(segmentWidth))),
                                 height());
        x += segmentWidth + s;
    }
}

void LumoSegmentedControl::applyColors()
{
    // Each colour setter comes through here and resends the whole set; a colour that is not set is
    // passed on as an empty optional.
    for (LumoFlatButton *button : _buttons) {
        button->setBorderColor(m_borderColor);
        button->setBorderPressedColor(m_borderPressedColor);
        button->setBorderSelectedColor(m_borderSelectedColor);
        button->setBorderSelectedPressedColor(m_borderSelectedPressedColor);
        button->setBackgroundColor(m_backgroundColor);
        button->setBackgroundPressedColor(m_backgroundPressedColor);
        button->setBackgroundSelectedColor(m_backgroundSelectedColor);
        button->setBackgroundSelectedPressedColor(m_backgroundSelectedPressedColor);
        button->setImageColor(m_imageColor);
        button->setImagePressedColor(m_imagePressedColor);
        button->setImageSelectedColor(m_imageSelectedColor);
        button->setImageSelectedPressedColor(m_imageSelectedPressedColor);
        button->setTitleColor(m_titleColor);
        button->setTitlePressedColor(m_titlePressedColor);
        button->setTitleSelectedColor(m_titleSelectedColor);
        button->setTitleSelectedPressedColor(m_titleSelectedPressedColor);
        button->setFlashColor(m_flashColor);
    }
}

void LumoSegmentedControl::applyCornerPositions()
{
    const std::size_t n = _buttons.size();
    for (std::size_t i = 0; i < n; ++i) {
        Corners corners;
        // This case must be tested first: a sole segment also has index 0 and would otherwise be
        // rounded on the left only.
        if (n == 1)
            corners = Corners::all;
        else if (i == 0)
            corners = Corners::minXMinY | Corners::minXMaxY;
        else if (i + 1 == n)
            corners = Corners::maxXMinY | Corners::maxXMaxY;
        _buttons[i]->setCornerRadius(m_cornerRadius);
        _buttons[i]->setCornerPositions(corners);
    }
}

bool LumoSegmentedControl::event(QEvent *event)
{
    // The request ends here: it goes to the layout() hook and not on to QWidget.
    if (event->type() == QEvent::LayoutRequest) {
        layout();
        return true;
    }
    return QWidget::event(event);
}

void LumoSegmentedControl::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The segments are placed before the hook runs, so an override of layout() finds their new
    // geometry.
    layoutSegments();
    layout();
}

void LumoSegmentedControl::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    layout();
}

void LumoSegmentedControl::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange && testAttribute(Qt::WA_SetFont)) {
        for (LumoFlatButton *button : _buttons)
            button->setFont(font());
    }
}
