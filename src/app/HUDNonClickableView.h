#pragma once

#include <QColor>
#include <QWidget>

// The heads-up window's content: a rounded, translucent plate (dark or light) that swallows the
// mouse presses that reach it, so that a click on the window neither activates the application
// nor raises a window. The window itself lets input pass through to what lies below, where the
// window system allows.
class HUDNonClickableView : public QWidget
{
    Q_OBJECT
public:
    static constexpr double cornerRadius = 10.0;

    explicit HUDNonClickableView(QWidget *parent = nullptr);

    bool isDark() const { return m_dark; }
    // The vibrant dark or light look.
    void setDark(bool dark);
    QColor plateColor() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    bool m_dark = true;
};
