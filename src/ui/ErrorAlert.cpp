#include "ui/ErrorAlert.h"

#include "ui/Alert.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>

void ErrorAlert::install()
{
    platform::setErrorPresenter(&ErrorAlert::present);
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
    alert.exec();
}
