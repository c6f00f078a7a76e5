#pragma once

#include "platform/Clock.h"

#include <QImage>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

// What one gallery entry shows: a widget, rendered over the window background with a margin,
// or an image, saved as it is.
struct GalleryItem
{
    std::unique_ptr<QWidget> widget;
    QImage image;
    // Runs once the widget is shown (and laid out), before the picture is taken: to press it,
    // hover it or advance the clock.
    std::function<void(QWidget &)> afterShow;
};

// One picture of the gallery: a control (`name`) of an area in one state.
struct GalleryEntry
{
    QString area;        // "ui", "model", "timerwindow"...
    QString name;        // the class or view shown: "LumoFlatButton"
    QString state;       // "pressed", "selected, image left"...
    QString description; // what to check in the picture: sizes, colours, texts
    std::function<GalleryItem()> make;
};

class Gallery
{
public:
    // Every registered entry, in the order of registration.
    static std::vector<GalleryEntry> &entries();
    // The gallery's clock: a manual clock that the program installs before it renders, so
    // pictures of animations are taken at a chosen moment (advance it in afterShow).
    static platform::ManualClock &clock();
    static void setClock(platform::ManualClock *clock);
};

// Registers entries from a .cpp file of any area, at start-up:
//   static const GalleryRegistration flat{{"ui", "LumoFlatButton", "normal", "...", [] {...}}};
struct GalleryRegistration
{
    GalleryRegistration(std::initializer_list<GalleryEntry> entries)
    {
        for (const GalleryEntry &entry : entries)
            Gallery::entries().push_back(entry);
    }
};
