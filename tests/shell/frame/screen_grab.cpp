// screen_grab: saves the whole screen of the display it runs on as a PNG,
// for the end-to-end test's pictures of the real program under Xvfb.
//   screen_grab [--settled SECONDS] out.png
// With --settled the picture is taken once the screen has settled: two
// looks a quarter of a second apart that are the same (the program has
// drawn what the keys before asked for), or the last look after that many
// seconds of change (a blinking caret). The looks stay in this process and
// only the last is encoded: a script that started a grabber for each look
// spent more of a loaded machine on its pictures than on the program.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

QImage Look(QScreen* screen) { return screen->grabWindow(0).toImage(); }

}  // namespace

int main(int argc, char** argv) {
  double settleSeconds = -1;
  int first = 1;
  if (argc == 4 && std::strcmp(argv[1], "--settled") == 0) {
    settleSeconds = std::atof(argv[2]);
    first = 3;
  }
  if (argc != first + 1 || settleSeconds == 0) {
    std::fprintf(stderr, "usage: screen_grab [--settled SECONDS] out.png\n");
    return 2;
  }
  const char* out = argv[first];
  int qtArgc = 1;
  QGuiApplication app(qtArgc, argv);
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) {
    std::fprintf(stderr, "screen_grab: no screen\n");
    return 1;
  }
  QImage shot = Look(screen);
  if (settleSeconds > 0) {
    QElapsedTimer since;
    since.start();
    while (!shot.isNull() && since.elapsed() < qint64(settleSeconds * 1000)) {
      QThread::msleep(250);  // the gap between two looks
      QImage next = Look(screen);
      const bool same = next == shot;
      shot = std::move(next);
      if (same) break;
    }
  }
  if (shot.isNull() || !shot.save(out, "PNG")) {
    std::fprintf(stderr, "screen_grab: cannot save '%s'\n", out);
    return 1;
  }
  return 0;
}
