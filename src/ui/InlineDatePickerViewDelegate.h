#pragma once

#include "platform/Date.h"

#include <QCoreApplication>
#include <QString>

#include <cstdint>

class InlineDatePickerView;

// Which time an owner of an inline date picker is editing.
enum class DateEditingMode : std::uint8_t { none = 0, begin = 1, end = 2 };

// What an inline date picker tells its owner (the timer panel).
class InlineDatePickerViewDelegate
{
public:
    virtual ~InlineDatePickerViewDelegate() = default;

    // Asked on commit, only while the owner edits a begin date.
    virtual bool isValidBeginDate(platform::Date date) = 0;
    // A commit that passed validation; the picker removes itself afterwards.
    virtual void inlineDatePickerDidCommit(InlineDatePickerView &picker) = 0;
    // The picker proposes a value (its proposedDateValue is already set).
    virtual void inlineDatePickerDidChangeDate(InlineDatePickerView &picker) = 0;
    // The editing was abandoned.
    virtual void inlineDatePickerDidCancel() = 0;
    // What the owner edits; the picker reads it on commit.
    virtual DateEditingMode dateEditingMode() const = 0;
    // Why the owner refuses `date` on commit, as the user is told; empty when it takes it. By
    // default only a begin date that isValidBeginDate() refuses.
    virtual QString refusalForDate(platform::Date date)
    {
        if (dateEditingMode() == DateEditingMode::begin && !isValidBeginDate(date))
            return QCoreApplication::translate("InlineDatePickerView", "The time cannot be taken.");
        return {};
    }
};
