/*
 * Fills stores with made-up folders, tasks and sessions from a fixed random seed, and hands them
 * to benchmarks as a cached file, a private copy or a shared open store. The cached file comes
 * first: both the copy and the open store are taken from it, and it is generated when no file of
 * that name exists. Objects are created from folders to tasks to sessions, since the later ones
 * point at the earlier ones. A store that cannot be opened, saved or copied ends in a
 * std::runtime_error.
 */
#include "SampleStoreGenerator.h"

#include "model/Folder.h"
#include "model/Rule.h"
#include "model/RuleSet.h"
#include "model/Session.h"
#include "model/Task.h"
#include "model/WendroModel.h"
#include "platform/store/Store.h"

#include <QDir>
#include <QFile>

#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <tuple>

#include <unistd.h>

namespace sample {

using namespace platform::store;

double sampleStoreStart()
{
    return 1388534400.0; // 2014-01-01 UTC
}

// 100000 sessions give 12500 days, or 1.08 billion seconds, about 34 years.
double sampleStoreSpan(const SampleStoreShape &shape)
{
    // About eight sessions a day.
    return double(shape.sessions) / 8.0 * 86400.0;
}

void generateSampleStore(const QString &path, const SampleStoreShape &shape)
{
    // The side files go too: SQLite would otherwise find an old write-ahead log beside a new
    // database.
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
    Error error;
    std::unique_ptr<Store> store = Store::open(path, wendroModel(), &error);
    if (!store)
        throw std::runtime_error(error.message.toStdString());
    Context &c = store->mainContext();
    // The fixed seed gives the same draws for the same shape. An extra draw anywhere shifts all
    // values after it.
    std::mt19937 random(42);

    std::vector<Folder *> folders;
    for (int i = 0; i < shape.folders; ++i) {
        auto *f = c.insert<Folder>();
        f->setName(QStringLiteral("Folder %1").arg(i));
        // A third of the folders sit inside an earlier one.
        if (i > 0 && i % 3 == 0)
            f->setParent(folders[random() % folders.size()]);
        f->setColorId(std::int16_t(i % 19));
        // Added only after its parent was chosen, so a folder cannot contain itself and no cycle
        // can form.
        folders.push_back(f);
    }
    std::vector<Task *> tasks;
    for (int i = 0; i < shape.tasks; ++i) {
        auto *t = c.insert<Task>();
        t->setName(QStringLiteral("Task %1").arg(i));
        if (!folders.empty())
            t->setParent(folders[std::size_t(i) % folders.size()]);
        t->setHourlyRateIsSet(true);
        t->setHourlyRate(float(20 + i % 80));
        if (i % 10 == 0) {
            auto *rules = c.insert<RuleSet>();
            rules->setActive(true);
            rules->setTask(t);
            auto *rule = c.insert<Rule>();
            rule->setText(QStringLiteral("window %1").arg(i));
            rule->setSet(rules);
        }
        tasks.push_back(t);
    }
    const double start = sampleStoreStart();
    // Comes to 10800 seconds, as the span grows with the session count; the lower bound of 1
    // avoids dividing by zero for an empty shape.
    const double step = sampleStoreSpan(shape) / std::max(1, shape.sessions);
    for (int i = 0; i < shape.sessions; ++i) {
        auto *s = c.insert<Session>();
        const double begin = start + i * step;
        // From 600 to 10799 seconds, just under the step, so sessions do not overlap. The min
        // below keeps that true if either number changes.
        const double length = 600.0 + double(random() % 10200);
        s->setBegin(platform::Date(begin));
        s->setEnd(platform::Date(begin + std::min(length, step)));
        s->setOriginalEnd(s->end());
        s->setConfirmedDuration(std::floor(std::min(length, step)));
        s->setBillableState(std::int16_t(random() % 4));
        if (s->billableState() != 0)
            s->setHourlyRate(40.0f);
        if (i % 10 == 0)
            s->setNotes(QStringLiteral("Notes of session %1").arg(i));
        s->setTask(tasks[random() % tasks.size()]);
    }
    if (std::optional<Error> failed = c.save())
        throw std::runtime_error(failed->message.toStdString());
}

namespace {

QString cacheFolder()
{
    QString folder = qEnvironmentVariable("TIKORA_BENCH_CACHE");
    if (folder.isEmpty())
        folder = QDir::tempPath() + QStringLiteral("/tikora-bench");
    QDir().mkpath(folder);
    return folder;
}

QString fileName(const SampleStoreShape &shape)
{
    // The model version is part of the name, so a new version gets a new file. A change to the
    // generator alone does not: files already cached stay in use.
    return QStringLiteral("wendro-v%1-%2s-%3t-%4f.storedata")
            .arg(wendroModel().version())
            .arg(shape.sessions)
            .arg(shape.tasks)
            .arg(shape.folders);
}

} // namespace

QString sampleStore(const SampleStoreShape &shape)
{
    const QString path = cacheFolder() + u'/' + fileName(shape);
    if (!QFile::exists(path)) {
        // Generated under another name and renamed when complete, so an interrupted run leaves
        // nothing that the existence check would take for a finished store.
        const QString partial = path + QStringLiteral(".partial");
        generateSampleStore(partial, shape);
        QFile::rename(partial, path);
    }
    return path;
}

Store &openSampleStore(const SampleStoreShape &shape)
{
    static std::map<std::tuple<int, int, int>, std::unique_ptr<Store>> stores;
    // The first request for a shape creates an empty entry. If opening throws, it stays empty and
    // the next call tries again.
    std::unique_ptr<Store> &store = stores[{shape.sessions, shape.tasks, shape.folders}];
    if (!store) {
        Error error;
        store = Store::open(sampleStore(shape), wendroModel(), &error);
        if (!store)
            throw std::runtime_error(error.message.toStdString());
    }
    return *store;
}

QString copySampleStore(const SampleStoreShape &shape, const QString &suffix)
{
    const QString source = sampleStore(shape);
    // The suffix leads the name, so callers with different suffixes get separate files, while the
    // same suffix and shape replace the earlier copy.
    const QString copy = cacheFolder() + u'/' + suffix + u'-' + fileName(shape);
    for (const char *extension : {"", "-wal", "-shm"})
        QFile::remove(copy + QLatin1String(extension));
    if (!QFile::copy(source, copy))
        throw std::runtime_error("cannot copy the sample store");
    // On disk before anything is timed: the kernel writing the copy back meanwhile would hold up
    // every flush the benchmark measures.
    QFile written(copy);
    if (!written.open(QIODevice::ReadWrite) || ::fsync(written.handle()) != 0)
        throw std::runtime_error("cannot flush the copy of the sample store");
    return copy;
}

} // namespace sample
