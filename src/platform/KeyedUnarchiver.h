#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <optional>

namespace platform {

// Reads a keyed archive (binary or XML property list) securely: only the plain classes that
// KeyedArchiver writes are accepted (NSArray, NSDictionary, NSString, NSNumber, NSDate, NSData,
// NSURL, NSNull and their mutable forms), and hostile input (cycles, dangling references,
// unknown classes, deep nesting, shared objects expanding past keyedarchive::valueBudget,
// malformed bytes) is refused with a message, in time and memory linear in the input.
//
// Values come back as: QVariantList, QVariantMap, QString, bool, qlonglong (every integer),
// double, platform::Date, QByteArray, QUrl, and an invalid QVariant for nil and NSNull.
class KeyedUnarchiver
{
public:
    // The root value, or std::nullopt with *error set. A nil root is an invalid QVariant inside
    // the optional.
    static std::optional<QVariant> unarchive(const QByteArray &data, QString *error = nullptr);
};

} // namespace platform
