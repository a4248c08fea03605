// Quillon beside its peer on the virtual desktop of scripts/with-desktop,
// in interleaved runs, printing each median and the ratio:
//
//   desktop-cost screen-text [RUNS]   drag over fixed text to the text on the
//       clipboard (from the button's release), engine cold (a fresh quillon's
//       first capture) and warm (its second), beside `tesseract CROP -` on
//       the same crop (single-threaded, as quillon reads); and whether both
//       read the same text.
//   desktop-cost start-to-tray [RUNS] start to an icon docked in trayer
//       (fresh home, tour dismissed) beside CopyQ's.
//
// The last line is "figure: ...", which scripts/bench-all records.
#include "common/Desktop.h"
#include "common/HeldKeys.h"
#include "common/QuillonRun.h"
#include "common/TopWindows.h"
#include "common/XKeys.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFont>
#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

using namespace quillon::testing;
using namespace quillon::testing::xkeys;
using quillon::platform::linux_::X11Connection;
using quillon::platform::linux_::XcbReply;

namespace {

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

QString normalised(const QString& text)
{
    return text.simplified();
}

// ---- screen text ----

// Interface and document text, "liquor" among it, on white.
QImage page()
{
    QImage image(900, 230, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    const struct {
        int size;
        const char* text;
    } lines[] = {
        {13, "Save changes to the document before closing?"},
        {14, "The liquor shop opens at 9:45 and closes at 21:00."},
        {14, "A quick brown fox jumps over the lazy dog."},
        {16, "Invoice 2041 was paid on 3 March 2025."},
        {20, "liquor, quilt and quince"},
    };
    int y = 14;
    for (const auto& line : lines) {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(line.size);
        painter.setFont(font);
        y += line.size * 2;
        painter.drawText(QPoint(16, y), QString::fromLatin1(line.text));
    }
    return image;
}

// The clipboard's next text, and how long after `clock` started it came.
std::optional<double> nextClipboardText(const QElapsedTimer& clock, QString& text, int timeoutMs)
{
    QEventLoop loop;
    std::optional<double> at;
    QObject::connect(QApplication::clipboard(), &QClipboard::dataChanged, &loop, [&] {
        const QString now = QApplication::clipboard()->text();
        if (now.isEmpty() || now == QLatin1String("before"))
            return;
        at = double(clock.nsecsElapsed()) / 1e9;
        text = now;
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return at;
}

// The chord, until the selection window covers the screen: a key typed
// right behind its leader is now and then lost on a loaded machine.
bool openSelection(Typist& typist, QuillonRun& quillon)
{
    const QSize screen = QGuiApplication::primaryScreen()->size();
    const auto covered = [&] {
        for (const TopWindow& w : overrideRedirectWindows(typist.x()))
            if (w.geometry == QRect(QPoint(0, 0), screen))
                return true;
        return false;
    };
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::optional<HeldKeys> leader;
        if (!quillon.holdLeader("feature", [&] {
                leader.emplace(typist, std::vector{xRightCtrl, xRightAlt});
            }))
            continue;
        typist.tap(xT);
        leader.reset();
        if (waitFor(covered, 5000))
            return true;
    }
    return false;
}

std::optional<double> capture(Typist& typist, QuillonRun& quillon, const QRect& region, QString& text)
{
    QApplication::clipboard()->setText(QStringLiteral("before"));
    if (!openSelection(typist, quillon))
        return std::nullopt;
    typist.moveTo(region.left(), region.top());
    typist.button(1, true);
    for (int step = 1; step <= 4; ++step)
        typist.moveTo(region.left() + region.width() * step / 4, region.top() + region.height() * step / 4);
    QElapsedTimer clock;
    clock.start();
    typist.button(1, false);
    return nextClipboardText(clock, text, 60000);
}

double tesseractSeconds(const QString& crop, QString& text)
{
    QProcess process;
    // One thread, as quillon reads: OpenMP's default team spins while it
    // waits, and on a loaded machine the command then takes a minute
    // instead of a second, which would flatter the ratio.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
    process.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    process.start(QStringLiteral("tesseract"), {crop, QStringLiteral("-")});
    process.waitForFinished(120000);
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    text = QString::fromUtf8(process.readAllStandardOutput());
    return seconds;
}

int screenText(int runs)
{
    if (QStandardPaths::findExecutable(QStringLiteral("tesseract")).isEmpty()) {
        std::fprintf(stderr, "screen-text: the tesseract command is missing (scripts/install-deps)\n");
        return 2;
    }
    const QImage image = page();
    QLabel shown;
    shown.setPixmap(QPixmap::fromImage(image));
    shown.setWindowFlags(Qt::X11BypassWindowManagerHint | Qt::FramelessWindowHint);
    shown.setGeometry(100, 100, image.width(), image.height());
    shown.show();
    if (!waitFor([&] { return shown.windowHandle() && shown.windowHandle()->isExposed(); }))
        return 2;
    // The drag's rectangle and the crop the command reads: the same pixels.
    const QRect inImage(4, 4, image.width() - 8, image.height() - 8);
    const QRect region = inImage.translated(100, 100);
    QTemporaryDir dir;
    const QString crop = dir.filePath(QStringLiteral("crop.png"));
    image.copy(inImage).save(crop);

    Typist typist;
    std::vector<double> cold, warm, command;
    int same = 0, reads = 0;
    for (int run = 0; run < runs; ++run) {
        QTemporaryDir home;
        QuillonRun quillon(home, QByteArray(R"({"diagnostics.logging": {"type": "bool", "value": true},
                                               "onboarding.dismissed": {"type": "bool", "value": true},
                                               "ocr.isEnabled": {"type": "bool", "value": true}})"));
        if (!quillon.start() || !waitFor([&] { return quillon.log().contains("OCR: activated"); }) ||
            !quillon.waitForSettingsWindow()) {
            std::fprintf(stderr, "screen-text: quillon did not start\n%s\n", qPrintable(quillon.log()));
            return 1;
        }
        for (int pass = 0; pass < 2; ++pass) {
            QString ours, theirs;
            const auto seconds = capture(typist, quillon, region, ours);
            if (!seconds) {
                std::fprintf(stderr, "screen-text: no text came\n%s\n", qPrintable(quillon.log()));
                return 1;
            }
            (pass == 0 ? cold : warm).push_back(*seconds);
            command.push_back(tesseractSeconds(crop, theirs));
            ++reads;
            if (normalised(ours) == normalised(theirs))
                ++same;
            else
                std::printf("  text differs:\n    quillon   %s\n    tesseract %s\n",
                            qPrintable(normalised(ours)), qPrintable(normalised(theirs)));
            std::printf("run %d %s  quillon %.3f s  tesseract %.3f s\n", run + 1, pass == 0 ? "cold" : "warm",
                        *seconds, command.back());
            std::fflush(stdout);
        }
    }
    const double tess = median(command);
    std::printf("median  cold %.3f s  warm %.3f s  tesseract %.3f s\n", median(cold), median(warm), tess);
    std::printf("figure: cold %.2f×, warm %.2f× tesseract (%.2f / %.2f / %.2f s); same text %d of %d\n",
                median(cold) / tess, median(warm) / tess, median(cold), median(warm), tess, same, reads);
    return 0;
}

// ---- start to tray ----

// Application windows (those with a class of their own) inside `window`.
int classedDescendants(X11Connection& x, xcb_window_t window)
{
    int count = 0;
    for (const xcb_window_t child : childWindows(x, window)) {
        const QString cls = windowClass(x, child);
        if (!cls.isEmpty() && cls.compare(QLatin1String("trayer"), Qt::CaseInsensitive) != 0)
            ++count;
        count += classedDescendants(x, child);
    }
    return count;
}

// Icons docked in the tray host: application windows inside trayer's (its
// own sockets have no class).
int dockedIcons(X11Connection& x)
{
    int count = 0;
    for (const xcb_window_t top : childWindows(x, x.root())) {
        std::vector<xcb_window_t> pending{top};
        while (!pending.empty()) {
            const xcb_window_t window = pending.back();
            pending.pop_back();
            if (windowClass(x, window).compare(QLatin1String("trayer"), Qt::CaseInsensitive) == 0) {
                count += classedDescendants(x, window);
                continue;
            }
            const auto inside = childWindows(x, window);
            pending.insert(pending.end(), inside.begin(), inside.end());
        }
    }
    return count;
}

struct Started {
    double seconds;
    std::unique_ptr<QProcess> process;
};

std::optional<Started> startUntilDocked(X11Connection& x, const QString& program,
                                        const QStringList& arguments, const QProcessEnvironment& env)
{
    const int before = dockedIcons(x);
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(env);
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    process->start(program, arguments);
    // Polling the tree costs both sides the same; a 2 ms step is within the noise.
    while (clock.elapsed() < 30000) {
        if (dockedIcons(x) > before)
            return Started{double(clock.nsecsElapsed()) / 1e9, std::move(process)};
        QThread::msleep(2);
    }
    return std::nullopt;
}

void stop(Started& started, const std::function<void()>& extra = {})
{
    if (extra)
        extra();
    started.process->terminate();
    if (!started.process->waitForFinished(10000))
        started.process->kill();
}

QProcessEnvironment freshHome(const QTemporaryDir& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.path() + "/config");
    env.insert("XDG_STATE_HOME", home.path() + "/state");
    env.insert("XDG_DATA_HOME", home.path() + "/data");
    env.insert("XDG_CACHE_HOME", home.path() + "/cache");
    return env;
}

int startToTray(int runs)
{
    const QString trayer = QStandardPaths::findExecutable(QStringLiteral("trayer"));
    const QString copyq = QStandardPaths::findExecutable(QStringLiteral("copyq"));
    if (trayer.isEmpty() || copyq.isEmpty()) {
        std::fprintf(stderr, "start-to-tray: trayer or copyq is missing (scripts/install-deps)\n");
        return 2;
    }
    auto x = X11Connection::open();
    QProcess tray;
    tray.start(trayer, {"--edge", "top", "--align", "right", "--widthtype", "pixel", "--width", "200",
                        "--height", "24"});
    if (!waitFor([&] {
            for (const xcb_window_t w : childWindows(*x, x->root()))
                if (windowClass(*x, w).compare(QLatin1String("trayer"), Qt::CaseInsensitive) == 0)
                    return true;
            return false;
        })) {
        std::fprintf(stderr, "start-to-tray: trayer did not start\n");
        return 2;
    }
    std::vector<double> ours, theirs;
    for (int run = 0; run < runs; ++run) {
        {
            QTemporaryDir home;
            QDir().mkpath(home.path() + "/config/Quillon");
            QFile settings(home.path() + "/config/Quillon/" QUILLON_APP_ID ".json");
            if (settings.open(QIODevice::WriteOnly))
                settings.write(R"({"onboarding.dismissed": {"type": "bool", "value": true}})");
            settings.close();
            auto started = startUntilDocked(*x, QStringLiteral(QUILLON_BINARY), {}, freshHome(home));
            if (!started) {
                std::fprintf(stderr, "start-to-tray: quillon's icon never docked\n");
                return 1;
            }
            ours.push_back(started->seconds);
            stop(*started);
        }
        {
            QTemporaryDir home;
            const QProcessEnvironment env = freshHome(home);
            auto started = startUntilDocked(*x, copyq, {}, env);
            if (!started) {
                std::fprintf(stderr, "start-to-tray: CopyQ's icon never docked\n");
                return 1;
            }
            theirs.push_back(started->seconds);
            stop(*started, [&] {
                QProcess exit;
                exit.setProcessEnvironment(env);
                exit.start(copyq, {QStringLiteral("exit")});
                exit.waitForFinished(10000);
            });
        }
        waitFor([&] { return dockedIcons(*x) == 0; }, 10000);
        std::printf("run %d  quillon %.3f s  CopyQ %.3f s\n", run + 1, ours.back(), theirs.back());
        std::fflush(stdout);
    }
    tray.terminate();
    tray.waitForFinished(5000);
    std::printf("figure: %.2f× CopyQ (%.3f / %.3f s)\n", median(ours) / median(theirs), median(ours),
                median(theirs));
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const QString what = args.value(1);
    const int runs = std::max(1, args.value(2, QStringLiteral("5")).toInt());
    if (const QString missing = missingDesktop(); !missing.isEmpty()) {
        std::fprintf(stderr, "desktop-cost: %s\n", qPrintable(missing));
        return 2;
    }
    if (what == QLatin1String("screen-text"))
        return screenText(runs);
    if (what == QLatin1String("start-to-tray"))
        return startToTray(runs);
    std::fprintf(stderr, "usage: desktop-cost screen-text|start-to-tray [RUNS]\n");
    return 2;
}
