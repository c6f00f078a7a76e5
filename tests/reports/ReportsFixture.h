/*
 * Starts report tests without a stored period type and builds their dates and finished sessions on
 * the model fixture's store and zone.
 */
#pragma once

#include "model/ModelFixture.h"

#include "engine/reports/ReportScope.h"
#include "platform/UserDefaults.h"

namespace tikora::test {

// The model fixture (a fresh store, Berlin, English, 5 March 2024 14:00) with the reports'
// stored choices forgotten.
class ReportsFixture : public ModelFixture
{
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        // Only this key is dropped here; a derived fixture whose tests store other keys has to
        // remove them itself.
        platform::UserDefaults::standard().removeObject(QStringLiteral("customType"));
    }

    void TearDown() override
    {
        platform::UserDefaults::standard().removeObject(QStringLiteral("customType"));
        ModelFixture::TearDown();
    }

    // With the time left out this is midnight, so wall(2024, 2, 14) is the start of 14 February in
    // the fixture's zone.
    static platform::Date wall(int year, int month, int day, int hour = 0, int minute = 0,
                               int second = 0)
    {
        return wallTime(zone, year, month, day, hour, minute, second);
    }

    Session *finished(Task *task, platform::Date begin, platform::Date end, float rate = 0.0f,
                      std::int16_t billableState = 0)
    {
        Session *session = makeSession(task, begin, end);
        // A rate of zero or less is not written, so the session keeps the one makeSession left;
        // the billable state is always written.
        if (rate > 0.0f)
            session->setHourlyRate(rate);
        session->setBillableState(billableState);
        return session;
    }
};

} // namespace tikora::test
