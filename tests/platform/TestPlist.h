#pragma once

#include <QByteArray>
#include <QString>

#include <utility>
#include <variant>
#include <vector>

namespace tikora::test {

// A property-list tree written by hand in a test and emitted as XML or as a binary property
// list, so one hand-built case checks both forms of input.
struct TestPlist
{
    struct Uid
    {
        quint64 value;
    };
    using Array = std::vector<TestPlist>;
    using Dictionary = std::vector<std::pair<QString, TestPlist>>;

    std::variant<QString, qint64, double, bool, Uid, QByteArray, Array, Dictionary> value;

    static TestPlist string(const QString &text) { return {text}; }
    static TestPlist integer(qint64 number) { return {number}; }
    static TestPlist real(double number) { return {number}; }
    static TestPlist boolean(bool flag) { return {flag}; }
    static TestPlist uid(quint64 index) { return {Uid{index}}; }
    static TestPlist data(const QByteArray &bytes) { return {bytes}; }
    static TestPlist array(Array items) { return {std::move(items)}; }
    static TestPlist dictionary(Dictionary entries) { return {std::move(entries)}; }

    // XML writes UIDs as {"CF$UID": n}, the way XML keyed archives carry them.
    QByteArray toXml() const;
    // Every node its own object: nothing shared.
    QByteArray toBinary() const;
};

} // namespace tikora::test
