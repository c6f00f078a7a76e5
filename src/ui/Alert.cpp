#include "ui/Alert.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <cstdio>

namespace {
Alert::Runner &runner()
{
    static Alert::Runner installed;
    return installed;
}

bool &dismissingAll()
{
    static bool on = false;
    return on;
}
// An alert's texts often carry what a server, a file or another program said: never read as
// markup (a link or formatting from outside must not appear in a question of ours), and cut where
// a sensible message ends, so that a long or many-lined text cannot push the buttons off the
// screen.
QString alertShownText(const QString &text, qsizetype maxCharacters, int maxLines)
{
    qsizetype end = text.size();
    int lines = 1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('\n') && ++lines > maxLines) {
            end = i;
            break;
        }
    }
    end = std::min(end, maxCharacters);
    if (end == text.size())
        return text;
    // Never half a surrogate pair.
    if (end > 0 && text.at(end - 1).isHighSurrogate())
        --end;
    return text.left(end) + QChar(0x2026);
}

// The answer of Escape or of a box closed without a button: "Cancel" where the alert has one,
// wherever it stands (a question whose last button goes ahead, "Cancel" then "Restore", must not
// go ahead on Escape), else the last button, the one that keeps things.
int alertDismissalIndex(const QStringList &titles)
{
    for (int i = 0; i < int(titles.size()); ++i) {
        if (titles.at(i) == QCoreApplication::translate("Alert", "Cancel")
            || titles.at(i) == QLatin1String("Cancel"))
            return i;
    }
    return int(std::max<qsizetype>(titles.size(), 1)) - 1;
}
// What an alert that nobody is asked would have said, for the log.
void logDismissed(const Alert &alert)
{
    std::fprintf(stderr, "Not asked, the program is ending: %s %s\n",
                 qUtf8Printable(alert.messageText), qUtf8Printable(alert.informativeText));
    std::fflush(stderr);
}
} // namespace

Alert::Alert() = default;

Alert::~Alert() = default;

void Alert::setDismissingAll(bool on)
{
    dismissingAll() = on;
    if (!on || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    // Closed without a button: each answers as Escape does, from its own event loop.
    for (QWidget *window : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(window); box && box->isVisible())
            box->reject();
}

bool Alert::isDismissingAll()
{
    return dismissingAll();
}

int Alert::dismissalResponse(const QStringList &buttons)
{
    return firstButtonReturn + alertDismissalIndex(buttons);
}

Alert::Runner Alert::setRunner(Runner newRunner)
{
    Runner previous = std::move(runner());
    runner() = std::move(newRunner);
    return previous;
}

std::unique_ptr<QMessageBox> Alert::makeMessageBox(QWidget *parent)
{
    auto box = std::make_unique<QMessageBox>(parent);
    box->setIcon(alertStyle == Style::critical          ? QMessageBox::Critical
                         : alertStyle == Style::warning ? QMessageBox::Warning
                                                        : QMessageBox::Information);
    box->setTextFormat(Qt::PlainText);
    box->setText(alertShownText(messageText, maxMessageLength, maxLines));
    box->setInformativeText(alertShownText(informativeText, maxInformativeLength, maxLines));
    for (auto *label : box->findChildren<QLabel *>()) {
        if (label->objectName().startsWith(QLatin1String("qt_msgbox_")))
            label->setTextFormat(Qt::PlainText);
    }
    const QStringList titles = buttons.isEmpty() ? QStringList{QStringLiteral("OK")} : buttons;
    for (int i = 0; i < int(titles.size()); ++i) {
        QPushButton *button = box->addButton(
                titles.at(i), i == 0 ? QMessageBox::AcceptRole : QMessageBox::RejectRole);
        button->setProperty("alertResponse", firstButtonReturn + i);
        if (i == 0)
            box->setDefaultButton(button);
        if (i == alertDismissalIndex(titles))
            box->setEscapeButton(button);
    }
    if (QWidget *accessory = accessoryView) {
        // Below the texts and above the buttons, across the box.
        auto *grid = qobject_cast<QGridLayout *>(box->layout());
        auto *buttonBox = box->findChild<QDialogButtonBox *>();
        const int at = grid && buttonBox ? grid->indexOf(buttonBox) : -1;
        if (at >= 0) {
            int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
            grid->getItemPosition(at, &row, &column, &rowSpan, &columnSpan);
            grid->removeWidget(buttonBox);
            grid->addWidget(accessory, row, 0, 1, grid->columnCount());
            grid->addWidget(buttonBox, row + 1, column, rowSpan, columnSpan);
        } else if (grid) {
            grid->addWidget(accessory, grid->rowCount(), 0, 1, grid->columnCount());
        }
        accessory->show();
    }
    return box;
}

int Alert::runModal(QWidget *parent)
{
    if (runner())
        return runner()(*this);
    if (dismissingAll()) {
        logDismissed(*this);
        return dismissalResponse(buttons);
    }

    QWidget *accessory = accessoryView;
    QWidget *oldParent = accessory ? accessory->parentWidget() : nullptr;
    std::unique_ptr<QMessageBox> box = makeMessageBox(parent);
    box->setWindowModality(Qt::ApplicationModal);
    box->exec();
    const QAbstractButton *clicked = box->clickedButton();
    // Escape, or a box closed some other way, is Cancel where there is one, else the last button:
    // the one that keeps things.
    const int response
            = clicked ? clicked->property("alertResponse").toInt() : dismissalResponse(buttons);
    if (accessory && accessoryView) {
        // The caller's accessory view outlives the box.
        accessory->hide();
        accessory->setParent(oldParent);
    }
    return response;
}

void Alert::beginSheetModal(QWidget *window, std::function<void(int)> completion)
{
    if (runner()) {
        completion(runner()(*this));
        return;
    }
    if (dismissingAll()) {
        logDismissed(*this);
        completion(dismissalResponse(buttons));
        return;
    }
    QMessageBox *box = makeMessageBox(window).release();
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    const int dismissed = dismissalResponse(buttons);
    QObject::connect(box, &QMessageBox::finished, box,
                     [box, dismissed, completion = std::move(completion)](int) {
                         const QAbstractButton *clicked = box->clickedButton();
                         completion(clicked ? clicked->property("alertResponse").toInt()
                                            : dismissed);
                     });
    box->open();
}
