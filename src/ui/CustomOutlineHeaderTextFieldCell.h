#pragma once

#include <QStyledItemDelegate>

// The text cell of outline header rows. In the dark look it draws exactly as a plain text cell
// (the label colours of the palette already suit a header); the type exists so that outline
// views can give their header rows this cell by name.
class CustomOutlineHeaderTextFieldCell : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
};
