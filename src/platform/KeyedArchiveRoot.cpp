#include "platform/KeyedArchiveRoot.h"

#include "platform/BinaryPlistView.h"
#include "platform/KeyedArchiveFormat.h"

#include <QFile>

#include <string_view>

#include <sys/mman.h>

namespace platform {

std::optional<KeyedArchiveRoot> keyedArchiveRoot(QByteArrayView bytes)
{
    namespace ka = keyedarchive;
    using Node = BinaryPlistView::Node;
    using Type = BinaryPlistView::Type;
    // The keyed archive's own dictionaries have four entries at most; a record's a few more.
    constexpr quint64 maxEntries = 64;
    constexpr quint64 maxText = 256;

    const std::optional<BinaryPlistView> plist = BinaryPlistView::checked(bytes);
    if (!plist)
        return std::nullopt;
    // A dictionary's value, looked up only in a dictionary of a few entries.
    const auto value = [&](Node dictionary, std::string_view key) {
        return plist->length(dictionary) <= maxEntries ? plist->dictionaryItem(dictionary, key)
                                                       : Node{};
    };
    const auto text = [&](Node string) -> std::optional<QString> {
        if (plist->type(string) != Type::String || plist->length(string) > maxText)
            return std::nullopt;
        return plist->stringValue(string);
    };

    const Node top = plist->top();
    if (text(value(top, ka::archiverKey))
        != QLatin1StringView(ka::archiverName.data(), qsizetype(ka::archiverName.size())))
        return std::nullopt;
    const BinaryPlistView::References objects = plist->arrayItems(value(top, ka::objectsKey));
    // The entry of $objects that a UID object names.
    const auto archived = [&](Node uid) {
        if (plist->type(uid) != Type::Uid)
            return Node{};
        const quint64 i = plist->uidValue(uid);
        return i < objects.size() ? objects[std::size_t(i)] : Node{};
    };
    const auto className = [&](Node object) {
        return text(value(archived(value(object, ka::classKey)), ka::classNameKey));
    };

    const Node root = archived(value(value(top, ka::topKey), ka::rootKey));
    std::optional<QString> rootClass = className(root);
    if (!rootClass)
        return std::nullopt;
    KeyedArchiveRoot result;
    result.className = std::move(*rootClass);
    // An array's elements are UIDs in NS.objects.
    const BinaryPlistView::References elements = plist->arrayItems(value(root, "NS.objects"));
    if (elements.size() > 0)
        result.firstElementClassName = className(archived(elements[0])).value_or(QString());
    return result;
}

std::optional<KeyedArchiveRoot> keyedArchiveRoot(QFile &file)
{
    const qint64 size = file.size();
    if (size <= 0)
        return std::nullopt;
    uchar *mapped = file.map(0, size);
    if (!mapped)
        return std::nullopt;
    // A few pages are touched, far apart: no reading ahead of them (the kernel would read
    // megabytes around each).
    posix_madvise(mapped, std::size_t(size), POSIX_MADV_RANDOM);
    std::optional<KeyedArchiveRoot> root = keyedArchiveRoot(QByteArrayView(mapped, size));
    file.unmap(mapped);
    return root;
}

} // namespace platform
