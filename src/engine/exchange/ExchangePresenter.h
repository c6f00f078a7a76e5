#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class CSVImportView;
class CSVImporter;
class QObject;

// What backups, CSV imports and exports show the user, asked for without drawing anything: a
// file to open or to save, a message or a question, a progress window with Cancel, and the CSV
// import's window. The application installs the one with the real dialogs at launch
// (exchange/ExchangeDialogs). The one in place until then shows nothing, for programs without
// windows: no file is chosen, a question gets its first answer, messages go to the log, and work
// in the background runs without a window.
//
// `window` is always the window a command came from (what it shows comes over it); none for a
// command of the tray menu. Main thread.
class ExchangePresenter
{
    Q_DECLARE_TR_FUNCTIONS(ExchangePresenter)
public:
    ExchangePresenter() = default;
    virtual ~ExchangePresenter();
    ExchangePresenter(const ExchangePresenter &) = delete;
    ExchangePresenter &operator=(const ExchangePresenter &) = delete;

    // The installed presenter.
    static ExchangePresenter &current();
    // Installs `presenter` (none: the one without windows); returns the previous one.
    static std::unique_ptr<ExchangePresenter> install(std::unique_ptr<ExchangePresenter> presenter);

    // --- Files ---------------------------------------------------------------------------------

    struct SaveFile
    {
        QString title;
        QString directory;
        QString proposedName;
        // The one type written: the answer ends in it even where the typed name does not, and
        // the question before replacing a file is asked about that final name.
        QString extension;
        QStringList nameFilters;
        // The dialog's object name (tests find it by it); none: the dialog's own.
        QString objectName;
    };
    // The file to write, or none for a cancel.
    virtual std::optional<QString> chooseFileToSave(QObject *window, const SaveFile &request);

    struct OpenFile
    {
        QString title;
        QString directory;
        QStringList nameFilters;
        // A folder rather than a file.
        bool folder = false;
        QString objectName;
    };
    // The existing file (or folder) chosen, or none for a cancel.
    virtual std::optional<QString> chooseFileToOpen(QObject *window, const OpenFile &request);

    // --- Messages and questions ----------------------------------------------------------------

    struct Message
    {
        enum class Style { warning, informational, critical };
        Style style = Style::warning;
        QString text;
        QString informativeText;
        // The answers in order, the first one the default.
        QStringList buttons;
    };
    // Asks and waits for the answer: the index of the button.
    virtual int ask(QObject *window, const Message &message);
    // Shows the message over `window` (modal to that window only) without waiting; `answered`
    // gets the index of the button once the user has answered.
    virtual void show(QObject *window, const Message &message,
                      std::function<void(int)> answered = {});

    // --- Progress ------------------------------------------------------------------------------

    // A progress window: shown by show(), gone once finished or destroyed.
    class Progress
    {
    public:
        virtual ~Progress() = default;
        virtual void show() { }
        virtual void setText(const QString &) { }
        // 0 to 1.
        virtual void setProgress(double) { }
        // Whether Cancel can be asked for (not while the data is being saved).
        virtual void setCancellable(bool) { }
        // Whether the user asked to cancel.
        virtual bool isCancelled() const { return false; }
        // The work is over: the window closes.
        virtual void finish() { }
    };
    // The progress of an import run from the main thread, which reads isCancelled() now and
    // then: "Import", with Cancel, modal to the application.
    virtual std::unique_ptr<Progress> importProgress(QObject *window, const QString &text);
    // The progress of a backup being written or restored, read from `progress` (0 to 1) several
    // times a second; Cancel calls `cancel`, and there is none without it. Modal to the
    // application when `modal`.
    virtual std::unique_ptr<Progress> backupProgress(QObject *window, const QString &text,
                                                     std::function<double()> progress,
                                                     std::function<void()> cancel, bool modal);

    // The work of a job in the background, given its progress report (any thread): it moves the
    // bar and answers false once the user has cancelled.
    using Work = std::function<void(const std::function<bool(double)> &)>;
    // Runs `work` on a worker thread under a progress window titled `title` ("Import" when
    // empty), with Cancel, modal to the application; returns once it is done, the events of
    // the main thread handled meanwhile. An allocation failure or another exception ends the
    // work and comes back as the text to show; none when the work ran to its end.
    virtual std::optional<QString> runInBackground(QObject *window, const QString &text,
                                                   const Work &work, const QString &title = {});

    // --- The CSV import's window ---------------------------------------------------------------

    // A new import window for `importer`'s rows (not shown yet), which calls `closed` when the
    // user closes it; the importer owns it. None without windows.
    virtual CSVImportView *makeCsvImportView(CSVImporter &importer, std::function<void()> closed);

    // The text of a failed allocation.
    static QString outOfMemoryText();
    // Runs `work` and answers the text of what it threw: an allocation failure, another
    // exception; none when it returned. For work on a worker thread, which an exception must not
    // leave (it would end the program).
    static std::optional<QString> failureOf(const std::function<void()> &work);
    // `path`, with ".<extension>" unless it ends in it already (in any case): the file a save
    // of that type writes.
    static QString withExtension(const QString &path, const QString &extension);
};
