// The CSV export's save dialog and the CSV import window.
#include "Gallery.h"

#include "engine/exchange/BaseExporter.h"
#include "engine/exchange/CSVExporter.h"
#include "engine/exchange/CSVImporter.h"
#include "exchange/CSVImportViewController.h"
#include "exchange/ExchangeDialogs.h"
#include "exchange/ImportProgressWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QTableView>

namespace {

// The importer of the pictures, kept until the next one.
std::unique_ptr<CSVImporter> &importer()
{
    // Made on the first call and returned by reference, so that windowOf() can put a new importer
    // in its place.
    static std::unique_ptr<CSVImporter> shared;
    // A static initialiser runs once, so the routine is registered once however often this
    // function is called. Qt runs it while the application object is being destroyed; the static's
    // own destructor would come later, when widgets can no longer be deleted properly.
    static const bool cleanedUp = [] {
        // Gone with the application, before what it stands on.
        qAddPostRoutine([] { shared.reset(); });
        return true;
    }();
    Q_UNUSED(cleanedUp);
    return shared;
}

// One file name is used for all samples, and truncating makes sure that nothing of a longer
// earlier one remains. The file is closed when this function returns, so the importer reads the
// complete bytes.
QString writeSample(const QByteArray &bytes)
{
    const QString path = QDir::temp().filePath(QStringLiteral("tikora-gallery-import.csv"));
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
    return path;
}

// The columns agree with each other: the first row runs 5400 s from unix_begin to unix_end, which
// is 01:30:00 or 1.50 hours, and at a rate of 40.00 gives the sum 60.00. The last row has no
// folder, no notes and a zero rate. Change one figure and the others in its row have to follow.
const QByteArray exported
        = "unix_begin;unix_end;date;begin;end;folder;task;duration;duration_decimal;rounding_to;"
          "rounding_method;original_end;notes;rate;sum\n"
          "1709629200;1709634600;2024-03-05;09:00;10:30;\"Clients / Acme\";\"Design\";01:30:00;"
          "1.50;0;nearest;10:30;\"Kick-off\";40.00;60.00\n"
          "1709636400;1709643600;2024-03-05;11:00;13:00;\"Clients / Acme\";\"Review\";02:00:00;"
          "2.00;0;nearest;13:00;\"\";40.00;80.00\n"
          "1709650800;1709652600;2024-03-05;15:00;15:30;\"\";\"Email\";00:30:00;0.50;0;nearest;"
          "15:30;\"\";0.00;0.00\n";

// Durations come as decimals (1.5) and as hours and minutes (2:15). "yesterday" is no date and
// "lots" no duration; with the header's own "date" and "logged" that makes the 4 invalid cells of
// the picture. Empty clients and notes are not among them.
const QByteArray foreign = "date;logged;project;client;note\n"
                           "2024-03-04;1.5;Design;Acme;first draft\n"
                           "2024-03-05;2:15;Design;Acme;\n"
                           "yesterday;0.75;Review;Acme;ask Anna\n"
                           "2024-03-06;lots;Email;;\n"
                           "2024-03-07;3;Design;Acme;final\n";

// The import window of `bytes` with row 0 excluded when asked.
CSVImportViewController &windowOf(const QByteArray &bytes, bool excludeHeader)
{
    // Destroys the importer of the previous picture, so a controller reference from an earlier
    // call must not be used after this.
    importer() = std::make_unique<CSVImporter>();
    importer()->importFile(writeSample(bytes));
    auto &controller = static_cast<CSVImportViewController &>(*importer()->viewController());
    // Unticks row 0 the way a click on its checkbox would. For the foreign file this takes the
    // header's two invalid cells out of the import.
    if (excludeHeader)
        controller.checkboxCellDidClick(0, false);
    return controller;
}

// The window taken out of the importer's hands for the picture (the importer keeps the rows).
GalleryItem windowItem(CSVImportViewController &controller,
                       std::function<void(QWidget &)> after = {})
{
    // The window is hidden first, so that it gets its size before it is shown for the picture.
    QWidget *window = controller.window();
    window->hide();
    window->resize(900, 400);
    QImage image(window->size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents, so it is cleared before anything is drawn on it.
    image.fill(Qt::transparent);
    window->show();
    window->render(&image);
    if (after) {
        // Opened only after the window has been rendered, since an image can have just one active
        // painter. It ends with this block, before the image is handed on.
        QPainter painter(&image);
        after(*window);
        // The menu is a window of its own and so is missing from the rendered image; it is drawn
        // on top separately, if the hook opened it.
        QMenu *menu = controller.mappingMenu();
        if (menu->isVisible()) {
            // Turns the menu's screen position into one within the window: a menu at (300, 200)
            // over a window at (100, 50) is drawn at (200, 150).
            const QPoint at = window->mapFromGlobal(menu->pos());
            menu->render(&painter, at);
            menu->hide();
        }
    }
    window->hide();
    // Carries the image alone, because the window still belongs to the importer.
    return GalleryItem{nullptr, image, {}};
}

const GalleryRegistration csvRegistration{
        {QStringLiteral("exchange"), QStringLiteral("CSVExportSavePanel"),
         QStringLiteral("proposed name"),
         QStringLiteral("The save dialog of the export: the name \"Tikora Export\" with the date "
                        "and time (yyyy-MM-dd HH.mm.ss), CSV files only"),
         [] {
             // The proposed name is built from the gallery clock rather than the real time, so it
             // changes only when that clock does.
             auto dialog = ExchangeDialogs::makeSaveDialog(
                     nullptr,
                     BaseExporter::saveFileRequest(
                             BaseExporter::proposedFileName(Gallery::clock().now()),
                             QStringLiteral("csv")));
             dialog->setWindowFlags(Qt::Widget);
             dialog->resize(720, 420);
             return GalleryItem{std::move(dialog), {}, {}};
         }},
        {QStringLiteral("exchange"), QStringLiteral("CSVImportWindow"),
         QStringLiteral("own export"),
         QStringLiteral("A file of Tikora's own export: the header recognised (Begin and End as "
                        "Unix timestamps, Folder, Task, Notes, Rate, Sum; the rest Ignore column, "
                        "dimmed), the header row excluded, three green tags, Import enabled"),
         [] { return windowItem(windowOf(exported, true)); }},
        {QStringLiteral("exchange"), QStringLiteral("CSVImportWindow"),
         QStringLiteral("invalid cells"),
         QStringLiteral("Another tracker's file (date, logged, project, client, note): the header "
                        "row and two unreadable cells tinted light red, the message \"4 invalid "
                        "cells found\" with the rows they are in and the buttons Show Next and "
                        "Exclude Invalid Rows, Import disabled"),
         [] { return windowItem(windowOf(foreign, false)); }},
        {QStringLiteral("exchange"), QStringLiteral("CSVImportWindow"),
         QStringLiteral("mapping menu"),
         QStringLiteral("The mapping menu opened from the second column's header, its current "
                        "meaning (Duration) under the pointer"),
         [] {
             // The controller lives in the shared importer, so the reference outlasts this lambda,
             // and the hook has run by the time windowItem() returns. Column 2 is the file's
             // second one, "logged", so the view's numbers are not zero-based file columns.
             CSVImportViewController &controller = windowOf(foreign, true);
             return windowItem(controller,
                               [&controller](QWidget &) { controller.showMappingMenu(2); });
         }},
        {QStringLiteral("exchange"), QStringLiteral("ImportProgressWindow"),
         QStringLiteral("reading"),
         QStringLiteral("The progress window while a large file is read: its name, the bar "
                        "at 40 % and the Cancel button"),
         [] {
             // The file name is only text for the label; nothing is opened or read.
             auto window = std::make_unique<ImportProgressWindow>(
                     ImportProgressWindow::tr("Reading “%1”…")
                             .arg(QStringLiteral("timesheet.csv")));
             window->setWindowFlags(Qt::Widget);
             // The bar is set in the hook, once the item holds the window, and 0.4 shows as 40 %.
             return GalleryItem{std::move(window), {}, [](QWidget &shown) {
                                    static_cast<ImportProgressWindow &>(shown).setProgress(0.4);
                                }};
         }},
};

} // namespace
