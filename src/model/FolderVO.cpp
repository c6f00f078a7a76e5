/*
 * Copies a folder subtree into value objects and converts these to and from nested dictionaries.
 * Child folders are handled by recursion, so the call depth grows with the nesting of folders. The
 * "type" entry that dictionary() writes is what reading uses to choose between a folder and a
 * task.
 */
#include "model/FolderVO.h"

#include "model/Folder.h"
#include "model/RecordReader.h"
#include "model/Task.h"
#include "model/TaskVO.h"

FolderVO FolderVO::initFromFolder(const Folder &folder)
{
    FolderVO vo;
    vo.copyNode(folder);
    for (const Node *child : folder.children()) {
        if (child->isTask())
            vo.children.push_back(std::make_unique<TaskVO>(
                    TaskVO::initFromTask(static_cast<const Task &>(*child))));
        else if (child->isFolder())
            vo.children.push_back(std::make_unique<FolderVO>(
                    initFromFolder(static_cast<const Folder &>(*child))));
    }
    return vo;
}

std::optional<FolderVO> FolderVO::initFromDictionary(const QVariantMap &dictionary, QString *error,
                                                     const QString &keyPath)
{
    const RecordReader reader(dictionary, keyPath);
    // Read before the folder's own fields are checked, so a failure here ends the call before
    // checkRecord can report one.
    const std::optional<std::vector<QVariantMap>> children
            = reader.dictionaries(QStringLiteral("children"), error);
    if (!children)
        return std::nullopt;

    if (!NodeVO::checkRecord(reader, error))
        return std::nullopt;
    FolderVO vo;
    vo.readNode(reader);
    const QString childrenPath = reader.keyPath(QStringLiteral("children"));
    for (std::size_t i = 0; i < children->size(); ++i) {
        const QVariantMap &child = (*children)[i];
        // The index counts skipped entries too, so the path gives the position in the source list:
        // the third child has index 2 even if the second was skipped.
        const QString childPath = RecordReader::elementPath(childrenPath, qsizetype(i));
        const std::optional<QString> type = RecordReader(child).string(QStringLiteral("type"));
        if (type == QStringLiteral("folder")) {
            std::optional<FolderVO> folder = initFromDictionary(child, error, childPath);
            // One child that fails to read makes the whole folder fail, at any depth; a partly
            // read tree is never returned.
            if (!folder)
                return std::nullopt;
            vo.children.push_back(std::make_unique<FolderVO>(std::move(*folder)));
        } else if (type == QStringLiteral("task")) {
            std::optional<TaskVO> task = TaskVO::initFromDictionary(child, error, childPath);
            if (!task)
                return std::nullopt;
            vo.children.push_back(std::make_unique<TaskVO>(std::move(*task)));
        }
        // Anything else (an empty record, no type, an unknown one) is not a node: skipped.
    }
    return vo;
}

QVariantMap FolderVO::dictionary() const
{
    QVariantMap record = NodeVO::dictionary();
    // Inserted after the base record is built, so it replaces any "type" already in it.
    record.insert(QStringLiteral("type"), QStringLiteral("folder"));
    QVariantList childRecords;
    childRecords.reserve(qsizetype(children.size()));
    for (const auto &child : children)
        if (child)
            childRecords.push_back(child->dictionary());
    // Written even without children, as an empty list.
    record.insert(QStringLiteral("children"), childRecords);
    return record;
}
