#pragma once

#include <QString>
#include <QVariantMap>

#include <functional>

namespace platform {

// An error to show the user: a domain of the program's own ("CoreDataManagerError"), a code
// within it, a sentence for the alert and details for logs.
struct ErrorReport
{
    QString domain;
    int code = 0;
    QString localizedDescription;
    QVariantMap userInfo;

    // "<description> (<domain> <code>)", for logs and messages.
    QString debugDescription() const;
};

using ErrorPresenter = std::function<void(const ErrorReport &)>;

// Shows the error to the user with the application's error presentation: a modal alert once the
// application has installed one, a message on the standard error stream until then.
void presentError(const ErrorReport &error);
// Installs the presenter (nullptr restores the standard-error one); returns the previous one.
ErrorPresenter setErrorPresenter(ErrorPresenter presenter);

} // namespace platform
