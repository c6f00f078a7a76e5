#pragma once

#include <QLabel>
#include <QStringList>

#include <vector>

// A one-line label with a text and shorter forms of it that say the same (a date range with its
// months written out, then abbreviated): it shows the longest form its width holds. Its preferred
// width is the longest form's and its minimum the shortest one's, so a row that is short of room
// takes the room from this label, which then reads shorter instead of being cut or pushing its
// neighbours out of the window. text() is the form shown.
class ShorteningLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ShorteningLabel(QWidget *parent = nullptr);

    // The forms, longest first, in the label's text format.
    void setForms(const QStringList &forms);
    const QStringList &forms() const { return m_forms; }
    // Which form the label shows: 0 for the longest; -1 without forms.
    int shownForm() const { return m_shown; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The size a plain label of this one's font, format and margins asks for to show form
    // `index` whole.
    QSize formSize(int index) const;
    void showFittingForm();

    QStringList m_forms;
    // By form, measured on first need and again after a change of the font.
    mutable std::vector<QSize> m_sizes;
    int m_shown = -1;
};
