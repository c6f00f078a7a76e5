// Shows a status item as the application will: a square icon, the live text as its label, the
// same text in the tool tip, and a menu. Used to look at the item on a real panel; it prints
// which back end shows it and what the item receives.
#include "platform/desktop/StatusItem.h"

#include <QApplication>
#include <QFont>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>
#include <QTime>
#include <QTimer>

namespace {

// Draws `text` in white on a rounded green square. The square leaves a transparent margin of two
// pixels on each side of the 64-pixel image.
QImage icon(const QString &text)
{
    QImage image(64, 64, QImage::Format_ARGB32);
    // A new QImage has uninitialised pixels; without this fill the margin and the corners would
    // show garbage.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0x2e, 0xa0, 0x43));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(22);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(image.rect(), Qt::AlignCenter, text);
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTextStream out(stdout);
    platform::StatusItem item(QStringLiteral("com.tikora.macos"));

    QMenu menu;
    menu.addAction(QStringLiteral("&Pause Timer"));
    menu.addAction(QStringLiteral("Show Timer &Window"));
    menu.addSeparator();
    QAction *seconds = menu.addAction(QStringLiteral("Show &Seconds"));
    seconds->setCheckable(true);
    seconds->setChecked(true);
    menu.addAction(QStringLiteral("&Reports…"));
    menu.addSeparator();
    QObject::connect(menu.addAction(QStringLiteral("&Quit Tikora")), &QAction::triggered, &app,
                     &QApplication::quit);

    item.setTitle(QStringLiteral("Tikora"));
    item.setMenu(&menu);
    // Set 1 hour and 5 minutes back, so the first label has an hour part: 3900 seconds give 3900 /
    // 3600 = 1 and 65 % 60 = 5, shown as "1:05:00".
    const QTime start = QTime::currentTime().addSecs(-(1 * 3600 + 5 * 60));
    // Captures locals of main by reference. They stay valid because the timer fires only inside
    // `app.exec()`, which returns before they are destroyed.
    auto tick = [&] {
        const int elapsed = start.secsTo(QTime::currentTime());
        const QString text = QStringLiteral("%1:%2:%3")
                                     .arg(elapsed / 3600)
                                     .arg(elapsed / 60 % 60, 2, 10, QLatin1Char('0'))
                                     .arg(elapsed % 60, 2, 10, QLatin1Char('0'));
        item.setLabel(text, QStringLiteral("00:00:00"));
        item.setToolTip(QStringLiteral("Writing — ") + text);
        // Cuts the last three characters, the seconds with their colon, so "1:05:00" becomes
        // "1:05" and fits the square.
        item.setIcon(icon(text.left(text.size() - 3)));
    };
    // Called once by hand, since the timer first fires a second later and the item would have no
    // label or icon until then.
    tick();
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, tick);
    timer.start(1000);

    const auto report = [&] {
        // Qt::endl flushes the stream, so each line appears at once even when the output goes to a
        // pipe.
        out << "backend " << int(item.backend()) << " drawsLabel " << item.hostDrawsLabel()
            << Qt::endl;
    };
    // Prints the back end in use at startup; the connection below covers later changes.
    report();
    QObject::connect(&item, &platform::StatusItem::backendChanged, report);
    QObject::connect(&item, &platform::StatusItem::activated, [&](const QPoint &position) {
        out << "activated " << position.x() << ',' << position.y() << Qt::endl;
    });
    QObject::connect(&item, &platform::StatusItem::secondaryActivated, [&](const QPoint &position) {
        out << "secondaryActivated " << position.x() << ',' << position.y() << Qt::endl;
    });
    return app.exec();
}
