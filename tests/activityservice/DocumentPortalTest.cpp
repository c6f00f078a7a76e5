// Documents of sandboxed applications, taken back to the user's own files through the document
// portal, here a portal of the test's own on a private bus.
#include "activityservice/DocumentPortal.h"
#include "support/PrivateBus.h"

#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVirtualObject>
#include <QDir>
#include <QMap>
#include <QThread>

#include <gtest/gtest.h>

#include <unistd.h>

using activityservice::DocumentPortal;
using tikora::test::PrivateBus;

namespace {

using AppPermissions = QMap<QString, QStringList>;

const QString portalService = QStringLiteral("org.freedesktop.portal.Documents");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/documents");

// Answers Info as xdg-document-portal does: the host path as a NUL-ended byte string and the
// applications' permissions, or NotFound for an identifier it never handed out.
class FakeDocumentPortal : public QDBusVirtualObject
{
public:
    QMap<QString, QByteArray> documents;
    QStringList asked;

    QString introspect(const QString &) const override { return {}; }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        if (message.interface() != portalService || message.member() != u"Info")
            return false;
        const QString id = message.arguments().value(0).toString();
        asked.append(id);
        const auto it = documents.constFind(id);
        if (it == documents.cend()) {
            connection.send(message.createErrorReply(
                    QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                    QStringLiteral("Invalid ID passed")));
            return true;
        }
        const AppPermissions apps{{QStringLiteral("org.example.Editor"), {QStringLiteral("read")}}};
        connection.send(message.createReply({QVariant(*it + '\0'), QVariant::fromValue(apps)}));
        return true;
    }
};

class DocumentPortalTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bus.isRunning());
        qDBusRegisterMetaType<AppPermissions>();
        portal.documents = {
                {QStringLiteral("a1b2c3"), "/home/u/Documents/report.odt"},
                {QStringLiteral("d4e5f6"), "/home/u/notes"},
                {QStringLiteral("blank7"), "/home/u/My Files/a b.txt"},
                {QStringLiteral("rel000"), "Documents/report.odt"},
                {QStringLiteral("up0000"), "/home/u/../etc/report.odt"},
        };
        // The service side blocks on its calls: the portal answers from a thread of its own.
        portal.moveToThread(&portalThread);
        portalThread.start();
        ASSERT_TRUE(portalSide.registerVirtualObject(portalPath, &portal));
        ASSERT_TRUE(portalSide.registerService(portalService));
    }

    void TearDown() override
    {
        portalSide.unregisterObject(portalPath);
        portalThread.quit();
        portalThread.wait();
    }

    PrivateBus bus;
    QDBusConnection portalSide = bus.connect(QStringLiteral("portal"));
    QDBusConnection serviceSide = bus.connect(QStringLiteral("service"));
    QThread portalThread;
    FakeDocumentPortal portal;
};

struct PathCase
{
    const char *name;
    QString document;
    QString expected;
};

TEST_F(DocumentPortalTest, MapsWhatThePortalVouchesForAndKeepsTheRest)
{
    const QString doc = QStringLiteral("/run/user/%1/doc").arg(::getuid());
    const QString other = QStringLiteral("/run/user/%1/doc").arg(::getuid() + 1);
    const auto t = [](const char *text) { return QString::fromUtf8(text); };
    const PathCase cases[] = {
            {"a file the user picked", doc + t("/a1b2c3/report.odt"),
             t("/home/u/Documents/report.odt")},
            {"as a file address", t("file://") + doc + t("/a1b2c3/report.odt"),
             t("file:///home/u/Documents/report.odt")},
            {"through the application's own view",
             doc + t("/by-app/org.example.Editor/a1b2c3/report.odt"),
             t("/home/u/Documents/report.odt")},
            {"inside a folder the user picked", doc + t("/d4e5f6/notes/2024/june.txt"),
             t("/home/u/notes/2024/june.txt")},
            {"the folder itself", doc + t("/d4e5f6/notes"), t("/home/u/notes")},
            {"blanks, in a file address", t("file://") + doc + t("/blank7/a%20b.txt"),
             t("file:///home/u/My%20Files/a%20b.txt")},
            {"an identifier the portal does not know", doc + t("/zzzzzz/report.odt"),
             doc + t("/zzzzzz/report.odt")},
            {"a name that is not the document's", doc + t("/a1b2c3/other.odt"),
             doc + t("/a1b2c3/other.odt")},
            {"a path that climbs out", doc + t("/d4e5f6/notes/../../x"),
             doc + t("/d4e5f6/notes/../../x")},
            {"the identifier alone", doc + t("/a1b2c3"), doc + t("/a1b2c3")},
            {"an answer that is no absolute path", doc + t("/rel000/report.odt"),
             doc + t("/rel000/report.odt")},
            {"an answer that climbs", doc + t("/up0000/report.odt"), doc + t("/up0000/report.odt")},
            {"another user's documents", other + t("/a1b2c3/report.odt"),
             other + t("/a1b2c3/report.odt")},
            {"a folder that only begins alike", doc + t("s/a1b2c3/report.odt"),
             doc + t("s/a1b2c3/report.odt")},
            {"an ordinary path", t("/home/u/report.odt"), t("/home/u/report.odt")},
            {"a web address", t("https://example.org/doc/a1b2c3/report.odt"),
             t("https://example.org/doc/a1b2c3/report.odt")},
    };
    DocumentPortal mapper(serviceSide);
    for (const PathCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mapper.hostDocument(c.document).toStdString(), c.expected.toStdString());
    }
    // Every identifier is asked for once, however often its documents come by.
    EXPECT_EQ(mapper.lookups(), 6);
    QStringList asked = portal.asked;
    asked.sort();
    EXPECT_EQ(asked.join(u' '), t("a1b2c3 blank7 d4e5f6 rel000 up0000 zzzzzz"));

    // The portal's folder under the session's runtime folder is the same portal's.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty()) {
        EXPECT_EQ(mapper.hostDocument(QDir::cleanPath(runtime) + t("/doc/a1b2c3/report.odt")),
                  t("/home/u/Documents/report.odt"));
    }
}

TEST_F(DocumentPortalTest, WithoutAPortalDocumentsStayAsTheyAre)
{
    portalSide.unregisterService(portalService);
    DocumentPortal mapper(serviceSide);
    const QString document = QStringLiteral("/run/user/%1/doc/a1b2c3/report.odt").arg(::getuid());
    EXPECT_EQ(mapper.hostDocument(document), document);
    EXPECT_TRUE(portal.asked.isEmpty());
}

} // namespace
