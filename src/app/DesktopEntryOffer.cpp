#include "app/DesktopEntryOffer.h"

#include "engine/timer/StatusItemIcon.h"
#include "platform/DesktopEntry.h"
#include "platform/ErrorPresentation.h"
#include "platform/FileErrors.h"
#include "platform/Paths.h"
#include "platform/UserDefaults.h"
#include "platform/desktop/AutostartEntry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QImage>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>

namespace {

Q_LOGGING_CATEGORY(lcDesktopEntryOffer, "tikora.app.desktopentry")

QString fileName()
{
    return QString::fromUtf16(platform::paths::applicationIdentifier) + QStringLiteral(".desktop");
}

} // namespace

DesktopEntryOffer::DesktopEntryOffer(QString executable, QObject *parent)
    : QObject(parent), m_executable(std::move(executable))
{ }

DesktopEntryOffer::~DesktopEntryOffer()
{
    delete m_question;
}

QString DesktopEntryOffer::entryPath()
{
    return platform::paths::dataHome() + QStringLiteral("/applications/") + fileName();
}

QString DesktopEntryOffer::iconPath()
{
    return platform::paths::dataHome() + QStringLiteral("/icons/hicolor/256x256/apps/")
            + QString::fromUtf16(platform::paths::applicationIdentifier) + QStringLiteral(".png");
}

bool DesktopEntryOffer::isInstalled()
{
    for (const QString &folder : platform::DesktopEntry::applicationDirectories()) {
        if (QFileInfo::exists(QDir(folder).filePath(fileName())))
            return true;
    }
    return false;
}

bool DesktopEntryOffer::shouldOffer() const
{
    const QFileInfo program(m_executable);
    return program.isFile() && program.isExecutable() && !isInstalled()
            && !platform::UserDefaults::standard().boolForKey(suppressKey);
}

namespace {

// Another window that takes all input while it is open. Qt has no signal for its closing, so a
// waiting offer looks again now and then.
bool otherModalWindowIsOpen()
{
    return QApplication::activeModalWidget() != nullptr
            || QGuiApplication::modalWindow() != nullptr;
}

constexpr int modalCheckIntervalMs = 250;

} // namespace

bool DesktopEntryOffer::offer()
{
    if (m_question || m_waitTimer || !shouldOffer())
        return false;
    if (!otherModalWindowIsOpen()) {
        ask();
        return true;
    }
    m_waitTimer = new QTimer(this);
    m_waitTimer->setInterval(modalCheckIntervalMs);
    connect(m_waitTimer, &QTimer::timeout, this, [this] {
        if (otherModalWindowIsOpen())
            return;
        m_waitTimer->deleteLater();
        m_waitTimer = nullptr;
        // The answer may have been given for good meanwhile, or the entry installed.
        if (shouldOffer())
            ask();
    });
    m_waitTimer->start();
    return true;
}

void DesktopEntryOffer::ask()
{
    // Set up through a plain pointer: the guarded one may read as null to the optimiser.
    auto *question = new QMessageBox(QMessageBox::Question, QStringLiteral("Tikora"),
                                     tr("Add Tikora to your applications menu?"));
    question->setObjectName(QStringLiteral("DesktopEntryOffer"));
    question->setInformativeText(
            tr("Tikora is not in the applications menu yet. A menu entry with its icon lets you "
               "start it like any other application. It will start this copy:\n%1")
                    .arg(QDir::toNativeSeparators(m_executable)));
    question->setTextFormat(Qt::PlainText);
    question->addButton(tr("Add to Menu"), QMessageBox::AcceptRole);
    question->setEscapeButton(question->addButton(tr("Not Now"), QMessageBox::RejectRole));
    question->setAttribute(Qt::WA_DeleteOnClose);
    question->installEventFilter(this);
    connect(question, &QMessageBox::finished, this, &DesktopEntryOffer::answered);
    m_question = question;
    question->open();
    qCInfo(lcDesktopEntryOffer) << "asked to add a desktop entry";
}

bool DesktopEntryOffer::eventFilter(QObject *watched, QEvent *event)
{
    // The window's close button is Not Now. Left to the box, the close would finish it before
    // it names the button that stands for the close, and would read as no answer.
    if (event->type() != QEvent::Close)
        return QObject::eventFilter(watched, event);
    // Installed on the question alone.
    auto *question = qobject_cast<QMessageBox *>(watched);
    if (!question || !question->escapeButton())
        return QObject::eventFilter(watched, event);
    event->ignore();
    question->escapeButton()->click();
    return true;
}

void DesktopEntryOffer::answered(int)
{
    QMessageBox *question = m_question;
    if (!question)
        return;
    // A button, Escape or the window's close button answer it; a question that only went with
    // the program was not answered.
    QAbstractButton *button = question->clickedButton();
    if (!button)
        return;
    const bool accepted = question->buttonRole(button) == QMessageBox::AcceptRole;
    qCInfo(lcDesktopEntryOffer).noquote()
            << "the desktop entry offer was answered:" << (accepted ? "Add to Menu" : "Not Now");
    QString error;
    if (accepted && !install(&error)) {
        // Not kept: the user wanted the entry, and the next launch asks again.
        platform::ErrorReport report;
        report.domain = QStringLiteral("WDDesktopEntryErrorDomain");
        report.code = 1;
        report.localizedDescription
                = tr("Tikora could not be added to the applications menu: %1").arg(error);
        platform::presentError(report);
        return;
    }
    platform::UserDefaults::standard().setValue(suppressKey, true);
}

bool DesktopEntryOffer::install(QString *error) const
{
    const auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    const QFileInfo program(m_executable);
    if (!program.isFile() || !program.isExecutable())
        return fail(tr("%1 is not a program.").arg(m_executable));
    const QString icon = iconPath();
    // A line break in a path would end its line early and make the rest other keys.
    const auto hasControlCharacter = [](const QString &text) {
        return std::any_of(text.cbegin(), text.cend(),
                           [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
    };
    if (hasControlCharacter(program.absoluteFilePath()) || hasControlCharacter(icon))
        return fail(tr("the path %1 cannot be written into a menu entry").arg(m_executable));

    QDir().mkpath(QFileInfo(icon).absolutePath());
    if (!StatusItemIcon::applicationIcon(256).save(icon, "PNG"))
        return fail(tr("the icon could not be written to %1").arg(icon));
    const QString entry
            = QStringLiteral("[Desktop Entry]\n"
                             "Type=Application\n"
                             "Version=1.0\n"
                             "Name=Tikora\n"
                             "GenericName=Time Tracker\n"
                             "Comment=Track the time you spend on your tasks\n"
                             "Exec=%1\n"
                             "Icon=%2\n"
                             "Terminal=false\n"
                             "Categories=Office;ProjectManagement;\n"
                             "StartupNotify=false\n")
                      .arg(platform::AutostartEntry::execValue(program.absoluteFilePath()),
                           QString(icon).replace(u'\\', QStringLiteral("\\\\")));
    const QString path = entryPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (const auto failure = platform::writeFileWhole(path, entry.toUtf8()))
        return fail(*failure);
    return true;
}
