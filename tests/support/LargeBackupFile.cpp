/*
 * Builds big inputs for tests of backup reading: a binary property list enlarged by a sparse data
 * object, and an XML archive of many short strings. The first is spliced from an existing list by
 * rewriting its offset table and trailer, the second is composed from scratch.
 */
#include "LargeBackupFile.h"

#include <QFile>
#include <QtEndian>

namespace tikora::test {

bool writeWithLargeDataBeforeTable(const QString &path, const QByteArray &bytes, qint64 size)
{
    // The trailer holds the offset width at byte 6, the object count at 8 and the table's position
    // at 24, the numbers big-endian. They are used as they stand, so `bytes` has to be a
    // well-formed list.
    constexpr int trailerSize = 32;
    if (bytes.size() < 8 + 1 + trailerSize)
        return false;
    const char *trailer = bytes.constData() + bytes.size() - trailerSize;
    const int offsetSize = uchar(trailer[6]);
    const auto count = qFromBigEndian<quint64>(trailer + 8);
    const auto table = qFromBigEndian<quint64>(trailer + 24);

    QByteArray header(10, Qt::Uninitialized);
    header[0] = char(0x4f); // data, its length in the integer object that follows
    header[1] = char(0x13); // an integer of 8 bytes
    qToBigEndian(quint64(size), header.data() + 2);

    QByteArray tail; // the offset table, the data's offset last, then the trailer
    tail.reserve(qsizetype((count + 1) * 8 + trailerSize));
    // One round more than there are objects: the last entry is the new object's, which starts
    // where the old table did. Older objects keep their offsets, only widened: with 2-byte
    // offsets, 01 2c becomes 300 in 8 bytes.
    for (quint64 i = 0; i <= count; ++i) {
        quint64 offset = table;
        if (i < count) {
            offset = 0;
            for (int b = 0; b < offsetSize; ++b)
                offset = (offset << 8)
                        | uchar(bytes[qsizetype(table + i * quint64(offsetSize)) + b]);
        }
        char entry[8];
        qToBigEndian(offset, entry);
        tail.append(entry, 8);
    }
    QByteArray newTrailer(trailer, trailerSize);
    newTrailer[6] = char(8);
    qToBigEndian(count + 1, newTrailer.data() + 8);
    // The table moves behind the 10-byte header and the data: from 500, with a size of 1000000, to
    // 1000510.
    qToBigEndian(table + quint64(header.size()) + quint64(size), newTrailer.data() + 24);
    tail += newTrailer;

    QFile file(path);
    const QByteArray objects = bytes.left(qsizetype(table)) + header;
    // Seeking past the end before writing the tail leaves the hole, which reads as zeros.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            && file.write(objects) == objects.size()
            && file.seek(qint64(table) + header.size() + size) && file.write(tail) == tail.size();
}

QByteArray largeXmlArchive(qint64 size)
{
    QByteArray records;
    QByteArray references;
    int count = 0;
    while (records.size() + references.size() < size - 1024) {
        // Objects 0 to 2 are $null, the list and its class, so record 0 is object 3. References
        // and records grow together, which keeps every reference resolvable; a size of 1024 or
        // less gives an empty list.
        references += "<dict><key>CF$UID</key><integer>" + QByteArray::number(count + 3)
                + "</integer></dict>\n";
        records += "<string>record " + QByteArray::number(count) + "</string>\n";
        ++count;
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>$archiver</key><string>NSKeyedArchiver</string>"
           "<key>$version</key><integer>100000</integer>"
           "<key>$top</key><dict><key>root</key><dict><key>CF$UID</key><integer>1</integer>"
           "</dict></dict><key>$objects</key><array><string>$null</string>"
           "<dict><key>$class</key><dict><key>CF$UID</key><integer>2</integer></dict>"
           "<key>NS.objects</key><array>\n"
            + references
            + "</array></dict><dict><key>$classname</key><string>NSArray</string>"
              "<key>$classes</key><array><string>NSArray</string><string>NSObject</string>"
              "</array></dict>\n"
            + records + "</array></dict></plist>\n";
}

} // namespace tikora::test
