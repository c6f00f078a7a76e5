#pragma once

#include <QStringList>
#include <QUrl>

#include <functional>

// Starts an e-mail in the user's mail program: a mailto: address with the recipients, subject
// and body, handed to the desktop. Nothing happens where no mail program is set up.
class MailComposer
{
public:
    static constexpr char feedbackAddress[] = "feedback@tikora.app";
    static constexpr char supportAddress[] = "support@tikora.app";

    // The mailto: address; every part is percent-encoded, so a subject or body with "&", "?" or
    // "#" cannot add fields of its own.
    static QUrl mailtoUrl(const QStringList &recipients, const QString &subject,
                          const QString &body);
    // False when the desktop has no program for mailto: addresses.
    static bool compose(const QStringList &recipients, const QString &subject, const QString &body);

    // How addresses reach the desktop (QDesktopServices by default); tests install their own.
    // Returns the previous one; an empty one goes back to the default.
    using Opener = std::function<bool(const QUrl &)>;
    static Opener setOpener(Opener opener);
};
