#pragma once

#include <QString>

// Where the application keeps its files, after the XDG base-directory rules.
namespace platform::paths {

// The application identifier that names its folders and its defaults file.
inline constexpr char16_t applicationIdentifier[] = u"com.tikora.macos";

QString homeDirectory();
QString dataHome();         // $XDG_DATA_HOME, else ~/.local/share
QString configHome();       // $XDG_CONFIG_HOME, else ~/.config
QString cacheHome();        // $XDG_CACHE_HOME, else ~/.cache
QString runtimeDirectory(); // $XDG_RUNTIME_DIR, else a private folder in the temporary folder

// The stand-in for the Application Support folder of the application: dataHome()/<identifier>.
QString applicationSupportDirectory();
// The application's own configuration folder: configHome()/<identifier>.
QString applicationConfigDirectory();

} // namespace platform::paths
