#pragma once

#include <QCoreApplication>
#include <QString>
#include <QWidget>

#include <functional>

class LumoProgressBar;
class QLabel;

// A small window with a line of text and a progress bar, shown while a large file is read or
// imported.
class ImportProgressWindow : public QWidget
{
    Q_OBJECT
public:
    explicit ImportProgressWindow(const QString &text, QWidget *parent = nullptr);

    void setText(const QString &text);
    // 0 to 1.
    void setProgress(double progress);
    double progress() const { return m_progress; }
    QString text() const;

    // Runs `work` on a worker thread while the window shows; its progress reports (any thread)
    // move the bar. Returns once the work is done; events keep being handled meanwhile, input
    // to other windows included, so callers disable what must not be touched.
    static void
    runInBackground(const QString &text, QWidget *parent,
                    const std::function<void(const std::function<void(double)> &)> &work);

    // Where the last progress window was shown (tests and the gallery look at it).
    static std::function<void(ImportProgressWindow &)> &onShown();

private:
    QLabel *m_label = nullptr;
    LumoProgressBar *m_bar = nullptr;
    double m_progress = 0.0;
};
