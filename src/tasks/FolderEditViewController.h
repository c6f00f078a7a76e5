#pragma once

#include "engine/tasks/NodeEditValues.h"
#include "tasks/NodeEditViewContoller.h"

class Folder;

// The values of the folder editor: those of every node.
class FolderEditValues : public NodeEditValues
{
    Q_OBJECT
public:
    using NodeEditValues::NodeEditValues;
};

// The popover form of a folder. A folder linked to a Jira issue keeps its name, its parent
// folder and its colour; its billing can still change.
class FolderEditViewController : public NodeEditViewContoller
{
    Q_OBJECT
public:
    FolderEditViewController(Folder *folder, Popover *popover, QWidget *parent = nullptr);

    Folder *folder() const;
    FolderEditValues *folderValues();

protected:
    void makeValuesObject() override;
    void viewDidLoad() override;
};
