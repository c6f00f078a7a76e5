#pragma once

#include "exchange/ImportProgressWindow.h"

#include <QString>

#include <functional>

class QTimer;

// The progress window of a backup being written or restored: it reads the progress (0 to 1)
// from `progress` several times a second; with a `cancel`, its Cancel button (or closing the
// window) calls it, for work that stopping leaves as it was. Not modal unless made so.
class BackupProgressWindow : public ImportProgressWindow
{
    Q_OBJECT
public:
    BackupProgressWindow(const QString &text, std::function<double()> progress,
                         std::function<void()> cancel = {}, QWidget *parent = nullptr);

    // Where the last progress window was shown (tests look at it).
    static std::function<void(BackupProgressWindow &)> &onShown();

protected:
    void showEvent(QShowEvent *event) override;
    // Reads no more progress once hidden: the work it followed may be gone.
    void hideEvent(QHideEvent *event) override;

private:
    void refresh();

    std::function<double()> m_read;
    QTimer *m_timer = nullptr;
};
