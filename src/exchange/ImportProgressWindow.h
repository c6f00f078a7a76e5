#pragma once

#include <QCoreApplication>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class LumoFlatButton;
class LumoProgressBar;
class QLabel;

// A small window with a line of text, a progress bar and a Cancel button, shown while a long
// job (a large file read or imported, an export, a backup written or restored) runs. The import's
// and the export's are modal to the application: the other windows take no input while it shows.
// Closing the window asks to cancel; it goes once its work calls finish().
class ImportProgressWindow : public QWidget
{
    Q_OBJECT
public:
    explicit ImportProgressWindow(const QString &text, QWidget *parent = nullptr);
    // Titled `title`, with a Cancel button only when `cancellable`; modal to nothing.
    ImportProgressWindow(const QString &title, const QString &text, bool cancellable,
                         QWidget *parent);

    void setText(const QString &text);
    // 0 to 1.
    void setProgress(double progress);
    double progress() const { return m_progress; }
    QString text() const;

    // Whether the user asked to cancel (the Cancel button, Escape, closing the window).
    bool isCancelled() const { return m_cancelled; }
    // Asks to cancel, as the button does.
    void cancel();
    // Whether Cancel can be asked for (not while the data is being saved).
    void setCancellable(bool cancellable);
    // None in a window made without one.
    LumoFlatButton *cancelButton() const { return m_cancelButton; }
    // The work is over: the window closes.
    void finish();

    // Runs `work` on a worker thread while the window shows; its progress reports (any thread)
    // move the bar and answer false once the user has cancelled. Returns once the work is done;
    // events keep being handled meanwhile. An allocation failure or another exception of the
    // work ends it and comes back as the text to show; none when the work ran to its end.
    // The window's title is `title` ("Import" when empty).
    static std::optional<QString>
    runInBackground(const QString &text, QWidget *parent,
                    const std::function<void(const std::function<bool(double)> &)> &work,
                    const QString &title = {});
    // The text of a failed allocation.
    static QString outOfMemoryText();

    // Where the last progress window was shown (tests and the gallery look at it).
    static std::function<void(ImportProgressWindow &)> &onShown();

signals:
    void cancelRequested();

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QLabel *m_label = nullptr;
    LumoProgressBar *m_bar = nullptr;
    LumoFlatButton *m_cancelButton = nullptr;
    double m_progress = 0.0;
    bool m_cancelled = false;
    bool m_finished = false;
};
