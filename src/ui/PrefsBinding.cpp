/*
 * Two factories connect a control's change signal to a write function and hand the constructor a
 * closure that loads the stored value back into the control. That closure runs once at
 * construction and again whenever the observed key changes.
 */
#include "ui/PrefsBinding.h"

#include "engine/PrefsManager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSignalBlocker>

PrefsBinding::PrefsBinding(QObject *control, std::string_view key, std::function<void()> show)
    : QObject(control), m_show(std::move(show))
{
    m_token = platform::observe(PrefsManager::shared(), key,
                                [this](const platform::ObservedChange &) { refresh(); });
    refresh();
}

void PrefsBinding::refresh()
{
    m_show();
}

PrefsBinding *PrefsBinding::checkBox(QCheckBox *box, std::string_view key,
                                     std::function<bool()> read, std::function<void(bool)> write)
{
    connect(box, &QCheckBox::toggled, box, [write](bool checked) { write(checked); });
    // The box becomes the binding's parent and deletes it, so callers need not keep the pointer.
    return new PrefsBinding(box, key, [box, read] {
        // Showing a value is not a change by the user: nothing is written back.
        const QSignalBlocker blocker(box);
        box->setChecked(read());
    });
}

PrefsBinding *PrefsBinding::popUp(QComboBox *popUp, std::string_view key,
                                  std::function<QVariant()> read,
                                  std::function<void(const QVariant &)> write)
{
    connect(popUp, &QComboBox::currentIndexChanged, popUp, [popUp, write](int index) {
        if (index >= 0)
            write(popUp->itemData(index));
    });
    return new PrefsBinding(popUp, key, [popUp, read] {
        const QSignalBlocker blocker(popUp);
        // A value that no item carries gives index -1, which clears the selection.
        popUp->setCurrentIndex(popUp->findData(read()));
    });
}
