/*
 * Turns variants into display text or file URLs, and URLs back into paths. Each conversion first
 * tests what its variant holds, so unsuitable input gives an empty result. The function at the end
 * registers shared instances by name, which has to happen before a lookup by that name can find
 * them.
 */
#include "model/ValueTransformers.h"

#include "model/TimeInterval.h"

#include <QFileInfo>
#include <QUrl>

QMetaType TimeIntervalShortValueTransformer::transformedValueClass() const
{
    return QMetaType::fromType<QString>();
}

QVariant TimeIntervalShortValueTransformer::transformedValue(const QVariant &value) const
{
    // A value that is not a number is a fault of the binding; it shows as nothing.
    bool isNumber = false;
    // Text that reads as a number converts too: the string "3661" shows as 01:01:01.
    const double seconds = value.toDouble(&isNumber);
    if (!value.isValid() || !isNumber)
        return QString();
    return TimeInterval::durationString(seconds);
}

QMetaType UppercaseStringValueTransformer::transformedValueClass() const
{
    return QMetaType::fromType<QString>();
}

QVariant UppercaseStringValueTransformer::transformedValue(const QVariant &value) const
{
    // The type has to match exactly, since toString() would also turn numbers and other
    // convertible values into text.
    if (value.typeId() != QMetaType::QString)
        return {};
    return value.toString().toUpper();
}

QMetaType StringURLValueTransformer::transformedValueClass() const
{
    return QMetaType::fromType<QString>();
}

QVariant StringURLValueTransformer::transformedValue(const QVariant &value) const
{
    if (value.typeId() != QMetaType::QString)
        return {};
    // A relative path is taken against the current folder, as a file URL made from a path is.
    return QUrl::fromLocalFile(QFileInfo(value.toString()).absoluteFilePath());
}

QVariant StringURLValueTransformer::reverseTransformedValue(const QVariant &value) const
{
    if (value.typeId() != QMetaType::QUrl)
        return {};
    const QUrl url = value.toUrl();
    // For a URL that is not a local file, the path component alone comes back, without scheme or
    // host.
    return url.isLocalFile() ? url.toLocalFile() : url.path();
}

void registerValueTransformers()
{
    using platform::ValueTransformer;
    ValueTransformer::setValueTransformer(std::make_shared<TimeIntervalShortValueTransformer>(),
                                          QStringLiteral("TimeIntervalShortValueTransformer"));
    ValueTransformer::setValueTransformer(std::make_shared<UppercaseStringValueTransformer>(),
                                          QStringLiteral("UppercaseStringValueTransformer"));
    ValueTransformer::setValueTransformer(std::make_shared<StringURLValueTransformer>(),
                                          QStringLiteral("StringURLValueTransformer"));
}
