#include "ui/ErrorAlert.h"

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
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    QMessageBox alert(QMessageBox::Warning, QStringLiteral("Tikora"), error.localizedDescription,
                      QMessageBox::Ok);
    alert.setObjectName(QStringLiteral("ErrorAlert"));
    alert.setTextFormat(Qt::PlainText);
    alert.exec();
}
