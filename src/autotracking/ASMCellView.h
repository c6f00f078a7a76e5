#pragma once

#include <QWidget>

class AppState;
class QLabel;

// One row of the activity monitor: an application's bundle identifier, its front window's title
// and all window titles, and either its front document and all documents or, for a browser, the
// address it shows. Every text is shown as plain text, as the application reported it.
class ASMCellView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int rowHeight = 92;

    explicit ASMCellView(QWidget *parent = nullptr);

    // Shows `state`.
    void fill(const AppState &state);
    // Whether a state has been shown (rows are filled a moment after they are made).
    bool isFilled() const { return m_filled; }

    QLabel *textField = nullptr; // the bundle identifier
    QLabel *frontTitleValue = nullptr;
    QLabel *titlesValue = nullptr;
    QLabel *frontDocTitle = nullptr;
    QLabel *docsTitle = nullptr;
    QLabel *frontDocValue = nullptr;
    QLabel *docsValue = nullptr;

private:
    bool m_filled = false;
};
