#pragma once

#include <QByteArray>
#include <QString>

namespace tikora::test {

// Writes the backup `bytes` (a binary property list) to `path` with one more object before its
// offset table, referenced by nothing: data of `size` zero bytes, a hole in the file that takes
// no disk, its marker declaring them all. A file as large as the data makes it whose every byte
// belongs to an object, so that reading it whole takes long while the checks that read only a
// few pieces of it pass. The table is rewritten with 8-byte offsets to reach past the data.
// False when the file cannot be written.
bool writeWithLargeDataBeforeTable(const QString &path, const QByteArray &bytes, qint64 size);

// An XML keyed archive of about `size` bytes (up to a kilobyte less) whose root is a list of
// short strings: read whole it takes seconds, and it is no backup, which only its records tell.
QByteArray largeXmlArchive(qint64 size);

} // namespace tikora::test
