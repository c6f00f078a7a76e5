#pragma once

#include <QLabel>

class QPainter;

// A one-line label for a name the user chose (a task's, a folder's, an issue's): it shows as much
// of its text as its width holds, cut short with "…" at the end as the task rows write names (the
// end of the name's own direction: the left of an Arabic or Hebrew one), and then offers the whole
// text as its tooltip. Its minimum width is that of the ellipsis alone, so a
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
    // A name as one line to draw: line breaks (U+2028 and U+2029 too, which Qt's one-line drawing
    // still breaks at) become spaces, and so do tabs, which the cut measured to the next tab stop
    // while the drawing shows them as spaces, and which a menu takes for the start of an item's
    // shortcut; and so does U+009C, which Qt's text drawing reads as the separator of a text's
    // shorter variants (everything after it was left out, without "…").
    static QString singleLine(const QString &text);
    // The first `limit` UTF-16 units of a name and "…" when it has more; the cut goes back to the
    // start of the character it would split (an emoji's surrogate pair, a letter and its accents,
    // a family emoji joined by U+200D), which would show as a box or as another character.
    static QString shortened(const QString &name, qsizetype limit);
    // A name as the title of an item in a list that Qt draws and that cuts names at a fixed length
    // (the task menu, the popups of tasks and folders): on one line, shortened to `limit`, and
    // laid out in its own direction (see inOwnDirection), so that the "…" of a cut Arabic or
    // Hebrew name stands at its left, where it is cut.
    static QString listTitle(const QString &name, qsizetype limit);
    // A text laid out in its own direction by a list, a menu or a label laid out left to right: a
    // right-to-left one isolated (see isolated), whatever its first word; a left-to-right one as
    // it is. Laid out left to right, the "…" at the logical end of a cut Arabic name stood at its
    // right, beside its first word.
    static QString inOwnDirection(const QString &text);
    // The text as shown in `width` pixels of `metrics`: whole, or cut with "…" at the end.
    static QString elided(const QString &text, const QFontMetrics &metrics, int width);
    // Whether `width` pixels of `metrics` hold less than the whole text.
    static bool isCut(const QString &text, const QFontMetrics &metrics, int width);
    // Draws `text` in `area` as the label shows it, in the painter's font and pen: on one line,
    // cut with "…" where it does not fit, laid out in the text's own direction, so that the "…"
    // of a right-to-left name stands at its left, where the name is cut, not beside its first
    // letter. `alignment` is where the line goes on the screen (left stays left).
    static void draw(QPainter &painter, const QRect &area, Qt::Alignment alignment,
                     const QString &text);
    // A name inside a sentence ("Rules for “%1”"): isolated, so that a right-to-left name keeps
    // its direction and the "…" that cuts it stays at its end, whatever the sentence's direction.
    static QString isolated(const QString &name);
    // A name as the text of a menu item, an action or a button: on one line, each "&" doubled,
    // which Qt would otherwise take for the mark of a keyboard shortcut ("R&D" shown as "RD" with
    // the D underlined, and Alt+D choosing it).
    static QString actionText(const QString &name);
    // A name, or names on lines of their own, as the text of a tooltip: a tooltip that looks like
    // markup ("<b>Q4</b> review", "a &lt; b") is read as rich text, which would drop its tags or
    // read its entities, so such a text is written escaped, on the lines it has.
    static QString toolTipText(const QString &text);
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
