/*
 * Builds the tree of folders and tasks that an import fills: importFile() is where a subclass
 * reads the chosen file, and addFolder() and addTask() find or create the nodes by name. The tree
 * owns the nodes, while the name indexes hold bare pointers into it, so both have to be emptied
 * together. New roots also advance the shared colour rotation, and their count decides what
 * clearing or discarding has to write or give back.
 */
#include "engine/exchange/BaseImporter.h"

#include "engine/ColorSetManager.h"
#include "engine/exchange/ExchangeGuard.h"
#include "engine/exchange/ExchangePresenter.h"
#include "model/FolderVO.h"
#include "model/TaskVO.h"
#include "platform/Paths.h"

#include <utility>

namespace {

std::optional<QString> runOpenDialog(QObject *parent, const QStringList &extensions)
{
    ExchangePresenter::OpenFile request;
    request.title = BaseImporter::tr("Import");
    request.directory = platform::paths::homeDirectory();
    request.objectName = QStringLiteral("ImportOpenPanel");
    if (!extensions.isEmpty()) {
        QStringList patterns;
        for (const QString &extension : extensions)
            patterns << QStringLiteral("*.") + extension;
        // With "csv" and "txt" the first filter reads "CSV files (*.csv *.txt)"; without
        // extensions no filter is set.
        request.nameFilters = QStringList{
                BaseImporter::tr("CSV files (%1)").arg(patterns.join(QLatin1Char(' '))),
                BaseImporter::tr("All files (*)")};
    }
    return ExchangePresenter::current().chooseFileToOpen(parent, request);
}

BaseImporter::OpenPanel &openPanel()
{
    static BaseImporter::OpenPanel panel = runOpenDialog;
    return panel;
}

} // namespace

template<typename VO>
VO *BaseImporter::findOrAdd(QHash<QString, VO *> &index, const QString &name, FolderVO *parent)
{
    if (VO *match = index.value(name))
        return match;
    auto made = std::make_unique<VO>();
    made->name = name;
    if (parent) {
        made->colorId = parent->colorId;
    } else {
        made->colorId
                = ColorSetManager::shared().nextColorSet(platform::UserDefaults::Write::later).second;
        ++m_colorTurns;
    }
    // The bare pointer is taken before ownership moves into the list. It stays valid when the list
    // grows, since only the owning pointers are relocated, not the nodes.
    VO *result = made.get();
    childrenOf(parent).push_back(std::move(made));
    index.insert(name, result);
    return result;
}

void BaseImporter::clearNodes()
{
    nodes.clear();
    m_folders.clear();
    m_tasks.clear();
    // The exchange zeroes the count, so clearing again writes nothing until another root has taken
    // a colour.
    if (std::exchange(m_colorTurns, 0) > 0)
        platform::UserDefaults::standard().synchronizeInBackground();
}

void BaseImporter::discardNodes()
{
    // The count is zeroed here so that clearNodes() finds no turns left and does not start a
    // second write.
    if (m_colorTurns > 0)
        ColorSetManager::shared().takeBack(std::exchange(m_colorTurns, 0)); // writes it
    clearNodes();
}

BaseImporter::BaseImporter() = default;

BaseImporter::~BaseImporter() = default;

void BaseImporter::openFileAndImport(QObject *parent)
{
    // Asked before the panel: an import, restore or backup that runs is told instead.
    if (ExchangeGuard::tellIfRunning(parent))
        return;
    const std::optional<QString> path = openPanel()(parent, allowedFileTypes());
    if (path && !path->isEmpty())
        importFile(*path);
}

void BaseImporter::importFile(const QString &) { }

std::vector<std::unique_ptr<NodeVO>> &BaseImporter::childrenOf(FolderVO *parent)
{
    return parent ? parent->children : nodes;
}

FolderVO *BaseImporter::addFolder(const QString &name, FolderVO *parent)
{
    // Roots emptied by hand take their index along.
    if (!parent && nodes.empty()) {
        // The entries would otherwise point at destroyed nodes. Both maps go, because folders and
        // tasks further down died with the roots.
        m_folders.clear();
        m_tasks.clear();
    }
    // Folders and tasks have separate indexes, so a folder and a task of the same name can stand
    // under one parent.
    return findOrAdd(m_folders[parent], name, parent);
}

TaskVO *BaseImporter::addTask(const QString &name, FolderVO *parent)
{
    if (!parent && nodes.empty()) {
        m_folders.clear();
        m_tasks.clear();
    }
    return findOrAdd(m_tasks[parent], name, parent);
}

BaseImporter::OpenPanel BaseImporter::setOpenPanel(OpenPanel panel)
{
    OpenPanel previous = openPanel();
    openPanel() = panel ? std::move(panel) : OpenPanel(runOpenDialog);
    return previous;
}
