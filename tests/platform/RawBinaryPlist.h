#pragma once

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

namespace tikora::test {

// Writes a binary property list object by object, for tests that need what no ordinary writer
// produces: objects shared many times or referring to themselves, references out of range,
// 16-byte integers, deep chains. Objects refer to each other by index with 2-byte references;
// offsets are 4 bytes wide.
class RawBinaryPlist
{
public:
    static constexpr int referenceSize = 2;
    static constexpr int offsetSize = 4;

    // Adds an object given as its encoded bytes (references inside are referenceSize wide).
    int add(const QByteArray &object);
    int array(const std::vector<int> &elements);
    int dictionary(const std::vector<std::pair<int, int>> &entries);
    int string(const QString &text); // ASCII when it is, UTF-16 otherwise
    int integer(qint64 value);       // always 8 bytes
    int real(double value);
    int boolean(bool value);
    int uid(quint64 value); // always 8 bytes
    int data(const QByteArray &bytes);

    int count() const { return int(m_objects.size()); }
    // Header, objects, offset table and trailer naming `top` as the top object.
    QByteArray bytes(int top) const;

    // A type marker with its count, the count following as an integer object when 15 or more.
    static QByteArray marker(int kind, quint64 count);
    static QByteArray reference(int index);

private:
    std::vector<QByteArray> m_objects;
};

} // namespace tikora::test
