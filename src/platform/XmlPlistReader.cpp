#include "platform/XmlPlistReader.h"

#include "platform/Date.h"

#include <QDateTime>
#include <QVariantList>
#include <QVariantMap>
#include <QXmlStreamReader>

#include <cmath>
#include <limits>
#include <vector>

namespace platform {

namespace {

// An array or a dictionary being read, with what it holds so far.
struct Frame
{
    bool isDictionary = false;
    QVariantList list;
    QVariantMap map;
    std::optional<QString> key; // a dictionary's key waiting for its value
};

std::optional<qint64> integerValue(QStringView text)
{
    text = text.trimmed();
    bool negative = false;
    QStringView digits = text;
    if (digits.startsWith(u'-') || digits.startsWith(u'+')) {
        negative = digits.front() == u'-';
        digits = digits.mid(1);
    }
    bool ok = false;
    if (digits.startsWith(u"0x", Qt::CaseInsensitive)) {
        const qulonglong magnitude = digits.mid(2).toULongLong(&ok, 16);
        const qulonglong limit
                = qulonglong(std::numeric_limits<qint64>::max()) + (negative ? 1 : 0);
        if (!ok || magnitude > limit)
            return std::nullopt;
        return negative ? qint64(0 - magnitude) : qint64(magnitude);
    }
    const qint64 value = text.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

std::optional<double> realValue(QStringView text)
{
    text = text.trimmed();
    QStringView word = text;
    const bool negative = word.startsWith(u'-');
    if (negative || word.startsWith(u'+'))
        word = word.mid(1);
    if (word.compare(u"nan", Qt::CaseInsensitive) == 0)
        return std::numeric_limits<double>::quiet_NaN();
    if (word.compare(u"inf", Qt::CaseInsensitive) == 0
        || word.compare(u"infinity", Qt::CaseInsensitive) == 0)
        return negative ? -HUGE_VAL : HUGE_VAL;
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

std::optional<Date> dateValue(QStringView text)
{
    const QDateTime dateTime = QDateTime::fromString(text.trimmed().toString(), Qt::ISODateWithMs);
    if (!dateTime.isValid())
        return std::nullopt;
    return Date::fromQDateTime(dateTime);
}

std::optional<QByteArray> dataValue(QStringView text)
{
    QByteArray base64;
    base64.reserve(text.size());
    for (QChar c : text) {
        if (c.isSpace())
            continue;
        if (c.unicode() >= 0x80)
            return std::nullopt;
        base64.append(char(c.unicode()));
    }
    auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

class Reader
{
public:
    Reader(QByteArrayView xml, const std::atomic<bool> *cancel)
        : m_input(xml), m_xml(m_input.reader()), m_pace(cancel)
    { }

    std::optional<QVariant> run()
    {
        while (!m_xml.atEnd() && m_error.isEmpty()) {
            if (m_pace.stopsBefore(m_xml)) {
                m_cancelled = true;
                return std::nullopt;
            }
            switch (m_xml.readNext()) {
            case QXmlStreamReader::StartElement:
                startElement();
                break;
            case QXmlStreamReader::EndElement:
                endElement();
                break;
            case QXmlStreamReader::Characters:
                if (!m_xml.isWhitespace())
                    fail(QStringLiteral("text where a value should be"));
                break;
            default: // the declaration, comments, the document type, processing instructions
                break;
            }
        }
        if (m_error.isEmpty() && m_xml.hasError())
            fail(m_xml.errorString());
        if (m_error.isEmpty() && !m_root)
            fail(QStringLiteral("it holds no value"));
        if (!m_error.isEmpty())
            return std::nullopt;
        return m_root;
    }

    QString error() const
    {
        if (m_cancelled)
            return QStringLiteral("The reading of the property list was cancelled.");
        return QStringLiteral("not a property list (XML line %1: %2)")
                .arg(m_xml.lineNumber())
                .arg(m_error);
    }

private:
    void fail(const QString &problem)
    {
        if (m_error.isEmpty())
            m_error = problem;
    }

    void startElement()
    {
        const QStringView name = m_xml.name();
        if (name == u"plist") {
            if (m_sawPlist || m_root || !m_stack.empty())
                fail(QStringLiteral("a <plist> inside the document"));
            m_sawPlist = true;
            return;
        }
        if (name == u"array" || name == u"dict") {
            if (expectingValue())
                m_stack.push_back(Frame{name == u"dict", {}, {}, std::nullopt});
            return;
        }
        if (name == u"key") {
            if (m_stack.empty() || !m_stack.back().isDictionary || m_stack.back().key) {
                fail(QStringLiteral("a <key> out of place"));
                return;
            }
            const QString key = m_xml.readElementText();
            if (!m_xml.hasError())
                m_stack.back().key = key;
            return;
        }
        if (!expectingValue())
            return;
        if (std::optional<QVariant> value = scalar(name))
            add(std::move(*value));
    }

    void endElement()
    {
        const QStringView name = m_xml.name();
        if (name != u"array" && name != u"dict")
            return; // </plist>; scalars and keys consume their own end
        Frame frame = std::move(m_stack.back());
        m_stack.pop_back();
        if (frame.key) {
            fail(QStringLiteral("a <key> without a value"));
            return;
        }
        add(frame.isDictionary ? QVariant(std::move(frame.map)) : QVariant(std::move(frame.list)));
    }

    // Whether a value may start here; fails when not.
    bool expectingValue()
    {
        if (m_stack.empty()) {
            if (m_root)
                fail(QStringLiteral("more than one value at the top"));
            return !m_root;
        }
        const Frame &frame = m_stack.back();
        if (frame.isDictionary && !frame.key)
            fail(QStringLiteral("a value without a <key>"));
        return !frame.isDictionary || frame.key;
    }

    void add(QVariant value)
    {
        if (m_stack.empty()) {
            m_root = std::move(value);
            return;
        }
        Frame &frame = m_stack.back();
        if (frame.isDictionary) {
            frame.map.insert(*frame.key, std::move(value));
            frame.key.reset();
        } else {
            frame.list.append(std::move(value));
        }
    }

    std::optional<QVariant> scalar(QStringView name)
    {
        if (name == u"true" || name == u"false") {
            const bool value = name == u"true";
            if (!m_xml.readElementText().isEmpty())
                fail(QStringLiteral("<%1> holding text").arg(name));
            return QVariant(value);
        }
        const QString kind = name.toString();
        const QString text = m_xml.readElementText();
        if (m_xml.hasError())
            return std::nullopt;
        std::optional<QVariant> value;
        if (kind == u"string")
            value = QVariant(text);
        else if (kind == u"integer")
            value = optionalVariant(integerValue(text));
        else if (kind == u"real")
            value = optionalVariant(realValue(text));
        else if (kind == u"date")
            value = optionalVariant(dateValue(text));
        else if (kind == u"data")
            value = optionalVariant(dataValue(text));
        else {
            fail(QStringLiteral("an element <%1> that no property list has").arg(kind));
            return std::nullopt;
        }
        if (!value)
            fail(QStringLiteral("<%1> holding “%2”").arg(kind, text.left(40)));
        return value;
    }

    template<typename T>
    static std::optional<QVariant> optionalVariant(const std::optional<T> &value)
    {
        if (!value)
            return std::nullopt;
        return QVariant::fromValue(*value);
    }

    XmlPlistReader::Input m_input;
    QXmlStreamReader &m_xml;
    XmlPlistReader::Pace m_pace;
    bool m_cancelled = false;
    std::vector<Frame> m_stack;
    std::optional<QVariant> m_root;
    bool m_sawPlist = false;
    QString m_error;
};

} // namespace

XmlPlistReader::Input::Input(QByteArrayView xml)
    : m_bytes(QByteArray::fromRawData(xml.data(), xml.size())), m_device(&m_bytes)
{
    // Read only, so the bytes are never detached (copied); the reader takes them in blocks of
    // its own size, with no buffer of the device's between.
    m_device.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    m_reader.setDevice(&m_device);
}

bool XmlPlistReader::Pace::stopsBefore(const QXmlStreamReader &reader)
{
    if (reader.characterOffset() >= m_nextPiece) {
        m_nextPiece = reader.characterOffset() + pieceCharacters;
        if (const std::function<void()> &told = onPiece())
            told();
    }
    return m_cancel && m_cancel->load(std::memory_order_relaxed);
}

std::function<void()> &XmlPlistReader::onPiece()
{
    static std::function<void()> callback;
    return callback;
}

std::optional<QVariant> XmlPlistReader::read(QByteArrayView xml, QString *error,
                                             const std::atomic<bool> *cancel)
{
    Reader reader(xml, cancel);
    std::optional<QVariant> root = reader.run();
    if (!root && error)
        *error = reader.error();
    return root;
}

} // namespace platform
