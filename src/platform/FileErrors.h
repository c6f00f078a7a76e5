#pragma once

#include <QString>

#include <optional>

class QFileDevice;
class QSaveFile;

namespace platform {

// Why a write to `file` failed, as a sentence for the user. `errorNumber` is errno read right
// after the call that failed: a write cut short by a full disk leaves the device without an error
// of its own ("Unknown error"), only errno says why. A full disk or an exhausted quota reads
// "The disk is full."; any other cause is the system's text for it.
QString fileWriteErrorText(const QFileDevice &file, int errorNumber);

// Puts what was written to `file` in place of the file it replaces, and answers why when it could
// not (see fileWriteErrorText()), having then removed the temporary file. The buffered rest is
// flushed first: QSaveFile::commit() loses a failure of that last write and answers true with the
// file cut short, in place of the good one.
std::optional<QString> commitSaveFile(QSaveFile &file);

// Writes `bytes` to `path` whole or not at all, through a temporary file beside it; answers why
// when it could not (see fileWriteErrorText()), the file at `path` then left as it was.
std::optional<QString> writeFileWhole(const QString &path, const QByteArray &bytes);

} // namespace platform
