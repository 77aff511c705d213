// Saves a rectangle of the X screen named by DISPLAY as a PNG file, frame
// and all, for the screenshots the metainfo and the README show.
//   grab_screen X Y WIDTH HEIGHT FILE.png
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fputs("usage: grab_screen X Y WIDTH HEIGHT FILE.png\n", stderr);
        return 64;
    }
    QGuiApplication application(argc, argv);
    const int x = QByteArray(argv[1]).toInt();
    const int y = QByteArray(argv[2]).toInt();
    const int width = QByteArray(argv[3]).toInt();
    const int height = QByteArray(argv[4]).toInt();
    const QPixmap picture = QGuiApplication::primaryScreen()->grabWindow(0, x, y, width, height);
    if (picture.isNull() || !picture.save(QString::fromLocal8Bit(argv[5]), "PNG")) {
        std::fprintf(stderr, "grab_screen: could not save %s\n", argv[5]);
        return 1;
    }
    return 0;
}
