#pragma once

#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class FolderVO;
class NodeVO;
class QObject;
class TaskVO;

// The base of file importers: it asks for the file and builds trees of value objects (folders
// holding folders and tasks, tasks holding sessions) that the node-tree importer merges into
// the data.
class BaseImporter
{
    Q_DECLARE_TR_FUNCTIONS(BaseImporter)
public:
    BaseImporter();
    virtual ~BaseImporter();
    BaseImporter(const BaseImporter &) = delete;
    BaseImporter &operator=(const BaseImporter &) = delete;

    // The root value objects of the current import (each a FolderVO or a TaskVO). Emptied with
    // clearNodes() once they are imported, or with discardNodes() when they are not: that also
    // gives back the colours their new roots took from the shared rotation.
    std::vector<std::unique_ptr<NodeVO>> nodes;
    void clearNodes();
    void discardNodes();

    // The extensions the open panel offers; none: any file.
    virtual QStringList allowedFileTypes() const { return {}; }
    // Shows the open panel; a chosen file goes to importFile().
    void openFileAndImport(QObject *parent = nullptr);
    virtual void importFile(const QString &path);

    // The first folder (or task) of that exact name among `parent`'s children (the roots without
    // one), else a new one appended there: a new child takes its parent's colour, a new root
    // the next colour of the shared rotation.
    FolderVO *addFolder(const QString &name, FolderVO *parent);
    TaskVO *addTask(const QString &name, FolderVO *parent);

    // The open panel, replaceable where no user can answer it (tests): it gets the accepted
    // extensions and answers a path, or none for a cancel. Returns the previous one; an empty
    // function puts back the panel of the installed ExchangePresenter.
    using OpenPanel = std::function<std::optional<QString>(QObject *, const QStringList &)>;
    static OpenPanel setOpenPanel(OpenPanel panel);

private:
    std::vector<std::unique_ptr<NodeVO>> &childrenOf(FolderVO *parent);
    template<typename VO>
    VO *findOrAdd(QHash<QString, VO *> &index, const QString &name, FolderVO *parent);

    // The folders and tasks made so far under each parent (none: the roots), by name, so that
    // a file of many distinct tasks is converted in linear time.
    std::map<const FolderVO *, QHash<QString, FolderVO *>> m_folders;
    std::map<const FolderVO *, QHash<QString, TaskVO *>> m_tasks;
    // The colours the new roots took, since the nodes were last cleared. The rotation's position
    // is written once, when they are cleared, not once per new root; no settings batch holds it
    // meanwhile, for the conversion and the save run the program's events, and a setting changed
    // by them is written when it is changed.
    qint64 m_colorTurns = 0;
};
