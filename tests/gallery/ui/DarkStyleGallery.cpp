/*
 * Builds two pictures of stock Qt widgets for the gallery: a panel with many controls at once, and
 * a single line edit that holds the keyboard focus. The constant at the end is set up during
 * static initialisation and carries one lambda per entry, so a widget comes into being when its
 * lambda runs. The lambda hands the widget over in a GalleryItem, whose last member can hold a
 * function for a state that building alone does not give, such as focus.
 */
#include "Gallery.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>

namespace {

// Qt's own controls side by side, as the dark style draws them.
std::unique_ptr<QWidget> controls()
{
    auto panel = std::make_unique<QWidget>();
    // The layout is installed on the panel, so widgets added to it become the panel's children.
    // That is why the bare pointers below are not deleted here: the panel owns them.
    auto *grid = new QGridLayout(panel.get());
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);

    auto *combo = new QComboBox;
    combo->addItems({QStringLiteral("Current session"), QStringLiteral("Today")});
    auto *date = new QDateTimeEdit(QDateTime(QDate(2024, 3, 5), QTime(14, 50)));
    date->setCalendarPopup(true);
    auto *spin = new QSpinBox;
    spin->setRange(0, 999);
    spin->setValue(30);
    auto *field = new QLineEdit(QStringLiteral("Sprint planning"));
    auto *empty = new QLineEdit;
    empty->setPlaceholderText(QStringLiteral("Notes"));
    auto *button = new QPushButton(QStringLiteral("Done"));

    int row = 0;
    for (auto [label, widget] :
         std::initializer_list<std::pair<const char *, QWidget *>>{{"Combo box", combo},
                                                                   {"Date with a calendar", date},
                                                                   {"Spin box", spin},
                                                                   {"Field", field},
                                                                   {"Empty field", empty},
                                                                   {"Button", button}}) {
        grid->addWidget(new QLabel(QString::fromLatin1(label)), row, 0);
        // The label above uses the same row, and the increment here moves on only afterwards. Six
        // pairs take rows 0 to 5, which leaves row at 6 for the check boxes.
        grid->addWidget(widget, row++, 1);
    }

    auto *off = new QCheckBox(QStringLiteral("Off"));
    auto *on = new QCheckBox(QStringLiteral("On"));
    on->setChecked(true);
    auto *mixed = new QCheckBox(QStringLiteral("Mixed"));
    mixed->setTristate(true);
    mixed->setCheckState(Qt::PartiallyChecked);
    auto *disabled = new QCheckBox(QStringLiteral("Disabled"));
    disabled->setChecked(true);
    disabled->setEnabled(false);
    auto *radioOff = new QRadioButton(QStringLiteral("Not billable"));
    auto *radioOn = new QRadioButton(QStringLiteral("Billable"));
    radioOn->setChecked(true);
    auto *checks = new QGridLayout;
    checks->addWidget(off, 0, 0);
    checks->addWidget(on, 0, 1);
    checks->addWidget(mixed, 1, 0);
    checks->addWidget(disabled, 1, 1);
    checks->addWidget(radioOff, 2, 0);
    checks->addWidget(radioOn, 2, 1);
    // Until this call the inner grid belongs to no widget and its boxes have no parent. Adding it
    // reparents them to the panel, where the two radio buttons, as siblings, exclude each other.
    grid->addLayout(checks, row++, 0, 1, 2);

    auto *list = new QListWidget;
    for (int i = 1; i <= 20; ++i)
        list->addItem(QStringLiteral("Task %1").arg(i));
    // Twenty entries would have to fit in less than 5 px each, so the list overflows and has to
    // show its scroll bar.
    list->setFixedHeight(90);
    grid->addWidget(list, row++, 0, 1, 2);

    auto *icons = new QHBoxLayout;
    for (QStyle::StandardPixmap icon :
         {QStyle::SP_MessageBoxInformation, QStyle::SP_MessageBoxWarning,
          QStyle::SP_MessageBoxCritical, QStyle::SP_MessageBoxQuestion}) {
        auto *picture = new QLabel;
        // The size is in logical pixels and the ratio is passed along with it: on a screen with
        // ratio 2 the icon is rendered at 64 × 64 pixels and still takes up 32 × 32.
        picture->setPixmap(panel->style()->standardIcon(icon).pixmap(QSize(32, 32),
                                                                     panel->devicePixelRatioF()));
        icons->addWidget(picture);
    }
    icons->addStretch();
    grid->addLayout(icons, row++, 0, 1, 2);
    // The height is asked for last, once all rows are in the layout; the width stays at 320
    // whatever the hint says.
    panel->resize(320, panel->sizeHint().height());
    return panel;
}

const GalleryRegistration darkStyleRegistration{
        {QStringLiteral("ui"), QStringLiteral("DarkStyle"), QStringLiteral("stock controls"),
         QStringLiteral("Qt's own controls in the kit's look: flat combo box with a chevron, "
                        "fields and spin box with their text inset and no arrows, flat button, "
                        "check boxes and radio buttons in the accent colour, a thin scroll bar "
                        "without arrow buttons, the alerts' icons drawn as vectors; no focus "
                        "frame"),
         [] {
             return GalleryItem{controls(), {}, {}};
         }},
        {QStringLiteral("ui"), QStringLiteral("DarkStyle"), QStringLiteral("field with the focus"),
         QStringLiteral("A field with the keyboard focus: the accent border, no other frame"),
         [] {
             auto field = std::make_unique<QLineEdit>(QStringLiteral("Sprint planning"));
             field->resize(200, field->sizeHint().height());
             // Focus is given in this function and not while building. The cast relies on being
             // passed the line edit built above, and deselect() makes sure no text highlight shows
             // beside the border.
             return GalleryItem{std::move(field), {}, [](QWidget &w) {
                                    w.setFocus();
                                    static_cast<QLineEdit &>(w).deselect();
                                }};
         }},
};

} // namespace
