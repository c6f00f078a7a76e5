#pragma once

#include "ui/ProgressImage.h"

#include <QWidget>

#include <optional>

// An image view that owns a ProgressImage and drives it like a control: its type, progress and
// percentage flag are the view's own properties, and the image always has the view's size.
// The rows of Jira folders use it as a pie that they advance step by step.
class ProgressImageView : public QWidget
{
    Q_OBJECT
    // Set by name, as interface descriptions do.
    Q_PROPERTY(int typeVal READ typeVal WRITE setTypeVal)
    Q_PROPERTY(bool showPercentage READ showPercentage WRITE setShowPercentage)
public:
    explicit ProgressImageView(QWidget *parent = nullptr);

    // The view's image (always one the view made), the size of the view.
    ProgressImage *progressImage();
    const ProgressImage *progressImage() const;

    ProgressImage::ProgressType type() const { return m_image.type(); }
    void setType(ProgressImage::ProgressType type);
    std::optional<double> progress() const { return m_image.progress(); }
    // Kept within 0 to 1 (100 shows a full display); none changes nothing. Redraws either way.
    void setProgress(std::optional<double> progress);
    bool showPercentage() const { return m_image.showPercentage(); }
    void setShowPercentage(bool show);
    // The raw type as an interface sets it: 0 to 3 changes the image's type; any value is kept.
    int typeVal() const { return m_typeVal; }
    void setTypeVal(int value);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void redraw();
    // A hidden widget gets its resize event only when shown: the image follows the size
    // whenever it is asked for.
    void followSize() const;

    int m_typeVal = 0;
    mutable ProgressImage m_image;
};
