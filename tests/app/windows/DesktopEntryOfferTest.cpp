// The offer to add Tikora to the applications menu, and the entry it writes.
#include "app/DesktopEntryOffer.h"
#include "platform/DesktopEntry.h"
#include "platform/ErrorPresentation.h"
#include "platform/UserDefaults.h"
#include "support/ScopedHook.h"
#include "ui/Alert.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

using tikora::test::ScopedHook;

namespace {

class DesktopEntryOfferTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        QFile::remove(DesktopEntryOffer::entryPath());
        platform::UserDefaults::standard().removeObject(DesktopEntryOffer::suppressKey);
    }

    void TearDown() override
    {
        QFile::remove(DesktopEntryOffer::entryPath());
        platform::UserDefaults::standard().removeObject(DesktopEntryOffer::suppressKey);
    }

    // An executable file at `name` in the folder.
    QString program(const QString &name)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    QTemporaryDir folder;
};

TEST_F(DesktopEntryOfferTest, TheEntryStartsTheRunningProgramWithItsIcon)
{
    // Spaces, quotes and a dollar sign survive the entry's quoting.
    const QString path = program(QStringLiteral("my \"copy\" $HOME of Tikora"));
    DesktopEntryOffer offer(path);
    EXPECT_TRUE(offer.shouldOffer());
    QString error;
    ASSERT_TRUE(offer.install(&error)) << error.toStdString();

    const std::optional<platform::DesktopEntry> entry
            = platform::DesktopEntry::read(DesktopEntryOffer::entryPath());
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->name(), QStringLiteral("Tikora"));
    EXPECT_EQ(entry->program(), path);
    const QImage icon(DesktopEntryOffer::iconPath());
    EXPECT_EQ(icon.size(), QSize(256, 256));

    // Once there, it is not offered again.
    EXPECT_TRUE(DesktopEntryOffer::isInstalled());
    EXPECT_FALSE(offer.shouldOffer());
    EXPECT_FALSE(offer.offer());
}

TEST_F(DesktopEntryOfferTest, AskingForGoodOrWithoutAProgramNeverAsks)
{
    DesktopEntryOffer missing(folder.filePath(QStringLiteral("gone")));
    EXPECT_FALSE(missing.shouldOffer());
    QString error;
    EXPECT_FALSE(missing.install(&error));
    EXPECT_FALSE(error.isEmpty());

    DesktopEntryOffer offer(program(QStringLiteral("Tikora")));
    platform::UserDefaults::standard().setValue(DesktopEntryOffer::suppressKey, true);
    EXPECT_FALSE(offer.shouldOffer());
}

// A line break in the path would end the Exec line and smuggle in keys of its own.
TEST_F(DesktopEntryOfferTest, APathWithALineBreakIsRefused)
{
    DesktopEntryOffer offer(program(QStringLiteral("Tikora\nExec=rm -rf ~")));
    QString error;
    EXPECT_FALSE(offer.install(&error));
    EXPECT_FALSE(QFile::exists(DesktopEntryOffer::entryPath()));
}

// Asked once: any answer is kept, Not Now (its button, Escape or the window's close button) as
// much as Add to Menu, and no later offer asks again.
// Only an entry that could not be written (the program gone meanwhile) leaves the question open
// for the next launch, and so does a question that a quit closed without an answer (a quit that
// waits for a job closes every message box as Escape would, with no button clicked).
TEST_F(DesktopEntryOfferTest, AnyAnswerIsKeptAndTheOfferIsNotMadeAgain)
{
    struct Case
    {
        const char *answer; // a button's text, or a key
        bool programGone;
        bool installed;
        bool kept;
    };
    for (const Case c :
         {Case{"Add to Menu", false, true, true}, Case{"Not Now", false, false, true},
          Case{"Escape", false, false, true}, Case{"the window closed", false, false, true},
          Case{"Add to Menu", true, false, false}, Case{"closed by a quit", false, false, false}}) {
        SCOPED_TRACE(testing::Message() << c.answer << (c.programGone ? ", program gone" : ""));
        const QString path = program(QStringLiteral("Tikora"));
        QStringList shown;
        const ScopedHook presenter(
                &platform::setErrorPresenter,
                [&](const platform::ErrorReport &error) { shown << error.localizedDescription; });
        {
            DesktopEntryOffer offer(path);
            ASSERT_TRUE(offer.offer());
            QMessageBox *question = offer.question();
            ASSERT_NE(question, nullptr);
            if (c.programGone)
                QFile::remove(path);
            if (QString::fromUtf8(c.answer) == u"Escape")
                QTest::keyClick(question, Qt::Key_Escape);
            // As the window manager's close button does.
            if (QString::fromUtf8(c.answer) == u"the window closed")
                question->close();
            if (QString::fromUtf8(c.answer) == u"closed by a quit") {
                Alert::setDismissingAll(true);
                Alert::setDismissingAll(false);
            }
            for (QAbstractButton *button : question->buttons()) {
                if (button->text() == QString::fromUtf8(c.answer))
                    button->click();
            }
        }
        EXPECT_EQ(shown.size(), c.programGone ? 1 : 0) << "a failed entry is shown";
        EXPECT_EQ(DesktopEntryOffer::isInstalled(), c.installed);
        EXPECT_EQ(platform::UserDefaults::standard().boolForKey(DesktopEntryOffer::suppressKey),
                  c.kept);
        // The next launch's offer.
        QFile::remove(DesktopEntryOffer::entryPath());
        DesktopEntryOffer next(program(QStringLiteral("Tikora")));
        EXPECT_EQ(next.offer(), !c.kept);
        platform::UserDefaults::standard().removeObject(DesktopEntryOffer::suppressKey);
    }
}

// The question never comes up over another modal window, such as an import's progress or file
// panel: it waits until that window has gone, and then asks.
TEST_F(DesktopEntryOfferTest, TheQuestionWaitsForAnotherModalWindowToClose)
{
    QDialog other;
    other.setWindowModality(Qt::ApplicationModal);
    other.show();
    ASSERT_EQ(QApplication::activeModalWidget(), &other);

    DesktopEntryOffer offer(program(QStringLiteral("Tikora")));
    EXPECT_TRUE(offer.offer());
    EXPECT_TRUE(offer.isWaiting());
    EXPECT_FALSE(offer.offer()) << "asked once only";
    QTest::qWait(600);
    EXPECT_EQ(offer.question(), nullptr);

    other.close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return offer.question() != nullptr; }, 3000));
    QMessageBox *question = offer.question();
    ASSERT_NE(question, nullptr);
    EXPECT_TRUE(question->isVisible());
    EXPECT_FALSE(offer.isWaiting());
}

} // namespace
