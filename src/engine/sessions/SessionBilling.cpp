#include "engine/sessions/SessionBilling.h"

#include "model/CoreDataManager.h"
#include "model/DataProvider.h"
#include "model/Session.h"
#include "model/SessionTotals.h"
#include "platform/Clock.h"
#include "platform/NotificationCenter.h"

#include <QCoreApplication>

#include <cmath>
#include <functional>
#include <unordered_set>

using platform::Date;
using platform::ErrorReport;

namespace {

// The billing values of one session before a change, to put back when the save fails.
struct Before
{
    Session *session;
    std::int16_t state;
    bool hasPaid;
    std::optional<Date> billedDate;
    std::optional<Date> sectionDate;
};

// Each session once, in the order first given.
std::vector<Session *> distinct(std::span<Session *const> sessions)
{
    std::vector<Session *> once;
    std::unordered_set<Session *> seen;
    for (Session *session : sessions)
        if (session && !session->isDeleted() && seen.insert(session).second)
            once.push_back(session);
    return once;
}

// Changes the sessions, saves, and undoes the change when the save fails.
std::optional<ErrorReport> changeAndSave(const std::vector<Session *> &sessions,
                                         const std::function<void(Session &)> &change)
{
    if (sessions.empty())
        return std::nullopt;
    std::vector<Before> before;
    before.reserve(sessions.size());
    for (Session *session : sessions) {
        before.push_back({session, session->billableState(), session->billableHasPaid(),
                          session->billedDate(), session->billedSectionDate()});
        change(*session);
    }
    DataProvider *provider = DataProvider::shared();
    CoreDataManager *manager = provider ? provider->coreDataManager() : nullptr;
    if (!manager)
        return std::nullopt;
    std::optional<ErrorReport> failure;
    // The manager shows the failure to the user; here it only has to be undone, and at once,
    // before its alert waits for the user: the store's retry may write while the alert is up,
    // and must never write a change the user was told did not happen.
    manager->saveChanges(
            [&failure, &before](const ErrorReport &report) {
                failure = report;
                for (const Before &b : before) {
                    b.session->setBillableState(b.state);
                    b.session->setBillableHasPaid(b.hasPaid);
                    b.session->setBilledDate(b.billedDate);
                    b.session->setBilledSectionDate(b.sectionDate);
                }
            },
            CoreDataManager::Shown::everyTime);
    return failure;
}

} // namespace

QString SessionBilling::actionWord(std::int16_t state)
{
    switch (state) {
    case Session::billable:
        return QStringLiteral("NotBuilt");
    case Session::billed:
        return QStringLiteral("Built");
    case Session::paid:
        return QStringLiteral("Paid");
    default:
        return {};
    }
}

std::optional<ErrorReport> SessionBilling::setBillableState(std::span<Session *const> sessions,
                                                            std::int16_t state)
{
    // One click, one moment: every session of the click carries the same stamp.
    const Date now = platform::Clock::current().now();
    const std::optional<ErrorReport> failure
            = changeAndSave(distinct(sessions), [state, now](Session &session) {
                  session.setBillableState(state);
                  if (state == Session::billed) {
                      session.setBilledSectionDate(now);
                      session.setBilledDate(now);
                  }
              });
    if (!failure && state == Session::billed && !sessions.empty())
        platform::NotificationCenter::defaultCenter().post(flashButtonNotification);
    return failure;
}

std::optional<ErrorReport> SessionBilling::setBatchState(std::span<Session *const> sessions,
                                                         std::int16_t state)
{
    return changeAndSave(distinct(sessions), [state](Session &session) {
        session.setBillableState(state);
        session.setBillableHasPaid(state == Session::paid);
    });
}

std::optional<ErrorReport> SessionBilling::clearPaid(std::span<Session *const> sessions)
{
    std::vector<Session *> paid;
    for (Session *session : distinct(sessions))
        if (session->billableHasPaid())
            paid.push_back(session);
    return changeAndSave(paid, [](Session &session) { session.setBillableHasPaid(false); });
}

float SessionBilling::amountOf(const Session &session)
{
    return SessionTotals::amountFor(session.effectiveDuration(),
                                    session.hourlyRate().value_or(0.0f));
}

QString SessionBilling::batchKey(const Session &session)
{
    const std::optional<Date> stamp = session.billedSectionDate();
    if (!stamp)
        return {};
    return QString::number(qint64(std::llround(stamp->secondsSince1970() * 1e6)));
}

std::optional<Date> SessionBilling::batchDate(const QString &key)
{
    bool ok = false;
    const qint64 micros = key.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return Date(double(micros) / 1e6);
}

QString SessionBilling::countText(std::size_t count)
{
    const char *format = count <= 1 ? "%ld Session:" : "%ld Sessions:";
    return QCoreApplication::translate("SessionBilling", format)
            .replace(QStringLiteral("%ld"), QString::number(count));
}
