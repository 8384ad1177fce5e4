// Linked into every Qt test program: the offscreen platform says "This
// plugin does not support raise()" (grabbing the keyboard, size hints...)
// each time a window is shown, thousands of lines in a long case. They
// buried the lines that say why a case failed, and a failed case's output
// is cut where it is kept. Those notices are dropped here; every other
// message goes where it went.
#include <QtCore/QtGlobal>
#include <QtCore/QString>

namespace {

QtMessageHandler g_next = nullptr;

void DropPlatformNotices(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtWarningMsg && message.startsWith(QLatin1String("This plugin does not support")))
    return;
  g_next(type, context, message);
}

struct InstallAtStart {
  InstallAtStart() { g_next = qInstallMessageHandler(DropPlatformNotices); }
} g_install;

}  // namespace
