/*
 * Looks up the item's current text and puts the result in its place.
 */
#include "ui/NSLocalizedMenuItem.h"

#include <QCoreApplication>

void NSLocalizedMenuItem::awakeFromNib()
{
    const QByteArray title = text().toUtf8();
    setText(QCoreApplication::translate("Localizable", title.constData()));
}
