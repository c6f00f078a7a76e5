/*
 * Builds the About window in two steps and centres it on a screen. loadWindow() creates the labels
 * with placeholder texts and stores pointers to them; windowDidLoad() then fills in version and
 * year, so it must run after loadWindow(). The label getters call window() before they read those
 * pointers. Placing comes after both, since the window's size depends on the final texts.
 */
#include "app/AboutWindowController.h"

#include "model/DateHelper.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/PrefsIcons.h"

#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString shortVersionKey = QStringLiteral("CFBundleShortVersionString");
const QString buildKey = QStringLiteral("CFBundleVersion");

QLabel *centredLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignHCenter);
    label->setFont(font);
    // QLabel draws its text in the WindowText role, so the colour is set there, on a copy of the
    // palette that must be assigned back.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

AboutWindowController::AboutWindowController(QVariantMap infoDictionary, QObject *parent)
    : BaseWindowController(parent), m_infoDictionary(std::move(infoDictionary))
{ }

QLabel *AboutWindowController::titleLabel()
{
    window();
    return m_titleLabel;
}

QLabel *AboutWindowController::versionLabel()
{
    window();
    return m_versionLabel;
}

QLabel *AboutWindowController::copyrightLabel()
{
    window();
    return m_copyrightLabel;
}

QString AboutWindowController::copyrightText(const QString &year)
{
    return tr("Copyright © %1 the Tikora developers").arg(year);
}

// The labels are children of the returned window, which deletes them; the members only point to
// them and are valid no longer than it is.
std::unique_ptr<QWidget> AboutWindowController::loadWindow()
{
    auto window = std::make_unique<QWidget>();
    window->setWindowTitle(tr("About Tikora"));
    auto *layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(32, 24, 32, 24);
    layout->setSpacing(6);

    auto *icon = new QLabel(window.get());
    icon->setPixmap(QPixmap::fromImage(
            PrefsIcons::image(QStringLiteral("timer"), 64, Palette::systemBlueColor())));
    icon->setAlignment(Qt::AlignHCenter);
    layout->addWidget(icon);
    layout->addSpacing(6);

    m_titleLabel = centredLabel(QStringLiteral("Tikora"), Fonts::systemFont(20, QFont::Bold),
                                Palette::labelColor(), window.get());
    layout->addWidget(m_titleLabel);
    m_versionLabel = centredLabel(tr("Version unknown"), Fonts::systemFont(12),
                                  Palette::secondaryLabelColor(), window.get());
    layout->addWidget(m_versionLabel);
    layout->addSpacing(12);
    m_copyrightLabel = centredLabel(QString(), Fonts::systemFont(11),
                                    Palette::secondaryLabelColor(), window.get());
    layout->addWidget(m_copyrightLabel);
    // Ties the window to the layout's size hint, so the user cannot resize it and it follows the
    // length of the texts.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    return window;
}

void AboutWindowController::windowDidLoad()
{
    m_titleLabel->setText(QStringLiteral("Tikora"));
    const QVariant version = m_infoDictionary.value(shortVersionKey);
    const QVariant build = m_infoDictionary.value(buildKey);
    // Both values must be strings. A build stored as a number, or a missing one, leaves "Version
    // unknown" in place even if the version itself is known.
    if (version.typeId() == QMetaType::QString && build.typeId() == QMetaType::QString) {
        m_versionLabel->setText(
                tr("Version %1 (Build %2)").arg(version.toString(), build.toString()));
    }
    const platform::DateFormatter &yearFormat = DateHelper::cachedFormatter(
            QStringLiteral("yyyy"), platform::TimeZone::current(), platform::Locale::current());
    m_copyrightLabel->setText(copyrightText(yearFormat.format(platform::Date::now())));
    // The texts have replaced the placeholders, so the size is worked out anew.
    if (QWidget *shown = window())
        shown->adjustSize();
}

void AboutWindowController::placeWindow(QWidget &window)
{
    const QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    // screenAt() gives null when the pointer lies on no screen.
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // Without any screen the window keeps its position.
    if (!screen)
        return;
    // Its size first: the layout fixes it once the labels have their texts and fonts.
    window.adjustSize();
    const QRect room = screen->availableGeometry();
    const QSize size = window.size();
    // Half of the spare room goes on each side: a window 300 wide in an area 1920 wide starting at
    // 0 lands at 810. If it is larger than the area the offset turns negative, and max() holds it
    // at the left or top edge so that its upper left corner stays visible.
    window.move(std::max(room.left(), room.left() + (room.width() - size.width()) / 2),
                std::max(room.top(), room.top() + (room.height() - size.height()) / 2));
}
