/*
 * Replaces the label's text with its translation, the old text being the key.
 */
#include "ui/NSLocalizedLabel.h"

#include <QCoreApplication>

void NSLocalizedLabel::awakeFromNib()
{
    const QByteArray source = text().toUtf8();
    setText(QCoreApplication::translate("Localizable", source.constData()));
}
