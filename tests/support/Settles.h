#pragma once

#include <QTest>

namespace tikora::test {

// Waits until a tenth of a second passes in which `count` (of paints, say, that an event filter
// counts) does not change: on a loaded machine a drawing can come after a few rounds of events.
// False when it still changes after ten seconds.
inline bool settles(const int &count)
{
    for (int round = 0; round < 100; ++round) {
        const int before = count;
        QTest::qWait(100);
        if (count == before)
            return true;
    }
    return false;
}

} // namespace tikora::test
