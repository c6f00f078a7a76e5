/*
 * Checks the preset looks of a family of dark buttons and of a coloured checkbox, partly through
 * their properties and partly by painting them over a fixed grey and reading pixels. Expected
 * colours are worked out by blending the preset's translucent colour over that same grey. The
 * helper shown() takes most buttons through the same set-up, ending with awakeFromNib() and
 * show(), since presets take effect in set-up and layout and not in the constructor alone.
 */
#include "MouseSupport.h"
#include "RenderSupport.h"

#include "ui/BorderedTimeLabelButton.h"
#include "ui/LumoBadgeDarkButton.h"
#include "ui/LumoCircledDarkButton.h"
#include "ui/LumoColoredCheckbox.h"
#include "ui/LumoDarkButton.h"
#include "ui/LumoDarkButtonInPopover.h"
#include "ui/LumoMiniDarkButton.h"
#include "ui/LumoTransparentButton.h"
#include "ui/Palette.h"

#include <QFontMetricsF>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace tikora::test;
using State = LumoFlatButton::StateValue;

namespace {

// Opaque and known, so that the visible result of a translucent colour can be computed with over()
// and compared with the painted pixel.
const QColor backdrop(0x32, 0x32, 0x32);

// A square silhouette: opaque everywhere, so its core shows the tint exactly.
QImage solidImage(int size = 12)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

// Made as its window would make it: frame, title and image, then awakeFromNib(); then shown, so
// that the layout pass applies the colours.
template<typename Button>
std::unique_ptr<Button> shown(QSize size, const QString &title = QStringLiteral("MMMM"))
{
    auto b = std::make_unique<Button>();
    // The size has to come before awakeFromNib(): the circled button takes its radius from the
    // height at that moment, 28 / 2 = 14, and keeps it through later resizes.
    b->resize(size);
    b->setTitle(title);
    b->setImage(solidImage());
    b->setImagePosition(LumoFlatButton::ImagePosition::imageLeft);
    // Only a starting value, which a preset may replace: the popover button ends up with 7.
    b->setInnerSpacing(4);
    b->awakeFromNib();
    b->show();
    return b;
}

QColor withAlpha(const QColor &color, double alpha)
{
    return Palette::withAlpha(color, alpha);
}

} // namespace

TEST(LumoDarkButton, StatesShowThePresetColours)
{
    const QColor label = Palette::paletteLabel();
    const QColor secondary = Palette::paletteSecondaryLabel();
    const QColor white = Palette::paletteSelectedText();
    const QColor accent = Palette::paletteAccent();
    struct Case
    {
        const char *name;
        bool selected, pressed;
        QColor background, title, image;
    };
    const Case cases[] = {
            {"normal", false, false, withAlpha(label, 0.11), secondary, withAlpha(secondary, 0.6)},
            {"pressed", false, true, withAlpha(label, 0.24), white, label},
            {"selected", true, false, accent, white, white},
            // On and pressed keeps the accent background and shows the selected text colour.
            {"selected and pressed", true, true, accent, white, white},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new button for each case, because a pressed one is never released here and would carry
        // its state into the next.
        auto b = shown<LumoDarkButton>({120, 30});
        EXPECT_EQ(b->cornerRadius(), 4.0);
        b->setState(c.selected ? State::on : State::off);
        if (c.pressed)
            press(*b, {60, 15});
        const QImage image = render(*b, backdrop);
        // The background is translucent in the first two cases, so the image and title are blended
        // over this result and not over the bare backdrop.
        const QColor background = over(c.background, backdrop);
        // Close to the left edge but at half height, clear of the rounded corners, the image and
        // the title.
        EXPECT_TRUE(sameColor(image.pixelColor(4, 15), background)) << "background";
        EXPECT_TRUE(sameColor(image.pixelColor(b->imageFrame().center().toPoint()),
                              over(c.image, background)))
                << "image";
        // The edges of letters are blended with what lies behind them, so the full title colour is
        // looked for anywhere in the title's frame and not at one fixed point.
        EXPECT_TRUE(containsColor(image, b->titleFrame().toRect(), over(c.title, background)))
                << "title";
    }
}

TEST(LumoDarkButton, ColoursSetFromCodeLastUntilTheNextLayout)
{
    auto b = shown<LumoDarkButton>({120, 30});
    b->setTitleColor(QColor(Qt::red));
    EXPECT_EQ(b->titleColor(), QColor(Qt::red));
    // One pixel wider is enough, while an unchanged size would send no resize event. The next line
    // also covers layout work that was posted and not done at once.
    b->resize(121, 30); // a layout pass
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(b->titleColor(), Palette::paletteSecondaryLabel());
}

TEST(DarkButtonPresets, GeometryAndColoursOfEachPreset)
{
    auto mini = shown<LumoMiniDarkButton>({60, 18});
    EXPECT_EQ(mini->cornerRadius(), 3.0);
    EXPECT_EQ(mini->font().pixelSize(), 11);
    EXPECT_EQ(mini->font().weight(), QFont::Medium);
    EXPECT_EQ(mini->padding(), (LumoFlatButton::EdgeInsets{0, 3, 1, 3}));
    EXPECT_EQ(mini->titleColor(), Palette::paletteLabel());
    EXPECT_EQ(mini->backgroundSelectedColor(), Palette::paletteAccent()); // from the base

    // The radius comes from the height at set-up, and stays.
    auto circled = shown<LumoCircledDarkButton>({28, 28}, QString());
    EXPECT_EQ(circled->cornerRadius(), 14.0);
    circled->resize(40, 40);
    EXPECT_EQ(circled->cornerRadius(), 14.0);

    auto time = shown<BorderedTimeLabelButton>({60, 20});
    EXPECT_EQ(time->cornerRadius(), 2.0);
    EXPECT_EQ(time->padding(), (LumoFlatButton::EdgeInsets{0, 0, 2, 2}));
    EXPECT_EQ(time->backgroundColor(), QColor(Qt::transparent));
    EXPECT_EQ(time->titleHoverColor(), Palette::paletteLabel());
    EXPECT_EQ(time->backgroundHoverColor(), withAlpha(Palette::paletteLabel(), 0.11));

    auto transparent = shown<LumoTransparentButton>({80, 24});
    EXPECT_EQ(transparent->cornerRadius(), 4.0);
    EXPECT_EQ(transparent->imageColor(), withAlpha(Palette::paletteSecondaryLabel(), 0.85));
    EXPECT_EQ(transparent->imagePressedColor(),
              withAlpha(Palette::paletteLabel(), Palette::labelColor().alphaF()));
    EXPECT_EQ(transparent->backgroundSelectedPressedColor(),
              withAlpha(Palette::paletteLabel(), 0.595));
    // With the flag off, the image colour comes from labelColor() in place of the palette's
    // secondary label colour, at the same alpha of 0.85. The test resizes the button before
    // looking, since colours are applied by the layout pass.
    transparent->setPreMojaveDarkMode(false);
    transparent->resize(81, 24);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(transparent->imageColor(), withAlpha(Palette::labelColor(), 0.85));

    // 7 between image and title, and 7 wider than a plain dark button with that spacing.
    auto popover = shown<LumoDarkButtonInPopover>({80, 22});
    auto plain = shown<LumoDarkButton>({80, 22});
    // Gives the plain button the popover's own spacing, so that the 7 left between the two size
    // hints is extra width and not spacing.
    plain->setInnerSpacing(7);
    EXPECT_EQ(popover->sizeHint(), plain->sizeHint() + QSize(7, 0));
    EXPECT_EQ(popover->innerSpacing(), 7.0);
}

TEST(BorderedTimeLabelButton, WidensToTheTitleButNeverShrinks)
{
    auto b = shown<BorderedTimeLabelButton>({60, 20}, QStringLiteral("10:00 – 11:45 (Mon)"));
    const double title = QFontMetricsF(b->font()).horizontalAdvance(b->title());
    // Makes sure the title really needs more than the starting width of 60; with a narrower font
    // the widening would not be tested at all.
    ASSERT_GT(title + 8.0, 60.0);
    b->widenToFitTitle();
    // Rounded up so that no fraction of the title is cut: a title 112.3 wide would need 120.3 and
    // get 121.
    EXPECT_EQ(b->width(), static_cast<int>(std::ceil(title + 8.0)));
    EXPECT_EQ(b->height(), 20);

    b->resize(400, 20);
    b->widenToFitTitle();
    EXPECT_EQ(b->width(), 400);
}

TEST(LumoBadgeDarkButton, SelectedInLabelColourAndBadgeOverTheCorner)
{
    // The button sits inside a window because its badge reaches past its own edges, and only a
    // picture of the parent can show that part.
    QWidget window;
    window.resize(100, 60);
    auto *b = new LumoBadgeDarkButton(&window);
    b->setGeometry(20, 20, 40, 24);
    b->setTitle(QStringLiteral("M"));
    b->awakeFromNib();
    window.show();
    QCoreApplication::sendPostedEvents();

    // On: the label colour at 0.7, not the accent colour.
    b->setState(State::on);
    EXPECT_EQ(b->backgroundSelectedColor(), withAlpha(Palette::paletteLabel(), 0.7));
    QImage image = render(*b, backdrop);
    EXPECT_TRUE(sameColor(image.pixelColor(3, 12),
                          over(withAlpha(Palette::paletteLabel(), 0.7), backdrop)));
    EXPECT_EQ(b->flashColor(), withAlpha(Palette::paletteLabel(), 0.8));

    // The badge starts hidden, 12 across over the upper right corner.
    ASSERT_TRUE(b->hasBadgeLayer());
    EXPECT_TRUE(b->badgeLayer().hidden);
    // The badge begins 8 left of the right edge, 40 - 8 = 32, and 4 above the top, so it sticks
    // out by 4 on both sides. At a width of 60 the same rule gives 52. The button must not clip to
    // its bounds, or that part would be lost.
    EXPECT_EQ(b->badgeLayer().frame, QRectF(32, -4, 12, 12));
    EXPECT_EQ(b->badgeLayer().cornerRadius, 6.0);
    EXPECT_FALSE(b->masksToBounds());

    // Shown, the badge's dot reaches beyond the button: its part above the button shows in the
    // window (the dot's centre is at (38, 2) in the button, (58, 22) in the window).
    b->badgeLayer().hidden = false;
    b->update();
    image = render(window, backdrop);
    // The button stands at (20, 20), so window row 19 is one row above it. The next sample, (60,
    // 22), is the first column past its right edge.
    EXPECT_TRUE(sameColor(image.pixelColor(58, 19), Palette::paletteOrangeFF7601(), 12));
    EXPECT_TRUE(sameColor(image.pixelColor(60, 22), Palette::paletteOrangeFF7601(), 12));
    b->badgeLayer().hidden = true;
    b->update();
    image = render(window, backdrop);
    EXPECT_TRUE(sameColor(image.pixelColor(58, 19), backdrop));

    // The badge keeps to the corner when the button is resized.
    b->resize(60, 24);
    EXPECT_EQ(b->badgeLayer().frame, QRectF(52, -4, 12, 12));
}

TEST(LumoColoredCheckbox, DrawsTheBoxAndTheTintedMarkOfItsState)
{
    const QColor fill(0x1e, 0x8d, 0xe8);
    const QColor grey(0xa5, 0xa5, 0xa5);
    const QColor dark = Palette::paletteDark272727();
    struct Case
    {
        const char *name;
        Qt::CheckState state;
        bool outlined;
        QColor centre; // the middle of the box: the mark or what lies under it
        QColor edge;   // one pixel in from the left edge
    };
    // Filled boxes show a dark mark on the box colour, or the colour alone when off. Outlined ones
    // leave the middle open when off and use grey for both edge and mark, although the same box
    // colour is set in each case.
    const Case cases[] = {
            {"off", Qt::Unchecked, false, fill, fill},
            {"mixed", Qt::PartiallyChecked, false, dark, fill},
            {"off, outlined", Qt::Unchecked, true, backdrop, over(grey, backdrop)},
            {"mixed, outlined", Qt::PartiallyChecked, true, grey, grey},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LumoColoredCheckbox box;
        box.resize(14, 14);
        box.setColor(fill);
        box.setOutlined(c.outlined);
        box.awakeFromNib();
        box.setCheckState(c.state);
        const QImage image = render(box, backdrop);
        EXPECT_TRUE(sameColor(image.pixelColor(7, 7), c.centre, 8));
        // The outermost column may be blended with the backdrop, so it is given a tolerance of 40,
        // where the flat middle needs only 8.
        EXPECT_TRUE(sameColor(image.pixelColor(0, 7), c.edge, 40));
    }

    // Without its marks (before awakeFromNib) it draws nothing.
    LumoColoredCheckbox bare;
    bare.resize(14, 14);
    bare.setColor(fill);
    EXPECT_TRUE(sameColor(render(bare, backdrop).pixelColor(7, 7), backdrop));
}

TEST(LumoColoredCheckbox, PressedIsDarkerAndAClickTurnsMixedOn)
{
    LumoColoredCheckbox box;
    box.resize(14, 14);
    box.setColor(QColor(0x1e, 0x8d, 0xe8));
    box.awakeFromNib();
    box.setCheckState(Qt::PartiallyChecked);
    box.show();
    int actions = 0;
    QObject target;
    box.setTargetAction(&target, [&](QObject *) { ++actions; });

    press(box, {7, 7});
    // Taken near the corner, clear of the mark in the middle, so that it is the fill whose
    // lightness is compared.
    const QColor darker = render(box, backdrop).pixelColor(2, 2);
    EXPECT_LT(darker.lightness(), QColor(0x1e, 0x8d, 0xe8).lightness() - 30);
    release(box, {7, 7});
    // Clicking leads from mixed to on, and the next click to off; it does not return to mixed,
    // which this test sets only from code.
    EXPECT_EQ(box.checkState(), Qt::Checked);
    EXPECT_TRUE(box.isChecked());
    click(box, {7, 7});
    EXPECT_EQ(box.checkState(), Qt::Unchecked);
    // One action for the press and release above and one for click(); the setCheckState() call
    // came before the target was set.
    EXPECT_EQ(actions, 2);
}
