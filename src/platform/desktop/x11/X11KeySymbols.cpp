#include "platform/desktop/x11/X11KeySymbols.h"

#include <QChar>
#include <Qt>

#include <array>
#include <utility>

namespace platform::x11 {

namespace {

// Named keys. Keysym values from the X protocol's keysym list (keysymdef.h, XF86keysym.h).
constexpr std::array<std::pair<int, uint32_t>, 43> namedKeys{{
        {Qt::Key_Escape, 0xff1b},
        {Qt::Key_Tab, 0xff09},
        {Qt::Key_Backspace, 0xff08},
        {Qt::Key_Return, 0xff0d},
        {Qt::Key_Enter, 0xff8d}, // KP_Enter
        {Qt::Key_Insert, 0xff63},
        {Qt::Key_Delete, 0xffff},
        {Qt::Key_Pause, 0xff13},
        {Qt::Key_Print, 0xff61},
        {Qt::Key_SysReq, 0xff15},
        {Qt::Key_Clear, 0xff0b},
        {Qt::Key_Home, 0xff50},
        {Qt::Key_End, 0xff57},
        {Qt::Key_Left, 0xff51},
        {Qt::Key_Up, 0xff52},
        {Qt::Key_Right, 0xff53},
        {Qt::Key_Down, 0xff54},
        {Qt::Key_PageUp, 0xff55},
        {Qt::Key_PageDown, 0xff56},
        {Qt::Key_Menu, 0xff67},
        {Qt::Key_Help, 0xff6a},
        {Qt::Key_VolumeDown, 0x1008ff11},
        {Qt::Key_VolumeMute, 0x1008ff12},
        {Qt::Key_VolumeUp, 0x1008ff13},
        {Qt::Key_MediaPlay, 0x1008ff14},
        {Qt::Key_MediaStop, 0x1008ff15},
        {Qt::Key_MediaPrevious, 0x1008ff16},
        {Qt::Key_MediaNext, 0x1008ff17},
        {Qt::Key_MediaPause, 0x1008ff31},
        {Qt::Key_MediaTogglePlayPause, 0x1008ff14},
        {Qt::Key_HomePage, 0x1008ff18},
        {Qt::Key_LaunchMail, 0x1008ff19},
        {Qt::Key_Search, 0x1008ff1b},
        {Qt::Key_Calculator, 0x1008ff1d},
        {Qt::Key_Back, 0x1008ff26},
        {Qt::Key_Forward, 0x1008ff27},
        {Qt::Key_Refresh, 0x1008ff29},
        {Qt::Key_Favorites, 0x1008ff30},
        {Qt::Key_Launch0, 0x1008ff2d}, // ScreenSaver
        {Qt::Key_Sleep, 0x1008ff2f},
        {Qt::Key_Eject, 0x1008ff2c},
        {Qt::Key_Explorer, 0x1008ff5d},
        {Qt::Key_Tools, 0x1008ff81},
}};

} // namespace

uint32_t keysymForQtKey(int qtKey)
{
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F35)
        return 0xffbe + uint32_t(qtKey - Qt::Key_F1);
    // Qt names printable Latin-1 keys by their (upper-case) character; X by the character the
    // key types without Shift.
    if ((qtKey >= 0x20 && qtKey <= 0x7e) || (qtKey >= 0xa0 && qtKey <= 0xff)) {
        const QChar character{char16_t(qtKey)};
        return character.isLetter() ? character.toLower().unicode() : uint32_t(qtKey);
    }
    for (const auto &[key, keysym] : namedKeys) {
        if (key == qtKey)
            return keysym;
    }
    return 0;
}

} // namespace platform::x11
