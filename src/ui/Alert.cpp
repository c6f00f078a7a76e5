#include "ui/Alert.h"

#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <vector>

namespace {
Alert::Runner &runner()
{
    static Alert::Runner installed;
    return installed;
}
} // namespace

Alert::Alert() = default;

Alert::~Alert() = default;

Alert::Runner Alert::setRunner(Runner newRunner)
{
    Runner previous = std::move(runner());
    runner() = std::move(newRunner);
    return previous;
}

int Alert::runModal(QWidget *parent)
{
    if (runner())
        return runner()(*this);

    QMessageBox box(parent);
    box.setWindowModality(Qt::ApplicationModal);
    box.setIcon(alertStyle == Style::critical          ? QMessageBox::Critical
                        : alertStyle == Style::warning ? QMessageBox::Warning
                                                       : QMessageBox::Information);
    box.setText(messageText);
    box.setInformativeText(informativeText);
    const QStringList titles = buttons.isEmpty() ? QStringList{QStringLiteral("OK")} : buttons;
    std::vector<QAbstractButton *> added;
    for (int i = 0; i < int(titles.size()); ++i) {
        added.push_back(box.addButton(titles.at(i),
                                      i == 0 ? QMessageBox::AcceptRole : QMessageBox::RejectRole));
    }
    box.setDefaultButton(static_cast<QPushButton *>(added.front()));
    QWidget *accessory = accessoryView;
    QWidget *oldParent = accessory ? accessory->parentWidget() : nullptr;
    if (accessory) {
        // Below the texts, across the box.
        if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
            grid->addWidget(accessory, grid->rowCount(), 0, 1, grid->columnCount());
        accessory->show();
    }
    box.exec();
    if (accessory && accessoryView) {
        accessory->hide();
        accessory->setParent(oldParent);
    }
    const auto found = std::find(added.begin(), added.end(), box.clickedButton());
    return found == added.end() ? firstButtonReturn + int(titles.size()) - 1
                                : firstButtonReturn + int(found - added.begin());
}
