/*
 * Gives each column type its translated title by using the type's raw value as an index into a
 * table.
 */
#include "engine/exchange/DataMappingType.h"

#include <QCoreApplication>

namespace dataMappingType {

QString title(DataMappingType type)
{
    // The order must follow the raw values of DataMappingType, 0 to 13: task is 8 and finds the
    // ninth entry. The macro only marks the texts for translation; the lookup happens on each
    // call, so a title follows the translator installed then.
    static constexpr const char *titles[count] = {
            QT_TRANSLATE_NOOP("DataMappingType", "Ignore column"),
            QT_TRANSLATE_NOOP("DataMappingType", "Begin date"),
            QT_TRANSLATE_NOOP("DataMappingType", "End date"),
            QT_TRANSLATE_NOOP("DataMappingType", "Begin (Unix timestamp)"),
            QT_TRANSLATE_NOOP("DataMappingType", "End (Unix timestamp)"),
            QT_TRANSLATE_NOOP("DataMappingType", "Begin time"),
            QT_TRANSLATE_NOOP("DataMappingType", "End time"),
            QT_TRANSLATE_NOOP("DataMappingType", "Duration"),
            QT_TRANSLATE_NOOP("DataMappingType", "Task"),
            QT_TRANSLATE_NOOP("DataMappingType", "Folder"),
            QT_TRANSLATE_NOOP("DataMappingType", "Notes"),
            QT_TRANSLATE_NOOP("DataMappingType", "Is archived"),
            QT_TRANSLATE_NOOP("DataMappingType", "Rate"),
            QT_TRANSLATE_NOOP("DataMappingType", "Sum"),
    };
    return QCoreApplication::translate("DataMappingType", titles[static_cast<int>(type)]);
}

} // namespace dataMappingType
