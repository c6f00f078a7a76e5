/*
 * Starts the cell empty: both view pointers are null until set.
 */
#include "ui/TableCellView.h"

TableCellView::TableCellView(QWidget *parent) : QWidget(parent) { }
