#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class BackgroundColoredView;
class QLabel;

// A left label, a right label and an optional caret side by side over a rounded background that
// shows while the pointer is over the group and darkens while it is pressed; a press runs
// onClick at once.
//
// Its window builds it as an interface description would: the group, then its four parts as
// children (connectOutlets), the texts and options, and finally awakeFromNib(), which lays the
// parts out and sizes the group to them. Later property changes are only stored.
class ClickableLabelGroup : public QWidget
{
    Q_OBJECT
public:
    explicit ClickableLabelGroup(QWidget *parent = nullptr);

    // Runs on mouse down (or the space bar), before the release.
    std::function<void()> onClick;
    std::optional<QString> leftLabelValue;
    std::optional<QString> rightLabelValue;
    bool showCaret = true;
    QColor backgroundColor = Qt::white;
    QColor highlightedBackgroundColor = Qt::gray;
    double backgroundCornerRadius = 3.0;
    double horizontalPadding = 3.0;
    double verticalPadding = 2.0;
    double caretPadding = 2.0;

    // The four parts, children of the group; all four are required before awakeFromNib().
    void connectOutlets(QLabel *leftLabel, QLabel *rightLabel, QWidget *caretView,
                        BackgroundColoredView *backgroundView);

    // Lays the parts out and starts following the pointer. Stops the program when a part is
    // missing: the group cannot exist without them.
    void awakeFromNib();
    virtual void layoutLabels();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void pressed();
    void released();

    QPointer<QLabel> _leftLabel;
    QPointer<QLabel> _rightLabel;
    QPointer<QWidget> _caretView;
    QPointer<BackgroundColoredView> _backgroundView;
    bool m_tracking = false;
};
