#pragma once

#include <QRectF>
#include <QString>
#include <QWidget>

// One text of the status item's view: hours and minutes, the separator, the seconds or the total.
// Its frame is kept in fractional points, as the view lays the labels out to half points; the
// widget covers the frame's whole pixels and a little room on either side (a glyph's edge may
// reach past a narrow frame), and draws its text at the exact place. The text is
// inset by `textInset` on either side, so a label sized to fit is its text plus twice the inset.
class StatusBarDurationLabel : public QWidget
{
    Q_OBJECT
public:
    static constexpr double textInset = 2.0;

    explicit StatusBarDurationLabel(QWidget *parent = nullptr);

    const QString &text() const { return m_text; }
    void setText(const QString &text);

    // The frame in the parent's coordinates.
    QRectF frame() const { return m_frame; }
    void setFrame(const QRectF &frame);
    void setFrameOrigin(QPointF origin) { setFrame(QRectF(origin, m_frame.size())); }
    // The width becomes the text's advance plus the insets; the height stays.
    void sizeToFit();

    bool isHighlighted() const { return m_highlighted; }
    // Stores the value and recolours.
    void setHighlighted(bool highlighted);
    bool darkMode() const { return m_darkMode; }
    // Stores the value only: the owner recolours afterwards.
    void setDarkMode(bool dark) { m_darkMode = dark; }
    double alphaValue() const { return m_alpha; }
    void setAlphaValue(double alpha);

    // Left (the default) or centred in the frame between the insets.
    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment alignment);

    QColor textColor() const { return m_textColor; }
    void updateDurationTextColor();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QString m_text;
    QRectF m_frame;
    bool m_highlighted = false;
    bool m_darkMode = false;
    double m_alpha = 1.0;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    QColor m_textColor = Qt::white;
};
