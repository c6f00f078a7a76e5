#pragma once

#include "ui/TableCellView.h"

#include <QColor>

// A table cell that turns light red while its content is invalid (the CSV import marks the
// cells it cannot read); a valid cell has a clear background.
class ValidatableTableViewCell : public TableCellView
{
    Q_OBJECT
public:
    explicit ValidatableTableViewCell(QWidget *parent = nullptr);

    bool isValid() const { return m_isValid; }
    // Recolours the cell at once.
    void setIsValid(bool valid);
    QColor invalidBackgroundColor() const { return m_invalidBackgroundColor; }
    void setInvalidBackgroundColor(const QColor &color) { m_invalidBackgroundColor = color; }

    // The background for the current validity, as drawn.
    virtual void applyBackground();
    QColor layerBackgroundColor() const { return m_layerColor; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_isValid = true;
    QColor m_invalidBackgroundColor;
    QColor m_layerColor = Qt::transparent;
};
