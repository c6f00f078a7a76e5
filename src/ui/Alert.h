#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QMessageBox;

// A modal question with a message, an optional small form below it (the accessory view) and
// buttons in order; runModal() answers 1000 for the first button, 1001 for the second and so
// on. Tests install a runner that answers in place of the user.
class Alert
{
public:
    enum class Style { warning, informational, critical };
    static constexpr int firstButtonReturn = 1000;
    // The texts are shown as plain text (never markup), cut after these many characters or
    // lines.
    static constexpr qsizetype maxMessageLength = 1000;
    static constexpr qsizetype maxInformativeLength = 2000;
    static constexpr int maxLines = 30;

    Alert();
    ~Alert();
    Alert(const Alert &) = delete;
    Alert &operator=(const Alert &) = delete;

    Style alertStyle = Style::warning;
    QString messageText;
    QString informativeText;
    // Shown under the texts while the alert runs; the caller keeps it.
    QPointer<QWidget> accessoryView;
    QStringList buttons;
    void addButton(const QString &title) { buttons << title; }

    int runModal(QWidget *parent = nullptr);
    // Shows the alert as a sheet of `window` (modal to that window only) and calls `completion`
    // with the answer when it ends; the installed runner answers at once instead.
    void beginSheetModal(QWidget *window, std::function<void(int)> completion);
    // The box runModal() shows, with the buttons in order and the accessory view placed in it
    // (as the box's child: runModal() hands it back to its parent afterwards).
    std::unique_ptr<QMessageBox> makeMessageBox(QWidget *parent = nullptr);

    // Answers every alert in place of the user (nullptr: ask the user again); returns the
    // previous runner.
    using Runner = std::function<int(Alert &)>;
    static Runner setRunner(Runner runner);

    // While on, nothing waits for the user: every alert and message box that shows closes with
    // the answer of Escape (Cancel where there is one, else the button that keeps things), and
    // those that come answer it at once, their texts written to the log. For a quit that waits
    // for a job to end, not for an answer that may never come.
    static void setDismissingAll(bool on);
    static bool isDismissingAll();
    // The answer of Escape among `buttons` (none: the one OK), as runModal() answers it.
    static int dismissalResponse(const QStringList &buttons);
};
