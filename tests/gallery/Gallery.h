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

// A widget entry, with what to do once it is shown.
inline GalleryItem widgetItem(std::unique_ptr<QWidget> widget,
                              std::function<void(QWidget &)> afterShow = {})
{
    return {std::move(widget), {}, std::move(afterShow)};
}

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
    // Around each control (and each window on the X server).
    static constexpr int margin = 10;

    // Every registered entry, in the order of registration.
    static std::vector<GalleryEntry> &entries();
    // Entries that show a window of its own on the X server, taken from the screen as the server
    // shows it (the program's --x11 run, under Xvfb). Their widget is the desk the window sits
    // on: afterShow shows the window over it, `margin` pixels in from its top left corner.
    static std::vector<GalleryEntry> &x11Entries();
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

// The same for entries taken from the X server's screen.
struct GalleryX11Registration
{
    GalleryX11Registration(std::initializer_list<GalleryEntry> entries)
    {
        for (const GalleryEntry &entry : entries)
            Gallery::x11Entries().push_back(entry);
    }
};
