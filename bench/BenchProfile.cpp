/*
 * Gives benchmarks a process-wide application, a resident-memory reading, and a temporary profile
 * with the shared model on top. ScratchProfile redirects the XDG folders before SharedModel fills
 * the shared instances, so the profile is made first and destroyed last. Both change process-wide
 * state, so two overlapping models would replace each other's provider.
 */
#include "BenchProfile.h"

#include "engine/PrefsManager.h"
#include "engine/timer/ModelBindings.h"
#include "engine/timer/WDTimer.h"
#include "exchange/ExchangeDialogs.h"
#include "model/CoreDataManager.h"
#include "model/DataProvider.h"
#include "platform/UserDefaults.h"

#include <QApplication>
#include <QFile>

#include <fstream>
#include <unistd.h>

namespace bench {

void makeApplication(int &argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Not deleted here; Qt keeps the reference to argc, which must therefore outlive it.
    new QApplication(argc, argv);
    // Backups, imports and exports show their windows, as in the application.
    ExchangeDialogs::install();
}

std::size_t residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    std::size_t resident = 0;
    statm >> pages >> resident;
    // statm counts pages: 2560 resident pages of 4096 bytes give 10485760. An unreadable file
    // gives 0.
    return resident * std::size_t(sysconf(_SC_PAGESIZE));
}

ScratchProfile::ScratchProfile()
{
    for (const char *variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
        // nullopt marks a variable that was unset, as distinct from empty, so the destructor
        // unsets it again.
        m_saved.emplace_back(variable,
                             qEnvironmentVariableIsSet(variable) ? std::optional(qgetenv(variable))
                                                                 : std::nullopt);
        qputenv(variable, QFile::encodeName(m_folder.path()));
    }
    platform::UserDefaults::resetStandard();
}

ScratchProfile::~ScratchProfile()
{
    PrefsManager::resetShared();
    platform::UserDefaults::resetStandard();
    for (const auto &[variable, value] : m_saved) {
        if (value)
            qputenv(variable, *value);
        else
            qunsetenv(variable);
    }
}

SharedModel::SharedModel(const QString &folder, const QString &fileName)
    : m_manager(std::make_unique<CoreDataManager>(QStringLiteral("Wendro"), folder, fileName))
{
    DataProvider::setShared(
            std::make_unique<DataProvider>(m_manager->mainManagedObjectContext(), m_manager.get()));
    ModelBindings::install();
    PrefsManager::shared();
}

SharedModel::~SharedModel()
{
    ModelBindings::uninstall();
    WDTimer::resetShared();
    // The provider was given a raw pointer to the manager, so it goes first.
    DataProvider::setShared(nullptr);
    m_manager.reset();
}

platform::store::Context &SharedModel::context()
{
    return m_manager->mainManagedObjectContext();
}

} // namespace bench
