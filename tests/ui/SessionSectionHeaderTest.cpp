/*
 * Sets a date on a section and lets Qt parse the rich text it returns, so the checks on words,
 * size, colour and weight rest on what the markup shows and not on how it is written.
 */
#include "model/DateTestSupport.h"

#include "model/SessionSection.h"
#include "ui/Palette.h"

#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

using tikora::test::UserSetting;
using tikora::test::wallTime;

TEST(SessionSectionHeader, RendersWeekdaySemiboldAndDateLightInTheLabelColour)
{
    // Declared ahead of the section and kept to the end of the test, because the expected words
    // and their order belong to this zone and locale.
    UserSetting user("Europe/Berlin", "en_US.UTF-8");
    SessionSection section;
    section.setDate(wallTime("Europe/Berlin", 2024, 3, 4, 9));

    QTextDocument document;
    document.setHtml(section.dayString());
    EXPECT_EQ(document.toPlainText(), QStringLiteral("Monday, March 4"));

    struct Run
    {
        QString text;
        int weight;
    };
    std::vector<Run> runs;
    // Neighbouring text with equal character format comes as one fragment, so the number of runs
    // tells how often the format changes.
    for (auto it = document.begin().begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const QTextCharFormat format = fragment.charFormat();
        runs.push_back({fragment.text(), format.fontWeight()});
        EXPECT_EQ(format.font().pixelSize(), 20) << fragment.text().toStdString();
        EXPECT_EQ(format.foreground().color(), Palette::paletteLabel())
                << fragment.text().toStdString();
    }
    // The space between the parts takes the semibold base style (one run with the weekday).
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].text, QStringLiteral("Monday, "));
    EXPECT_EQ(runs[0].weight, QFont::DemiBold);
    EXPECT_EQ(runs[1].text, QStringLiteral("March 4"));
    EXPECT_EQ(runs[1].weight, QFont::Light);
}
