// The labels that show a name the user chose draw it on one line, whatever characters it holds.
#include "support/NameInk.h"
#include "ui/DarkStyle.h"
#include "ui/ElidingLabel.h"
#include "ui/LumoInlineEditingLabel.h"
#include "ui/NameComboBox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QStyleOptionComboBox>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;
using namespace tikora::test;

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
// no "…" and no tooltip. It is drawn as a space, as a line break is. So are U+2028 and U+2029,
// which the one-line drawing still broke at (the name's end drawn on a second line, clipped), and
// a tab, which the cut measured as far as the next tab stop though it is drawn as a space: a name
// the label held whole was cut to its first word.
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
    const QChar separators[] = {QChar(0x9c), QChar(u'\n'), QChar(u'\t'), QChar::LineSeparator,
                                QChar::ParagraphSeparator};
    for (const auto &l : labels) {
        SCOPED_TRACE(l.label);
        for (const QChar separator : separators) {
            SCOPED_TRACE(int(separator.unicode()));
            const QString name = QStringLiteral("Design") + separator + QStringLiteral("Review");
            EXPECT_EQ(drawnName(l.make, name), drawnName(l.make, spaced));
        }
    }
    // Just wide enough for the name with a space.
    const int wholeWidth = ElidingLabel(spaced).sizeHint().width();
    for (const QChar separator : separators) {
        SCOPED_TRACE(int(separator.unicode()));
        ElidingLabel label(QStringLiteral("Design") + separator + QStringLiteral("Review"));
        label.resize(wholeWidth, 24);
        EXPECT_EQ(label.shownText(), spaced);
        EXPECT_FALSE(label.isElided());
        EXPECT_TRUE(label.toolTip().isEmpty());
    }
    ElidingLabel label(QStringLiteral("Design") + QChar(0x9c) + QStringLiteral("Review"));
    label.resize(400, 24);
    EXPECT_EQ(label.shownText(), spaced);
    EXPECT_FALSE(label.isElided());
}

namespace {

// Names as users paste them: about 100 characters, written left to right or right to left.
struct WrittenName
{
    const char *what;
    QString name;
    // The side where the name's end, and so its cut, shows.
    Qt::AlignmentFlag end;
};

const WrittenName writtenNames[] = {
        {"English with \"&\"",
         u"R&D budget review for the quarterly planning of the customer onboarding programme "
         u"and its follow-ups"_s,
         Qt::AlignRight},
        {"English with emoji",
         u"🚀 Launch plan for the spring sales campaigns 🎉 with the partners in every region "
         u"and their shops"_s,
         Qt::AlignRight},
        {"English that looks like markup",
         u"<b>Q4</b> review of the partner contracts &lt;draft&gt; for the spring sales campaigns "
         u"in every region"_s,
         Qt::AlignRight},
        {"Arabic",
         u"مراجعة ميزانية البحث والتطوير للتخطيط الفصلي لبرنامج إعداد العملاء الجدد ومتابعاته "
         u"في كل المناطق"_s,
         Qt::AlignLeft},
        {"Hebrew",
         u"סקירת תקציב המחקר והפיתוח לתכנון הרבעוני של תוכנית קליטת הלקוחות החדשים והמשך "
         u"הטיפול בהם"_s,
         Qt::AlignLeft},
};

// A control that shows one name, as a list, a window or an editor has it.
struct NameControl
{
    const char *what;
    std::function<std::unique_ptr<QWidget>(const QString &)> make;
    // Where it writes the name, in its own coordinates.
    std::function<QRect(const QWidget &)> textArea;
};

// The control as it paints itself over black, in device pixels.
QImage paintedOverBlack(QWidget &control)
{
    const double scale = control.devicePixelRatioF();
    QImage image(control.size() * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::black);
    control.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

QRect inDevicePixels(const QRect &area, double scale)
{
    return QRect(QPoint(int(area.x() * scale), int(area.y() * scale)),
                 QSize(int(area.width() * scale), int(area.height() * scale)));
}

} // namespace

// A name too long for its control ends in "…" at the end of its own direction (the left of an
// Arabic or Hebrew one) and shows whole in the control's tooltip; with room for it, it shows
// whole and without one. Laid out left to right as the controls are, an Arabic name showed its
// "…" at its right, beside its first word, and was cut at its left in the middle of a word with
// no mark; the task rows offered no tooltip, and a popup button clipped the name at its arrow.
TEST(NameLabels, ACutNameEndsInEllipsisAtItsOwnEndAndShowsWholeInItsTooltip)
{
    static DarkStyle style;
    const auto whiteText = [](QWidget *widget) {
        QPalette palette = widget->palette();
        for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            palette.setColor(role, Qt::white);
        widget->setPalette(palette);
    };
    const NameControl controls[] = {
            {"eliding label",
             [&](const QString &name) {
                 auto label = std::make_unique<ElidingLabel>(name);
                 whiteText(label.get());
                 return std::unique_ptr<QWidget>(std::move(label));
             },
             [](const QWidget &label) { return label.contentsRect(); }},
            {"task row's name",
             [](const QString &name) {
                 auto label = std::make_unique<LumoInlineEditingLabel>();
                 label->setTextColor(Qt::white);
                 label->setText(name);
                 return std::unique_ptr<QWidget>(std::move(label));
             },
             [](const QWidget &label) {
                 return label.rect().adjusted(LumoInlineEditingLabel::horizontalPadding, 0,
                                              -LumoInlineEditingLabel::horizontalPadding, 0);
             }},
            {"popup button of names",
             [&](const QString &name) {
                 auto button = std::make_unique<NameComboBox>();
                 button->setStyle(&style);
                 whiteText(button.get());
                 button->addName(QIcon(), name, name);
                 return std::unique_ptr<QWidget>(std::move(button));
             },
             [](const QWidget &widget) {
                 const auto &button = static_cast<const NameComboBox &>(widget);
                 QStyleOptionComboBox option;
                 option.initFrom(&button);
                 option.currentText = button.currentText();
                 return DarkStyle::comboBoxTextRect(button.style(), option, &button);
             }},
    };
    for (const NameControl &control : controls) {
        SCOPED_TRACE(control.what);
        for (const WrittenName &written : writtenNames) {
            SCOPED_TRACE(written.what);
            std::unique_ptr<QWidget> shown = control.make(written.name);
            std::unique_ptr<QWidget> ellipsis = control.make(u"…"_s);
            for (QWidget *widget : {shown.get(), ellipsis.get()}) {
                widget->resize(220, 28);
                widget->show();
            }
            EXPECT_EQ(toolTipAsShown(shown->toolTip()).toStdString(), written.name.toStdString());
            const double scale = shown->devicePixelRatioF();
            const QImage reference = paintedOverBlack(*ellipsis);
            const QRect area = inDevicePixels(control.textArea(*shown), scale);
            EXPECT_TRUE(endsInWholeEllipsis(paintedOverBlack(*shown), reference, area,
                                            reference.pixelColor(area.topLeft()), written.end));

            shown->resize(2400, 28);
            EXPECT_EQ(shown->toolTip().toStdString(), "") << "shown whole";
        }
    }
}

namespace {

// A list's item as Qt draws it, in device pixels, with the item's area in that picture.
struct ItemPicture
{
    QImage image;
    QRect area;
};

ItemPicture pictureOfItem(QWidget &view, const QRect &item)
{
    const double scale = view.devicePixelRatioF();
    return {view.grab(item).toImage(), QRect(QPoint(0, 0), item.size() * scale)};
}

} // namespace

// The lists that Qt draws and that cut names at a fixed length (the timer panel's task menu, the
// session editor's task list, the task editor's Folder list, their folder headings alike) end a
// cut name in "…" at its own end: the left of an Arabic or Hebrew name. They wrote "..." after
// it, which a list laid out left to right put at the right, beside the name's first word, while
// the real cut at the left had no mark and fell mid-word.
TEST(NameLabels, AListCutsANameAtAFixedLengthWithEllipsisAtItsOwnEnd)
{
    const struct
    {
        const char *what;
        std::function<ItemPicture(const QString &title)> picture;
    } lists[] = {
            {"menu",
             [](const QString &title) {
                 QMenu menu;
                 QAction *item = menu.addAction(ElidingLabel::actionText(title));
                 menu.popup(QPoint(0, 0));
                 EXPECT_TRUE(QTest::qWaitForWindowExposed(&menu));
                 return pictureOfItem(menu, menu.actionGeometry(item));
             }},
            {"popup's list",
             [](const QString &title) {
                 NameComboBox button;
                 button.addName(QIcon(), title, title);
                 button.addName(QIcon(), u"Other"_s, u"Other"_s);
                 // The other item chosen: the name's row is not highlighted.
                 button.setCurrentIndex(1);
                 button.resize(260, 28);
                 button.show();
                 button.showPopup();
                 QAbstractItemView *list = button.view();
                 EXPECT_TRUE(QTest::qWaitForWindowExposed(list->window()));
                 QApplication::processEvents();
                 const ItemPicture picture = pictureOfItem(
                         *list->viewport(), list->visualRect(list->model()->index(0, 0)));
                 button.hidePopup();
                 return picture;
             }},
    };
    for (const auto &list : lists) {
        SCOPED_TRACE(list.what);
        const ItemPicture dots = list.picture(u"…"_s);
        // A cut that leaves an override open (U+202E) closes it before the "…", which it laid
        // out amid the name.
        std::vector<WrittenName> names(std::begin(writtenNames), std::end(writtenNames));
        names.push_back({"English with a right-to-left override",
                         u"Budget \u202Ereview of the partner contracts\u202C for the spring sales "
                         u"campaigns in every region"_s,
                         Qt::AlignRight});
        for (const WrittenName &written : names) {
            SCOPED_TRACE(written.what);
            const QString title = ElidingLabel::listTitle(written.name, 25);
            const ItemPicture shown = list.picture(title);
            EXPECT_TRUE(endsInWholeEllipsis(shown.image, dots.image, shown.area,
                                            shown.image.pixelColor(shown.area.topLeft()),
                                            written.end));
        }
    }
}

// A popup button of a tree's names (the session editor's task field, the task editor's Folder
// button) shows a nested name beside its dot, as it shows one of the tree's top level: its list
// sets the items in by their level, and the closed button showed that indentation as a wide gap
// between the dot and the name.
TEST(NameLabels, APopupButtonShowsANestedNameBesideItsDot)
{
    static DarkStyle style;
    constexpr int indent = 10;
    // A dot set in by `level` levels, in an icon as wide as the list's deepest level needs.
    const auto dot = [](int level, int deepest) {
        QPixmap pixmap(QSize(deepest * indent + 13, 12) * 2);
        pixmap.setDevicePixelRatio(2.0);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::red);
        painter.drawEllipse(QRectF(level * indent + 2.0, 3.0, 7.0, 7.0));
        painter.end();
        return QIcon(pixmap);
    };
    const auto closedButton = [&](int level, int deepest) {
        NameComboBox button;
        button.setStyle(&style);
        button.setIconSize(QSize(deepest * indent + 13, 12));
        button.addName(dot(level, deepest), u"Clients"_s, u"Clients"_s, dot(0, 0));
        button.resize(220, 28);
        return button.grab().toImage();
    };
    EXPECT_EQ(closedButton(3, 3), closedButton(0, 0));
    EXPECT_EQ(closedButton(1, 3), closedButton(0, 0));
}
