#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QWidget>

class Node;

// The breadcrumb above a task's name: the folders the task lies in, from the top-level folder
// down to its own, upper-cased, with small arrows between them. The first folder is the bar's
// title item, the others its items. Display only: nothing in it reacts to clicks. The bar is
// hidden exactly while it has nothing to show.
//
// When the path is wider than the bar, the folders nearest the task stay whole and the ones above
// them give way to a "…"; where not even the task's own folder fits, it shows alone, cut short
// with "…" at the end of its own direction. Never a letter cut in half.
class CustomPathBar : public QWidget
{
    Q_OBJECT
public:
    explicit CustomPathBar(QWidget *parent = nullptr);

    // Shows the folder chain of `node` (a task or a folder); none, or a node at the top level,
    // empties and hides the bar.
    virtual void showPath(const Node *node);

    // The title item (the top-level folder) and the items after it, as shown.
    const QString &titleItem() const { return m_titleItem; }
    const QStringList &items() const { return m_items; }
    // Every title in order, the title item first.
    QStringList titles() const;
    // The titles as the bar's width shows them: all of them, or the nearest ones after a "…", or
    // the task's own folder alone (drawn cut).
    QStringList shownTitles() const;
    // Whether the bar shows less than the whole path.
    bool isCut() const;
    void removeAllItems();

    // The look of every item, whatever its state.
    static QFont titleFont();
    QColor titleColor() const;
    // The small arrow between two items.
    static QPixmap separatorImage();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int contentWidth() const;

    QString m_titleItem;
    QStringList m_items;
};
