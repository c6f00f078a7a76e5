#pragma once

#include <QComboBox>

// A popup button whose items are names the user chose (the folders of a task's editor, the tasks
// of a session's): the style draws the current name cut with "…" where the button is too narrow
// for it, and the button then shows the whole name in its tooltip, as ElidingLabel does. An item
// may carry a shortened title of its name (a list's "Customer onboardin…"): its whole name is
// its tooltip in the list, and the button's while the item is chosen.
class NameComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit NameComboBox(QWidget *parent = nullptr);

    // Adds an item titled `title` (ElidingLabel::listTitle) for the name `name`, which the title
    // shows whole or shortened. `icon` is the item's icon in the list, where a tree's items are
    // set in by their level; `mark`, when given, is what the closed button shows of it instead:
    // the same colour dot without the list's indentation, which there stood as a gap between
    // the dot and the name.
    void addName(const QIcon &icon, const QString &title, const QString &name,
                 const QIcon &mark = QIcon());
    // Whether the button shows less than the whole name of its current item.
    bool isElided() const;

protected:
    void initStyleOption(QStyleOptionComboBox *option) const override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The whole name while it is cut or shortened; none while it shows whole.
    void updateToolTip();
};
