/*
 * Builds gallery samples of small views: backgrounds, a separator, a step circle, list selection,
 * a table header, a subheader and a checkbox cell. The table's lambdas create a new widget per
 * call and hand it over to widgetItem, with child widgets, models and delegates parented so that
 * they go when it does. Most states are set up before the hand-over; keyboard focus is the
 * exception and is given in a callback. The two selection entries share selectionList(), which
 * differs between them only in whether the list may take the focus.
 */
#include "Gallery.h"
#include "GallerySupport.h"

#include "ui/BackgroundColoredView.h"
#include "ui/CheckboxTableCellView.h"
#include "ui/ColoredSelectionRowView.h"
#include "ui/Palette.h"
#include "ui/PopupButtonHeaderCell.h"
#include "ui/StepCircleView.h"
#include "ui/SubheaderLabel.h"
#include "ui/VibrantSeparatorView.h"
#include "ui/WindowBackgroundView.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QStandardItemModel>
#include <QTableView>

namespace {

// A list of four rows, the second selected, drawn by a ColoredSelectionRowView.
std::unique_ptr<QWidget> selectionList(bool focused)
{
    auto list = std::make_unique<QListView>();
    // Neither setModel nor setItemDelegate takes ownership, so both the model and the delegate get
    // the list as their parent.
    auto *model = new QStandardItemModel(list.get());
    for (const char *row : {"Design review", "Client call", "Invoices", "Backups"})
        model->appendRow(new QStandardItem(QString::fromLatin1(row)));
    list->setModel(model);
    auto *delegate = new ColoredSelectionRowView(list.get());
    list->setItemDelegate(delegate);
    list->setFrameShape(QFrame::NoFrame);
    list->resize(200, 84);
    // Needs the model to be set already. In a list's default selection mode, making row 1
    // (\"Client call\") current selects it too.
    list->setCurrentIndex(model->index(1, 0));
    // Without this the list could be given the focus when its window becomes active, and the entry
    // for the unfocused colour would show the focused one.
    if (!focused)
        list->setFocusPolicy(Qt::NoFocus);
    return list;
}

const GalleryRegistration smallViewsRegistration{
        {QStringLiteral("ui"), QStringLiteral("BackgroundColoredView"),
         QStringLiteral("radius 6, border 2"),
         QStringLiteral(
                 "A blue #116cd6 fill, corners rounded by 6, a 2 px orange border inside the "
                 "bounds"),
         [] {
             // With the border inside the bounds, 80 × 40 stays the outer size and 76 × 36 of the
             // blue remains visible within it.
             auto view = std::make_unique<BackgroundColoredView>();
             view->resize(80, 40);
             view->setBackgroundColor(Palette::paletteBlue116CD6());
             view->setCornerRadius(6);
             view->setBorderWidth(2);
             view->setBorderColor(Palette::paletteOrangeFF7601());
             return widgetItem(std::move(view));
         }},
        {QStringLiteral("ui"), QStringLiteral("StepCircleView"), QStringLiteral("20 × 20"),
         QStringLiteral("A circle (radius half the width) in the label colour at 0.1"),
         [] {
             // The radius follows from the width: 20 / 2 = 10, which makes the rounded square a
             // full circle.
             auto view = std::make_unique<StepCircleView>();
             view->resize(20, 20);
             return widgetItem(std::move(view));
         }},
        {QStringLiteral("ui"), QStringLiteral("WindowBackgroundView"),
         QStringLiteral("with a label"),
         QStringLiteral("The window background material (#323232) under the view's children"),
         [] {
             auto view = std::make_unique<WindowBackgroundView>();
             view->resize(160, 40);
             auto *label = new QLabel(QStringLiteral("Window content"), view.get());
             label->move(10, 10);
             return widgetItem(std::move(view));
         }},
        {QStringLiteral("ui"), QStringLiteral("VibrantSeparatorView"), QStringLiteral("200 × 1"),
         QStringLiteral("A 1 px line in the separator colour (white at 0.1)"),
         [] {
             auto view = std::make_unique<VibrantSeparatorView>();
             view->resize(200, 1);
             return widgetItem(std::move(view));
         }},
        {QStringLiteral("ui"), QStringLiteral("ColoredSelectionRowView"),
         QStringLiteral("emphasised"),
         QStringLiteral("The list has keyboard focus: the selected row in the primary colour "
                        "(#0058d0)"),
         [] {
             return widgetItem(selectionList(true), [](QWidget &w) {
                 // The window has to be active before the list can really hold the focus, so the
                 // activation is processed first and setFocus comes after it.
                 w.window()->activateWindow();
                 QCoreApplication::processEvents();
                 w.setFocus();
             });
         }},
        {QStringLiteral("ui"), QStringLiteral("ColoredSelectionRowView"),
         QStringLiteral("not emphasised"),
         QStringLiteral(
                 "The list without focus: the selected row in the secondary colour (#464646)"),
         [] { return widgetItem(selectionList(false)); }},
        {QStringLiteral("ui"), QStringLiteral("PopupButtonHeaderCell"),
         QStringLiteral("two columns"),
         QStringLiteral("Column titles inset 4 from the left, 14 kept free on the right for the "
                        "double chevron (between 87 and 92.86 in a 100 wide column)"),
         [] {
             auto table = std::make_unique<QTableView>();
             auto *model = new QStandardItemModel(2, 2, table.get());
             model->setHorizontalHeaderLabels({QStringLiteral("Date"), QStringLiteral("Duration")});
             // The header is replaced before the column widths are set, because widths are kept by
             // the header and would be lost with the old one.
             table->setHorizontalHeader(new PopupButtonHeaderCell(Qt::Horizontal, table.get()));
             table->setModel(model);
             table->verticalHeader()->hide();
             // Has to follow setModel: the new header has no columns until then, and a width for a
             // column that does not exist is ignored. In this 100 px column the title has 4 to 86,
             // which is 82 px, and the chevron begins at 87.
             table->setColumnWidth(0, 100);
             table->setColumnWidth(1, 120);
             table->resize(224, 80);
             return widgetItem(std::move(table));
         }},
        {QStringLiteral("ui"), QStringLiteral("SubheaderLabel"), QStringLiteral("two lines"),
         QStringLiteral("Lines 2 px further apart than the font's own spacing"),
         [] {
             auto label = std::make_unique<SubheaderLabel>(QStringLiteral(
                     "Sessions shorter than the threshold\nare dropped when paused."));
             label->awakeFromNib();
             // Measured after awakeFromNib, so that the size takes in what that call changes; a
             // height taken earlier could be too small for the wider line spacing.
             label->resize(label->sizeHint());
             return widgetItem(std::move(label));
         }},
        {QStringLiteral("ui"), QStringLiteral("CheckboxTableCellView"), QStringLiteral("checked"),
         QStringLiteral("A cell holding its checkbox"),
         [] {
             auto cell = std::make_unique<CheckboxTableCellView>();
             auto *box = new QCheckBox(QStringLiteral("Import this column"), cell.get());
             box->setChecked(true);
             box->move(4, 2);
             // The box is already a child of the cell through its constructor; this call tells the
             // cell which child is its checkbox.
             cell->setCheckbox(box);
             // The box sits at (4, 2), so adding 8 and 4 leaves equal margins: 4 on the left and
             // right, 2 above and below.
             cell->resize(box->sizeHint() + QSize(8, 4));
             return widgetItem(std::move(cell));
         }},
};

} // namespace
