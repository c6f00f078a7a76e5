/*
 * Gives store tests one store file in a temporary folder, with short ways to fill and read it.
 * open() closes the current store and opens the same path again, so a test can check what was
 * really saved. The object helpers insert into the context they are given and leave saving to the
 * caller.
 */
#pragma once

#include "model/Folder.h"
#include "model/Rule.h"
#include "model/RuleCombination.h"
#include "model/RuleSet.h"
#include "model/Session.h"
#include "model/Task.h"
#include "model/WendroModel.h"
#include "platform/store/FetchRequest.h"
#include "platform/store/Store.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace storetest {

using namespace platform::store;
using platform::Date;

// A store in a fresh temporary folder, reopened on demand.
class StoreFixture : public ::testing::Test
{
protected:
    QString path() const { return m_dir.filePath(QStringLiteral("test.storedata")); }

    Store &open(const Model &model = wendroModel(), const Store::Options &options = {})
    {
        // The old store must go first: a second open of the same path in this process is refused
        // while it lives. References taken from it end here.
        m_store.reset();
        Error error;
        m_store = Store::open(path(), model, &error, options);
        if (!m_store)
            ADD_FAILURE() << error.message.toStdString();
        return *m_store;
    }
    void close() { m_store.reset(); }
    Context &context() { return m_store->mainContext(); }

    Folder *folder(Context &c, const QString &name, Node *parent = nullptr)
    {
        auto *f = c.insert<Folder>();
        f->setName(name);
        f->setParent(parent);
        return f;
    }
    Task *task(Context &c, const QString &name, Node *parent = nullptr)
    {
        auto *t = c.insert<Task>();
        t->setName(name);
        t->setParent(parent);
        return t;
    }
    Session *session(Context &c, Task *task, double begin, double length = 60)
    {
        auto *s = c.insert<Session>();
        s->setBegin(Date(begin));
        s->setEnd(Date(begin + length));
        s->setConfirmedDuration(length);
        s->setTask(task);
        return s;
    }

    template<typename T>
    std::vector<T *> all(Context &c)
    {
        FetchRequest<T> request;
        // Sorting by key gives a fixed order, so tests can pick objects by index.
        request.sortDescriptors.push_back(SortDescriptor<T>::by(&T::primaryKey));
        return c.fetch(request);
    }

    // Declared before m_store and so destroyed after it: the store closes while its folder still
    // exists.
    QTemporaryDir m_dir;
    std::unique_ptr<Store> m_store;
};

} // namespace storetest
