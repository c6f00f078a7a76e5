#pragma once

#include <QObject>
#include <QWidget>

#include <memory>

// Owns one window and builds it on first use: loadWindow() makes the window with its content,
// then windowDidLoad() finishes it (placement, values). The window lives as long as its
// controller; closing it only hides it.
class BaseWindowController : public QObject
{
    Q_OBJECT
public:
    explicit BaseWindowController(QObject *parent = nullptr);
    ~BaseWindowController() override;

    // The window, built on first use.
    QWidget *window();
    bool isWindowLoaded() const { return m_window != nullptr; }
    // Shows the window, raised and active; a window not on the screen yet is placed first.
    void showWindow();
    void close();

protected:
    virtual std::unique_ptr<QWidget> loadWindow() = 0;
    virtual void windowDidLoad() { }
    // Places a window that is not on the screen yet, just before it shows; left alone, the window
    // manager places it.
    virtual void placeWindow(QWidget &window) { Q_UNUSED(window); }

private:
    std::unique_ptr<QWidget> m_window;
};
