#pragma once

#include "ui/NSTextFieldRespondable.h"

// A label that turns into an edit field in place (the names of the task and folder rows). At
// rest it shows its text as ElidingLabel does: cut short with "…" at the end of its own direction
// where it does not fit, and then whole in its tooltip. Once it has the focus
// it selects all its text and shows it light on a dark box with a grey outline; its width
// follows the text while typing, never beyond its maximum width (the width it was laid out with
// in awakeFromNib, or what the owner gives it since).
//
// A click on it never places the caret or starts editing: the press goes on to the row and the
// list under it, which begin editing through beginEditing() when they decide to.
class LumoInlineEditingLabel : public NSTextFieldRespondable
{
    Q_OBJECT
public:
    // Room around the text inside the label: the editing box reaches this far past the text.
    static constexpr int horizontalPadding = 2;
    static constexpr int verticalPadding = 3;

    explicit LumoInlineEditingLabel(QWidget *parent = nullptr);

    bool isFocused() const { return m_isFocused; }
    bool isMouseOver() const { return m_isMouseOver; }
    double _maxWidth() const { return m_maxWidth; }
    // A new maximum; the label is clamped to it at once.
    void setMaxWidth(double width);

    // The maximum width becomes the current width; then the label fits its text.
    void awakeFromNib() override;
    // The colour at rest; while editing the text is light on the dark box.
    void setTextColor(const QColor &color) override;
    // The box while editing and its outline.
    static QColor editingBackgroundColor() { return QColor(0x10, 0x10, 0x10); }
    static QColor editingOutlineColor() { return QColor(0x5a, 0x5a, 0x5a); }
    // Resizes to the width of the text (its height stays), then clamps to the maximum.
    void sizeToFit();
    // The width the text needs, padding included.
    int fittingWidth() const;
    // The height a label of this font needs.
    int fittingHeight() const;
    // Whether the label at rest shows less than its whole text.
    bool isElided() const;

protected:
    void becomeFirstResponder() override;
    void textDidEndEditing() override;

    void mousePressEvent(QMouseEvent *event) override;
    // At rest the label offers no text menu: a right click is its row's (the row's menu).
    void contextMenuEvent(QContextMenuEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // Where the text goes at rest.
    QRect restingTextArea() const;
    // The whole text while it is cut at rest; none while it shows whole.
    void updateToolTip();
    void clampWidth();
    void applyEditingColors();

    bool m_isFocused = false;
    bool m_isMouseOver = false;
    double m_maxWidth = 0.0;
};
