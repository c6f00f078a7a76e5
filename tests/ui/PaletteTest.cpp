/*
 * Checks the small helpers the interface draws and searches with: fixed colours, hex parsing, HSL
 * variants, image tinting, path conversion, the shake motion, tree lookup and the timer font. The
 * colour and shake tests run tables of cases against one expectation and name the failing row, so
 * a new value needs only a new row. Expected numbers are written out or worked out from the input
 * colour, with slack only where rounding comes in. The shake test also drives a real widget by a
 * hand-moved clock, so nothing waits for real time. Tests share no state apart from the `rgba`
 * helper.
 */
#include "ui/Palette.h"
#include "platform/Clock.h"
#include "ui/BezierPath.h"
#include "ui/ColorManipulation.h"
#include "ui/Fonts.h"
#include "ui/ImageTint.h"
#include "ui/ShakeAnimation.h"
#include "ui/TreeNodeLookup.h"

#include <QFontMetricsF>
#include <QStandardItemModel>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

// All four channels are 0 to 255, so an opacity given as a fraction has to be scaled first: 0.07 ×
// 255 = 17.85, written as 18, and 0.55 × 255 = 140.25, written as 140.
QColor rgba(int r, int g, int b, int a = 255)
{
    return QColor(r, g, b, a);
}

} // namespace

TEST(Palette, FixedDarkValues)
{
    struct Case
    {
        const char *name;
        QColor actual;
        QColor expected;
    };
    const Case cases[] = {
            {"accent", Palette::paletteAccent(), rgba(0x11, 0x6c, 0xd6)},
            {"label", Palette::paletteLabel(), rgba(0xf3, 0xf3, 0xf3)},
            {"secondary label", Palette::paletteSecondaryLabel(), rgba(255, 255, 255, 154)},
            {"tertiary label", Palette::paletteTertiaryLabel(), rgba(255, 255, 255, 54)},
            // The label colour at 0.07, not the 0.14 of the system separator.
            {"separator", Palette::paletteSeparator(), rgba(0xf3, 0xf3, 0xf3, 18)},
            // The system's secondary label (white at 0.55), not the palette's own (0x9a).
            {"disabled label", Palette::paletteDisabledLabel(), rgba(255, 255, 255, 140)},
            {"selected text", Palette::paletteSelectedText(), rgba(255, 255, 255)},
            {"text background", Palette::paletteTextBackground(), rgba(0, 0, 0, 204)},
            {"dark 222222", Palette::paletteDark222222(), rgba(0x22, 0x22, 0x22)},
            {"dark 272727", Palette::paletteDark272727(), rgba(0x27, 0x27, 0x27)},
            {"dark 333333", Palette::paletteDark333333(), rgba(0x33, 0x33, 0x33)},
            {"blue 116CD6", Palette::paletteBlue116CD6(), rgba(0x11, 0x6c, 0xd6)},
            {"grey A5A5A5", Palette::paletteGrayA5A5A5(), rgba(0xa5, 0xa5, 0xa5)},
            {"orange FF7601", Palette::paletteOrangeFF7601(), rgba(0xff, 0x76, 0x01)},
            {"green 37B403", Palette::paletteGreen37B403(), rgba(0x37, 0xb4, 0x03)},
            {"dark 1D1D1D", Palette::paletteDark1D1D1D(), rgba(0x1d, 0x1d, 0x1d)},
    };
    // Compares the #AARRGGBB text rather than the QColor objects. QColor's own equality also looks
    // at the colour model and at 16-bit channels, so two colours that agree in 8 bits could still
    // count as different.
    for (const Case &c : cases)
        EXPECT_EQ(c.actual.name(QColor::HexArgb), c.expected.name(QColor::HexArgb)) << c.name;
}

TEST(ColorManipulation, HexStrings)
{
    struct Case
    {
        const char *hex;
        QColor expected;
    };
    // The number of characters picks the layout, not the number of digits that could be read.
    // "ff7601zz" has eight characters, so the value read, 0xff7601, is split as red 00, green ff,
    // blue 76, alpha 01. "12" is short, so its 0x12 lands in blue and the colour stays opaque.
    const Case cases[] = {
            {"#116cd6", rgba(0x11, 0x6c, 0xd6)},
            {"116CD6", rgba(0x11, 0x6c, 0xd6)},
            {"  #a5a5a5\n", rgba(0xa5, 0xa5, 0xa5)},
            // Eight characters or more: the last two digits are the alpha.
            {"#ffffff9a", rgba(255, 255, 255, 0x9a)},
            {"ffffff36", rgba(255, 255, 255, 0x36)},
            // Digits are read as far as they go.
            {"#ff7601zz", rgba(0, 0xff, 0x76, 0x01)},
            {"#12", rgba(0, 0, 0x12)},
            // Nothing to read: opaque black.
            {"", rgba(0, 0, 0)},
            {"#", rgba(0, 0, 0)},
            {"zz1234", rgba(0, 0, 0)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ColorManipulation::fromHex(QString::fromLatin1(c.hex)), c.expected)
                << '"' << c.hex << '"';
}

TEST(ColorManipulation, VariantsMoveOneHslComponentAndClamp)
{
    // #1E8DE8: hue 207°, saturation 0.81, lightness 0.51.
    const QColor blue = QColor(0x1e, 0x8d, 0xe8, 128);
    const QColor base = blue.toHsl();
    struct Case
    {
        const char *name;
        QColor actual;
        double saturation, lightness;
    };
    // Amounts are added to the component, not multiplied into it: 0.51 + 0.1 gives 0.61. The
    // "past" rows overshoot on purpose, as 0.51 + 0.9 = 1.41 must stop at 1 and 0.81 + 0.5 = 1.31
    // likewise.
    const Case cases[] = {
            {"lighter 0.1", ColorManipulation::lighter(blue, 0.1), base.hslSaturationF(),
             base.lightnessF() + 0.1},
            {"darker 0.2", ColorManipulation::darker(blue, 0.2), base.hslSaturationF(),
             base.lightnessF() - 0.2},
            {"lighter past white", ColorManipulation::lighter(blue, 0.9), base.hslSaturationF(),
             1.0},
            {"darker past black", ColorManipulation::darker(blue, 0.9), base.hslSaturationF(), 0.0},
            {"saturated 0.1", ColorManipulation::saturated(blue, 0.1), base.hslSaturationF() + 0.1,
             base.lightnessF()},
            {"saturated past 1", ColorManipulation::saturated(blue, 0.5), 1.0, base.lightnessF()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QColor hsl = c.actual.toHsl();
        EXPECT_NEAR(hsl.lightnessF(), c.lightness, 0.01);
        // At lightness 0 or 1 the colour is plain black or white, which has no hue and no
        // saturation left to compare, so only lightness and alpha are checked there.
        if (c.lightness > 0.0 && c.lightness < 1.0) {
            EXPECT_NEAR(hsl.hslSaturationF(), c.saturation, 0.01);
            EXPECT_NEAR(hsl.hslHueF(), base.hslHueF(), 0.01);
        }
        EXPECT_EQ(c.actual.alpha(), 128);
    }
}

TEST(Palette, MenuBarAdjustments)
{
    const QColor task(0x1e, 0x8d, 0xe8);
    const double lightness = task.toHsl().lightnessF();
    // The flag turns the direction round: true darkens by 0.1, false lightens by 0.1.
    EXPECT_NEAR(Palette::adjustedForDarkMode(task, true).toHsl().lightnessF(), lightness - 0.1,
                0.01);
    EXPECT_NEAR(Palette::adjustedForDarkMode(task, false).toHsl().lightnessF(), lightness + 0.1,
                0.01);
    // A colour that cannot be read as RGB gives white.
    EXPECT_EQ(Palette::adjustedForDarkMode(QColor(), true), QColor(Qt::white));

    // The accent colour, darker or lighter by 0.2, then more saturated by 0.3.
    const QColor accent = Palette::paletteAccent().toHsl();
    for (const bool dark : {true, false}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        const QColor highlight = Palette::statusItemHighlightColor(dark).toHsl();
        EXPECT_NEAR(highlight.lightnessF(), accent.lightnessF() + (dark ? -0.2 : 0.2), 0.01);
        EXPECT_NEAR(highlight.hslSaturationF(), std::min(1.0f, accent.hslSaturationF() + 0.3f),
                    0.01);
        EXPECT_NEAR(highlight.hslHueF(), accent.hslHueF(), 0.01);
    }
}

TEST(ImageTint, ColoursPaintedPixelsAndKeepsEachPixelsAlpha)
{
    QImage image(3, 1, QImage::Format_ARGB32);
    image.setPixelColor(0, 0, QColor(0, 0, 0, 0));         // transparent
    image.setPixelColor(1, 0, QColor(40, 200, 90, 255));   // opaque
    image.setPixelColor(2, 0, QColor(255, 255, 255, 128)); // half transparent
    // A deep copy, so the comparison further down has pixels of its own to hold against the image
    // passed in.
    const QImage original = image.copy();
    const QColor orange(0xff, 0x7b, 0x00);

    const QImage tinted = ImageTint::tinted(image, orange);
    EXPECT_EQ(tinted.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(tinted.pixelColor(1, 0), orange);
    const QColor half = tinted.pixelColor(2, 0);
    // The slack covers 8-bit rounding when a channel is scaled by its alpha and back: 0x7b is 123,
    // 123 × 128 / 255 rounds to 62, and 62 × 255 / 128 is about 123.5.
    EXPECT_NEAR(half.alpha(), 128, 1);
    EXPECT_NEAR(half.red(), 0xff, 2);
    EXPECT_NEAR(half.green(), 0x7b, 2);
    EXPECT_NEAR(half.blue(), 0, 2);
    EXPECT_EQ(image, original); // the image given is unchanged

    // A translucent colour lies over the pixel rather than replacing it.
    const QImage glazed = ImageTint::tinted(image, QColor(255, 0, 0, 128));
    // Alpha 128 is about a half, so the result is close to the mean of tint and pixel: red (255 +
    // 40) / 2 = 147, green (0 + 200) / 2 = 100. The pixel was opaque and has to stay so.
    const QColor mixed = glazed.pixelColor(1, 0);
    EXPECT_NEAR(mixed.red(), (255 + 40) / 2, 2);
    EXPECT_NEAR(mixed.green(), 200 / 2, 2);
    EXPECT_EQ(mixed.alpha(), 255);
}

TEST(BezierPath, ConvertsElementByElementWithCurvePointsInOrder)
{
    BezierPath rectangle;
    rectangle.moveTo({0, 0});
    rectangle.lineTo({10, 0});
    rectangle.lineTo({10, 5});
    rectangle.lineTo({0, 5});
    rectangle.closePath();
    const QPainterPath rect = rectangle.cgPath();
    // One move, three lines, and the close's line back to the start.
    ASSERT_EQ(rect.elementCount(), 5);
    EXPECT_TRUE(rect.elementAt(0).isMoveTo());
    for (int i = 1; i < 5; ++i)
        EXPECT_TRUE(rect.elementAt(i).isLineTo());
    EXPECT_EQ(QPointF(rect.elementAt(4)), QPointF(0, 0));
    EXPECT_EQ(rectangle.bounds(), QRectF(0, 0, 10, 5));

    // A curve is written end point first; the painter path takes control points first.
    BezierPath curve;
    curve.moveTo({0, 0});
    // Both control points lie at y = 8 and both ends at 0, so the height along the curve is 24t(1
    // − t), which peaks at t = 0.5 with 6.
    curve.curveTo({10, 0}, {2, 8}, {8, 8});
    const QPainterPath converted = curve.cgPath();
    // One curve takes up three elements in a QPainterPath: the two control points, then the end
    // point. With the move that makes four.
    ASSERT_EQ(converted.elementCount(), 4);
    EXPECT_EQ(converted.elementAt(1).type, QPainterPath::CurveToElement);
    EXPECT_EQ(QPointF(converted.elementAt(1)), QPointF(2, 8));
    EXPECT_EQ(QPointF(converted.elementAt(2)), QPointF(8, 8));
    EXPECT_EQ(QPointF(converted.elementAt(3)), QPointF(10, 0));
    // The bounds are the curve's, not its control points': it rises to 6 of the 8.
    EXPECT_NEAR(curve.bounds().height(), 6.0, 1e-6);

    // QPainterPath itself starts out with the odd-even rule, so the conversion has to set the
    // winding rule explicitly. `converted` is a separate value, which is why cgPath() is called
    // again after the rule changes.
    EXPECT_EQ(converted.fillRule(), Qt::WindingFill);
    curve.setWindingRule(BezierPath::WindingRule::evenOdd);
    EXPECT_EQ(curve.cgPath().fillRule(), Qt::OddEvenFill);
    EXPECT_TRUE(BezierPath().cgPath().isEmpty());
}

TEST(ShakeAnimation, SwingsHalfSwingByHalfSwingAndStandsStillAfter)
{
    // Count 2 over 0.3 s: four half swings of 0.075 s between -6 and +6.
    const double half = 0.075;
    struct Case
    {
        double elapsed;
        double offset;
    };
    // Each half swing is linear and starts where the last one ended, so both sides of the first
    // joint read 6. The fourth heads for -6 but the offset is 0 from 0.3 s on; otherwise the field
    // would be left out of place.
    const Case cases[] = {
            {0.0, -6.0},      {half / 2, 0.0}, {half - 1e-9, 6.0}, {half, 6.0}, {half * 1.5, 0.0},
            {2 * half, -6.0}, {3 * half, 6.0}, {3.5 * half, 0.0},  {0.3, 0.0},  {1.0, 0.0}};
    for (const Case &c : cases)
        EXPECT_NEAR(ShakeAnimation::offsetAt(c.elapsed, 2, 6.0, 0.3), c.offset, 1e-6) << c.elapsed;

    // shake() is not handed this clock, yet advance() is what moves the field, so the clock has to
    // exist before the animation starts.
    platform::ManualClock clock;
    QWidget parent;
    // The parent makes the field's position relative to another widget; without one it would be a
    // window of its own.
    QWidget field(&parent);
    field.setGeometry(50, 20, 200, 24); // vigour 0.03 of 200: 6 either side
    ShakeAnimation shake;
    shake.shake(&field, 2, 0.03, 0.3);
    EXPECT_EQ(field.x(), 44);
    clock.advance(half);
    // Widget positions are whole pixels, so the moving field may be off by one. The final
    // position, after 0.15 + 0.2 = 0.35 s, is compared exactly because the shake must put the
    // field back where it began.
    EXPECT_NEAR(field.x(), 56, 1);
    clock.advance(half);
    EXPECT_NEAR(field.x(), 44, 1);
    clock.advance(0.2);
    EXPECT_FALSE(shake.isRunning());
    EXPECT_EQ(field.pos(), QPoint(50, 20));
}

TEST(TreeNodeLookup, FindsNestedNodesDepthFirst)
{
    QStandardItemModel model;
    // The name is stored under Qt::UserRole as well as being the text, since the lookups below
    // match on that role. Items have no owner until they are appended; from then on the parent
    // item, and in the end the model, deletes them.
    const auto node = [](const char *name) {
        auto *item = new QStandardItem(QString::fromLatin1(name));
        item->setData(QString::fromLatin1(name), Qt::UserRole);
        return item;
    };
    // Work / Clients / Acme / Design, beside Home / Garden.
    QStandardItem *work = node("Work");
    QStandardItem *clients = node("Clients");
    QStandardItem *acme = node("Acme");
    acme->appendRow(node("Invoices"));
    acme->appendRow(node("Design"));
    clients->appendRow(acme);
    work->appendRow(node("Admin"));
    work->appendRow(clients);
    QStandardItem *home = node("Home");
    home->appendRow(node("Garden"));
    // An item's index() is valid only once the item belongs to a model, so both trees have to be
    // attached before `clients` and `home` can serve as starting points.
    model.appendRow(work);
    model.appendRow(home);

    const QVariant design(QStringLiteral("Design"));
    // Row numbers from the top: Work is 0, Clients 1 after Admin, Acme 0, Design 1 after Invoices.
    EXPECT_EQ(TreeNodeLookup::indexPath(model, design, Qt::UserRole),
              (std::vector<int>{0, 1, 0, 1}));
    EXPECT_EQ(TreeNodeLookup::treeNode(model, design, Qt::UserRole).data(Qt::UserRole), design);
    EXPECT_EQ(TreeNodeLookup::indexPath(model, QStringLiteral("Garden"), Qt::UserRole),
              (std::vector<int>{1, 0}));
    EXPECT_EQ(TreeNodeLookup::indexPath(model, QStringLiteral("Work"), Qt::UserRole),
              (std::vector<int>{0}));
    EXPECT_FALSE(TreeNodeLookup::indexPath(model, QStringLiteral("Holidays"), Qt::UserRole));
    EXPECT_FALSE(
            TreeNodeLookup::treeNode(model, QStringLiteral("Holidays"), Qt::UserRole).isValid());
    // Searching a subtree gives the path from the model's top all the same.
    EXPECT_EQ(TreeNodeLookup::indexPath(model, design, Qt::UserRole, clients->index()),
              (std::vector<int>{0, 1, 0, 1}));
    // Design is in the model but not below Home, so the search must not leave the subtree it was
    // given.
    EXPECT_FALSE(TreeNodeLookup::indexPath(model, design, Qt::UserRole, home->index()));
}

TEST(Fonts, TimerFontKeepsARunningDurationInPlace)
{
    for (const double size : {11.0, 13.0, 14.0, 22.0, 28.0, 40.0}) {
        for (const QFont::Weight weight :
             {QFont::Light, QFont::Normal, QFont::Medium, QFont::Bold}) {
            SCOPED_TRACE(::testing::Message() << size << " px, weight " << weight);
            const QFont font = Fonts::timerFont(size, weight);
            EXPECT_TRUE(Fonts::hasTabularDigits(font)) << qPrintable(font.family());
            // Every character of a duration stands where it stood a second earlier, whatever
            // digits changed: the advance of each prefix is the same.
            const QFontMetricsF metrics(font);
            // The digit 1 is narrow in many proportional fonts, so "1:11:11" would come out
            // shorter than the others if the digits were not of equal width.
            const QStringList seconds{QStringLiteral("0:00:00"), QStringLiteral("0:00:01"),
                                      QStringLiteral("1:11:11"), QStringLiteral("7:48:59"),
                                      QStringLiteral("9:59:59")};
            // Comparing prefixes pins each character's position, not just the total width, where
            // two differences could cancel out. Length 4, for instance, sets "0:00" against
            // "1:11", "7:48" and "9:59".
            for (int length = 1; length <= 7; ++length) {
                const double expected = metrics.horizontalAdvance(seconds[0].left(length));
                for (const QString &text : seconds)
                    EXPECT_DOUBLE_EQ(metrics.horizontalAdvance(text.left(length)), expected)
                            << qPrintable(text.left(length));
            }
        }
    }
}
