#pragma once

#include "ui/TabViewItem.h"

#include <QWidget>

class QGridLayout;
class QLabel;

// The common ground of the preference panes: a form of rows, each a right-aligned title and its
// controls, at the panes' common width; and the tab item under which the preferences window
// shows the pane.
class PrefsPaneViewController : public QWidget
{
    Q_OBJECT
public:
    static constexpr int paneWidth = 520;

    // A tab for this pane with its label and image. The window that receives it takes the pane.
    TabViewItem tabViewItem();

protected:
    // `label` is the tab's translated label, `symbolName` its image (PrefsIcons).
    PrefsPaneViewController(const QString &label, const QString &symbolName,
                            QWidget *parent = nullptr);

    // A row: `title` right-aligned in the first column (none when empty), `field` in the second.
    void addRow(const QString &title, QWidget *field);
    // A small explanatory text under the previous row's controls.
    QLabel *addNote(const QString &text);
    // A label in the notes' small secondary text, placed by the caller.
    QLabel *makeNote(const QString &text);
    // A row across both columns (a picture, a wide control), centred.
    void addWideRow(QWidget *field);
    // The line between two groups of rows.
    QWidget *addSeparator();
    // Fixes the pane's size to what its rows need.
    void finishLayout();

private:
    QString m_label;
    QString m_symbolName;
    QGridLayout *m_form = nullptr;
    int m_row = 0;
};
