#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class LumoProgressBar;
class QLabel;
class QPushButton;
class QTimer;

// A small window with a line of text and a progress bar, shown while a backup is written or
// restored, so that the work shows and the windows stay alive. It reads the progress (0 to 1)
// from `progress` several times a second; with a `cancel`, a Cancel button calls it (for work
// that stopping leaves as it was).
class BackupProgressWindow : public QWidget
{
    Q_OBJECT
public:
    BackupProgressWindow(const QString &text, std::function<double()> progress,
                         std::function<void()> cancel = {}, QWidget *parent = nullptr);

    double progress() const { return m_progress; }
    QString text() const;
    // None without a cancel.
    QPushButton *cancelButton() const { return m_cancelButton; }

    // Where the last progress window was shown (tests look at it).
    static std::function<void(BackupProgressWindow &)> &onShown();

protected:
    void showEvent(QShowEvent *event) override;
    // Reads no more progress once hidden: the work it followed may be gone.
    void hideEvent(QHideEvent *event) override;

private:
    void refresh();

    std::function<double()> m_read;
    QLabel *m_label = nullptr;
    LumoProgressBar *m_bar = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QTimer *m_timer = nullptr;
    double m_progress = 0.0;
};
