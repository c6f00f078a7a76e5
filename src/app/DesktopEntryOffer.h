#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

// Offers to put Tikora into the desktop's application menu, with its icon: a desktop entry in
// $XDG_DATA_HOME/applications that starts the running executable. It is asked once: while no entry
// of the application is installed in any applications folder (a package installs its own) and
// until the user has answered it. Either answer is kept, Not Now (or Escape) as much as Add to
// Menu; only an entry that could not be written leaves the question to the next launch. A
// question the program quits under was not answered and comes again. It does not hold up the
// launch: the application goes on launching while the question is up. Nor does it come up over
// another modal window (an import's file panel, a progress window, an alert): while one is open,
// the question waits for it to go.
class DesktopEntryOffer : public QObject
{
    Q_OBJECT
public:
    // Set once the question has been answered: it is not asked again.
    static inline const QString suppressKey = QStringLiteral("WDDesktopEntryOfferSuppressed");

    explicit DesktopEntryOffer(QString executable, QObject *parent = nullptr);
    ~DesktopEntryOffer() override;

    // $XDG_DATA_HOME/applications/com.tikora.macos.desktop, and the icon beside the other icons.
    static QString entryPath();
    static QString iconPath();
    // An entry named after the application lies in one of the applications folders.
    static bool isInstalled();

    const QString &executable() const { return m_executable; }
    bool shouldOffer() const;
    // Asks, when it should: at once, or as soon as no other modal window is open. True when the
    // question is up or waiting to come up.
    bool offer();
    bool isWaiting() const { return m_waitTimer != nullptr; }
    // Writes the icon and the entry (atomically); false with `error` set when either fails.
    bool install(QString *error = nullptr) const;

    QMessageBox *question() const { return m_question; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ask();
    void answered(int button);

    QString m_executable;
    QPointer<QMessageBox> m_question;
    QTimer *m_waitTimer = nullptr;
};
