#pragma once

#include <cstdint>

namespace platform::x11 {

// The X keysym of a Qt key, as a key grab looks the key up on the keyboard: letters as their
// lower-case keysym (the key, whatever Shift does), Latin-1 characters as themselves, named
// keys (F1, Home, arrows, media keys) as their keysyms. 0 for keys that have none.
uint32_t keysymForQtKey(int qtKey);

} // namespace platform::x11
