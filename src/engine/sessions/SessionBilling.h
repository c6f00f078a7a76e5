#pragma once

#include "platform/Date.h"
#include "platform/ErrorPresentation.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

class Session;

// Changing the billing state of sessions, as the session list's billing buttons and the billed
// sessions popup do: the change is made in the main context and saved at once. A save that fails
// is shown by the store's manager, handed back to the caller, and undone: every session gets back
// the billing values it had before, so nothing on screen claims a state that is not on disk.
//
// Marking sessions billed stamps them with the moment of the click: the clock is read once and
// every session of the click gets that same stamp, which makes them one batch of the billed
// popup; the next click, however soon, is a batch of its own.
//
// Main thread, on the shared data provider's context.
class SessionBilling
{
public:
    // The words of the usage events for the states 1, 2 and 3.
    static QString actionWord(std::int16_t state);

    // Every session (each once, however often it is listed) in `state`; billed ones stamped with
    // one reading of the clock. Posts "flashButton" first when the state is billed. The error,
    // when the save failed (the sessions are as they were then).
    static std::optional<platform::ErrorReport> setBillableState(std::span<Session *const> sessions,
                                                                 std::int16_t state);

    // The billed popup's row buttons: a whole batch in `state`, its paid flag set for paid and
    // cleared otherwise; the batch keeps its stamp.
    static std::optional<platform::ErrorReport> setBatchState(std::span<Session *const> sessions,
                                                              std::int16_t state);

    // Clears the paid flag of the paid sessions among these (they stay paid).
    static std::optional<platform::ErrorReport> clearPaid(std::span<Session *const> sessions);

    // The money of one session: its effective duration at its rate (none: 0).
    static float amountOf(const Session &session);

    // The key of the batch a billed session belongs to: its stamp to the microsecond; empty
    // without a stamp.
    static QString batchKey(const Session &session);
    static std::optional<platform::Date> batchDate(const QString &key);

    // "1 Session:" / "3 Sessions:".
    static QString countText(std::size_t count);

    // The notice the reports window flashes its billed-sessions button on.
    static inline const QString flashButtonNotification = QStringLiteral("flashButton");
};
