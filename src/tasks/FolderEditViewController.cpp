/*
 * Fits the general node editor to folders: it supplies the title and the folder's values object,
 * and locks fields of a folder that is linked to an issue once the form has loaded.
 */
#include "tasks/FolderEditViewController.h"

#include "model/Folder.h"
#include "ui/LumoColorPicker.h"
#include "ui/Palette.h"

#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>

FolderEditViewController::FolderEditViewController(Folder *folder, Popover *popover,
                                                   QWidget *parent)
    : NodeEditViewContoller(folder->objectID(), QStringLiteral("Folder"), popover, parent)
{
    titleLabel()->setText(tr("Edit folder"));
}

// The cast holds because the constructor takes only a Folder and passes on its ID.
Folder *FolderEditViewController::folder() const
{
    return static_cast<Folder *>(node());
}

// Relies on makeValuesObject(), which stores exactly this type.
FolderEditValues *FolderEditViewController::folderValues()
{
    return static_cast<FolderEditValues *>(valuesObject());
}

void FolderEditViewController::makeValuesObject()
{
    setValuesObject(std::make_unique<FolderEditValues>(*folder()));
}

void FolderEditViewController::viewDidLoad()
{
    NodeEditViewContoller::viewDidLoad();
    if (folder()->issueId().isEmpty())
        return;
    nameField()->setEnabled(false);
    // A disabled field would draw its text greyed; the name stays as readable as a label.
    QPalette palette = nameField()->palette();
    palette.setColor(QPalette::Disabled, QPalette::Text, Palette::labelColor());
    nameField()->setPalette(palette);
    folderPopup()->setEnabled(false);
    auto *dimmed = new QGraphicsOpacityEffect(colorPicker());
    dimmed->setOpacity(0.4);
    colorPicker()->setGraphicsEffect(dimmed);
}
