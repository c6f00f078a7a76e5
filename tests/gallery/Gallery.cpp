/*
 * Holds the two entry lists, built on first use so that static registrations elsewhere may run in
 * any order, and the clock set before rendering.
 */
#include "Gallery.h"

#include <QtGlobal>

namespace {
platform::ManualClock *galleryClock = nullptr;
} // namespace

std::vector<GalleryEntry> &Gallery::entries()
{
    static std::vector<GalleryEntry> all;
    return all;
}

std::vector<GalleryEntry> &Gallery::x11Entries()
{
    static std::vector<GalleryEntry> all;
    return all;
}

platform::ManualClock &Gallery::clock()
{
    Q_ASSERT(galleryClock);
    return *galleryClock;
}

void Gallery::setClock(platform::ManualClock *clock)
{
    galleryClock = clock;
}
