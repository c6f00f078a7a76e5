#pragma once

#include <QVariantMap>

// What the application knows about its own build: its information dictionary with the version
// ("CFBundleShortVersionString", from the project's version) and the build number
// ("CFBundleVersion", the checkout's commit count or the number the build was given; absent when
// the build had none), and its identifier ("CFBundleIdentifier").
class AppBundle
{
public:
    static QVariantMap infoDictionary();
};
