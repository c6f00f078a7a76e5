// The labels that show a name the user chose draw it on one line, whatever characters it holds.
#include "ui/ElidingLabel.h"
#include "ui/LumoInlineEditingLabel.h"

#include <QImage>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A name as the label draws it, at a width that holds it whole.
QImage drawnName(const std::function<QWidget *(const QString &)> &make, const QString &name)
{
    std::unique_ptr<QWidget> label(make(name));
    label->resize(400, 24);
    return label->grab().toImage();
}

} // namespace

// A name from an import or an issue tracker may hold U+009C, which Qt's text drawing takes as
// the separator of a text's shorter variants: the label showed only what came before it, with
// no "…" and no tooltip. It is drawn as a space, as a line break is.
TEST(NameLabels, ANameIsDrawnWholeWhateverControlCharactersItHolds)
{
    const struct
    {
        const char *label;
        std::function<QWidget *(const QString &)> make;
    } labels[] = {
            {"eliding label", [](const QString &name) { return new ElidingLabel(name); }},
            {"task row's name",
             [](const QString &name) {
                 auto *label = new LumoInlineEditingLabel;
                 label->setText(name);
                 return label;
             }},
    };
    const QString spaced = QStringLiteral("Design Review");
    for (const auto &l : labels) {
        SCOPED_TRACE(l.label);
        for (const QChar separator : {QChar(0x9c), QChar(u'\n')}) {
            SCOPED_TRACE(int(separator.unicode()));
            const QString name = QStringLiteral("Design") + separator + QStringLiteral("Review");
            EXPECT_EQ(drawnName(l.make, name), drawnName(l.make, spaced));
        }
    }
    ElidingLabel label(QStringLiteral("Design") + QChar(0x9c) + QStringLiteral("Review"));
    label.resize(400, 24);
    EXPECT_EQ(label.shownText(), spaced);
    EXPECT_FALSE(label.isElided());
}
