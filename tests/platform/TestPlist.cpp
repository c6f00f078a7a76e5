/*
 * Turns a TestPlist tree into XML or into a binary property list. Both ways visit the node's
 * variant and recurse into arrays and dictionaries: appendXml() writes into one growing buffer,
 * while addBinary() adds objects to a RawBinaryPlist and hands their indices back up.
 */
#include "TestPlist.h"

#include "RawBinaryPlist.h"

namespace tikora::test {

namespace {

// Joins several lambdas into one visitor, with overload resolution choosing the one for the type a
// node holds. A new alternative in TestPlist's variant needs a lambda in both visitors below.
template<class... Ts>
struct Overloaded : Ts...
{
    using Ts::operator()...;
};
template<class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

// Used for strings and keys, the parts that may hold markup characters; numbers and base64 contain
// none.
QByteArray escaped(const QString &text)
{
    return text.toHtmlEscaped().toUtf8();
}

void appendXml(const TestPlist &node, QByteArray &out)
{
    std::visit(
            Overloaded{
                    [&](const QString &text) { out += "<string>" + escaped(text) + "</string>"; },
                    [&](qint64 number) {
                        out += "<integer>" + QByteArray::number(number) + "</integer>";
                    },
                    [&](double number) {
                        // 17 significant digits bring back the same double: 0.1 is written as
                        // 0.10000000000000001.
                        out += "<real>" + QByteArray::number(number, 'g', 17) + "</real>";
                    },
                    [&](bool flag) { out += flag ? "<true/>" : "<false/>"; },
                    [&](const TestPlist::Uid &uid) {
                        out += "<dict><key>CF$UID</key><integer>" + QByteArray::number(uid.value)
                                + "</integer></dict>";
                    },
                    [&](const QByteArray &bytes) {
                        out += "<data>" + bytes.toBase64() + "</data>";
                    },
                    [&](const TestPlist::Array &items) {
                        out += "<array>";
                        for (const TestPlist &item : items)
                            appendXml(item, out);
                        out += "</array>";
                    },
                    [&](const TestPlist::Dictionary &entries) {
                        out += "<dict>";
                        // Entries are a list of pairs, so their order and repeated keys go out as
                        // given.
                        for (const auto &[key, item] : entries) {
                            out += "<key>" + escaped(key) + "</key>";
                            appendXml(item, out);
                        }
                        out += "</dict>";
                    },
            },
            node.value);
}

// Returns the index of the node's own object. Children are added before their parent, because the
// parent's bytes contain their indices.
int addBinary(const TestPlist &node, RawBinaryPlist &plist)
{
    return std::visit(Overloaded{
                              [&](const QString &text) { return plist.string(text); },
                              [&](qint64 number) { return plist.integer(number); },
                              [&](double number) { return plist.real(number); },
                              [&](bool flag) { return plist.boolean(flag); },
                              [&](const TestPlist::Uid &uid) { return plist.uid(uid.value); },
                              [&](const QByteArray &bytes) { return plist.data(bytes); },
                              [&](const TestPlist::Array &items) {
                                  std::vector<int> elements;
                                  for (const TestPlist &item : items)
                                      elements.push_back(addBinary(item, plist));
                                  return plist.array(elements);
                              },
                              [&](const TestPlist::Dictionary &entries) {
                                  std::vector<std::pair<int, int>> refs;
                                  // Key and value are added within one call's arguments, so which
                                  // comes first is unspecified; the pair holds the right indices
                                  // either way.
                                  for (const auto &[key, item] : entries)
                                      refs.emplace_back(plist.string(key), addBinary(item, plist));
                                  return plist.dictionary(refs);
                              },
                      },
                      node.value);
}

} // namespace

QByteArray TestPlist::toXml() const
{
    QByteArray out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                     "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                     "<plist version=\"1.0\">";
    appendXml(*this, out);
    return out + "</plist>\n";
}

QByteArray TestPlist::toBinary() const
{
    RawBinaryPlist plist;
    // The root is added last, so for a tree of five objects this is 4.
    const int top = addBinary(*this, plist);
    return plist.bytes(top);
}

} // namespace tikora::test
