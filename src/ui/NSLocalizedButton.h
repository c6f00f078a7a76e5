#pragma once

#include <QAbstractButton>

// A button whose title and tooltip are translated once its window has set them up: the window
// builds the button with the source-language texts and calls awakeFromNib(), which looks both
// up in the application's translations (context "Localizable"). A button made without that call
// shows its texts exactly as given.
class NSLocalizedButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit NSLocalizedButton(QWidget *parent = nullptr);

    virtual QString title() const { return text(); }
    virtual void setTitle(const QString &title) { setText(title); }

    // Translates the title and the tooltip (an empty tooltip stays empty).
    virtual void awakeFromNib();
};
