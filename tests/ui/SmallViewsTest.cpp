/*
 * Paints small views, or calls them directly, and checks the pixels, geometry, texts and delegate
 * calls that result. Pixel checks go through an image filled with opaque black first, so a black
 * pixel means that the view painted nothing there. Items that take their translation in
 * awakeFromNib() are compared before and after that call, or with a plain widget holding the same
 * text.
 */
#include "MouseSupport.h"
#include "RenderSupport.h"

#include "ui/BackgroundColoredView.h"
#include "ui/CheckboxTableCellView.h"
#include "ui/ColoredSelectionRowView.h"
#include "ui/NSLocalizedMenuItem.h"
#include "ui/Palette.h"
#include "ui/PopupButtonHeaderCell.h"
#include "ui/StepCircleView.h"
#include "ui/SubheaderLabel.h"
#include "ui/WindowBackgroundView.h"

#include <QApplication>
#include <QCheckBox>
#include <QPainter>
#include <QStandardItemModel>
#include <QTableView>
#include <QTextBlock>
#include <QTextDocument>
#include <QTranslator>

#include <gtest/gtest.h>

#include <memory>

using namespace tikora::test;

TEST(BackgroundColoredView, ChangesShowAtOnce)
{
    BackgroundColoredView view;
    view.resize(40, 40);
    EXPECT_TRUE(sameColor(render(view).pixelColor(0, 0), Qt::white)) << "white by default";
    view.setBackgroundColor(Qt::red);
    view.setCornerRadius(10);
    QImage image = render(view);
    // With a radius of 10 the arc is centred on (10, 10). The middle of pixel (0, 0) is about 13.4
    // away from that, outside the arc, so the backdrop stays.
    EXPECT_TRUE(sameColor(image.pixelColor(0, 0), Qt::black)) << "the corner is rounded off";
    EXPECT_TRUE(sameColor(image.pixelColor(20, 20), Qt::red));
    view.setBorderWidth(3);
    view.setBorderColor(Qt::blue);
    image = render(view);
    // A border of 3 px covers rows 0 to 2 at the top, so row 1 is border and row 4 is fill again.
    // Column 20 is in the middle, clear of the rounded corners.
    EXPECT_TRUE(sameColor(image.pixelColor(20, 1), Qt::blue));
    EXPECT_TRUE(sameColor(image.pixelColor(20, 4), Qt::red));
}

TEST(BackgroundColoredView, StepCircleIsRoundAtEveryLayout)
{
    StepCircleView circle;
    circle.resize(20, 20);
    circle.show();
    // The radius is half the side: 10 for 20 px here, and 15 once the circle is resized to 30 px.
    EXPECT_EQ(circle.cornerRadius(), 10.0);
    EXPECT_EQ(circle.backgroundColor(), Palette::withAlpha(Palette::labelColor(), 0.1));
    circle.resize(30, 30);
    EXPECT_EQ(circle.cornerRadius(), 15.0);
    circle.setCornerRadius(2); // a layout request brings the circle back
    // The event queue takes ownership of the event, so nothing here deletes it. sendPostedEvents()
    // then delivers it at once, for this receiver and type only, without a running event loop.
    QCoreApplication::postEvent(&circle, new QEvent(QEvent::LayoutRequest));
    QCoreApplication::sendPostedEvents(&circle, QEvent::LayoutRequest);
    EXPECT_EQ(circle.cornerRadius(), 15.0);

    WindowBackgroundView window;
    window.resize(30, 30);
    EXPECT_TRUE(sameColor(render(window).pixelColor(15, 15), Palette::windowBackgroundColor()));
}

TEST(ColoredSelectionRowView, SelectedRowsInTheirOwnColoursUnlessSourceListStyle)
{
    QStandardItemModel model(1, 1);
    model.setItem(0, 0, new QStandardItem(QStringLiteral("Row")));
    ColoredSelectionRowView delegate;
    delegate.setPrimarySelectionColor(Qt::red);
    delegate.setSecondarySelectionColor(Qt::green);

    // Each call paints the row into a fresh black image, so no state shows through from the call
    // before.
    const auto paint = [&](QStyle::State state, const QWidget *widget) {
        QImage image(60, 20, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.rect = image.rect();
        option.state = state | QStyle::State_Enabled;
        option.widget = widget;
        option.showDecorationSelected = true; // as table views ask: the whole row
        delegate.paint(&painter, option, model.index(0, 0));
        return image;
    };
    // The primary colour is checked on a selected, active row in a widget with the keyboard focus.
    // Focus needs an active window, so the widget is shown and activated first, and the ASSERT
    // leaves the test if the focus did not arrive.
    QWidget focused;
    focused.setFocusPolicy(Qt::StrongFocus);
    focused.show();
    QApplication::setActiveWindow(&focused);
    focused.setFocus();
    ASSERT_TRUE(focused.hasFocus());

    EXPECT_TRUE(sameColor(
            paint(QStyle::State_Selected | QStyle::State_Active, &focused).pixelColor(30, 10),
            Qt::red))
            << "emphasised";
    EXPECT_TRUE(sameColor(paint(QStyle::State_Selected, nullptr).pixelColor(30, 10), Qt::green));
    EXPECT_TRUE(sameColor(paint(QStyle::State_None, nullptr).pixelColor(30, 10), Qt::black));

    // The style's selection colour differs between platforms, so the checks only rule out the
    // secondary colour and a row left unpainted.
    delegate.setHighlightStyle(ColoredSelectionRowView::HighlightStyle::sourceList);
    const QColor platform = paint(QStyle::State_Selected, nullptr).pixelColor(30, 10);
    EXPECT_FALSE(sameColor(platform, Qt::green));
    EXPECT_FALSE(sameColor(platform, Qt::black)) << "the style's own selection";
}

TEST(PopupButtonHeaderCell, TitleAndChevronsSitInsideThePaddings)
{
    PopupButtonHeaderCell header;
    const QRectF frame(0, 0, 100, 22);
    // A text that starts at 4 and is 82 wide ends at 86, one pixel before the chevrons begin at
    // 87.
    const QRectF text = header.textRect(frame);
    EXPECT_LE(text.width(), 82.0);
    EXPECT_GE(text.left(), 4.0);
    const QRectF chevrons = header.chevrons(frame).boundingRect();
    EXPECT_DOUBLE_EQ(chevrons.left(), 87.0);
    EXPECT_DOUBLE_EQ(chevrons.right(), 92.86);
    EXPECT_DOUBLE_EQ(chevrons.top(), 3.07);
    EXPECT_DOUBLE_EQ(chevrons.bottom(), 12.0);

    // In a table: the sections paint with the style's background and the chevrons over it.
    QStandardItemModel model(2, 2);
    model.setHorizontalHeaderLabels({QStringLiteral("Date"), QStringLiteral("Duration")});
    QTableView table;
    // The table is the parent and deletes the header. The model is declared before the table and
    // so outlives it.
    auto *cell = new PopupButtonHeaderCell(Qt::Horizontal, &table);
    table.setHorizontalHeader(cell);
    table.setModel(&model);
    table.resize(300, 100);
    table.show();
    EXPECT_FALSE(render(table).isNull());
}

namespace {

// Keeps the sender of every click in order, so one comparison checks both the number of calls and
// the cell they came from.
struct CellDelegate : CheckboxTableCellViewDelegate
{
    void checkboxCellDidClick(CheckboxTableCellView *cell) override { clicked.push_back(cell); }
    std::vector<CheckboxTableCellView *> clicked;
};

// Translates "Quit" to "Beenden", as the application's translations would.
struct GermanTranslator : QTranslator
{
    // A null string tells Qt that this translator has no entry, and the lookup goes on to the
    // source text.
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        return QByteArray(context) == "Localizable" && QByteArray(source) == "Quit"
                ? QStringLiteral("Beenden")
                : QString();
    }
    // A QTranslator without a loaded file counts as empty, and installTranslator() would then
    // return false and announce no language change.
    bool isEmpty() const override { return false; }
};

} // namespace

TEST(CheckboxTableCellView, ReportsClicksToALivingDelegateOnly)
{
    CheckboxTableCellView cell;
    auto *checkbox = new QCheckBox(&cell);
    cell.setCheckbox(checkbox);
    checkbox->click(); // no delegate yet
    // Held by a unique_ptr so that the test can destroy it while it is still set on the cell.
    auto delegate = std::make_unique<CellDelegate>();
    cell.setDelegate(delegate.get());
    checkbox->click();
    EXPECT_EQ(delegate->clicked, std::vector<CheckboxTableCellView *>{&cell});
    // Nobody calls setDelegate(nullptr) here: the cell has to notice the destruction itself, or
    // the next click would go through a dangling pointer.
    delegate.reset();
    checkbox->click(); // the delegate went away: ignored
    EXPECT_EQ(cell.delegate(), nullptr);
}

TEST(NSLocalizedMenuItem, TranslatesOnlyWhenLoaded)
{
    GermanTranslator german;
    // Installed before either item is built, so the first item's unchanged text shows that
    // construction alone translates nothing.
    QCoreApplication::installTranslator(&german);
    NSLocalizedMenuItem inCode(QStringLiteral("Quit"));
    EXPECT_EQ(inCode.text(), QStringLiteral("Quit"));
    NSLocalizedMenuItem loaded(QStringLiteral("Quit"));
    loaded.awakeFromNib();
    EXPECT_EQ(loaded.text(), QStringLiteral("Beenden"));
    QCoreApplication::removeTranslator(&german);
}

TEST(SubheaderLabel, LinesStandTwoPixelsFurtherApartAndTextStaysText)
{
    QLabel plain(QStringLiteral("First line\nsecond line"));
    SubheaderLabel label(QStringLiteral("First line\nsecond line"));
    label.awakeFromNib();
    // Both labels hold the same two lines, so the difference is the added spacing. The range from
    // 2 to 4 admits 2 px counted once, for the gap, or twice, once for each line.
    const int extra = label.sizeHint().height() - plain.sizeHint().height();
    EXPECT_GE(extra, 2);
    EXPECT_LE(extra, 4);

    // The text looks like markup on purpose. It has to be escaped before it becomes part of rich
    // text, or the parsed document would lose the tags.
    SubheaderLabel markup(QStringLiteral("<b>1 < 2</b>"));
    markup.setAlignment(Qt::AlignRight);
    markup.awakeFromNib();
    QTextDocument document;
    document.setHtml(markup.text());
    EXPECT_EQ(document.toPlainText(), QStringLiteral("<b>1 < 2</b>"));
    EXPECT_TRUE(document.begin().blockFormat().alignment() & Qt::AlignRight);
}
