/*
 * Builds fonts from a pixel size and a weight, falling back when a family or a digit shape is not
 * available. namedFont() falls back to systemFont(), and timerFont() starts from systemFont() and
 * tries other families only when its digits differ in width. Nothing is cached here: each call
 * asks the font database again.
 */
#include "ui/Fonts.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QStringList>

#include <cmath>

QFont Fonts::systemFont(double pixelSize, QFont::Weight weight)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // QFont takes whole pixels above zero, so 12.5 becomes 13 and 0.3 rounds to 0 and is raised to
    // 1.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixelSize))));
    font.setWeight(weight);
    return font;
}

QFont Fonts::namedFont(const QString &family, double pixelSize, QFont::Weight weight)
{
    // QFont would silently substitute another family for a missing one, so the check comes first.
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

QFont Fonts::timerFont(double pixelSize, QFont::Weight weight)
{
    QFont font = systemFont(pixelSize, weight);
    if (!hasTabularDigits(font)) {
        for (const char *family : {"DejaVu Sans", "Nimbus Sans", "DejaVu Sans Mono"}) {
            const QString name = QString::fromLatin1(family);
            if (!hasFamily(name))
                continue;
            // Measured at the final size and weight, because digit widths can change with both. If
            // no family passes, the system font stays.
            QFont candidate = namedFont(name, pixelSize, weight);
            if (hasTabularDigits(candidate)) {
                font = candidate;
                break;
            }
        }
    }
    font.setKerning(false);
    return font;
}

bool Fonts::hasTabularDigits(const QFont &font)
{
    const QFontMetricsF metrics(font);
    const double zero = metrics.horizontalAdvance(QLatin1Char('0'));
    // The comparison is exact: even a fraction of a pixel would make a running time shift.
    for (char digit = '1'; digit <= '9'; ++digit)
        if (metrics.horizontalAdvance(QLatin1Char(digit)) != zero)
            return false;
    return true;
}
