#pragma once

#include "platform/ObservationToken.h"

#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

namespace platform {

struct Notification
{
    QString name;
    const void *sender = nullptr; // nullptr: posted without a sender
    QVariantMap userInfo;
};

// Delivers named notifications to the observers registered for them, synchronously, on the
// posting thread (the main thread; there are no locks). Observers are called in the order they
// were added. While a post runs, observers may add and remove observers and post again:
// an observer removed during a post is not called afterwards, one added during a post is called
// from the next post on. The centre and the tokens it hands out may be destroyed in any order.
class NotificationCenter
{
public:
    using Callback = std::function<void(const Notification &)>;

    NotificationCenter();
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter &) = delete;
    NotificationCenter &operator=(const NotificationCenter &) = delete;

    // The application's centre.
    static NotificationCenter &defaultCenter();

    // Observes notifications called `name` (an empty name: every notification) posted by
    // `sender` (nullptr: by any sender or none) until the returned token ends.
    [[nodiscard]] ObservationToken addObserver(const QString &name, const void *sender,
                                               Callback callback);

    void post(const Notification &notification);
    void post(const QString &name, const void *sender = nullptr,
              const QVariantMap &userInfo = QVariantMap());

    std::size_t observerCount() const;

private:
    struct Registry;
    std::shared_ptr<Registry> m_registry;
};

} // namespace platform
