#pragma once

#include <QLabel>

// A one-line label for a name the user chose (a task's, a folder's, an issue's): it shows as much
// of its text as its width holds, cut short with "…" at the end as the task rows write names, and
// then offers the whole text as its tooltip. Its minimum width is that of the ellipsis alone, so a
// long name never widens the window or pushes its controls out of sight; its preferred width is
// the whole text's, no wider than `maximumPreferredWidth` when one is set. text() keeps the whole
// text.
class ElidingLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ElidingLabel(QWidget *parent = nullptr);
    explicit ElidingLabel(const QString &text, QWidget *parent = nullptr);

    // Sets the whole text (plain text: a name is never read as markup).
    void setText(const QString &text);
    // A name as one line to draw: line breaks become spaces, and so does U+009C, which Qt's text
    // drawing reads as the separator of a text's shorter variants (everything after it was left
    // out, without "…").
    static QString singleLine(const QString &text);
    // The text as shown in `width` pixels of `metrics`: whole, or cut with "…" at the end.
    static QString elided(const QString &text, const QFontMetrics &metrics, int width);
    // Whether the label's width now holds less than its whole text.
    bool isElided() const;
    // The text as the label shows it now.
    QString shownText() const;

    int maximumPreferredWidth() const { return m_maximumPreferredWidth; }
    // 0: the preferred width is the whole text's.
    void setMaximumPreferredWidth(int width);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QRect textArea() const;
    // The whole text while it is cut; none while it shows whole.
    void updateToolTip();

    int m_maximumPreferredWidth = 0;
};
