#pragma once

#include "platform/WeakRef.h"

#include <QList>
#include <QUrl>
#include <QWidget>

class QMimeData;

// Told of the links dropped on a drop area.
class DraggingDestinationViewDelegate : public platform::WeakReferenceable
{
public:
    virtual void draggingDestinationViewDidReceiveWithUrls(const QList<QUrl> &urls) = 0;
};

// The area on which applications, files, folders and web links are dropped to become rules. It
// draws a dashed rounded border, in the accent colour while an acceptable drag is over it, in
// the tertiary label colour while the placeholder border shows (the editor has no rules), and
// none otherwise.
class DraggingDestinationView : public QWidget
{
    Q_OBJECT
public:
    static constexpr double borderInset = 6.0;

    explicit DraggingDestinationView(QWidget *parent = nullptr);

    bool placeholderBorderIsVisible() const { return m_placeholderBorderIsVisible; }
    void setPlaceholderBorderIsVisible(bool visible);
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius);
    double lineWidth() const { return m_lineWidth; }
    void setLineWidth(double width);
    bool isReceivingDrag() const { return m_isReceivingDrag; }
    DraggingDestinationViewDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(DraggingDestinationViewDelegate *delegate) { m_delegate = delegate; }

    // Whether the data offers links (file links or others): what the area takes.
    static bool offersAcceptedType(const QMimeData *data);

    // The steps of a drag over the area, also for a view above it that hands link drags down.
    // Entering answers whether the drag is taken (as a copy).
    bool draggingEntered(const QMimeData *data);
    void draggingExited();
    bool prepareForDragOperation(const QMimeData *data) const;
    // Hands the links to the delegate; false (and nothing called) unless the data holds links
    // and nothing but links.
    bool performDragOperation(const QMimeData *data);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    platform::WeakRef<DraggingDestinationViewDelegate> m_delegate;
    bool m_placeholderBorderIsVisible = true;
    double m_cornerRadius = 6.0;
    double m_lineWidth = 2.0;
    bool m_isReceivingDrag = false;
};
