#include "ui/ErrorAlert.h"

#include "ui/Alert.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The alerts up now (one may come while another waits, each in its own event loop), with what
// they are about.
struct ShownErrorAlert
{
    QPointer<QMessageBox> box;
    QString domain;
    int code = 0;
};

std::vector<ShownErrorAlert> &shownErrorAlerts()
{
    static std::vector<ShownErrorAlert> shown;
    return shown;
}

} // namespace

void ErrorAlert::install()
{
    platform::setErrorPresenter(&ErrorAlert::present);
    platform::setErrorWithdrawer(&ErrorAlert::withdraw);
}

void ErrorAlert::log(const platform::ErrorReport &error)
{
    std::fprintf(stderr, "Error: %s\n", qUtf8Printable(error.debugDescription()));
    std::fflush(stderr);
}

void ErrorAlert::present(const platform::ErrorReport &error)
{
    log(error);
    // Nobody is asked while the program waits to end (the log has it).
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()) || Alert::isDismissingAll())
        return;
    QMessageBox alert(QMessageBox::Warning, QStringLiteral("Tikora"), error.localizedDescription,
                      QMessageBox::Ok);
    alert.setObjectName(QStringLiteral("ErrorAlert"));
    alert.setTextFormat(Qt::PlainText);
    // Why, where the error says: a refused file names what is wrong with it.
    alert.setInformativeText(error.userInfo.value(QStringLiteral("detail")).toString());
    shownErrorAlerts().push_back({&alert, error.domain, error.code});
    alert.exec();
    std::erase_if(shownErrorAlerts(),
                  [&alert](const ShownErrorAlert &shown) { return shown.box == &alert; });
}

void ErrorAlert::withdraw(const QString &domain, int code)
{
    for (const ShownErrorAlert &shown : shownErrorAlerts()) {
        QMessageBox *box = shown.box.data();
        if (box == nullptr || shown.domain != domain || shown.code != code)
            continue;
        std::fprintf(stderr, "Withdrawn, it no longer holds: %s\n", qUtf8Printable(box->text()));
        std::fflush(stderr);
        // Ends its event loop as OK would; the caller goes on from there.
        box->done(QMessageBox::Ok);
    }
}
