#pragma once

#include "engine/exchange/DataMappingType.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// One known header layout: every `required` header must be present for it to apply; `optional`
// headers are mapped when present.
struct MappingPattern
{
    QMap<QString, DataMappingType> required;
    QMap<QString, DataMappingType> optional;
};

// Recognises the header row of a CSV file as one of the known layouts (this program's own
// export first) by exact, case-sensitive header text.
class ColumnMappingRecognizer
{
public:
    ColumnMappingRecognizer();

    // One type per header cell, in order; absent when no layout applies.
    std::optional<QList<DataMappingType>> recognize(const QStringList &headerCells) const;

    const QList<MappingPattern> &patterns() const { return m_patterns; }

private:
    QList<MappingPattern> m_patterns;
};

// The fields a mapping must provide before an import may start.
enum class ImporterRequiredField { begin, endOrDuration, task };

inline size_t qHash(ImporterRequiredField field, size_t seed = 0)
{
    return ::qHash(static_cast<int>(field), seed);
}

// The required fields that `mapping` does not provide; empty when it allows an import.
QSet<ImporterRequiredField> missingRequiredFields(const QList<DataMappingType> &mapping);
