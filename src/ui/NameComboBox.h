#pragma once

#include <QComboBox>

// A popup button whose items are names the user chose (the folders of a task's editor, the tasks
// of a session's): the style draws the current name cut with "…" where the button is too narrow
// for it, and the button then shows the whole name in its tooltip, as ElidingLabel does. An item
// may carry a shortened title of its name (a list's "Customer onboardin..."): its whole name is
// its tooltip in the list, and the button's while the item is chosen.
class NameComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit NameComboBox(QWidget *parent = nullptr);

    // Adds an item titled `title` for the name `name`, which the title shows whole or shortened.
    void addName(const QIcon &icon, const QString &title, const QString &name);
    // Whether the button shows less than the whole name of its current item.
    bool isElided() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The whole name while it is cut or shortened; none while it shows whole.
    void updateToolTip();
};
