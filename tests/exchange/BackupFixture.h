#pragma once

#include "app/TimerFixture.h"
#include "engine/exchange/BackupManager.h"
#include "model/FolderVO.h"
#include "model/Rule.h"
#include "model/RuleCombination.h"
#include "model/RuleSet.h"
#include "model/TaskVO.h"
#include "platform/ErrorPresentation.h"
#include "platform/KeyedArchiver.h"
#include "platform/Paths.h"
#include "support/ScopedHook.h"
#include "ui/Alert.h"
#include <QFileDialog>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <optional>

namespace tikora::test {

// A launched store (TimerFixture) with an empty default backup folder, a record of the errors
// shown, of the alerts asked (answered with `alertAnswer`) and of the backup notices.
class BackupFixture : public TimerFixture
{
protected:
    void SetUp() override
    {
        TimerFixture::SetUp();
        BackupManager::resetShared();
        QDir(backupFolder()).removeRecursively();
        backupNotices = platform::NotificationCenter::defaultCenter().addObserver(
                QString(), nullptr, [this](const platform::Notification &n) {
                    if (n.name.startsWith(QStringLiteral("WDBackup")))
                        backupNames << n.name;
                });
    }

    void TearDown() override
    {
        backupNotices = {};
        BackupManager::resetShared();
        QDir(backupFolder()).removeRecursively();
        TimerFixture::TearDown();
    }

    static QString backupFolder()
    {
        return QDir(platform::paths::applicationSupportDirectory())
                .filePath(QStringLiteral("Backups"));
    }

    BackupManager &backups() { return BackupManager::shared(); }

    // A backup file (of no data) of `age` seconds before now (the clock's), in `folder`; with
    // `contents`, a file of those bytes instead.
    QString plantBackup(const QString &folder, const QString &name, double age,
                        const std::optional<QByteArray> &contents = std::nullopt)
    {
        const QString path = QDir(folder).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents ? *contents : platform::KeyedArchiver::archivedData(QVariantList()));
        file.flush(); // a later flush would stamp the time of the write
        file.setFileTime(now().addingTimeInterval(-age).toQDateTime(),
                         QFileDevice::FileModificationTime);
        return path;
    }

    QStringList fileNames(const QStringList &paths) const
    {
        QStringList names;
        for (const QString &path : paths)
            names << QFileInfo(path).fileName();
        return names;
    }

    // The records of the whole tree in a form that compares equal for equal data: the roots
    // and every folder's children sorted by kind and name (a folder's set has no order).
    static QVariant canonical(QVariant value)
    {
        if (value.metaType().id() == QMetaType::QVariantMap) {
            QVariantMap map = value.toMap();
            for (auto it = map.begin(); it != map.end(); ++it)
                *it = canonical(*it);
            return map;
        }
        if (value.metaType().id() == QMetaType::QVariantList) {
            QVariantList list = value.toList();
            for (QVariant &item : list)
                item = canonical(item);
            std::stable_sort(list.begin(), list.end(), [](const QVariant &a, const QVariant &b) {
                const QVariantMap ma = a.toMap(), mb = b.toMap();
                return std::pair(ma.value(QStringLiteral("type")).toString(),
                                 ma.value(QStringLiteral("name")).toString())
                        < std::pair(mb.value(QStringLiteral("type")).toString(),
                                    mb.value(QStringLiteral("name")).toString());
            });
            return list;
        }
        return value;
    }

    static QVariant treeRecords()
    {
        QVariantList roots;
        for (Node *node : DataProvider::shared()->childNodes(nullptr)) {
            if (node->isTask())
                roots << TaskVO::initFromTask(static_cast<Task &>(*node)).dictionary();
            else
                roots << FolderVO::initFromFolder(static_cast<Folder &>(*node)).dictionary();
        }
        return canonical(roots);
    }

    // Types `path` into the next save dialog and accepts it up to `accepts` times while it stays
    // open (a question answered "Cancel" keeps it open); then cancels it if it is still open.
    static std::unique_ptr<QTimer> typeIntoNextSaveDialog(const QString &path, int accepts)
    {
        auto driver = std::make_unique<QTimer>();
        driver->setInterval(5);
        QObject::connect(
                driver.get(), &QTimer::timeout, driver.get(),
                [path, accepts, timer = driver.get()] {
                    auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
                    if (!dialog)
                        return;
                    timer->stop();
                    auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
                    EXPECT_NE(name, nullptr);
                    if (name)
                        name->setText(path);
                    for (int i = 0; i < accepts && dialog->isVisible() && name; ++i)
                        QTest::keyClick(name, Qt::Key_Return);
                    if (dialog->isVisible())
                        dialog->reject();
                });
        driver->start();
        return driver;
    }

    std::vector<Session *> allSessions() { return DataProvider::shared()->allSessions(); }

    int alertAnswer = Alert::firstButtonReturn;
    std::vector<platform::ErrorReport> errors;
    QStringList alerts;
    QStringList alertDetails;
    QStringList backupNames;
    platform::ObservationToken backupNotices;
    const ScopedHook<platform::ErrorPresenter> presenter{
            &platform::setErrorPresenter,
            [this](const platform::ErrorReport &error) { errors.push_back(error); }};
    const ScopedHook<Alert::Runner> runner{&Alert::setRunner, [this](Alert &alert) {
                                               alerts << alert.messageText;
                                               alertDetails << alert.informativeText;
                                               return alertAnswer;
                                           }};
};

} // namespace tikora::test
