#pragma once

#include "model/NodeVO.h"

#include <memory>
#include <optional>
#include <vector>

class Folder;

// A plain copy of a folder with its whole subtree: each child a FolderVO or a TaskVO.
class FolderVO : public NodeVO
{
public:
    FolderVO() = default;

    std::vector<std::unique_ptr<NodeVO>> children;

    // The children come in the order the folder's set yields them; their places travel in
    // their `order`.
    static FolderVO initFromFolder(const Folder &folder);
    // The node keys and "children", a list of node records kept in list order: "type" "folder"
    // is a folder (read the same way), "task" a task (TaskVO::initFromDictionary); an empty
    // record, or one without a "type" string or with another type, is skipped. "children" that
    // is not a list of records, or a child that fails, is an error that names the key: none is
    // returned, nothing is half read. `keyPath` says where the record sits.
    static std::optional<FolderVO> initFromDictionary(const QVariantMap &dictionary,
                                                      QString *error = nullptr,
                                                      const QString &keyPath = QString());

    // The node keys, "type" = "folder" and "children" (always).
    QVariantMap dictionary() const override;
};
