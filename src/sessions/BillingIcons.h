#pragma once

#include <QColor>
#include <QImage>

#include <cstdint>

// The dollar icons of the billing buttons: a dollar sign in a ring ("StrokeDollarIcon") or cut
// out of a disc ("FilledDollarIcon", all sessions in the button's state), 16 points across, in
// white for tinting.
class BillingIcons
{
public:
    static QImage strokeDollarIcon();
    static QImage filledDollarIcon();
    // The icon in `color`.
    static QImage icon(bool filled, const QColor &color);
    // The colour of a billing state's button: grey for not billed, orange for billed, green for
    // paid; grey for anything else.
    static QColor stateColor(std::int16_t state);
};
