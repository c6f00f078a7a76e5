#pragma once

#include <QLabel>

// A label for subheaders, whose lines stand 2 px further apart than the font's own spacing.
// The window sets its text and alignment, then calls awakeFromNib(), which turns the text into
// rich text with that line spacing and the label's alignment (the characters stay as they were).
class SubheaderLabel : public QLabel
{
    Q_OBJECT
public:
    static constexpr double lineSpacing = 2.0;

    using QLabel::QLabel;

    void awakeFromNib();
};
