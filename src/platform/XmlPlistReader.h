#pragma once

#include <QByteArrayView>
#include <QString>
#include <QVariant>

#include <optional>

namespace platform {

// Reads an XML property list into values of the forms PropertyListFile keeps: bool, qint64,
// double, QString, QByteArray, platform::Date, QVariantList and QVariantMap.
//
// Written here rather than left to libplist: libplist 2.2 looks up every key of a dictionary
// it reads among the keys before it, so a file of a few hundred thousand keys takes seconds to
// read and a larger one minutes. This reader walks the document once with QXmlStreamReader and
// keeps its own stack, so its time is linear in the size of the input and its nesting costs no
// recursion. Run PlistGuard::problemInXml first: the limits (depth, integer widths) are the
// guard's.
class XmlPlistReader
{
public:
    // The top value, or nothing with the reason in `error`.
    static std::optional<QVariant> read(QByteArrayView xml, QString *error = nullptr);
};

} // namespace platform
