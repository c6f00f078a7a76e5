#pragma once

#include "timerwindow/RowFixture.h"

#include "model/Node.h"
#include "platform/ErrorPresentation.h"
#include "platform/store/FailingVfs.h"
#include "ui/Popover.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <stdexcept>

namespace tikora::test {

// A store with tasks and sessions, an anchor the editors' popovers stand beside, and the errors
// the editors present.
class SessionEditorFixture : public RowFixture
{
protected:
    void SetUp() override
    {
        RowFixture::SetUp();
        anchor.resize(240, 40);
        anchor.show();
        previousPresenter = platform::setErrorPresenter(
                [this](const platform::ErrorReport &e) { presented << e.localizedDescription; });
    }

    void TearDown() override
    {
        // An editor's child context goes before the store.
        delete popover.data();
        storetest::FailingVfs::failWrites = false;
        storetest::FailingVfs::setDefault(false);
        platform::setErrorPresenter(previousPresenter);
        RowFixture::TearDown();
    }

    // The store on a disk whose writes fail on demand; `objects` are found again in it.
    template<class... Objects>
    void reopenOnFailingDisk(Objects *&...objects)
    {
        context().save();
        const QStringList uris{objects->objectID().uriRepresentation()...};
        storetest::FailingVfs::setDefault(true);
        openStore();
        int i = 0;
        ((objects = static_cast<Objects *>(context().objectForURI(uris[i++]))), ...);
    }

    // The session as the store file holds it, opened again from disk.
    template<class Check>
    void inStore(const Session *session, Check check)
    {
        delete popover.data();
        const QString uri = session->objectID().uriRepresentation();
        openStore();
        check(static_cast<Session *>(context().objectForURI(uri)));
    }

    std::size_t storedSessions() { return context().fetch(Session::fetchRequest()).size(); }

    bool popoverShown() const
    {
        const Popover *shown = popover;
        return shown && shown->isVisible();
    }

    // The form the popover shows. Where there is none the test fails (gtest takes the exception)
    // and the next tests run, where a dereferenced null would end the test program.
    template<class Form>
    Form &shownForm() const
    {
        const Popover *shown = popover;
        auto *form = shown ? qobject_cast<Form *>(shown->contentViewController()) : nullptr;
        if (!form)
            throw std::runtime_error("the popover shows no such form");
        return *form;
    }

    static void rate(Node *node, float value)
    {
        node->setIsBillable(true);
        node->setHourlyRateIsSet(true);
        node->setHourlyRate(value);
    }

    QWidget anchor;
    QPointer<Popover> popover;
    QStringList presented;
    platform::ErrorPresenter previousPresenter;
};

} // namespace tikora::test
