#pragma once

#include <QWidget>

// The thin line of the timer panel between the begin and the end time of the current session:
// dotted and brighter while the session runs, solid and fainter otherwise. The owner sets
// isRunning and asks for a repaint; setting it alone repaints nothing.
class StartEndTimelineView : public QWidget
{
    Q_OBJECT
public:
    explicit StartEndTimelineView(QWidget *parent = nullptr);

    bool isRunning = true;

    // The look of the line: white at this alpha, dashed 1 on, 2 off while running.
    static constexpr double runningAlpha = 0.18;
    static constexpr double stoppedAlpha = 0.07;
    QPen linePen() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};
