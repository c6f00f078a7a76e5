/*
 * Turns a CSV header row into one column type per cell by comparing it with a fixed list of
 * layouts, and separately checks whether a set of column types is enough for an import. The
 * constructor fills the list once; recognition only reads it, from the front, and stops at the
 * first layout that fits. Each layout's required headers supply a begin, an end or duration, and a
 * task, so a recognised mapping leaves missingRequiredFields nothing to report.
 */
#include "engine/exchange/ColumnMappingRecognizer.h"

using T = DataMappingType;

ColumnMappingRecognizer::ColumnMappingRecognizer()
{
    // This program's own export.
    m_patterns.append({{{QStringLiteral("unix_begin"), T::beginTimestamp},
                        {QStringLiteral("unix_end"), T::endTimestamp},
                        {QStringLiteral("task"), T::task}},
                       {{QStringLiteral("folder"), T::folder},
                        {QStringLiteral("notes"), T::notes},
                        {QStringLiteral("rate"), T::rate},
                        {QStringLiteral("sum"), T::sum}}});
    // Category and project both name a folder: such a file gives a two-level folder path.
    m_patterns.append({{{QStringLiteral("unix_start"), T::beginTimestamp},
                        {QStringLiteral("unix_end"), T::endTimestamp},
                        {QStringLiteral("task"), T::task}},
                       {{QStringLiteral("category"), T::folder},
                        {QStringLiteral("project"), T::folder},
                        {QStringLiteral("note"), T::notes}}});
    // Here the project is the task.
    m_patterns.append(
            {{{QStringLiteral("date"), T::beginDate},
              {QStringLiteral("logged"), T::duration},
              {QStringLiteral("project"), T::task}},
             {{QStringLiteral("client"), T::folder}, {QStringLiteral("note"), T::notes}}});
}

std::optional<QList<DataMappingType>>
ColumnMappingRecognizer::recognize(const QStringList &headerCells) const
{
    // List order is priority: when a header row satisfies two layouts, the one appended earlier
    // wins.
    for (const MappingPattern &pattern : m_patterns) {
        bool applies = true;
        for (auto it = pattern.required.cbegin(); it != pattern.required.cend() && applies; ++it)
            applies = headerCells.contains(it.key(), Qt::CaseSensitive);
        if (!applies)
            continue;

        QList<DataMappingType> mapping;
        mapping.reserve(headerCells.size());
        // Walking the cells keeps index i of the result equal to column i, and a repeated header
        // is mapped each time. The headers date, logged, project, x give beginDate, duration,
        // task, ignore.
        for (const QString &cell : headerCells) {
            if (auto found = pattern.required.constFind(cell); found != pattern.required.cend())
                mapping.append(*found);
            else
                mapping.append(pattern.optional.value(cell, T::ignore));
        }
        return mapping;
    }
    return std::nullopt;
}

QSet<ImporterRequiredField> missingRequiredFields(const QList<DataMappingType> &mapping)
{
    // Starts with everything missing and strikes out what is found, so an empty mapping reports
    // all three.
    QSet<ImporterRequiredField> missing
            = {ImporterRequiredField::begin, ImporterRequiredField::endOrDuration,
               ImporterRequiredField::task};
    // A beginTime column alone does not count as a begin, while endTime alone does satisfy the end
    // below.
    if (mapping.contains(T::beginTimestamp) || mapping.contains(T::beginDate))
        missing.remove(ImporterRequiredField::begin);
    if (mapping.contains(T::duration) || mapping.contains(T::endTimestamp)
        || mapping.contains(T::endDate) || mapping.contains(T::endTime))
        missing.remove(ImporterRequiredField::endOrDuration);
    if (mapping.contains(T::task))
        missing.remove(ImporterRequiredField::task);
    return missing;
}
