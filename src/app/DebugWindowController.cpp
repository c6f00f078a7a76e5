/*
 * Builds a small settings window with a language pop-up, a light/dark switch and a button that is
 * passed on as a signal. The controls come into being in `loadWindow`, and the accessors go
 * through `window()` before handing out their pointers. A language choice goes to the user
 * defaults, while the appearance changes the running application's palette and is not stored here.
 */
#include "app/DebugWindowController.h"

#include "platform/UserDefaults.h"
#include "ui/Palette.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QStyle>

DebugWindowController::DebugWindowController(QObject *parent) : BaseWindowController(parent) { }

// The pointer is filled in by `loadWindow`, so `window()` has to come before the member is read.
// The window owns the widget; callers must not delete it.
QComboBox *DebugWindowController::changeLangPopUp()
{
    window();
    return m_changeLangPopUp;
}

QCheckBox *DebugWindowController::lightAppearanceCheckBox()
{
    window();
    return m_lightAppearance;
}

QPushButton *DebugWindowController::activityMonitorButton()
{
    window();
    return m_activityMonitor;
}

// English is listed first without needing a translation file. The other entries are native
// language names, which are also what `changeLang` stores, so a changed name here no longer
// matches a stored choice.
QStringList DebugWindowController::languages()
{
    QStringList names{QStringLiteral("English")};
    const QStringList files = QDir(QStringLiteral(":/translations"))
                                      .entryList({QStringLiteral("tikora_*.qm")}, QDir::Files);
    for (const QString &file : files) {
        // For "tikora_de.qm", 12 characters long, this takes 12 - 7 - 3 = 2 characters from
        // position 7: "de".
        const QString code = file.mid(7, file.size() - 7 - 3); // tikora_<code>.qm
        const QString name = QLocale(code).nativeLanguageName();
        if (!name.isEmpty() && !names.contains(name))
            names.append(name);
    }
    return names;
}

std::unique_ptr<QWidget> DebugWindowController::loadWindow()
{
    auto window = std::make_unique<QWidget>();
    window->setWindowTitle(tr("Developer"));
    auto *form = new QFormLayout(window.get());
    form->setContentsMargins(20, 20, 20, 20);
    form->setSpacing(10);

    m_changeLangPopUp = new QComboBox(window.get());
    m_changeLangPopUp->addItems(languages());
    // Select the stored language, as the window opens.
    const std::optional<QString> stored
            = platform::UserDefaults::standard().stringForKey(languageKey());
    // The type is checked as well, so that a value of another type which merely reads as a string
    // selects nothing.
    if (stored
        && platform::UserDefaults::standard().objectForKey(languageKey()).typeId()
                == QMetaType::QString) {
        const int index = m_changeLangPopUp->findText(*stored);
        // A name no longer on offer gives -1, and the first entry, English, stays selected.
        if (index >= 0)
            m_changeLangPopUp->setCurrentIndex(index);
    }
    // `activated` fires only on the user's choice, so restoring the selection from code never
    // writes to the defaults.
    connect(m_changeLangPopUp, &QComboBox::activated, this,
            [this] { changeLang(m_changeLangPopUp); });
    form->addRow(tr("Language:"), m_changeLangPopUp);
    auto *note = new QLabel(tr("Takes effect at the next start."), window.get());
    QPalette palette = note->palette();
    palette.setColor(QPalette::WindowText, Palette::secondaryLabelColor());
    note->setPalette(palette);
    form->addRow(QString(), note);

    m_lightAppearance = new QCheckBox(tr("Light appearance"), window.get());
    connect(m_lightAppearance, &QCheckBox::toggled, this,
            [this] { changeAppearanceMode(m_lightAppearance); });
    form->addRow(tr("Appearance:"), m_lightAppearance);

    m_activityMonitor = new QPushButton(tr("Activity Monitor…"), window.get());
    m_activityMonitor->setObjectName(QStringLiteral("ActivityMonitorButton"));
    connect(m_activityMonitor, &QPushButton::clicked, this,
            &DebugWindowController::activityMonitorRequested);
    form->addRow(tr("Auto-tracking:"), m_activityMonitor);
    // The window keeps to its layout's size hint and cannot be resized.
    form->setSizeConstraint(QLayout::SetFixedSize);
    return window;
}

void DebugWindowController::changeLang(QObject *sender)
{
    auto *popUp = qobject_cast<QComboBox *>(sender);
    if (!popUp || popUp->currentIndex() < 0)
        return;
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    defaults.setValue(languageKey(), popUp->currentText());
    defaults.synchronize();
}

void DebugWindowController::changeAppearanceMode(QObject *sender)
{
    auto *box = qobject_cast<QCheckBox *>(sender);
    auto *application = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!box || !application)
        return;
    // The style's standard palette replaces the dark one application-wide; unchecking applies the
    // dark one again.
    if (box->isChecked())
        QApplication::setPalette(QApplication::style()->standardPalette());
    else
        Palette::applyDarkAppearance(*application);
}
