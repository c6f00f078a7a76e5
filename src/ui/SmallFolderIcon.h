#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

// The dot that stands for a folder in menus: a disc of the folder's colour with a thin light
// ring, _iconWidth across, in the view's bottom left corner.
class SmallFolderIcon : public QWidget
{
    Q_OBJECT
public:
    explicit SmallFolderIcon(QWidget *parent = nullptr);

    // Whether the folder has children; kept for its users, it does not change the drawing.
    bool opened() const { return m_opened; }
    void setOpened(bool opened) { m_opened = opened; }
    QColor color() const { return m_color; }
    void setColor(const QColor &color) { m_color = color; }
    double _iconWidth() const { return m_iconWidth; }
    void setIconWidth(double width) { m_iconWidth = width; }

    // The icon rendered into an image of the view's size, for a menu item.
    QImage toImage(double devicePixelRatio = 2.0);

    // The disc and its ring for an icon `iconWidth` across, in a view `height` high.
    static QRectF discRect(double iconWidth, double height);
    static QRectF ringRect(double iconWidth, double height);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_opened = false;
    QColor m_color = Qt::red;
    double m_iconWidth = 10.0;
};
