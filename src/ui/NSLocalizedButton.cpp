/*
 * Uses the current texts as lookup keys and overwrites them with the result, which is the key
 * itself where no translation is found.
 */
#include "ui/NSLocalizedButton.h"

#include <QCoreApplication>

NSLocalizedButton::NSLocalizedButton(QWidget *parent) : QAbstractButton(parent) { }

void NSLocalizedButton::awakeFromNib()
{
    const QByteArray title = this->title().toUtf8();
    setTitle(QCoreApplication::translate("Localizable", title.constData()));
    if (!toolTip().isEmpty()) {
        const QByteArray tip = toolTip().toUtf8();
        setToolTip(QCoreApplication::translate("Localizable", tip.constData()));
    }
}
