#pragma once

#include <QLabel>

// A label whose text is translated once its window has set it up: the window builds it with the
// source-language text and calls awakeFromNib(), which looks the text up in the application's
// translations (context "Localizable"); a text without translation stays as it is.
class NSLocalizedLabel : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;

    virtual void awakeFromNib();
};
