// How a name cut short shows on the screen: for the tests that look at a name's picture and check
// that its "…" stands, whole, where the name is cut.
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace tikora::test {

// The text's pixels inside `area` of `image`: those that differ from `backdrop` by more than a
// third of full strength, which every glyph's core does, and smoothing at its edges may not.
class TextInk
{
public:
    TextInk(const QImage &image, const QRect &area, const QColor &backdrop)
        : m_image(image), m_area(area.intersected(image.rect())), m_backdrop(backdrop)
    {
        for (int y = m_area.top(); y <= m_area.bottom(); ++y)
            for (int x = m_area.left(); x <= m_area.right(); ++x)
                if (at(x, y))
                    m_bounds |= QRect(x, y, 1, 1);
    }

    bool at(int x, int y) const
    {
        const QColor pixel = m_image.pixelColor(x, y);
        return std::max({std::abs(pixel.red() - m_backdrop.red()),
                         std::abs(pixel.green() - m_backdrop.green()),
                         std::abs(pixel.blue() - m_backdrop.blue())})
                > 85;
    }
    // Around all the ink; empty without any.
    QRect bounds() const { return m_bounds; }
    // The runs of columns from `left` to `right` that hold ink (three for "…").
    int columnRuns(int left, int right) const
    {
        int runs = 0;
        bool inRun = false;
        for (int x = left; x <= right; ++x) {
            bool inked = false;
            for (int y = m_area.top(); y <= m_area.bottom() && !inked; ++y)
                inked = at(x, y);
            runs += inked && !inRun;
            inRun = inked;
        }
        return runs;
    }
    // Whether every pixel of ink from `left` to `right` lies within the rows of `band`.
    bool onlyWithin(int left, int right, const QRect &band) const
    {
        for (int x = left; x <= right; ++x)
            for (int y = m_area.top(); y <= m_area.bottom(); ++y)
                if (at(x, y) && (y < band.top() || y > band.bottom()))
                    return false;
        return true;
    }

private:
    const QImage &m_image;
    QRect m_area;
    QColor m_backdrop;
    QRect m_bounds;
};

// Whether the line of text in `area` of `shown` ends on its `cutSide` (Qt::AlignLeft for a
// right-to-left name, else Qt::AlignRight) in a whole "…": the pixels there are the dots of
// `ellipsis`, the same control showing "…" alone in the same place (as many dots, in their rows),
// never a letter cut off at the edge or a "…" clipped to fewer dots. Pictures in device pixels,
// `area` too; `backdrop` is the colour behind the text.
inline ::testing::AssertionResult endsInWholeEllipsis(const QImage &shown, const QImage &ellipsis,
                                                      const QRect &area, const QColor &backdrop,
                                                      Qt::AlignmentFlag cutSide)
{
    const TextInk dots(ellipsis, area, backdrop);
    const TextInk text(shown, area, backdrop);
    if (dots.bounds().isEmpty() || text.bounds().isEmpty())
        return ::testing::AssertionFailure() << "no text to look at";
    const int dotsRuns = dots.columnRuns(dots.bounds().left(), dots.bounds().right());
    const int width = dots.bounds().width();
    const int left
            = cutSide == Qt::AlignLeft ? text.bounds().left() : text.bounds().right() + 1 - width;
    const int right = left + width - 1;
    const QRect band = dots.bounds().adjusted(0, -1, 0, 1);
    const int runs = text.columnRuns(left, right);
    const bool low = text.onlyWithin(left, right, band);
    if (runs == dotsRuns && low)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
            << "the " << (cutSide == Qt::AlignLeft ? "left" : "right") << " end of the text (x "
            << left << " to " << right << ") shows " << runs << " marks "
            << (low ? "on the dots' rows" : "reaching above or below the dots' rows")
            << ", where \"…\" shows " << dotsRuns << " dots";
}

// A tooltip's text as the tooltip shows it: read as rich text where it looks like markup, as
// QToolTip reads it.
inline QString toolTipAsShown(const QString &tip)
{
    if (!Qt::mightBeRichText(tip))
        return tip;
    QTextDocument document;
    document.setHtml(tip);
    return document.toPlainText();
}

} // namespace tikora::test
