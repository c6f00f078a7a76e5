#pragma once

#include "platform/ObservationToken.h"

#include <QObject>
#include <QVariant>

#include <functional>
#include <string_view>

class QCheckBox;
class QComboBox;

// Keeps a control in step with one preference of PrefsManager::shared(): the control shows the
// stored value now and after every change of it from anywhere (another pane, a menu), and the
// user's changes are written back at once. The binding lives as long as the control.
class PrefsBinding : public QObject
{
    Q_OBJECT
public:
    // A check box over a Boolean preference.
    static PrefsBinding *checkBox(QCheckBox *box, std::string_view key, std::function<bool()> read,
                                  std::function<void(bool)> write);
    // A pop-up whose items carry the stored values as their data: the item with the stored
    // value is selected (none when no item has it), choosing an item writes its value.
    static PrefsBinding *popUp(QComboBox *popUp, std::string_view key,
                               std::function<QVariant()> read,
                               std::function<void(const QVariant &)> write);

    // Shows the stored value again.
    void refresh();

private:
    PrefsBinding(QObject *control, std::string_view key, std::function<void()> show);

    std::function<void()> m_show;
    platform::ObservationToken m_token;
};
