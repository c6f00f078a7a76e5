#pragma once

#include <QSizeF>
#include <QTextEdit>

#include <optional>

// A multi-line text field whose height follows its text while it is being edited: the height of
// the laid-out text plus bottomSpace, at least minHeight. Past heightLimit it stops growing and
// keeps the last size it answered. While not edited it keeps the size it last answered, also
// when its text is set from code. The owner's layout reads the size through sizeHint().
class AutoGrowingTextField : public QTextEdit
{
    Q_OBJECT
public:
    explicit AutoGrowingTextField(QWidget *parent = nullptr);

    std::optional<double> minHeight() const { return m_minHeight; }
    void setMinHeight(std::optional<double> height) { m_minHeight = height; }
    double bottomSpace() const { return m_bottomSpace; }
    void setBottomSpace(double space) { m_bottomSpace = space; }
    std::optional<double> heightLimit() const { return m_heightLimit; }
    void setHeightLimit(std::optional<double> limit) { m_heightLimit = limit; }
    std::optional<QSizeF> lastSize() const { return m_lastSize; }
    bool isEditing() const { return m_isEditing; }

    // Set-up once placed: the placeholder translated, placeholder and text in the secondary
    // label colour.
    virtual void awakeFromNib();

    // The size the field asks for (see the class comment).
    QSizeF intrinsicContentSize() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    mutable std::optional<QSizeF> m_lastSize;
    std::optional<double> m_minHeight = 17.0;
    double m_bottomSpace = 0.0;
    std::optional<double> m_heightLimit;
    bool m_isEditing = false;
};
