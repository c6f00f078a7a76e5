#include "ui/Fonts.h"

#include <QFontDatabase>
#include <QStringList>

#include <cmath>

QFont Fonts::systemFont(double pixelSize, QFont::Weight weight)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixelSize))));
    font.setWeight(weight);
    return font;
}

QFont Fonts::namedFont(const QString &family, double pixelSize, QFont::Weight weight)
{
    if (!hasFamily(family))
        return systemFont(pixelSize, weight);
    QFont font(family);
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixelSize))));
    font.setWeight(weight);
    return font;
}

bool Fonts::hasFamily(const QString &family)
{
    return QFontDatabase::families().contains(family, Qt::CaseInsensitive);
}
