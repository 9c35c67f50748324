#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QIcon>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "handover.h"
#include "mainwindow.h"
#include "partpictures.h"
#include "picture.h"

namespace {

// The one line that says why the window could not open: what the user must give the program.
QByteArray MissingDisplay() {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    const QByteArray x = qgetenv("DISPLAY");
    const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
    if (!platform.isEmpty())
        return "colourmixer: cannot open its window on the display platform \"" + platform + "\"";
    if (x.isEmpty() && wayland.isEmpty())
        return "colourmixer: no display: neither DISPLAY nor WAYLAND_DISPLAY is set; start it from "
               "a graphical session";
    if (!x.isEmpty()) return "colourmixer: cannot connect to the X display \"" + x + "\"";
    return "colourmixer: cannot connect to the Wayland display \"" + wayland + "\"";
}

// The icon theme's icon for the window, where the package installed one (or the user's theme
// holds its own), looked up once the window has painted its first frame: Qt's look through the
// installed icon themes costs about a quarter of the start-up (29 M instructions of 120 M to the
// first frame, Debian 12 with GNOME's and KDE's themes installed), and the window has its built-in
// copy of the same drawing until then.
class ThemeIconAfterFirstFrame : public QObject {
public:
    explicit ThemeIconAfterFirstFrame(QWidget* window) : QObject(window) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            // After the paint's flush, which follows the paint at once.
            QTimer::singleShot(0, this, [] {
                const QIcon themed =
                    QIcon::fromTheme(QStringLiteral("org.colourmixer.ColourMixer"));
                if (!themed.isNull()) QApplication::setWindowIcon(themed);
            });
        }
        return false;
    }
};

QtMessageHandler toolkitReport = nullptr;

// While the application starts, a fatal message of the toolkit means that no display platform
// could be opened. The toolkit's report stays, less its advice to reinstall (nothing is broken in
// the installation), and the program ends with status 1 instead of aborting, so no core is written.
void StartUpReport(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtFatalMsg) {
        toolkitReport(type, context, message);
        return;
    }
    QString report = message;
    report.remove(QStringLiteral(" Reinstalling the application may fix this problem."));
    toolkitReport(QtCriticalMsg, context, report);
    std::fprintf(stderr, "%s\n", MissingDisplay().constData());
    std::fflush(stderr);
    std::_Exit(1);
}

// The fewest bits a pixel that the window's colours can be painted in: Qt paints nothing on a
// display of 256 colours (8 bits), and the window would crash as it drew its first caret.
constexpr int kLeastDepth = 15;

}  // namespace

int main(int argc, char** argv) {
    // The program takes no command line. Qt sees the program's name and the "-session ID" of the
    // restart command that Qt gives the session manager, which restarts the program of a saved
    // session with it: the program registers again under that ID. Every other argument, Qt's own
    // options too, is ignored.
    std::vector<char*> qtArgv(argv, argv + std::min(argc, 1));
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "-session") == 0)
            qtArgv.insert(qtArgv.end(), {argv[i], argv[++i]});
    int qtArgc = static_cast<int>(qtArgv.size());
    qtArgv.push_back(nullptr);
    toolkitReport = qInstallMessageHandler(StartUpReport);
    QApplication app(qtArgc, qtArgv.data());
    qInstallMessageHandler(toolkitReport);
    if (const QScreen* screen = QGuiApplication::primaryScreen();
        screen && screen->depth() < kLeastDepth) {
        std::fprintf(stderr,
                     "colourmixer: cannot paint its window: the display shows %d bits a pixel, and "
                     "the window needs at least %d (thousands of colours)\n",
                     screen->depth(), kLeastDepth);
        return 1;
    }
    // The window is designed in Fusion, Qt's own style, which its captions, sliders and access
    // keys' underlines are laid out for. A desktop's platform theme may bring another (KDE's brings
    // Breeze, where it is installed: thin grooves for the sliders, no access keys shown until Alt
    // is held); the user's own choice of style (QT_STYLE_OVERRIDE, which an empty key keeps)
    // stands.
    window::UseStyle(qEnvironmentVariableIsEmpty("QT_STYLE_OVERRIDE") ? QStringLiteral("Fusion")
                                                                      : QString());
    // Lets the desktop match the window to its menu entry and icon, also where the window class
    // does not (Wayland).
    QGuiApplication::setDesktopFileName(QStringLiteral("org.colourmixer.ColourMixer"));
    // The window's icon, which title bars and window lists show: the copy built into the program,
    // in the sizes they ask for, as the window opens; then the one in the icon theme, where the
    // package installed it (ThemeIconAfterFirstFrame).
    QIcon builtIn;
    for (int i = 0; i < window::kIconSizeCount; ++i)
        builtIn.addPixmap(QPixmap::fromImage(window::StoredIconImage(window::kIconSizes[i])));
    QApplication::setWindowIcon(builtIn);
    window::Handover handover;
    window::MainWindow window;
    new ThemeIconAfterFirstFrame(&window);
    window.show();
    const int status = app.exec();
    handover.finish();
    // Qt hands the clipboard over to a clipboard manager on ending also when it holds only the
    // selection, which no manager keeps, and waits up to 5 s for an answer that some managers never
    // give (xfce4-clipman): text selected but not copied is given up first, so that the program
    // ends at once.
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard->ownsSelection() && !clipboard->ownsClipboard())
        clipboard->clear(QClipboard::Selection);
    return status;
}
