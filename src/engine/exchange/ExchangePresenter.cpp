/*
 * Holds the one presenter that the exchange code reaches through current(), and the windowless
 * behaviour a subclass overrides. Choosers answer with no file, ask() answers 0, and show() goes
 * through ask(), so overriding ask() changes both. Background work runs on its own thread while
 * the caller spins an event loop, and failureOf() turns what it throws into text.
 */
#include "engine/exchange/ExchangePresenter.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QLoggingCategory>

#include <atomic>
#include <exception>
#include <new>
#include <thread>

namespace {

Q_LOGGING_CATEGORY(lcExchangePresenter, "tikora.exchange")

std::unique_ptr<ExchangePresenter> &installedExchangePresenter()
{
    // Made on first use, so current() has a presenter to return even before install() is called.
    static std::unique_ptr<ExchangePresenter> presenter = std::make_unique<ExchangePresenter>();
    return presenter;
}

} // namespace

ExchangePresenter::~ExchangePresenter() = default;

ExchangePresenter &ExchangePresenter::current()
{
    return *installedExchangePresenter();
}

std::unique_ptr<ExchangePresenter>
ExchangePresenter::install(std::unique_ptr<ExchangePresenter> presenter)
{
    std::unique_ptr<ExchangePresenter> previous = std::move(installedExchangePresenter());
    // Null is replaced by a fresh base presenter, so the slot that current() dereferences is not
    // left empty. References taken from current() earlier belong to the returned presenter and die
    // with it.
    installedExchangePresenter()
            = presenter ? std::move(presenter) : std::make_unique<ExchangePresenter>();
    return previous;
}

std::optional<QString> ExchangePresenter::chooseFileToSave(QObject *, const SaveFile &request)
{
    qCInfo(lcExchangePresenter).noquote() << "no window to choose a file in:" << request.title;
    return std::nullopt;
}

std::optional<QString> ExchangePresenter::chooseFileToOpen(QObject *, const OpenFile &request)
{
    qCInfo(lcExchangePresenter).noquote() << "no window to choose a file in:" << request.title;
    return std::nullopt;
}

int ExchangePresenter::ask(QObject *, const Message &message)
{
    qCInfo(lcExchangePresenter).noquote() << message.text << message.informativeText;
    return 0;
}

void ExchangePresenter::show(QObject *window, const Message &message,
                             std::function<void(int)> answered)
{
    // `answered` runs before show() returns here, so a caller must have its state ready before the
    // call.
    const int answer = ask(window, message);
    if (answered)
        answered(answer);
}

std::unique_ptr<ExchangePresenter::Progress> ExchangePresenter::importProgress(QObject *,
                                                                               const QString &)
{
    return std::make_unique<Progress>();
}

std::unique_ptr<ExchangePresenter::Progress>
ExchangePresenter::backupProgress(QObject *, const QString &, std::function<double()>,
                                  std::function<void()>, bool)
{
    // Both callbacks are dropped: progress is not polled and `cancel` is not called.
    return std::make_unique<Progress>();
}

std::optional<QString> ExchangePresenter::runInBackground(QObject *, const QString &,
                                                          const Work &work, const QString &)
{
    QEventLoop loop;
    std::atomic<bool> done = false;
    std::optional<QString> failure;
    std::thread worker([&] {
        // The report answers true each time, so the work is never told to stop.
        failure = failureOf([&] { work([](double) { return true; }); });
        done = true;
        // Queued, so a quit posted just before exec() starts still ends the loop.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    if (!done)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // Joining makes `failure` safe to read and keeps `loop` alive until the worker has finished
    // posting to it.
    worker.join();
    return failure;
}

CSVImportView *ExchangePresenter::makeCsvImportView(CSVImporter &, std::function<void()>)
{
    return nullptr;
}

QString ExchangePresenter::outOfMemoryText()
{
    return QCoreApplication::translate("ImportProgressWindow",
                                       "There is not enough memory for this file.");
}

std::optional<QString> ExchangePresenter::failureOf(const std::function<void()> &work)
{
    try {
        // std::bad_alloc derives from std::exception, so its handler has to come first.
        work();
    } catch (const std::bad_alloc &) {
        return outOfMemoryText();
    } catch (const std::exception &error) {
        return QString::fromLocal8Bit(error.what());
    } catch (...) {
        return tr("An unexpected error occurred.");
    }
    return std::nullopt;
}

QString ExchangePresenter::withExtension(const QString &path, const QString &extension)
{
    // Only the part after the last dot counts: with "csv", "a.CSV" stays as it is and "a.v2"
    // becomes "a.v2.csv". An empty path stays empty.
    if (path.isEmpty() || QFileInfo(path).suffix().compare(extension, Qt::CaseInsensitive) == 0)
        return path;
    return path + QLatin1Char('.') + extension;
}
