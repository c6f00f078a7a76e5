/*
 * Builds a window on the first window() call and keeps it for later ones; close() never builds
 * one.
 */
#include "ui/BaseWindowController.h"

BaseWindowController::BaseWindowController(QObject *parent) : QObject(parent) { }

BaseWindowController::~BaseWindowController() = default;

QWidget *BaseWindowController::window()
{
    if (!m_window) {
        // Stored first, so windowDidLoad() can call window() without loading a second one.
        m_window = loadWindow();
        windowDidLoad();
    }
    return m_window.get();
}

void BaseWindowController::showWindow()
{
    QWidget *shown = window();
    if (!shown->isVisible())
        placeWindow(*shown);
    shown->show();
    shown->raise();
    shown->activateWindow();
}

void BaseWindowController::close()
{
    if (m_window)
        m_window->close();
}
