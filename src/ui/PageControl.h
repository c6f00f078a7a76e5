#pragma once

#include <QWidget>

#include <functional>

class PageControl;

// Told when the user picks a page by its dot.
class PageControlDelegate
{
public:
    virtual ~PageControlDelegate() = default;
    virtual void pageControlDidSelectPage(PageControl *control, int index) = 0;
};

// A row of dots, one per page, centred in the control; the current page's dot stands out. A
// click on a dot makes its page current and tells the delegate. How a dot is drawn can be given
// (by default a filled oval in the label colour for the current page and the tertiary label
// colour for the others).
class PageControl : public QWidget
{
    Q_OBJECT
public:
    // Paints one dot into its rectangle.
    using DotPainter = std::function<void(QPainter &, const QRectF &, bool selected)>;

    explicit PageControl(QWidget *parent = nullptr);

    PageControlDelegate *delegate() const { return m_delegate; }
    void setDelegate(PageControlDelegate *delegate) { m_delegate = delegate; }

    int numberOfPages() const { return m_pages; }
    void setNumberOfPages(int pages);
    int currentPage() const { return m_current; }
    // A page outside 0 ..< numberOfPages is refused.
    void setCurrentPage(int page);
    double dotDiameter() const { return m_diameter; }
    void setDotDiameter(double diameter);
    double dotMargin() const { return m_margin; }
    void setDotMargin(double margin);
    void setDotPainter(DotPainter painter);

    // The rectangle of a page's dot, in the control's coordinates.
    QRectF dotRect(int page) const;
    // The page whose dot (with half the margin around it) holds `point`; -1 for none.
    int pageAt(const QPointF &point) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    PageControlDelegate *m_delegate = nullptr;
    int m_pages = 0;
    int m_current = 0;
    double m_diameter = 7.0;
    double m_margin = 6.0;
    DotPainter m_dotPainter;
};
