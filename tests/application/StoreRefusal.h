#pragma once

#include <QString>
#include <QStringList>

namespace tikora::test {

// A store file that refuses writes to the rows of some tables with the error SQLite gives on a
// full disk, until the refusal is lifted: how the launched program's tests make its saves fail
// while the file itself stays readable and sound.
enum class Refused { inserts, updates };

void refuseAsAFullDisk(const QString &storePath, const QStringList &tables,
                       Refused what = Refused::updates);
void liftRefusal(const QString &storePath, const QStringList &tables,
                 Refused what = Refused::updates);

} // namespace tikora::test
