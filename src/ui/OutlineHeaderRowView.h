#pragma once

#include <QWidget>

// The row behind a group row of an outline: it draws no background and no selection, and shows
// only its cell views, hiding everything else it holds (the disclosure button).
class OutlineHeaderRowView : public QWidget
{
    Q_OBJECT
public:
    explicit OutlineHeaderRowView(QWidget *parent = nullptr);

protected:
    // Runs after each resize, when shown and after a layout request.
    virtual void layout();

    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
};
