// The windows that show a task's or a folder's name, with a short name and with a name of about
// 100 characters (an issue's title, as users paste them), at 1x and 2x on a small screen of 1024 x
// 600 (2048 x 1200 device pixels at 2x): no window may grow wider than the screen for the name, its
// minimum width included, and its buttons stay on the screen. A name that does not fit ends in
// "…" at its own end (the left of an Arabic or Hebrew name) and shows whole in its tooltip; an "&"
// in a name is no keyboard shortcut. The rules window once took the width of its title, "Auto-
// tracking Rules for “name”", on one line: 1341 px at 1x, more than 2560 px at 2x, and set it
// as its minimum, which left its switch, "+ Rule", Cancel and Save past the screen's edge.
#include "AppSession.h"
#include "InAppFixture.h"
#include "TrayHost.h"
#include "WindowOnScreen.h"

#include "platform/desktop/XServer.h"

#include "app/AboutWindowController.h"
#include "app/AppDelegate.h"
#include "app/DesktopEntryOffer.h"
#include "app/HUDWindowController.h"
#include "autotracking/ATIntentWindowController.h"
#include "autotracking/ATRulesViewController.h"
#include "autotracking/ATRulesWindowController.h"
#include "autotracking/ATTaskSelectionWindowController.h"
#include "autotracking/RuleSetBlockingViewController.h"
#include "engine/PrefsManager.h"
#include "engine/autotracking/AutoTrackingSwitch.h"
#include "engine/reports/ReportScope.h"
#include "engine/timer/WDTimer.h"
#include "model/CoreDataManager.h"
#include "model/DataProvider.h"
#include "model/Folder.h"
#include "model/Match.h"
#include "model/Rule.h"
#include "model/RuleSet.h"
#include "model/RuleTypes.h"
#include "model/Task.h"
#include "platform/Date.h"
#include "platform/UserDefaults.h"
#include "platform/store/Context.h"
#include "reports/ReportsWindowController.h"
#include "sessions/SessionListModel.h"
#include "sessions/SessionOutlineView.h"
#include "support/NameInk.h"
#include "support/PrivateBus.h"
#include "timerwindow/AllTaskListViewController.h"
#include "timerwindow/TimerViewController.h"
#include "timerwindow/TimerWindowController.h"
#include "ui/CustomPathBar.h"
#include "ui/ElidingLabel.h"
#include "ui/FeedbackButton.h"
#include "ui/KeyMainPanel.h"
#include "ui/LumoContainerButton.h"
#include "ui/LumoDarkButton.h"
#include "ui/LumoFlatButton.h"
#include "ui/LumoInlineEditingLabel.h"
#include "ui/LumoSwitch.h"
#include "ui/NameComboBox.h"
#include "ui/Popover.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAction>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <map>
#include <optional>
#include <string>

using namespace Qt::StringLiterals;
using namespace tikora::test;

namespace {

const QString longTaskName = u"A very long task name that goes on and on to see how the lists and "
                             u"reports handle it without clipping"_s;
const QString longFolderName = u"A very long folder name that goes on and on to see how the lists "
                               u"and reports handle it, clipped or not"_s;
const QString ampersandTaskName = u"Budget review for the R&D department's quarterly planning of "
                                  u"the customer onboarding programme"_s;
const QString ampersandFolderName = u"R&D accounts won during the spring sales campaigns of the "
                                    u"year, with their follow-ups"_s;
const QString arabicTaskName = u"مراجعة ميزانية البحث والتطوير للتخطيط الفصلي لبرنامج إعداد "
                               u"العملاء الجدد ومتابعاته في كل المناطق"_s;
const QString arabicFolderName = u"حسابات العملاء الذين انضموا خلال حملات المبيعات في فصل الربيع "
                                 u"مع متابعاتهم"_s;
const QString hebrewTaskName = u"סקירת תקציב המחקר והפיתוח לתכנון הרבעוני של תוכנית קליטת "
                               u"הלקוחות החדשים והמשך הטיפול בהם"_s;
const QString hebrewFolderName = u"חשבונות הלקוחות שהצטרפו במהלך מבצעי המכירות של האביב יחד עם "
                                 u"המשך הטיפול בהם"_s;

// The screen of the table, in logical pixels at either scale.
constexpr int screenWidth = 1024;
constexpr int screenHeight = 600;

std::string describe(const QRect &r)
{
    return std::to_string(r.width()) + "x" + std::to_string(r.height()) + "+"
            + std::to_string(r.x()) + "+" + std::to_string(r.y());
}

// Whether `widget` lies inside a scrolled area of its window (a list's rows), where it may be out
// of view by scrolling.
bool insideScrolledArea(const QWidget *widget, const QWidget *window)
{
    for (const QWidget *up = widget->parentWidget(); up && up != window; up = up->parentWidget())
        if (qobject_cast<const QAbstractScrollArea *>(up))
            return true;
    return false;
}

class LongNamesOnScreen : public InAppFixture
{
protected:
    // The names of a row of the table: a task in a folder, and where they end (their cut side).
    // `other`: a second task of the folder, whose name gives the task menu a letter to try as a
    // shortcut.
    struct Names
    {
        const char *what;
        QString task;
        QString folder;
        Qt::AlignmentFlag end = Qt::AlignRight;
        QString other = {};
    };

    Task *makeTask(const Names &names)
    {
        auto *folder = context().insert<Folder>();
        folder->setName(names.folder);
        auto *task = context().insert<Task>();
        task->setName(names.task);
        task->setParent(folder);
        if (!names.other.isEmpty()) {
            auto *other = context().insert<Task>();
            other->setName(names.other);
            other->setParent(folder);
        }
        delegate->coreDataManager()->saveChanges();
        return task;
    }

    // A picture of `widget` as it paints itself over black, in device pixels.
    static QImage overBlack(QWidget &widget)
    {
        const double scale = widget.devicePixelRatioF();
        QImage image(widget.size() * scale, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        image.fill(Qt::black);
        widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }

    // Whether the name in `shown` (a picture of the control whose text, from `nameAt` logical
    // pixels of `area` on, is the name) ends in a whole "…" on the name's own cut side, as
    // `twin`, the same control showing "…" alone, draws it.
    ::testing::AssertionResult cutAtItsEnd(QWidget &shown, QWidget &twin, const QRect &area,
                                           int nameAt) const
    {
        const double scale = shown.devicePixelRatioF();
        const QRect name = area.adjusted(nameAt, 0, 0, 0);
        const QRect device(QPoint(int(name.x() * scale), int(name.y() * scale)),
                           QSize(int(name.width() * scale), int(name.height() * scale)));
        return endsInWholeEllipsis(overBlack(shown), overBlack(twin), device, Qt::black,
                                   m_names.end);
    }

    // A label that shows a name cut short: the name's "…" is whole, at its own end.
    void expectCutAtItsEnd(ElidingLabel *label, const QString &name)
    {
        SCOPED_TRACE(label->text().toStdString());
        // A name inside a sentence ("Auto-tracking Rules for “name”") starts after its prefix; the
        // twin shows the prefix and "…".
        const QString prefix = label->text().left(
                std::max<qsizetype>(0, label->text().indexOf(name, 0, Qt::CaseInsensitive)));
        ElidingLabel twin(prefix + u"…"_s);
        twin.setFont(label->font());
        twin.setPalette(label->palette());
        twin.setAlignment(label->alignment());
        twin.setContentsMargins(label->contentsMargins());
        twin.setMargin(label->margin());
        twin.resize(label->size());
        const int nameAt = label->fontMetrics().horizontalAdvance(prefix);
        const QRect area = label->contentsRect().adjusted(label->margin(), label->margin(),
                                                          -label->margin(), -label->margin());
        EXPECT_TRUE(cutAtItsEnd(*label, twin, area, nameAt));
    }

    // The name of a task's or a folder's row: cut short, it ends in a whole "…" at its own end
    // and shows whole in its tooltip.
    void expectRowNameShown(LumoInlineEditingLabel *label)
    {
        SCOPED_TRACE(label->text().toStdString());
        if (!label->isElided()) {
            EXPECT_EQ(label->toolTip(), QString());
            return;
        }
        EXPECT_EQ(toolTipAsShown(label->toolTip()), label->text());
        LumoInlineEditingLabel twin;
        twin.setFont(label->font());
        twin.setTextColor(label->textColor());
        twin.setText(u"…"_s);
        twin.resize(label->size());
        const int padding = LumoInlineEditingLabel::horizontalPadding;
        EXPECT_TRUE(cutAtItsEnd(*label, twin, label->rect().adjusted(padding, 0, -padding, 0), 0));
    }

    // `window` once it shows and the window manager has placed it: no wider than the screen, its
    // minimum included, and `keys` (and every other button of its own, outside lists) inside the
    // screen and visible; never made wider by a name, its minimum included, than with short
    // names; and the names it shows whole or ending in "…" (see expectNameShown), never cut
    // short without it.
    void expectOnScreen(const std::string &row, const std::string &what, QWidget *window,
                        const std::vector<QWidget *> &keys = {})
    {
        SCOPED_TRACE(row + ", " + what);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        // The window manager's placement and frame come a moment later.
        QTest::qWait(300);
        const QRect room = window->screen()->availableGeometry();
        ASSERT_EQ(window->screen()->geometry().size(), QSize(screenWidth, screenHeight));
        // With its frame; Qt at 2x now and then reports an empty frame for a window shown a
        // second time (its margins not read again yet): then the window's own area.
        QRect frame = window->frameGeometry();
        if (!frame.contains(window->geometry()))
            frame = window->geometry();
        if (!m_widths.contains(what)) {
            m_widths[what] = {window->minimumWidth(), frame.width()};
        } else {
            EXPECT_LE(window->minimumWidth(), m_widths[what].first)
                    << "the name makes its minimum wider";
            EXPECT_LE(frame.width(), std::max(m_widths[what].second, room.width()))
                    << "the name makes it wider";
        }
        // A picture of the screen for a look by eye, when asked for.
        if (const QString shots = qEnvironmentVariable("TIKORA_NAME_SHOTS"); !shots.isEmpty()) {
            QString file = QStringLiteral("%1-%2.png")
                                   .arg(QString::fromStdString(row), QString::fromStdString(what))
                                   .replace(u' ', u'-')
                                   .remove(u'"')
                                   .remove(u',');
            window->screen()->grabWindow(0).save(shots + u'/' + file);
        }
        const auto showsName = [this](const QString &text) {
            return text.contains(m_names.task, Qt::CaseInsensitive)
                    || text.contains(m_names.folder, Qt::CaseInsensitive);
        };
        for (QLabel *label : window->findChildren<QLabel *>()) {
            const QString text = label->text();
            if (!label->isVisible() || !showsName(text))
                continue;
            // As it is, never read as markup.
            EXPECT_TRUE(label->textFormat() == Qt::PlainText
                        || (label->textFormat() == Qt::AutoText && !Qt::mightBeRichText(text)))
                    << "\"" << text.toStdString() << "\" is read as markup";
            if (auto *eliding = qobject_cast<ElidingLabel *>(label)) {
                expectNameShown(eliding);
                if (eliding->isElided())
                    expectCutAtItsEnd(eliding,
                                      text.contains(m_names.task) ? m_names.task : m_names.folder);
            } else if (label->wordWrap())
                EXPECT_LE(label->heightForWidth(label->width()), label->height())
                        << "\"" << text.toStdString() << "\" is cut below its last line";
            else
                EXPECT_LE(label->fontMetrics().horizontalAdvance(text),
                          label->contentsRect().width())
                        << "\"" << text.toStdString() << "\" is cut without \"…\"";
        }
        for (LumoInlineEditingLabel *label : window->findChildren<LumoInlineEditingLabel *>())
            if (label->isVisible() && showsName(label->text()))
                expectRowNameShown(label);
        // The editors' buttons of tasks and folders: a name they cut or shorten, whole in the
        // tooltip.
        for (NameComboBox *button : window->findChildren<NameComboBox *>()) {
            if (button->isVisible())
                expectDotAtTheStart(*button);
            if (!button->isVisible() || !button->isElided())
                continue;
            SCOPED_TRACE(button->currentText().toStdString());
            const QString tip = toolTipAsShown(button->toolTip());
            EXPECT_TRUE(tip == m_names.task || tip == m_names.folder)
                    << "its tooltip is \"" << button->toolTip().toStdString() << "\"";
        }
        EXPECT_LE(frame.width(), room.width()) << "the window is " << describe(frame);
        EXPECT_LE(window->minimumWidth(), room.width())
                << "it cannot be made narrower than " << window->minimumWidth();
        EXPECT_TRUE(room.contains(frame))
                << "the window is " << describe(frame) << " on " << describe(room) << " (inside "
                << describe(window->geometry()) << ", visible " << window->isVisible() << ")";
        std::vector<QWidget *> buttons = keys;
        for (QAbstractButton *button : window->findChildren<QAbstractButton *>())
            if (button->isVisible() && !insideScrolledArea(button, window))
                buttons.push_back(button);
        for (QWidget *button : buttons) {
            ASSERT_NE(button, nullptr);
            const std::string name = button->objectName().isEmpty()
                    ? button->metaObject()->className()
                    : button->objectName().toStdString();
            EXPECT_TRUE(button->isVisible()) << name << " is hidden";
            const QRect at(button->mapToGlobal(QPoint(0, 0)), button->size());
            EXPECT_TRUE(room.contains(at)) << name << " is at " << describe(at);
            // Inside its window's own area too, not cut by it.
            EXPECT_TRUE(
                    QRect(QPoint(0, 0), window->size())
                            .contains(QRect(button->mapTo(window, QPoint(0, 0)), button->size())))
                    << name << " lies outside its window";
        }
    }

    // The chosen name's dot stands at the start of an editor's button of names (the session
    // editor's task, whose task is one level down in its list), as for a name of the list's top
    // level: the button showed the list's indentation before the dot.
    static void expectDotAtTheStart(NameComboBox &button)
    {
        SCOPED_TRACE(button.currentText().toStdString());
        QStyleOptionComboBox option;
        option.initFrom(&button);
        const QRect field = button.style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                           QStyle::SC_ComboBoxEditField, &button);
        const double scale = button.devicePixelRatioF();
        const QImage image = overBlack(button);
        const int y = int(field.center().y() * scale);
        const QColor panel = image.pixelColor(int(field.left() * scale), y);
        int dot = -1;
        for (int x = int(field.left() * scale); x < image.width() && dot < 0; ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (std::max({std::abs(pixel.red() - panel.red()),
                          std::abs(pixel.green() - panel.green()),
                          std::abs(pixel.blue() - panel.blue())})
                > 85)
                dot = x;
        }
        ASSERT_GE(dot, 0) << "no dot";
        // The dot is drawn 2 px into its icon, the icon a pixel or two into the field.
        const double into = dot / scale - field.left();
        EXPECT_LE(into, 6.0) << "the dot starts " << into << " px into the button's text field";
    }

    // A label that shows a name: whole, or cut with "…" and whole in its tooltip.
    static void expectNameShown(const ElidingLabel *label)
    {
        ASSERT_NE(label, nullptr);
        SCOPED_TRACE(label->text().toStdString());
        const QString shown = label->shownText();
        const int room = label->contentsRect().width();
        EXPECT_LE(label->fontMetrics().horizontalAdvance(shown), room);
        if (label->fontMetrics().horizontalAdvance(label->text()) <= room) {
            EXPECT_EQ(shown, label->text());
            EXPECT_EQ(label->toolTip(), QString());
        } else {
            // The "…" may stand inside the name's isolate (a name inside a sentence).
            EXPECT_TRUE(QString(shown).remove(QChar(0x2069)).endsWith(u'…')) << shown.toStdString();
            EXPECT_EQ(toolTipAsShown(label->toolTip()), label->text());
        }
    }

    // The task cell of the session the row's task ran: what it cuts of the names shows whole in
    // its tooltip.
    void expectSessionCellToolTip(QWidget *reports)
    {
        auto *list = reports->findChild<SessionOutlineView *>();
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(waitFor([&] { return list->model()->rowCount() > 1; }));
        const auto *model = static_cast<const SessionListModel *>(list->model());
        const QModelIndex cell = model->index(1, SessionListModel::taskColumn);
        const SessionDayPart *part = model->partAt(cell);
        ASSERT_NE(part, nullptr);
        ASSERT_EQ(part->session->task()->name().toStdString(), m_names.task.toStdString())
                << "the newest session first";
        const QRect area = list->visualRect(cell);
        QToolTip::hideText();
        ASSERT_TRUE(waitFor([] { return !QToolTip::isVisible(); }));
        QHelpEvent hover(QEvent::ToolTip, area.center(),
                         list->viewport()->mapToGlobal(area.center()));
        QApplication::sendEvent(list->viewport(), &hover);
        const bool cut = m_names.task.size() > 40;
        EXPECT_EQ(QToolTip::isVisible() ? QToolTip::text().toStdString() : std::string(),
                  cut ? (m_names.folder.toUpper() + u'\n' + m_names.task).toStdString() : "");
        QToolTip::hideText();
    }

    // Opens the task menu by a click of the X server's pointer on the task's name.
    static void openTaskMenu(TimerViewController *panel)
    {
        QWidget *area = panel->_taskNameContainer;
        const double scale = area->devicePixelRatioF();
        const QPoint at = area->mapToGlobal(area->rect().center()) * scale;
        ASSERT_TRUE(xdotool({u"mousemove"_s, QString::number(at.x()), QString::number(at.y()),
                             u"click"_s, u"1"_s}));
        ASSERT_TRUE(waitFor([&] {
            return panel->lastTaskSelectionMenu && panel->lastTaskSelectionMenu->isVisible();
        }));
    }

    // The commonest colour of a picture: the backdrop of a line of text.
    static QColor commonest(const QImage &image)
    {
        std::map<QRgb, int> counts;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ++counts[image.pixel(x, y)];
        return QColor(
                std::max_element(counts.begin(), counts.end(), [](const auto &a, const auto &b) {
                    return a.second < b.second;
                })->first);
    }

    // The task menu cuts a name longer than it holds with "…" at the name's own end (the left
    // of an Arabic or Hebrew one), as a "…" alone shows in the same menu. It wrote "..." after
    // the name, which the menu, laid out left to right, put beside an Arabic name's first word.
    void expectTaskMenuCutsAtItsEnd(const std::string &row, TimerWindowController &timer)
    {
        TimerViewController *panel = timer._timerViewController;
        openTaskMenu(panel);
        if (HasFatalFailure())
            return;
        QMenu *menu = panel->lastTaskSelectionMenu.get();
        // A picture of the screen for a look by eye, when asked for.
        if (const QString shots = qEnvironmentVariable("TIKORA_NAME_SHOTS"); !shots.isEmpty())
            menu->screen()->grabWindow(0).save(shots + u'/'
                                               + QString::fromStdString(row + "-task-menu.png")
                                                         .replace(u' ', u'-')
                                                         .remove(u'"'));
        const QString title
                = ElidingLabel::actionText(TimerViewController::menuTitle(m_names.task));
        QAction *item = nullptr;
        for (QAction *action : menu->actions())
            if (action->text().trimmed() == title)
                item = action;
        ASSERT_NE(item, nullptr) << "no item " << title.toStdString();
        SCOPED_TRACE(title.toStdString());
        // Not highlighted under the pointer nor checked as the running task: the item and the
        // "…" alike on the menu's backdrop, with nothing beside them.
        menu->setActiveAction(nullptr);
        item->setChecked(false);
        const QImage shown = overBlack(*menu).copy(
                QRect(menu->actionGeometry(item).topLeft() * menu->devicePixelRatioF(),
                      menu->actionGeometry(item).size() * menu->devicePixelRatioF()));
        QAction *dots = menu->addAction(QString(item->text().size() - title.size(), u' ') + u"…"_s);
        const QImage ellipsis = overBlack(*menu).copy(
                QRect(menu->actionGeometry(dots).topLeft() * menu->devicePixelRatioF(),
                      menu->actionGeometry(dots).size() * menu->devicePixelRatioF()));
        menu->removeAction(dots);
        delete dots;
        EXPECT_TRUE(
                endsInWholeEllipsis(shown, ellipsis, shown.rect(), commonest(shown), m_names.end));
        menu->close();
        ASSERT_TRUE(waitFor([&] { return !menu->isVisible(); }));
        if (!timer.isWindowVisible())
            timer.showWindow();
    }

    // The task menu, opened by a click of the X server's pointer on the task's name, shows the
    // names with an "&" as they are: the letter after it is no shortcut. Pressed, it chose the
    // other task of that name and moved the running session to it.
    void expectTaskMenuTakesNoShortcut(TimerWindowController &timer, const Names &names)
    {
        TimerViewController *panel = timer._timerViewController;
        Task *running = WDTimer::shared().currentTask();
        openTaskMenu(panel);
        if (HasFatalFailure())
            return;
        QStringList shown;
        for (QAction *item : panel->lastTaskSelectionMenu->actions())
            shown << item->text().trimmed().replace(u"&&"_s, u"&"_s);
        EXPECT_TRUE(shown.contains(names.other.left(TimerViewController::taskMenuNameLimit)))
                << shown.join(u" | "_s).toStdString();
        // The letter after the other task's "&", then Escape, which closes the menu once the
        // letter has been handled.
        const QString letter = names.other.mid(names.other.indexOf(u'&') + 1, 1).toLower();
        ASSERT_TRUE(xdotool({u"key"_s, u"--delay"_s, u"80"_s, letter, u"Escape"_s}));
        ASSERT_TRUE(waitFor([&] { return !panel->lastTaskSelectionMenu->isVisible(); }));
        EXPECT_EQ(WDTimer::shared().currentTask(), running)
                << "the menu took \"" << letter.toStdString() << "\" for a shortcut";
        if (!timer.isWindowVisible())
            timer.showWindow();
    }

    static bool xdotool(const QStringList &arguments)
    {
        QProcess process;
        process.start(u"xdotool"_s, arguments);
        return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit
                && process.exitCode() == 0;
    }

    void closeAll()
    {
        for (QWidget *window : QApplication::topLevelWidgets())
            if (window->isVisible() && !qobject_cast<QMenu *>(window))
                window->close();
        QTest::qWait(50);
    }

    void expectEveryWindowFits(const Names &names)
    {
        const std::string row = std::string(names.what) + " at "
                + std::to_string(int(qGuiApp->devicePixelRatio())) + "x";
        m_names = names;
        Task *task = makeTask(names);
        Folder *folder = task->parent();

        // The rules window as a new user opens it: auto-tracking off, then turned on by the
        // window's own switch; then the task's rule set switched on.
        {
            PrefsManager::shared().setAutoTrackingEnabled(false);
            delegate->showRulesWindow(task);
            ATRulesWindowController *rules = delegate->rulesWindowController(task);
            ASSERT_NE(rules, nullptr);
            RuleSetBlockingViewController *blocking = rules->blockingViewController();
            ASSERT_NE(blocking, nullptr);
            expectOnScreen(row, "rules window, auto-tracking off", rules->window(),
                           {blocking->_switch});
            blocking->switchDidChange(blocking->_switch, true);
            ASSERT_TRUE(PrefsManager::shared().autoTrackingEnabled());
            BaseRulesViewController *editor = rules->ruleSetViewController();
            ASSERT_NE(editor, nullptr);
            const std::vector<QWidget *> keys{editor->_activeSwitch, editor->_addRuleButton,
                                              editor->_addCombinationButton, editor->_cancelButton,
                                              editor->_saveButton};
            expectOnScreen(row, "rules window", rules->window(), keys);
            ASSERT_TRUE(editor->_titleLabel->isVisible());
            EXPECT_TRUE(editor->_titleLabel->text().contains(names.task));
            EXPECT_EQ(editor->_titleLabel->isElided(), names.task.size() > 40);
            EXPECT_EQ(rules->window()->windowTitle(),
                      u"Auto-tracking Rules for “"_s + names.task + u"”"_s)
                    << "the window's title keeps the whole name";
            editor->switchDidChange(editor->_activeSwitch, true);
            editor->_activeSwitch->setOn(true, false);
            QTest::qWait(100);
            expectOnScreen(row, "rules window, its rules on", rules->window(), keys);
            editor->cancelEditing();
            closeAll();
        }

        // The timer window with the task running, and the task's and folder's edit popovers and
        // a new session's editor from the task list.
        TimerWindowController *timer = delegate->popupController();
        WDTimer::shared().startSession(task, platform::Date::now(), false);
        timer->showWindow();
        expectOnScreen(row, "timer window", timer->window());
        {
            // The name and its folder under the task-name area, which takes the pointer: what
            // either cuts shows whole in the area's tooltip.
            TimerViewController *panel = timer->_timerViewController;
            const bool cut = panel->_taskNameLabel->isElided() || panel->_breadcrumbPath->isCut();
            EXPECT_EQ(cut, names.task.size() > 40);
            EXPECT_EQ(panel->_taskNameContainer->toolTip().toStdString(),
                      cut ? (names.folder.toUpper() + u'\n' + names.task).toStdString() : "");
        }
        if (!names.other.isEmpty())
            expectTaskMenuTakesNoShortcut(*timer, names);
        if (names.task.size() > TimerViewController::taskMenuNameLimit)
            expectTaskMenuCutsAtItsEnd(row, *timer);
        AllTaskListViewController *all = timer->_allTaskListViewController;
        const auto popover = [&](Node *node, const char *action, const std::string &what) {
            all->selectNode(node);
            all->menuNeedsUpdate();
            QAction *command = all->menuAction(QString::fromLatin1(action));
            ASSERT_NE(command, nullptr) << what;
            command->trigger();
            Popover *shown = all->lastOpenedPopover();
            ASSERT_NE(shown, nullptr) << what;
            expectOnScreen(row, what, shown);
            // The editor's list of tasks or folders, open, for a look by eye when asked for.
            if (const QString shots = qEnvironmentVariable("TIKORA_NAME_SHOTS"); !shots.isEmpty())
                for (NameComboBox *button : shown->findChildren<NameComboBox *>()) {
                    button->showPopup();
                    EXPECT_TRUE(QTest::qWaitForWindowExposed(button->view()->window()));
                    button->screen()->grabWindow(0).save(
                            shots + u'/'
                            + QString::fromStdString(row + "-" + what + "-list.png")
                                      .replace(u' ', u'-')
                                      .remove(u'"'));
                    button->hidePopup();
                }
            shown->close();
            QTest::qWait(50);
        };
        popover(task, "edit:", "task edit popover");
        popover(folder, "edit:", "folder edit popover");
        popover(task, "newSession:", "new session editor");
        WDTimer::shared().pauseSession(platform::Date::now(), false);
        closeAll();

        // The reports window shown on the task: the current week, then a custom range of the
        // longest dates, whose names in full leave the first row too short for Today.
        delegate->showInReports({task});
        ReportsWindowController *reports = delegate->reportsWindowController();
        ASSERT_NE(reports, nullptr);
        const std::vector<QWidget *> reportKeys{reports->todayButton(), reports->exportButton(),
                                                reports->feedbackButton()};
        expectOnScreen(row, "reports window", reports->window(), reportKeys);
        expectSessionCellToolTip(reports->window());
        reports->applyScope(ReportScope::range(
                platform::Date::fromQDateTime(QDateTime(QDate(2026, 9, 28), QTime(0, 0))),
                platform::Date::fromQDateTime(QDateTime(QDate(2027, 9, 28), QTime(23, 59, 59)))));
        QTest::qWait(100);
        expectOnScreen(row, "reports window, a year of custom range", reports->window(),
                       reportKeys);
        closeAll();

        // Auto-tracking's questions on the task.
        {
            ATIntentWindowController intent;
            intent.setTask(task);
            intent.window()->show();
            expectOnScreen(row, "intent prompt", intent.window(),
                           {intent._actionButton, intent._cancelButton, intent._rulesButton});
            EXPECT_EQ(intent._taskNameLabel->text(), names.task);
            EXPECT_EQ(intent._folderNameLabel->text(), names.folder);
            intent.window()->hide();
        }
        {
            auto *ruleSet = context().insert<RuleSet>();
            task->setRuleSet(ruleSet);
            ATTaskSelectionWindowController selection;
            selection.setMatches({std::make_shared<Match>(ruleSet, std::set<RuleBase *>{}),
                                  std::make_shared<Match>(ruleSet, std::set<RuleBase *>{})});
            selection.window()->show();
            expectOnScreen(row, "task selection prompt", selection.window(),
                           {selection._selectButton, selection._cancelButton});
            selection.window()->hide();
            context().deleteObject(ruleSet);
        }

        // The heads-up window of an auto-tracked start: the name on one line inside it.
        {
            HUDWindowController &hud = delegate->hudWindowController();
            hud.show(u"Timer automatically started"_s, names.task);
            QWidget *window = hud.window();
            expectOnScreen(row, "heads-up window", window);
            const auto *subtitle = window->findChild<QLabel *>(u"subtitle"_s);
            ASSERT_NE(subtitle, nullptr);
            const QRect line(subtitle->mapTo(window, QPoint(0, 0)), subtitle->size());
            EXPECT_TRUE(window->rect().contains(line))
                    << row << ", heads-up window: the name's line is " << describe(line) << " in "
                    << describe(window->rect());
            EXPECT_EQ(subtitle->height(), subtitle->fontMetrics().height()) << "one line";
            hud.close();
        }
        closeAll();
    }

    Names m_names;
    // By window: its minimum width and its width with short names.
    std::map<std::string, std::pair<int, int>> m_widths;
};

} // namespace

// Every window that names a task or a folder, with a short name, with names of 100 characters
// (English, with an "&", Arabic and Hebrew) and with names that look like markup, on a 1024 x 600
// screen at 1x and at 2x (each scale a process of its own).
TEST_F(LongNamesOnScreen, NoWindowThatShowsANameOutgrowsTheScreen)
{
    if (!XServer::isChild()) {
        for (const int scale : {1, 2}) {
            SCOPED_TRACE("at " + std::to_string(scale) + "x");
            XServer::runCurrentTestInChild({.windowManager = true,
                                            .width = screenWidth * scale,
                                            .height = screenHeight * scale,
                                            .scale = scale});
        }
        return;
    }
    const ScopedHook trust(&AutoTrackingSwitch::installTrustCheck, [] { return true; });
    PrefsManager::shared().setAutoTrackingEnabled(true);
    launch();
    for (const Names &names :
         {Names{"short names", u"Planning"_s, u"Clients"_s},
          Names{"names of about 100 characters", longTaskName, longFolderName},
          Names{"names with \"&\"", ampersandTaskName, ampersandFolderName, Qt::AlignRight,
                u"Q&A with the team"_s},
          Names{"Arabic names", arabicTaskName, arabicFolderName, Qt::AlignLeft},
          Names{"Hebrew names", hebrewTaskName, hebrewFolderName, Qt::AlignLeft},
          Names{"names that look like markup", u"<b>Q4</b> R&D"_s, u"<i>Acme</i>"_s}}) {
        expectEveryWindowFits(names);
        if (HasFatalFailure())
            return;
    }
}

namespace {

// Launches Tikora in `session` drawn at `scale` times its size and shows its timer window from
// the tray's menu; `app` is the launched program.
void launchWithTimerWindow(TrayHost &tray, AppSession &session, int scale,
                           std::unique_ptr<AppSession::Program> &app)
{
    QProcessEnvironment environment = session.environment();
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(scale));
    app = tray.launch({}, environment);
    ASSERT_NE(app, nullptr);
    ASSERT_TRUE(tray.clickMenuItem(QStringLiteral("Show Timer Window")));
    ASSERT_TRUE(app->says("timer window shown")) << app->log.constData();
}

// Where the launched program's rules window last said its Save stands, in the window's own
// logical pixels ("rules layout: window W H; cancel X Y W H; save X Y W H"), with the window's
// size then.
struct RulesLayout
{
    QSize window;
    QRect save;
};

std::optional<RulesLayout> lastRulesLayout(const QByteArray &log)
{
    const qsizetype line = log.lastIndexOf("rules layout:");
    if (line < 0)
        return std::nullopt;
    const QString text = QString::fromUtf8(log.mid(line, log.indexOf('\n', line) - line));
    const QRegularExpression window(u"window (\\d+) (\\d+)"_s);
    const QRegularExpression save(u"save (-?\\d+) (-?\\d+) (\\d+) (\\d+)"_s);
    const QRegularExpressionMatch w = window.match(text);
    const QRegularExpressionMatch s = save.match(text);
    if (!w.hasMatch() || !s.hasMatch())
        return std::nullopt;
    return RulesLayout{QSize(w.captured(1).toInt(), w.captured(2).toInt()),
                       QRect(s.captured(1).toInt(), s.captured(2).toInt(), s.captured(3).toInt(),
                             s.captured(4).toInt())};
}

} // namespace

// The same window as a user opens it in the launched program: a right click on the task's row in
// the timer window, then "Edit Rules…" from its menu, at 1x and at 2x on a screen of 1024 x 600
// (device pixels at 1x, 2048 x 1200 at 2x), for a task of a long name without rules and for one
// with more rules than the screen's height holds (its rule area scrolls). The window shows whole
// on the screen, the window manager's frame around it and Save included, and the window manager
// can make it no wider than the screen allows. A window as tall as the screen, its frame left
// out of its fitted size, put its title bar or its Cancel and Save past the screen's edge.
TEST(LongNamesOnScreenProcess, TheRulesWindowOfALongNameFitsTheScreen)
{
    const struct
    {
        const char *what;
        int rules;
        // The screen's height in logical pixels: the editor asks for 565 of them.
        int height;
    } rows[] = {{"no rules", 0, screenHeight}, {"40 rules on a screen 540 high", 40, 540}};
    for (const auto &row : rows)
        for (const int scale : {1, 2}) {
            SCOPED_TRACE(std::string(row.what) + " at " + std::to_string(scale) + "x");
            AppSession session(
                    QStringLiteral("%1x%2x24").arg(screenWidth * scale).arg(row.height * scale));
            ASSERT_TRUE(session.failure().isEmpty()) << session.failure().toStdString();
            {
                platform::UserDefaults defaults(QStringLiteral("com.tikora.macos"),
                                                session.defaultsFile());
                defaults.setValue(DesktopEntryOffer::suppressKey, true);
                defaults.setValue(QStringLiteral("Prefs.defaultsInited"), true);
                defaults.setValue(QStringLiteral("Prefs.autoTrackingEnabled"), true);
                defaults.setValue(QStringLiteral("Prefs.automaticBackupsEnabled"), false);
                defaults.setValue(QStringLiteral("Prefs.userIdlingTimeout"), 0.0);
                defaults.synchronize();
            }
            {
                CoreDataManager manager(QStringLiteral("Wendro"), session.storeDirectory(),
                                        QStringLiteral("wendro.storedata"));
                DataProvider provider(manager.mainManagedObjectContext(), &manager);
                platform::store::Context &store = manager.mainManagedObjectContext();
                auto *task = store.insert<Task>();
                task->setName(longTaskName);
                if (row.rules > 0) {
                    auto *ruleSet = store.insert<RuleSet>();
                    ruleSet->setActive(true);
                    ruleSet->setTask(task);
                    for (int i = 0; i < row.rules; ++i) {
                        auto *rule = store.insert<Rule>();
                        rule->setActive(true);
                        rule->setOrder(i);
                        rule->setTypeValue(std::int16_t(RuleType::windowTitle));
                        rule->setRelationValue(std::int16_t(RuleRelation::contains));
                        rule->setText(QStringLiteral("Quarterly report %1").arg(i + 1));
                        rule->setSet(ruleSet);
                    }
                }
                manager.saveChanges();
            }
            TrayHost tray(session);
            std::unique_ptr<AppSession::Program> app;
            launchWithTimerWindow(tray, session, scale, app);
            if (::testing::Test::HasFatalFailure())
                return;
            const QRect timer = tray.windowGeometry(TrayHost::titled(QStringLiteral("Tikora")));
            ASSERT_TRUE(timer.isValid()) << tray.shownWindows();

            // The task's row, the first of the list, by a right click; then the menu's fourth
            // command, "Edit Rules…", by the keyboard.
            const QPoint taskRow = timer.topLeft() + QPoint(150, 220) * scale;
            ASSERT_TRUE(tray.xdotool({QStringLiteral("mousemove"), QString::number(taskRow.x()),
                                      QString::number(taskRow.y()), QStringLiteral("click"),
                                      QStringLiteral("3")}));
            ASSERT_TRUE(waitFor([&] { return tray.menuShown(); }, 30000))
                    << "no menu for the task's row\n"
                    << tray.shownWindows();
            ASSERT_TRUE(tray.xdotool({QStringLiteral("key"), QStringLiteral("--delay"),
                                      QStringLiteral("80"), QStringLiteral("Down"),
                                      QStringLiteral("Down"), QStringLiteral("Down"),
                                      QStringLiteral("Down"), QStringLiteral("Return")}));
            const QStringList rulesWindow{QStringLiteral("--name"),
                                          QStringLiteral("^Auto-tracking Rules for ")};
            ASSERT_TRUE(tray.windowShows(rulesWindow, 30000))
                    << tray.shownWindows() << app->log.constData();
            const QRect screen(0, 0, screenWidth * scale, row.height * scale);
            const QRect placed = tray.windowGeometry(rulesWindow);
            EXPECT_TRUE(screen.contains(placed)) << "the rules window is " << describe(placed);

            // With the window manager's frame, its title bar above it.
            const std::optional<QMargins> frame = tray.frameExtents(rulesWindow);
            ASSERT_TRUE(frame.has_value()) << "the window manager framed no window";
            const QRect framed = placed.marginsAdded(*frame);
            EXPECT_TRUE(screen.contains(framed))
                    << "the rules window's frame is " << describe(framed);
            // Save where the window, at the size X holds it in, says it stands.
            std::optional<RulesLayout> layout;
            EXPECT_TRUE(waitFor([&] {
                app->log += app->process->readAllStandardError();
                layout = lastRulesLayout(app->log);
                return layout && layout->window * scale == placed.size();
            })) << "the window's last layout: "
                << app->log.constData();
            if (layout) {
                const QRect save(placed.topLeft() + layout->save.topLeft() * scale,
                                 layout->save.size() * scale);
                EXPECT_TRUE(screen.contains(save)) << "Save is at " << describe(save);
            }

            // A picture of the screen for a look by eye, when asked for.
            if (const QString shots = qEnvironmentVariable("TIKORA_NAME_SHOTS"); !shots.isEmpty()) {
                tray.screenshot().save(
                        QStringLiteral("%1/rules-window-%2-%3x.png")
                                .arg(shots, QString::fromLatin1(row.what).replace(u' ', u'-'))
                                .arg(scale));
            }

            // The window's smallest width, no wider than the screen: the window manager makes it
            // that narrow when asked for less.
            const std::optional<QSize> smallest = tray.minimumSize(rulesWindow);
            ASSERT_TRUE(smallest.has_value()) << "the rules window sets no smallest size";
            EXPECT_LE(smallest->width(), screen.width())
                    << "the rules window can be made no narrower than " << smallest->width();
            ASSERT_TRUE(tray.xdotool(
                    QStringList{QStringLiteral("search"), QStringLiteral("--onlyvisible")}
                    + rulesWindow
                    + QStringList{QStringLiteral("windowsize"), QStringLiteral("%@"),
                                  QStringLiteral("1"), QStringLiteral("1")}));
            QRect narrowest;
            EXPECT_TRUE(waitFor(
                    [&] {
                        narrowest = tray.windowGeometry(rulesWindow);
                        return narrowest.width() == smallest->width();
                    },
                    30000))
                    << "asked for less, the rules window is " << describe(narrowest)
                    << ", its smallest width " << smallest->width();

            ::kill(pid_t(app->process->processId()), SIGTERM);
            EXPECT_TRUE(app->ends()) << app->log.constData();
        }
}

// The About window comes up in the middle of the screen, with the timer window already up there,
// at 1x and at 2x. Left to the window manager it went where the manager found room: a corner of
// the screen, (0, 69) on GNOME Shell at 2x.
TEST(AboutWindowPlacement, TheAboutWindowOpensInTheMiddleOfTheScreen)
{
    for (const int scale : {1, 2}) {
        SCOPED_TRACE("at " + std::to_string(scale) + "x");
        AppSession session(QStringLiteral("%1x%2x24").arg(1280 * scale).arg(800 * scale));
        ASSERT_TRUE(session.failure().isEmpty()) << session.failure().toStdString();
        {
            platform::UserDefaults defaults(QStringLiteral("com.tikora.macos"),
                                            session.defaultsFile());
            defaults.setValue(DesktopEntryOffer::suppressKey, true);
            defaults.synchronize();
        }
        TrayHost tray(session);
        std::unique_ptr<AppSession::Program> app;
        launchWithTimerWindow(tray, session, scale, app);
        if (::testing::Test::HasFatalFailure())
            return;
        ASSERT_TRUE(tray.clickMenuItem(QStringLiteral("About Tikora")));
        const QStringList about = TrayHost::titled(QStringLiteral("About Tikora"));
        ASSERT_TRUE(tray.windowShows(about, 30000)) << tray.shownWindows();
        const QRect placed = tray.windowGeometry(about);
        ASSERT_TRUE(placed.isValid()) << tray.shownWindows();
        // The window's own area, centred; its frame (the title bar above it) may shift it a little.
        const QPoint middle(1280 * scale / 2, 800 * scale / 2);
        const QPoint off = placed.center() - middle;
        EXPECT_LE(std::abs(off.x()), 2 * scale) << "the About window is " << describe(placed);
        EXPECT_LE(std::abs(off.y()), 30 * scale) << "the About window is " << describe(placed);
        ::kill(pid_t(app->process->processId()), SIGTERM);
        EXPECT_TRUE(app->ends()) << app->log.constData();
    }
}

// The same on GNOME Shell at 1x and at 2x (application/list-on-gnome-shell.sh), in the program
// launched in this process, with its timer window up: the shell placed the About window near the
// screen's top-left corner, at 2x where (0, 69) was seen. Only there (see the top of
// RulesEditorOnScreenTest.cpp).
class AboutWindowOnScreen : public InAppFixture
{
};

TEST_F(AboutWindowOnScreen, OpensInTheMiddleOfTheScreen)
{
    if (!onCompositedScreen())
        GTEST_SKIP() << "needs GNOME Shell's X screen (application/list-on-gnome-shell.sh)";
    launch();
    delegate->showTimerWindow();
    ASSERT_TRUE(waitFor([&] { return delegate->popupController()->isWindowVisible(); }));
    delegate->showAboutWindow();
    QWidget *about = delegate->aboutWindowController()->window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(about));
    // Until the shell has framed and placed it: the same place twice in a row.
    QRect frame;
    ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const QRect now = about->frameGeometry();
                const bool settled = now == frame && now.height() > about->height();
                frame = now;
                QTest::qWait(200);
                return settled;
            },
            10000));
    // Its frame in the middle of the room the shell's bar leaves: the title bar may shift it down
    // a little.
    const QRect room = about->screen()->availableGeometry();
    EXPECT_LE(std::abs(frame.center().x() - room.center().x()), 2)
            << "the About window is " << describe(frame) << " on " << describe(room);
    EXPECT_LE(std::abs(frame.center().y() - room.center().y()), 30)
            << "the About window is " << describe(frame) << " on " << describe(room);
}
