/*
 * Checks the path bar, which shows the folders above a task or folder, and the line drawn between
 * a session's start and end. The path is checked through its titles and, where it is too wide,
 * also through rendered pixels, since a letter cut in half would not show in the text. The
 * timeline is read back pixel by pixel as a row of marks.
 */
#include "RowFixture.h"

#include "timerwindow/StartEndTimelineView.h"
#include "ui/CustomPathBar.h"

#include "support/NameInk.h"

#include <QImage>
#include <QPen>

#include <gtest/gtest.h>

#include <vector>

using namespace tikora::test;
using namespace Qt::StringLiterals;

namespace {
// Adds nothing to RowFixture; it gives these tests their suite name and a store to make folders
// in.
class PathBar : public RowFixture
{
};
} // namespace

TEST_F(PathBar, ShowsTheFolderChainUpperCasedFromTheTop)
{
    Folder *acme = makeFolder("Acme");
    Folder *clients = makeFolder("Clients", acme);
    Folder *accents = makeFolder("Café straße", clients);
    Task *nested = makeTask("Design", clients);
    Task *deep = makeTask("Menu", accents);
    Task *top = makeTask("Mail");

    CustomPathBar bar;
    bar.showPath(nested);
    EXPECT_FALSE(bar.isHidden());
    // The topmost folder is the title item and the folders below it are the items; titles() gives
    // both in one list.
    EXPECT_EQ(bar.titleItem(), u"ACME"_s);
    EXPECT_EQ(bar.items(), QStringList{u"CLIENTS"_s});
    EXPECT_FALSE(bar.titles().contains(u"DESIGN"_s)) << "never the node's own name";

    bar.showPath(deep);
    // Upper-casing can lengthen a name: "ß" becomes "SS", so it cannot be done letter for letter.
    EXPECT_EQ(bar.titles(), (QStringList{u"ACME"_s, u"CLIENTS"_s, u"CAFÉ STRASSE"_s}));

    bar.showPath(clients);
    EXPECT_EQ(bar.titles(), QStringList{u"ACME"_s}) << "a folder shows the folders above it";

    bar.showPath(top);
    EXPECT_TRUE(bar.isHidden()) << "a top-level task has no path";
    EXPECT_TRUE(bar.titles().isEmpty()) << "and the old one is gone";

    bar.showPath(nested);
    // Showing null has to clear the path just shown, not leave it standing.
    bar.showPath(nullptr);
    EXPECT_TRUE(bar.isHidden());
    EXPECT_TRUE(bar.titles().isEmpty());
}

// A path wider than its bar keeps the folders nearest the task whole after a "…" for those above
// them, and a folder wider than the bar alone ends in "…" at the end of its own direction. The bar
// slid the path's start out of its left edge and cut a letter there in half.
TEST_F(PathBar, APathTooWideShowsWholeFoldersOrACutOneWithAnEllipsis)
{
    const struct
    {
        const char *what;
        std::vector<const char *> folders; // from the top
        QStringList shown;                 // empty: the own folder alone, cut
        // The side where the "…" is drawn: left when it replaces leading folders, right at the end
        // of a cut left-to-right name, and left again for Hebrew, which ends there.
        Qt::AlignmentFlag ellipsisSide;
    } paths[] = {
            {"a long folder above a short one",
             {"Acme", "Accounts won during the spring sales campaigns of the year", "Clients"},
             {u"…"_s, u"CLIENTS"_s},
             Qt::AlignLeft},
            {"one long folder",
             {"Customer onboarding programme for the accounts won during the spring sales"},
             {},
             Qt::AlignRight},
            {"one long Hebrew folder",
             {"תוכנית קליטת הלקוחות החדשים שנרכשו במהלך מבצעי המכירות של האביב"},
             {},
             Qt::AlignLeft},
    };
    // Draws the bar's child widgets alone over black, without the bar's own background, so that
    // any other colour is text. The image is made in device pixels, which keeps the comparison
    // valid on scaled screens.
    const auto picture = [](CustomPathBar &bar) {
        const double scale = bar.devicePixelRatioF();
        QImage image(bar.size() * scale, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        image.fill(Qt::black);
        bar.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    };
    CustomPathBar ellipsis;
    // A folder named "…" yields a picture of the ellipsis as the bar itself draws it, to look for
    // in the other pictures.
    ellipsis.showPath(makeTask("Plan", makeFolder("…")));
    ellipsis.resize(200, ellipsis.sizeHint().height());
    const QImage dots = picture(ellipsis);
    for (const auto &path : paths) {
        SCOPED_TRACE(path.what);
        Folder *parent = nullptr;
        // Each folder goes into the one before it, starting from null at the top level, so parent
        // ends as the innermost folder.
        for (const char *name : path.folders)
            parent = makeFolder(name, parent);
        CustomPathBar bar;
        bar.showPath(makeTask("Plan", parent));
        bar.resize(200, bar.sizeHint().height());
        ASSERT_TRUE(bar.isCut());
        if (path.shown.isEmpty())
            EXPECT_EQ(bar.shownTitles(), QStringList{bar.titles().last()});
        else
            EXPECT_EQ(bar.shownTitles(), path.shown);
        const double scale = bar.devicePixelRatioF();
        EXPECT_TRUE(endsInWholeEllipsis(picture(bar), dots, QRect(QPoint(0, 0), bar.size() * scale),
                                        Qt::black, path.ellipsisSide));

        // At its size hint the same path must come back whole. This also shows that the ellipsis
        // check does not match just any text.
        bar.resize(bar.sizeHint());
        EXPECT_FALSE(bar.isCut());
        EXPECT_EQ(bar.shownTitles(), bar.titles()) << "whole where it fits";
        EXPECT_FALSE(endsInWholeEllipsis(picture(bar), dots,
                                         QRect(QPoint(0, 0), bar.size() * scale), Qt::black,
                                         path.ellipsisSide))
                << "drawn whole where it fits";
    }
}

// Covers the pen and the pixels it leaves: a fainter solid line once the session no longer runs,
// with nothing drawn off the middle row.
TEST(StartEndTimelineView, DashedWhileRunningSolidOtherwiseAlongTheMiddle)
{
    StartEndTimelineView view;
    EXPECT_TRUE(view.isRunning) << "new views draw the running look";
    EXPECT_EQ(view.linePen().style(), Qt::CustomDashLine);
    // Dash lengths are counted in pen widths: one on, two off. With the line one pixel wide the
    // pattern repeats every 3 pixels, which gives 10 marks across the 30 below.
    EXPECT_EQ(view.linePen().dashPattern(), (QList<qreal>{1.0, 2.0}));
    EXPECT_NEAR(view.linePen().color().alphaF(), 0.18, 0.005);

    view.resize(30, 9);
    // Keeps the widget's background out of the image, so that any pixel with alpha comes from the
    // line.
    view.setAttribute(Qt::WA_TranslucentBackground);
    const auto row = [&] {
        QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        view.render(&image);
        QString marks;
        // Any alpha above zero counts as a mark, as the line is faint: 0.07 is about 18 of 255. In
        // a view 9 pixels high the middle row is 4.
        for (int x = 0; x < image.width(); ++x)
            marks += qAlpha(image.pixel(x, 4)) ? u'-' : u' ';
        for (int y : {0, 3, 5, 8})
            for (int x = 0; x < image.width(); ++x)
                EXPECT_EQ(qAlpha(image.pixel(x, y)), 0) << "only the middle row: " << y;
        return marks;
    };
    EXPECT_EQ(row(), u"-  -  -  -  -  -  -  -  -  -  "_s);

    view.isRunning = false;
    EXPECT_EQ(view.linePen().style(), Qt::SolidLine);
    EXPECT_NEAR(view.linePen().color().alphaF(), 0.07, 0.005);
    EXPECT_EQ(row(), QString(30, u'-')) << "solid across the whole width";
}
