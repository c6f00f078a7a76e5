#pragma once

#include "ui/NSTextFieldRespondable.h"

#include <QLabel>
#include <QPointer>
#include <QWidget>

// A cell of a table or outline row: a view with a standard text field and a standard image
// view, both optional, that its subclass creates and places. Rows tell cells from the other
// things they hold (disclosure buttons) by this class.
class TableCellView : public QWidget
{
    Q_OBJECT
public:
    explicit TableCellView(QWidget *parent = nullptr);

    NSTextFieldRespondable *textField() const { return m_textField; }
    void setTextField(NSTextFieldRespondable *field) { m_textField = field; }
    QLabel *imageView() const { return m_imageView; }
    void setImageView(QLabel *view) { m_imageView = view; }
    // The identifier the list reuses the cell under ("TaskCell", "FolderCell").
    QString identifier() const { return m_identifier; }
    void setIdentifier(const QString &identifier) { m_identifier = identifier; }

private:
    QPointer<NSTextFieldRespondable> m_textField;
    QPointer<QLabel> m_imageView;
    QString m_identifier;
};
