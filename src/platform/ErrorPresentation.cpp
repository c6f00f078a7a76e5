/*
 * Routes error reports through one process-wide presenter and one withdrawer, which the setters
 * swap, handing back the previous one. A null presenter becomes the standard-error one, so
 * presentError() calls it unchecked. The withdrawer may be empty, which withdrawErrors() tests
 * for.
 */
#include "platform/ErrorPresentation.h"

#include <cstdio>

namespace platform {

namespace {

void presentOnStandardError(const ErrorReport &error)
{
    std::fprintf(stderr, "Error: %s\n", qUtf8Printable(error.debugDescription()));
    std::fflush(stderr);
}

ErrorPresenter &currentPresenter()
{
    static ErrorPresenter presenter = presentOnStandardError;
    return presenter;
}

ErrorWithdrawer &currentWithdrawer()
{
    static ErrorWithdrawer withdrawer;
    return withdrawer;
}

} // namespace

QString ErrorReport::debugDescription() const
{
    // The reason, where the error names one, beside the description.
    const QString detail = userInfo.value(QStringLiteral("detail")).toString();
    return localizedDescription + (detail.isEmpty() ? QString() : QStringLiteral(": ") + detail)
            + QStringLiteral(" (") + domain + u' ' + QString::number(code) + u')';
}

void presentError(const ErrorReport &error)
{
    currentPresenter()(error);
}

ErrorPresenter setErrorPresenter(ErrorPresenter presenter)
{
    ErrorPresenter previous = std::move(currentPresenter());
    // The move above leaves the slot in an unspecified state, so it is refilled at once; calling
    // an empty std::function would throw.
    currentPresenter() = presenter ? std::move(presenter) : ErrorPresenter(presentOnStandardError);
    return previous;
}

void withdrawErrors(const QString &domain, int code)
{
    // Calls a copy, so a withdrawer that installs another while it runs is not destroyed under
    // itself.
    if (const ErrorWithdrawer withdrawer = currentWithdrawer())
        withdrawer(domain, code);
}

ErrorWithdrawer setErrorWithdrawer(ErrorWithdrawer withdrawer)
{
    ErrorWithdrawer previous = std::move(currentWithdrawer());
    currentWithdrawer() = std::move(withdrawer);
    return previous;
}

} // namespace platform
