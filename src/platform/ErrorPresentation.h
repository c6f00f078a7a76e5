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

    // "<description> (<domain> <code>)", for logs and messages; with the reason the error
    // names under "detail" ("<description>: <detail> (<domain> <code>)").
    QString debugDescription() const;
};

using ErrorPresenter = std::function<void(const ErrorReport &)>;
// Takes back what the presentation still shows of errors of a domain and code.
using ErrorWithdrawer = std::function<void(const QString &domain, int code)>;

// Shows the error to the user with the application's error presentation: a modal alert once the
// application has installed one, a message on the standard error stream until then.
void presentError(const ErrorReport &error);
// Installs the presenter (nullptr restores the standard-error one); returns the previous one.
ErrorPresenter setErrorPresenter(ErrorPresenter presenter);
// The errors of `domain` and `code` no longer hold (a later save wrote what a failed one could
// not): what the presentation still shows of them closes, as if the user had closed it.
void withdrawErrors(const QString &domain, int code);
// Installs what withdrawErrors() does (nullptr: nothing, as for the standard-error presenter,
// which keeps nothing up); returns the previous one.
ErrorWithdrawer setErrorWithdrawer(ErrorWithdrawer withdrawer);

} // namespace platform
