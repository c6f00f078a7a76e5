#pragma once

#include "engine/desktop/AppBundle.h"
#include "ui/BaseWindowController.h"

#include <QVariantMap>

class QLabel;

// The About window: the application's name, its version and build, and a one-line notice with
// the current year.
class AboutWindowController : public BaseWindowController
{
    Q_OBJECT
public:
    // `infoDictionary` gives the version ("CFBundleShortVersionString") and the build
    // ("CFBundleVersion"); when either is missing the version line keeps its default text.
    explicit AboutWindowController(QVariantMap infoDictionary = AppBundle::infoDictionary(),
                                   QObject *parent = nullptr);

    // The labels, the window built first when need be.
    QLabel *titleLabel();
    QLabel *versionLabel();
    QLabel *copyrightLabel();

    // The notice for `year` ("2025").
    static QString copyrightText(const QString &year);

protected:
    std::unique_ptr<QWidget> loadWindow() override;
    void windowDidLoad() override;
    // In the middle of the screen the pointer is on (of the primary screen without one), each
    // time the window comes up: a window manager left to place it puts it wherever it finds room,
    // a corner of the screen when other windows fill its middle.
    void placeWindow(QWidget &window) override;

private:
    QVariantMap m_infoDictionary;
    QLabel *m_titleLabel = nullptr;
    QLabel *m_versionLabel = nullptr;
    QLabel *m_copyrightLabel = nullptr;
};
