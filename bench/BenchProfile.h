#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class CoreDataManager;

namespace platform::store {
class Context;
}

namespace bench {

// The application object, made by the benchmarks' main before any benchmark runs, so that each
// runs alone or in any order as it runs in the application: widgets need it, and so does every
// wait in an event loop (a backup's, a save's rows written on a worker), which without one
// never ends. It draws offscreen unless told otherwise, and is never destroyed: at exit Qt's
// own threads (D-Bus) may outlive static destructors.
void makeApplication(int &argc, char **argv);

// The process's resident memory now, in bytes.
std::size_t residentBytes();

// A profile of its own for one benchmark: the settings, the store and whatever the application
// writes go to a scratch folder, never the user's own. The environment is restored on the way
// out.
class ScratchProfile
{
public:
    ScratchProfile();
    ~ScratchProfile();
    ScratchProfile(const ScratchProfile &) = delete;
    ScratchProfile &operator=(const ScratchProfile &) = delete;

    QString path() const { return m_folder.path(); }
    QString filePath(const QString &name) const { return m_folder.filePath(name); }

private:
    QTemporaryDir m_folder;
    std::vector<std::pair<const char *, std::optional<QByteArray>>> m_saved;
};

// The shared instances the timer and the monitor work with, set up over a store file as at
// launch and taken down afterwards.
class SharedModel
{
public:
    SharedModel(const QString &folder, const QString &fileName);
    ~SharedModel();
    SharedModel(const SharedModel &) = delete;
    SharedModel &operator=(const SharedModel &) = delete;

    CoreDataManager &manager() { return *m_manager; }
    platform::store::Context &context();

private:
    std::unique_ptr<CoreDataManager> m_manager;
};

} // namespace bench
