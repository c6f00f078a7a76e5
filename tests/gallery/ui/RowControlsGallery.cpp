/*
 * Builds the gallery's samples of row controls, small views, text fields and progress views, each
 * in a fixed state that its description spells out. Helper functions create the widgets that
 * several entries share, and the lambdas in the table create the rest. States that need a finished
 * widget, such as focus, hover or a running animation, are reached in a callback handed to
 * widgetItem together with the widget. Animated states are picked by advancing Gallery::clock() by
 * a fixed amount, so a picture shows a chosen moment instead of depending on real time.
 */
#include "Gallery.h"
#include "GallerySupport.h"

#include "ui/AutoGrowingTextField.h"
#include "ui/DraggableSplitView.h"
#include "ui/GradientView.h"
#include "ui/LumoContainerButton.h"
#include "ui/LumoFlatButton.h"
#include "ui/LumoInlineEditingLabel.h"
#include "ui/LumoProgressIndicator.h"
#include "ui/NSLocalizedLabel.h"
#include "ui/NSTextFieldWithDarkBackground.h"
#include "ui/OutlineHeaderRowView.h"
#include "ui/Palette.h"
#include "ui/ProgressImageView.h"
#include "ui/QuickResponsableOutlineView.h"
#include "ui/SmallFolderIcon.h"
#include "ui/TableCellView.h"
#include "ui/ValidatableTableViewCell.h"
#include "ui/WDDurationView.h"
#include "ui/WindowShake.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTranslator>

namespace {

// Must stay above the registration: objects at namespace scope in one source file are initialised
// in the order of their definitions, and the table copies this string while it is being built.
const QString rowControlsArea = QStringLiteral("ui");

// A duration view as a task row sets it up: 13 px, 70 × 20.
std::unique_ptr<WDDurationView> duration(double seconds, bool running)
{
    // Size and font are set before awakeFromNib, in the order Cocoa uses, where that call comes
    // once the attributes from the nib are in place. The duration and the seconds' state follow
    // it.
    auto view = std::make_unique<WDDurationView>();
    view->resize(70, 20);
    view->setFontSize(13.0);
    view->awakeFromNib();
    view->setDuration(seconds);
    // The first argument turns animation off, so the view is in its final state at once and the
    // clock need not be advanced. Running puts the hours and minutes at 1.0, 19.5 px from the
    // right edge, with the seconds at 0.4. Idle puts them at 0.7 and the seconds at 0.
    if (running)
        view->showSeconds(false, 1.0, 19.5, 0.4);
    else
        view->hideSeconds(false, 0.7, 0.0);
    return view;
}

// The timer panel's task area: the task name, and a double caret shown on hover.
std::unique_ptr<LumoContainerButton> container()
{
    // The unique_ptr owns the button, and the button owns the label and the caret as its Qt
    // children, so the plain `new` calls below need no delete.
    auto button = std::make_unique<LumoContainerButton>();
    button->resize(200, 36);
    auto *label = new QLabel(QStringLiteral("Design review"), button.get());
    label->setGeometry(10, 0, 150, 36);
    auto *caret = new QLabel(button.get());
    caret->setPixmap(QPixmap::fromImage(gallery::glyph(gallery::Glyph::caret, 12)));
    // Centred in the height, 12 + 12 + 12 = 36, and clear of the label, which ends at x = 160. The
    // caret ends at 188, leaving 12 px to the right edge.
    caret->setGeometry(176, 12, 12, 12);
    // Three backgrounds for the three pictured states: clear at rest, 0.08 under the pointer, 0.16
    // while pressed.
    button->setBackgroundColor(Qt::transparent);
    button->setHoveredBackgroundColor(Palette::withAlpha(Palette::paletteLabel(), 0.08));
    button->setHighlightedBackgroundColor(Palette::withAlpha(Palette::paletteLabel(), 0.16));
    // The caret is not hidden here. Registering it as a hover view leaves its visibility to the
    // button, which is what the resting and hover entries let one compare.
    button->setHoverViews({caret});
    button->awakeFromNib();
    return button;
}

std::unique_ptr<LumoInlineEditingLabel> inlineLabel(const QString &text)
{
    auto label = std::make_unique<LumoInlineEditingLabel>();
    label->setFont(QFont(label->font().family(), 13));
    // The height is asked for after the font is set, so that it is the height for size 13. The
    // width of 160 is the maximum that the entries' descriptions refer to.
    label->resize(160, label->fittingHeight());
    label->awakeFromNib();
    // The text comes after awakeFromNib, when the 160 px width is already in place. A short text
    // then shows the label shrunk to fit, a long one shows it cut with an ellipsis.
    label->setText(text);
    return label;
}

// Gives a widget the keyboard focus and lets the resulting events run, so that it is in its
// editing state on return. The widget must already be in its window, since that window is
// activated first.
void focus(QWidget &w)
{
    w.window()->activateWindow();
    // Lets the activation arrive before the focus is requested, because a widget in an inactive
    // window does not receive the focus until that window becomes active.
    QCoreApplication::processEvents();
    // Fields of this type start editing through their own entry point; other widgets, such as a
    // plain line edit, just take the focus.
    if (auto *field = qobject_cast<NSTextFieldRespondable *>(&w))
        field->beginEditing();
    else
        w.setFocus();
    // Delivers the events that the focus change has queued, so that the state they lead to is in
    // the picture.
    QCoreApplication::processEvents();
}

// An auto-growing field at the top of a frame with room to grow, edited and sized to its text.
GalleryItem growing(const QString &text)
{
    auto frame = std::make_unique<QWidget>();
    frame->resize(200, 70);
    auto *field = new AutoGrowingTextField(frame.get());
    field->setPlaceholderText(QStringLiteral("Notes"));
    field->awakeFromNib();
    // Starts at the height of 17 px that the entry without text expects. The frame's 70 px leave
    // room below for more lines.
    field->setGeometry(0, 0, 200, 17);
    field->setPlainText(text);
    // The callback receives the frame, not the field, so the field is captured as a pointer. That
    // pointer stays valid because the frame owns the field, and moving the unique_ptr does not
    // move the widget itself.
    return widgetItem(std::move(frame), [field](QWidget &) {
        focus(*field);
        // Only the height follows the text; the width stays at 200. It is read after the focus is
        // set, so it belongs to the field in its editing state.
        field->resize(field->width(), field->sizeHint().height());
    });
}

// A tree of two folders, the first expanded, drawn with the shifted disclosure triangles.
std::unique_ptr<QuickResponsableOutlineView> outline()
{
    auto view = std::make_unique<QuickResponsableOutlineView>();
    // setModel does not take ownership, so the model gets the view as its parent and is deleted
    // with it. The items belong to the model once they are appended.
    auto *model = new QStandardItemModel(view.get());
    auto *work = new QStandardItem(QStringLiteral("Client work"));
    work->appendRow(new QStandardItem(QStringLiteral("Sprint planning")));
    work->appendRow(new QStandardItem(QStringLiteral("Design review")));
    auto *home = new QStandardItem(QStringLiteral("Home"));
    home->appendRow(new QStandardItem(QStringLiteral("Taxes")));
    model->appendRow(work);
    model->appendRow(home);
    view->setModel(model);
    view->setHeaderHidden(true);
    // Possible only after setModel, since the index must belong to the view's model. Row 0 is
    // \"Client work\", so four rows show: that folder, its two tasks and the closed \"Home\".
    // \"Taxes\" stays hidden, which gives one open and one closed triangle to compare.
    view->expand(model->index(0, 0));
    view->resize(200, 100);
    return view;
}

// An entry gives the area, the control, the variant, what the picture should show, and a lambda
// that builds a new item when called. The description is what a viewer checks the picture against,
// so a changed number in a lambda needs the same change in its text.
const GalleryRegistration rowControlsRegistration{
        // --- WDDurationView -------------------------------------------------------------------
        {rowControlsArea, QStringLiteral("WDDurationView"), QStringLiteral("idle"),
         QStringLiteral("1 h 5 min 9 s, not running: \"01:05\" at the right edge at 0.7 in the "
                        "13 px timer font, no seconds"),
         [] { return widgetItem(duration(3909, false)); }},
        {rowControlsArea, QStringLiteral("WDDurationView"), QStringLiteral("running"),
         QStringLiteral("Running: \"01:05\" at full strength, 19.5 px from the right edge, then "
                        "\":09\" at 0.4"),
         [] { return widgetItem(duration(3909, true)); }},
        {rowControlsArea, QStringLiteral("WDDurationView"), QStringLiteral("25 hours, running"),
         QStringLiteral("90 000 s: \"25:00\" and \":00\" (hours not wrapped at 24)"),
         [] { return widgetItem(duration(90000, true)); }},
        {rowControlsArea, QStringLiteral("WDDurationView"),
         QStringLiteral("showing the seconds, halfway"),
         QStringLiteral("0.15 s into the 0.3 s ease-in-ease-out change: the hours and minutes "
                        "halfway left and at 0.85, the colon and seconds at 0.2"),
         [] {
             // Starts from the idle state, in which the seconds are hidden, so the animation has
             // the whole way to go. The cast holds because the widget is the one that duration()
             // made.
             return widgetItem(duration(3909, false), [](QWidget &w) {
                 auto &view = static_cast<WDDurationView &>(w);
                 // Animates to the same values that duration() sets directly for a running view,
                 // so the end of this change is the picture of the \"running\" entry.
                 AnimationContext::runAnimationGroup([&](AnimationContext &context) {
                     WDDurationView::runSecondsAnimation(
                             context, true,
                             [&](bool animated) { view.showSeconds(animated, 1.0, 19.5, 0.4); },
                             {});
                 });
                 // Half of the 0.3 s. The ease-in-ease-out curve is symmetric, so half the time is
                 // also half the way: 0.7 to 1.0 gives 0.85, 0 to 0.4 gives 0.2, and a shift of 0
                 // to 19.5 px gives 9.75.
                 Gallery::clock().advance(0.15);
             });
         }},
        // --- LumoContainerButton --------------------------------------------------------------
        {rowControlsArea, QStringLiteral("LumoContainerButton"), QStringLiteral("resting"),
         QStringLiteral("The task area of the timer panel at rest: a clear background, the caret "
                        "hidden"),
         [] { return widgetItem(container()); }},
        {rowControlsArea, QStringLiteral("LumoContainerButton"), QStringLiteral("hover"),
         QStringLiteral("Pointer over it: #f3f3f3 at 0.08 with corners rounded by 4, the caret "
                        "shown on the right"),
         [] {
             return widgetItem(container(), [](QWidget &w) {
                 gallery::hover(w);
                 Gallery::clock().advance(0.2);
             });
         }},
        {rowControlsArea, QStringLiteral("LumoContainerButton"), QStringLiteral("pressed"),
         QStringLiteral("Pressed: #f3f3f3 at 0.16 (the 0.1 s change over)"),
         [] {
             return widgetItem(container(), [](QWidget &w) {
                 // The pointer enters before it presses, as a real one would, so the button passes
                 // through its hover state first.
                 gallery::hover(w);
                 gallery::press(w);
                 // Twice the 0.1 s of the colour change, so the picture shows the settled colour
                 // and not a blend.
                 Gallery::clock().advance(0.2);
             });
         }},
        // --- Background and small views -------------------------------------------------------
        {rowControlsArea, QStringLiteral("GradientView"), QStringLiteral("top to bottom"),
         QStringLiteral("The default points: #116cd6 at the top edge to clear at the bottom"),
         [] {
             // The start and end points are left untouched here, so this entry shows the defaults,
             // while the next one sets both.
             auto view = std::make_unique<GradientView>();
             view->resize(120, 60);
             view->setStartColor(Palette::paletteBlue116CD6());
             view->setEndColor(Qt::transparent);
             return widgetItem(std::move(view));
         }},
        {rowControlsArea, QStringLiteral("GradientView"), QStringLiteral("left to right"),
         QStringLiteral("Start (0, 0.5) to end (1, 0.5): orange on the left to dark on the right"),
         [] {
             auto view = std::make_unique<GradientView>();
             view->resize(120, 60);
             view->setStartColor(Palette::paletteOrangeFF7601());
             view->setEndColor(Palette::paletteDark222222());
             // The points are fractions of the view's size. In this 120 × 60 view the gradient
             // runs from (0, 30) to (120, 30), straight across.
             view->setStartPoint({0.0, 0.5});
             view->setEndPoint({1.0, 0.5});
             return widgetItem(std::move(view));
         }},
        {rowControlsArea, QStringLiteral("OutlineHeaderRowView"),
         QStringLiteral("with a disclosure button"),
         QStringLiteral("A group row holding a disclosure button and a cell: only the cell's "
                        "text shows, over no background"),
         [] {
             auto row = std::make_unique<OutlineHeaderRowView>();
             row->resize(200, 24);
             // A visible button with a text of its own: if the row did not keep it from showing,
             // the triangle would appear in the 24 px left of the cell.
             auto *disclosure = new QPushButton(QStringLiteral("▸"), row.get());
             disclosure->setGeometry(0, 0, 24, 24);
             auto *cell = new TableCellView(row.get());
             // Takes the rest of the row, 24 + 176 = 200. The text inside starts 4 px further in,
             // at x = 28 of the row.
             cell->setGeometry(24, 0, 176, 24);
             auto *text = new QLabel(QStringLiteral("FAVOURITES"), cell);
             text->setGeometry(4, 0, 170, 24);
             return widgetItem(std::move(row));
         }},
        {rowControlsArea, QStringLiteral("SmallFolderIcon"), QStringLiteral("13 × 12"),
         QStringLiteral("As in the folder menu: a dot 8 across in the folder colour with a ring "
                        "9 across in white at 0.7, in the bottom left corner"),
         [] {
             auto icon = std::make_unique<SmallFolderIcon>();
             icon->resize(13, 12);
             icon->setColor(QColor(0x1E, 0x8D, 0xE8));
             return widgetItem(std::move(icon));
         }},
        {rowControlsArea, QStringLiteral("SmallFolderIcon"), QStringLiteral("menu image at 8x"),
         QStringLiteral("The menu item image of a 13 × 12 icon, magnified eight times"),
         [] {
             // A local icon is enough, because only the image made from it leaves the lambda.
             SmallFolderIcon icon;
             icon.resize(13, 12);
             icon.setColor(QColor(0xF5, 0x5B, 0x5B));
             QImage image = icon.toImage(8.0);
             // At a ratio of 1 each image pixel counts as one point, so the 13 × 12 icon drawn at
             // 8 is shown at 104 × 96 instead of at its menu size.
             image.setDevicePixelRatio(1.0);
             return GalleryItem{{}, image, {}};
         }},
        {rowControlsArea, QStringLiteral("DraggableSplitView"), QStringLiteral("two panes"),
         QStringLiteral("A split view with two panes and the divider between them; a press on "
                        "its background moves the window"),
         [] {
             auto split = std::make_unique<DraggableSplitView>();
             split->addWidget(new QLabel(QStringLiteral("Filters")));
             split->addWidget(new QLabel(QStringLiteral("Report")));
             split->resize(240, 60);
             return widgetItem(std::move(split));
         }},
        {rowControlsArea, QStringLiteral("QuickResponsableOutlineView"),
         QStringLiteral("one folder open"),
         QStringLiteral("The disclosure triangles 5 px right of where the tree view puts them"),
         [] { return widgetItem(outline()); }},
        {rowControlsArea, QStringLiteral("NSLocalizedLabel"), QStringLiteral("translated"),
         QStringLiteral("A label and a button built with English texts, shown in German by the "
                        "application's translations (\"Heute\", \"Abbrechen\")"),
         [] {
             // A translator of the gallery's own, as a loaded .qm file would answer.
             class German : public QTranslator
             {
             public:
                 // Answers for two texts in one context. For anything else it returns a null
                 // string, which Qt takes as \"no translation\": it asks the next installed
                 // translator and in the end falls back to the source text.
                 QString translate(const char *context, const char *source, const char *,
                                   int) const override
                 {
                     if (qstrcmp(context, "Localizable") != 0)
                         return {};
                     if (qstrcmp(source, "Today") == 0)
                         return QStringLiteral("Heute");
                     if (qstrcmp(source, "Cancel") == 0)
                         return QStringLiteral("Abbrechen");
                     return {};
                 }
                 // A QTranslator without a loaded file reports that it is empty, and
                 // installTranslator returns false for an empty one. This one has its texts in
                 // code, so it has to say otherwise.
                 bool isEmpty() const override { return false; }
             } german;
             // Installed just while the two widgets are built. Both awakeFromNib calls must
             // therefore come before removeTranslator, or the lookup would find no German text.
             QCoreApplication::installTranslator(&german);
             auto box = std::make_unique<QWidget>();
             box->resize(200, 30);
             auto *label = new NSLocalizedLabel(QStringLiteral("Today"), box.get());
             label->awakeFromNib();
             label->setGeometry(0, 0, 80, 30);
             auto *button = new LumoFlatButton(box.get());
             button->setTitle(QStringLiteral("Cancel"));
             button->setBackgroundColor(Palette::withAlpha(Palette::paletteLabel(), 0.11));
             button->setTitleColor(Palette::paletteLabel());
             button->setCornerRadius(4.0);
             button->setGeometry(90, 3, 100, 24);
             // Called once the English title is set and while the translator is still installed,
             // so there is a text to look up and an answer for it.
             button->awakeFromNib();
             // Removed before `german` goes out of scope, and so that items built later are not
             // translated by it. The two widgets keep the German texts they already have.
             QCoreApplication::removeTranslator(&german);
             return widgetItem(std::move(box));
         }},
        // --- Text fields ----------------------------------------------------------------------
        {rowControlsArea, QStringLiteral("LumoInlineEditingLabel"), QStringLiteral("at rest"),
         QStringLiteral("A 160 px label sized to its short text, no box"),
         [] { return widgetItem(inlineLabel(QStringLiteral("Design review"))); }},
        {rowControlsArea, QStringLiteral("LumoInlineEditingLabel"),
         QStringLiteral("long text at rest"),
         QStringLiteral("A text wider than its 160 px maximum, cut short with an ellipsis"),
         [] {
             return widgetItem(inlineLabel(QStringLiteral("A rather long name for a small task")));
         }},
        {rowControlsArea, QStringLiteral("LumoInlineEditingLabel"), QStringLiteral("editing"),
         QStringLiteral("Focused: all of the text selected, light on a dark box with a grey "
                        "outline"),
         [] { return widgetItem(inlineLabel(QStringLiteral("Design review")), &focus); }},
        {rowControlsArea, QStringLiteral("NSTextFieldWithDarkBackground"),
         QStringLiteral("editing"),
         QStringLiteral("Editing: a black background with white text and caret"),
         [] {
             auto field = std::make_unique<NSTextFieldWithDarkBackground>();
             field->resize(160, 22);
             field->setText(QStringLiteral("Notes"));
             return widgetItem(std::move(field), [](QWidget &w) {
                 // Focus first, then the caret: taking the focus can select the text, and
                 // end(false) moves the caret to the end without a selection. White text and a
                 // caret on black remain, as the description says.
                 focus(w);
                 static_cast<QLineEdit &>(w).end(false);
             });
         }},
        {rowControlsArea, QStringLiteral("AutoGrowingTextField"), QStringLiteral("three lines"),
         QStringLiteral("Edited text of three lines: the field (the dark area) as high as the "
                        "text, in the secondary label colour"),
         [] {
             return growing(QStringLiteral("Called the client\nAgreed on the scope\nNext call "
                                           "on Friday"));
         }},
        {rowControlsArea, QStringLiteral("AutoGrowingTextField"), QStringLiteral("empty"),
         QStringLiteral("No text: the placeholder in the secondary label colour, 17 px high"),
         [] { return growing(QString()); }},
        {rowControlsArea, QStringLiteral("ValidatableTableViewCell"), QStringLiteral("invalid"),
         QStringLiteral("An invalid cell: #ff9c9a at 0.6 behind its text"),
         [] {
             auto cell = std::make_unique<ValidatableTableViewCell>();
             cell->resize(120, 22);
             auto *text = new QLabel(QStringLiteral("31.02.2024"), cell.get());
             text->setGeometry(4, 0, 116, 22);
             // The state is set by hand. The cell does not see the label's text as a value, so the
             // impossible date is just a fitting example.
             cell->setIsValid(false);
             return widgetItem(std::move(cell));
         }},
        // --- Progress ---------------------------------------------------------------------------
        {rowControlsArea, QStringLiteral("ProgressImageView"), QStringLiteral("pie 0.6, 32 × 32"),
         QStringLiteral("A pie of 0.6 with its percentage, the image the size of the view"),
         [] {
             auto view = std::make_unique<ProgressImageView>();
             view->resize(32, 32);
             // The type is given as a number here; 2 is the pie.
             view->setTypeVal(2);
             view->setShowPercentage(true);
             view->setProgress(0.6);
             return widgetItem(std::move(view));
         }},
        {rowControlsArea, QStringLiteral("ProgressImageView"),
         QStringLiteral("horizontal, 100 given"),
         QStringLiteral("A horizontal bar given 100: kept at 1, a full bar"),
         [] {
             auto view = std::make_unique<ProgressImageView>();
             view->resize(48, 16);
             // Far above the range of 0 to 1, to show that the view limits the value. The type is
             // not set, so this is also the view's default shape, the horizontal bar.
             view->setProgress(100.0);
             return widgetItem(std::move(view));
         }},
        {rowControlsArea, QStringLiteral("LumoProgressIndicator"), QStringLiteral("spinning"),
         QStringLiteral("Twelve spokes in the secondary label colour, the brightest at three "
                        "o'clock a quarter turn in, the others fading behind it"),
         [] {
             auto spinner = std::make_unique<LumoProgressIndicator>();
             spinner->resize(32, 32);
             spinner->startAnimation();
             return widgetItem(std::move(spinner), [](QWidget &) {
                 // Three of twelve steps are 3 × 30 = 90°, which brings the brightest spoke from
                 // twelve to three o'clock. The extra millisecond puts the time clearly past the
                 // third step, so that rounding cannot leave it at the second.
                 Gallery::clock().advance(3 * LumoProgressIndicator::stepInterval + 0.001);
             });
         }},
        // --- Window shake --------------------------------------------------------------------
        {rowControlsArea, QStringLiteral("WindowShake"),
         QStringLiteral("contents, at the left turn"),
         QStringLiteral("Where the window cannot move: its contents 12 px left of their place "
                        "(a 400 px window, vigour 0.03, 0.5 s) at the first turning point"),
         [] {
             auto window = std::make_unique<QWidget>();
             // The width decides how far the shake goes: 400 × 0.03 = 12 px. Another width here
             // would make the description wrong.
             window->resize(400, 40);
             auto *label = new QLabel(QStringLiteral("Invalid session"), window.get());
             label->setGeometry(20, 10, 200, 20);
             return widgetItem(std::move(window), [](QWidget &w) {
                 // The contents mode moves what is inside the window instead of the window. The
                 // label at x = 20 is therefore pictured at x = 8.
                 WindowShake::shake(&w, 2, 0.03, 0.5, WindowShake::Mode::contents);
                 // Just over a fifth of the 0.5 s, which is where the first turn to the left is
                 // reached.
                 Gallery::clock().advance(0.101);
             });
         }},
};

} // namespace
