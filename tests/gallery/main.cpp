// TikoraGallery: renders every registered gallery entry offscreen.
//   TikoraGallery --out DIR [--readme]   PNG files into DIR/<area>/, and DIR/README.md
//   TikoraGallery --out DIR --x11          the windows as the X server shows them (Qt on xcb)
//   TikoraGallery --smoke                 render everything into a temporary folder (a test)
//   TikoraGallery --list                  the entries
//   TikoraGallery --examples DIR          the auto-tracking pane's example pictures into DIR
//                                         (run with QT_SCALE_FACTOR=2: they are drawn for 2x)
//   --filter TEXT                         only entries whose area, name or state contains TEXT
#include "Gallery.h"

#include "autotracking/AutoTrackingPrefsViewController.h"
#include "exchange/ExchangeDialogs.h"
#include "support/TestEnvironment.h"
#include "ui/Palette.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextStream>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <map>
#include <utility>

namespace {

constexpr int margin = Gallery::margin;

QString fileStem(const GalleryEntry &entry)
{
    QString state = entry.state.toLower();
    for (QChar &c : state)
        if (!c.isLetterOrNumber())
            c = QLatin1Char('-');
    while (state.contains(QStringLiteral("--")))
        state.replace(QStringLiteral("--"), QStringLiteral("-"));
    return entry.name + QStringLiteral("--") + state;
}

QString relativePath(const GalleryEntry &entry)
{
    return entry.area + QLatin1Char('/') + fileStem(entry) + QStringLiteral(".png");
}

struct Picture
{
    QImage image;
    QSize controlSize; // the widget's own size; the image's for image entries
};

Picture render(const GalleryEntry &entry)
{
    GalleryItem item = entry.make();
    if (!item.widget)
        return {item.image, item.image.size()};

    // The control sits on the window background, as in the application's windows.
    QWidget host;
    host.setAutoFillBackground(true);
    QWidget *widget = item.widget.release();
    widget->setParent(&host);
    widget->move(margin, margin);
    host.resize(widget->size() + QSize(2 * margin, 2 * margin));
    host.show();
    QCoreApplication::processEvents();
    if (item.afterShow)
        item.afterShow(*widget);
    QCoreApplication::processEvents();
    return {host.grab().toImage(), widget->size()};
}

// A window as the X server shows it: the desk at the top left corner of the screen, the window
// over it, and the screen's pixels there.
Picture renderOnScreen(const GalleryEntry &entry)
{
    GalleryItem item = entry.make();
    if (!item.widget)
        return {};
    QWidget *desk = item.widget.get();
    desk->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    desk->setAutoFillBackground(true);
    desk->move(0, 0);
    desk->show();
    const auto settle = [](const std::function<bool()> &done) {
        QElapsedTimer waited;
        waited.start();
        while (!done() && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // A few more rounds for the server to draw what was sent.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    };
    settle([&] { return desk->windowHandle() && desk->windowHandle()->isExposed(); });
    if (item.afterShow)
        item.afterShow(*desk);
    settle([] {
        const QWidget *active = QApplication::activeWindow();
        return active == nullptr || active->windowHandle()->isExposed();
    });
    QScreen *screen = QGuiApplication::primaryScreen();
    const QImage shot = screen->grabWindow(0, 0, 0, desk->width(), desk->height()).toImage();
    return {shot, desk->size() - QSize(2 * margin, 2 * margin)};
}

// The example pictures of the Auto-tracking pane: real pictures of auto-tracking at work, taken
// from these entries, each fitted into a picture of the pane's example size (twice as large,
// for 2x screens) on the window background.
struct ExamplePicture
{
    const char *area;
    const char *name;
    const char *state;
};
constexpr ExamplePicture examplePictures[] = {
        {"timerwindow", "StatusBarView", "counting down to a start"},
        {"autotracking", "ATIntentWindowController", "start"},
        {"autotracking", "ATRulesWindowController", "rules and a combination"},
};

int renderExamples(const QDir &out)
{
    int failures = 0;
    const QSize size(2 * AutoTrackingPrefsViewController::exampleWidth,
                     2 * AutoTrackingPrefsViewController::exampleHeight);
    for (int page = 0; page < int(std::size(examplePictures)); ++page) {
        const ExamplePicture &wanted = examplePictures[page];
        const auto &all = Gallery::entries();
        const auto entry = std::find_if(all.begin(), all.end(), [&](const GalleryEntry &e) {
            return e.area == QLatin1String(wanted.area) && e.name == QLatin1String(wanted.name)
                    && e.state == QLatin1String(wanted.state);
        });
        if (entry == all.end()) {
            std::fprintf(stderr, "FAILED example %d: no entry %s %s\n", page + 1, wanted.name,
                         wanted.state);
            ++failures;
            continue;
        }
        const Picture picture = render(*entry);
        QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(QApplication::palette().color(QPalette::Window).darker(125));
        if (!picture.image.isNull()) {
            QPainter painter(&canvas);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            const QSizeF room = QSizeF(size) - QSizeF(48, 48);
            const QSizeF shown = QSizeF(picture.image.size())
                                         .scaled(room.boundedTo(QSizeF(picture.image.size())),
                                                 Qt::KeepAspectRatio);
            const QRectF target(QPointF((size.width() - shown.width()) / 2.0,
                                        (size.height() - shown.height()) / 2.0),
                                shown);
            QImage source = picture.image;
            source.setDevicePixelRatio(1.0);
            painter.drawImage(target, source);
        }
        const QString file = out.filePath(
                QFileInfo(AutoTrackingPrefsViewController::examplePicturePath(page + 1))
                        .fileName());
        QDir().mkpath(out.path());
        if (picture.image.isNull() || !canvas.save(file)) {
            std::fprintf(stderr, "FAILED %s\n", qPrintable(file));
            ++failures;
        }
    }
    std::printf("%d example pictures rendered, %d failed\n",
                int(std::size(examplePictures)) - failures, failures);
    return failures == 0 ? 0 : 1;
}

QString escaped(QString text)
{
    return text.replace(QLatin1Char('|'), QStringLiteral("\\|"));
}

bool writeReadme(const QDir &out, const std::vector<const GalleryEntry *> &entries,
                 const std::map<const GalleryEntry *, QSize> &sizes,
                 const std::vector<const GalleryEntry *> &screenEntries)
{
    QFile file(out.filePath(QStringLiteral("README.md")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    QTextStream text(&file);
    text << "# Gallery\n\n"
         << "Every control and view of the application that has a gallery entry, rendered "
            "offscreen "
            "in the dark appearance by `scripts/gallery` (which also writes this page; do not edit "
            "it by hand). Controls sit on the window background with a "
         << margin
         << " px margin; the size given is the control's own. Entries are registered in "
            "`tests/gallery/<area>/`.\n";
    // The running application on a real desktop, as scripts/gallery-status-item takes it.
    const std::pair<const char *, const char *> desktopShots[] = {
            {"status-item-gnome.png", "the tray item with the running time beside its icon"},
            {"status-item-gnome-menu.png", "its menu, drawn by GNOME through dbusmenu"},
            {"status-item-gnome-2x.png",
             "the item at 2x (GNOME's scaling factor 2, QT_SCALE_FACTOR=2), running, with \"Show "
             "hours and minutes in the tray icon\" on: the icon drawn for its 32 pixels"},
            {"timer-window-gnome.png",
             "the timer window dropped down under the item by the menu's Show Timer Window"},
            {"notice-session-dropped-gnome.png",
             "the \"Session dropped\" notice with its Undo button"},
            {"idle-prompt-gnome.png", "the idle prompt after a minute without input"},
    };
    bool desktopSection = false;
    for (const auto &[shot, caption] : desktopShots) {
        if (!QFile::exists(out.filePath(QString::fromLatin1(shot))))
            continue;
        if (!desktopSection) {
            text << "\n## On GNOME Shell\n\nTikora itself on GNOME Shell with the AppIndicator "
                    "extension under Xvfb, taken by `scripts/gallery-status-item` (not by this "
                    "program).\n\n| what | picture |\n|---|---|\n";
            desktopSection = true;
        }
        text << "| " << caption << " | ![" << caption << "](" << shot << ") |\n";
    }
    // The windows taken from the X server by the --x11 run, where it has written them.
    bool screenSection = false;
    for (const GalleryEntry *entry : screenEntries) {
        const QString path = relativePath(*entry);
        const QSize picture = QImageReader(out.filePath(path)).size();
        if (!picture.isValid())
            continue;
        if (!screenSection) {
            text << "\n## Windows on an X server\n\nWindows of their own, shown on Xvfb (Qt on "
                    "xcb) and taken from the screen by `TikoraGallery --x11` (`scripts/gallery` "
                    "runs it), on a grey desk "
                 << margin
                 << " px around them.\n\n| window | state | picture | size | what to "
                    "check |\n|---|---|---|---|---|\n";
            screenSection = true;
        }
        text << "| " << entry->name << " | " << escaped(entry->state) << " | !["
             << escaped(entry->state) << "](" << path << ") | " << picture.width() - 2 * margin
             << " × " << picture.height() - 2 * margin << " | " << escaped(entry->description)
             << " |\n";
    }
    QString area, name;
    for (const GalleryEntry *entry : entries) {
        if (entry->area != area) {
            area = entry->area;
            name.clear();
            text << "\n## " << area << "\n";
        }
        if (entry->name != name) {
            name = entry->name;
            text << "\n### " << name << "\n\n| state | picture | size | what to check |\n"
                 << "|---|---|---|---|\n";
        }
        const QSize size = sizes.at(entry);
        text << "| " << escaped(entry->state) << " | ![" << escaped(entry->state) << "]("
             << relativePath(*entry) << ") | " << size.width() << " × " << size.height() << " | "
             << escaped(entry->description) << " |\n";
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // The same pictures on every machine, as far as its fonts allow: one locale and zone.
    qputenv("LC_ALL", "en_US.UTF-8");
    qputenv("TZ", "Europe/Berlin");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Entries never read or write the user's own settings.
    tikora::test::FreshProfile profile;
    QApplication app(argc, argv);
    Palette::applyDarkAppearance(app);
    // The windows of imports, exports and backups, as the application has them.
    ExchangeDialogs::install();
    // Tuesday 5 March 2024, 14:00 in Berlin.
    platform::ManualClock clock(platform::Date(1709643600.0));
    Gallery::setClock(&clock);

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption outOption(QStringLiteral("out"),
                                       QStringLiteral("Folder for the PNG files."),
                                       QStringLiteral("dir"));
    const QCommandLineOption readmeOption(QStringLiteral("readme"),
                                          QStringLiteral("Also write README.md into the folder."));
    const QCommandLineOption smokeOption(
            QStringLiteral("smoke"), QStringLiteral("Render everything into a temporary folder."));
    const QCommandLineOption listOption(QStringLiteral("list"),
                                        QStringLiteral("List the entries."));
    const QCommandLineOption x11Option(
            QStringLiteral("x11"),
            QStringLiteral("Render the windows as the X server shows them (Qt on xcb)."));
    const QCommandLineOption filterOption(QStringLiteral("filter"),
                                          QStringLiteral("Only entries containing this text."),
                                          QStringLiteral("text"));
    const QCommandLineOption examplesOption(
            QStringLiteral("examples"),
            QStringLiteral("Render the Auto-tracking pane's example pictures into this folder."),
            QStringLiteral("dir"));
    parser.addOptions({outOption, readmeOption, smokeOption, listOption, x11Option, filterOption,
                       examplesOption});
    parser.process(app);
    if (parser.isSet(examplesOption))
        return renderExamples(QDir(parser.value(examplesOption)));

    const QString filter = parser.value(filterOption);
    const auto select = [&](const std::vector<GalleryEntry> &from) {
        std::vector<const GalleryEntry *> chosen;
        for (const GalleryEntry &entry : from) {
            const QString all
                    = entry.area + QLatin1Char(' ') + entry.name + QLatin1Char(' ') + entry.state;
            if (filter.isEmpty() || all.contains(filter, Qt::CaseInsensitive))
                chosen.push_back(&entry);
        }
        std::stable_sort(chosen.begin(), chosen.end(), [](const auto *a, const auto *b) {
            return std::tie(a->area, a->name) < std::tie(b->area, b->name);
        });
        return chosen;
    };
    const bool onScreen = parser.isSet(x11Option);
    const std::vector<const GalleryEntry *> screenEntries = select(Gallery::x11Entries());
    std::vector<const GalleryEntry *> entries
            = onScreen ? screenEntries : select(Gallery::entries());
    // The smoke test renders the windows too, offscreen like everything else.
    if (parser.isSet(smokeOption))
        entries.insert(entries.end(), screenEntries.begin(), screenEntries.end());

    if (parser.isSet(listOption)) {
        for (const GalleryEntry *entry : entries)
            std::printf("%s\n", qPrintable(relativePath(*entry)));
        return 0;
    }

    QTemporaryDir scratch;
    QString outPath = parser.value(outOption);
    if (parser.isSet(smokeOption))
        outPath = scratch.path();
    if (outPath.isEmpty()) {
        std::fprintf(stderr, "Give --out DIR or --smoke (see --help).\n");
        return 2;
    }

    const QDir out(outPath);
    int failures = 0;
    std::map<const GalleryEntry *, QSize> sizes;
    for (const GalleryEntry *entry : entries) {
        const QString path = out.filePath(relativePath(*entry));
        try {
            const Picture picture = onScreen ? renderOnScreen(*entry) : render(*entry);
            QDir().mkpath(QFileInfo(path).path());
            if (picture.image.isNull() || picture.controlSize.isEmpty()
                || !picture.image.save(path)) {
                std::fprintf(stderr, "FAILED %s: no picture\n", qPrintable(relativePath(*entry)));
                ++failures;
                continue;
            }
            sizes[entry] = picture.controlSize;
        } catch (const std::exception &error) {
            std::fprintf(stderr, "FAILED %s: %s\n", qPrintable(relativePath(*entry)), error.what());
            ++failures;
        }
    }
    if (parser.isSet(readmeOption) && !onScreen && failures == 0
        && !writeReadme(out, entries, sizes, screenEntries)) {
        std::fprintf(stderr, "Cannot write %s\n",
                     qPrintable(out.filePath(QStringLiteral("README.md"))));
        ++failures;
    }
    std::printf("%zu entries rendered, %d failed\n", entries.size() - std::size_t(failures),
                failures);
    return failures == 0 ? 0 : 1;
}
