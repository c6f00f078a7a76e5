#include "ui/SubheaderLabel.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

void SubheaderLabel::awakeFromNib()
{
    // Built through a text document, so the characters are escaped and none becomes markup.
    QTextDocument document;
    document.setPlainText(text());
    QTextCursor cursor(&document);
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setLineHeight(lineSpacing, QTextBlockFormat::LineDistanceHeight);
    format.setAlignment(alignment());
    cursor.mergeBlockFormat(format);
    setTextFormat(Qt::RichText);
    setText(document.toHtml());
}
