/*
 * Shows a section's day header by itself, in a label sized to the text.
 */
#include "Gallery.h"

#include "model/SessionSection.h"
#include "platform/Date.h"

#include <QLabel>

namespace {

const GalleryRegistration sessionSectionRegistration{
        {QStringLiteral("model"), QStringLiteral("SessionSection"), QStringLiteral("day header"),
         QStringLiteral(
                 "\"Monday, March 4\": weekday and comma semibold, date light, both 20 px in "
                 "the label colour"),
         [] {
             SessionSection section;
             section.setDate(platform::Date(1709550000.0)); // Monday 4 March 2024, 12:00 in Berlin
             auto label = std::make_unique<QLabel>(section.dayString());
             // Set before the size is taken, so that sizeHint() measures the formatted text and
             // not its markup.
             label->setTextFormat(Qt::RichText);
             label->resize(label->sizeHint());
             return GalleryItem{std::move(label), {}, {}};
         }},
};

} // namespace
