#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <atomic>
#include <cstddef>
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

    // Receives the records of unarchiveEach one at a time. A record that is a dictionary holding
    // an array under the split key comes in parts: open() with the dictionary without that
    // entry, then each element of the array the same way, then close(). Each answers false to
    // stop.
    class RecordSink
    {
    public:
        virtual ~RecordSink() = default;
        // The `index`th of the `count` elements of its array.
        virtual bool record(QVariant &&value, std::size_t index, std::size_t count) = 0;
        virtual bool open(QVariantMap &&dictionary, std::size_t index, std::size_t count) = 0;
        virtual bool close() = 0;
    };
    // The elements of an archive whose root is an array, one at a time: each is decoded, handed
    // to `sink` and dropped, so that the records of a large archive never all exist at once
    // (nor, split at `splitKey`, one large record). Checked as unarchive() checks; a fault
    // found half-way comes after the records before it were taken. Once `cancel` is set the
    // check and the decoding stop within a few thousand objects (refused, *error says so).
    enum class EachResult {
        done,     // every element was taken
        stopped,  // the sink answered false
        notArray, // a valid archive whose root is not an array; nothing was taken
        refused,  // not a valid archive (*error says why)
    };
    static EachResult unarchiveEach(const QByteArray &data, RecordSink &sink,
                                    QLatin1StringView splitKey, QString *error = nullptr,
                                    const std::atomic<bool> *cancel = nullptr);
};

} // namespace platform
