#pragma once

#include <QProxyStyle>

class QStyleOptionComboBox;
class QStyleOptionViewItem;

// The look of Qt's own controls in the kit's dark family, in one place over Fusion: thin scroll
// bars without arrow buttons, flat combo boxes, push buttons, spin boxes and fields in the dark
// buttons' colours and corners (fields with their text inset, spin boxes without arrows: the
// keys and the wheel still step them), the texts of lists', tables' and trees' cells inset from
// the cell's edges, check boxes and radio buttons in the kit's colours, and
// alerts' icons drawn as vectors, and no focus frame drawn around whatever has the focus (the kit's
// controls show the focus their own way; a field shows it by its border). The texts of combo
// boxes, and cells' texts of a direction other than their view's, are drawn as names are
// (ElidingLabel): cut with "…" at the end of their own direction.
class DarkStyle : public QProxyStyle
{
    Q_OBJECT
public:
    static constexpr int scrollBarExtent = 10;
    static constexpr int scrollBarHandleWidth = 6;
    static constexpr double cornerRadius = 4.0;
    // The room between a field's edge and its text.
    static constexpr int fieldTextInset = 4;
    // The room between a list's, table's or tree's cell edge and its text, on either side (the
    // kit's own rows keep about as much).
    static constexpr int itemTextInset = 6;

    DarkStyle();

    // Where a combo box that is not editable draws its current text: its field, right of the
    // icon. Its text is cut with "…" there (ElidingLabel), never clipped by the arrow.
    static QRect comboBoxTextRect(const QStyle *style, const QStyleOptionComboBox &option,
                                  const QWidget *widget);
    // Whether a list's, table's or tree's cell shows less than its whole text: the style cuts it
    // with "…" where its text area is too narrow, as `option` (filled by the view's delegate)
    // lays it out in `widget`.
    static bool itemTextIsCut(const QStyleOptionViewItem &option, const QWidget *widget);

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                            QPainter *painter, const QWidget *widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option,
                         SubControl subControl, const QWidget *widget = nullptr) const override;
    QRect subElementRect(SubElement element, const QStyleOption *option,
                         const QWidget *widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr,
                  const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget = nullptr) const override;
    // The alerts' icons (information, warning, critical, question) drawn as vectors, sharp at
    // every scale.
    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;
    void polish(QWidget *widget) override;
    void unpolish(QWidget *widget) override;
    using QProxyStyle::polish;
    using QProxyStyle::unpolish;

private:
    int itemTextBaseMargin(const QStyleOption *option, const QWidget *widget) const;
    void drawScrollBar(const QStyleOptionComplex *option, QPainter *painter) const;
    void drawComboBox(const QStyleOptionComplex *option, QPainter *painter,
                      const QWidget *widget) const;
    void drawComboBoxLabel(const QStyleOptionComboBox &combo, QPainter *painter,
                           const QWidget *widget) const;
    // A cell's text written the other way than its view (an Arabic or Hebrew name in a list laid
    // out left to right): drawn in its own direction, so that it is cut at its own end.
    static bool itemTextRunsAgainstView(const QStyleOptionViewItem &item);
    void drawItemTextInItsDirection(const QStyleOptionViewItem &item, QPainter *painter,
                                    const QWidget *widget) const;
    void drawFieldPanel(const QStyleOption *option, QPainter *painter) const;
    void drawButtonPanel(const QStyleOption *option, QPainter *painter) const;
    void drawCheckIndicator(const QStyleOption *option, QPainter *painter, bool radio) const;
    void drawChevron(const QRectF &rect, const QColor &color, QPainter *painter) const;
};
