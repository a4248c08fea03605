// Quillon beside its peer on the virtual desktop of scripts/with-desktop,
// in interleaved runs, printing each median and the ratio:
//
//   desktop-cost screen-text [RUNS]   drag over fixed text to the text on the
//       clipboard (from the button's release), engine cold (a fresh quillon's
//       first capture) and warm (its second), beside `tesseract CROP -` on
//       the same crop (single-threaded, as quillon reads); and whether both
//       read the same text.
//   desktop-cost start-to-tray [RUNS [PEER_QUILLON]] start to an icon
//       docked in trayer (fresh home, tour dismissed) beside CopyQ's; with
//       PEER_QUILLON, another quillon binary (the build before a change) in
//       the same runs.
//   desktop-cost clipboard-load [RUNS] start, with a stored history of 1,000
//       texts of mixed sizes, to the icon docked and the history loaded,
//       and the resident memory then, beside CopyQ holding the same texts.
//
// The last line is "figure: ...", which scripts/bench-all records.
#include "Median.h"
#include "common/Desktop.h"
#include "common/HeldKeys.h"
#include "common/QuillonRun.h"
#include "common/TopWindows.h"
#include "common/XKeys.h"
#include "features/clipboard/ClipboardStore.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QFont>
#include <QJsonArray>
#include <QJsonDocument>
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
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <vector>

using namespace quillon::testing;
using namespace quillon::testing::xkeys;
using quillon::platform::linux_::X11Connection;
using quillon::platform::linux_::XcbReply;
using quillon::bench::median;

namespace {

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
    // Processor time of all its threads by then: a busy machine stretches
    // the wall time far more than this.
    double processorSeconds;
    std::unique_ptr<QProcess> process;
};

double processorSeconds(qint64 pid)
{
    double total = 0;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks + '/' + task + QStringLiteral("/schedstat"));
        if (stat.open(QIODevice::ReadOnly))
            total += QString::fromLatin1(stat.readAll()).section(' ', 0, 0).toDouble() / 1e9;
    }
    return total;
}

// Starts `program` and answers how long it took until its icon docked in the
// tray host and `ready` (when given) answered true, both at once.
std::optional<Started> startUntilDocked(X11Connection& x, const QString& program,
                                        const QStringList& arguments, const QProcessEnvironment& env,
                                        const std::function<bool()>& ready = {})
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
    bool docked = false;
    while (clock.elapsed() < 30000) {
        docked = docked || dockedIcons(x) > before;
        if (docked && (!ready || ready())) {
            const double seconds = double(clock.nsecsElapsed()) / 1e9;
            return Started{seconds, processorSeconds(process->processId()), std::move(process)};
        }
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

void writeSettings(const QTemporaryDir& home, const QByteArray& json)
{
    QDir().mkpath(home.path() + "/config/Quillon");
    QFile settings(home.path() + "/config/Quillon/" QUILLON_APP_ID ".json");
    if (settings.open(QIODevice::WriteOnly))
        settings.write(json);
}

// A tray host for the icons to dock in, once its window is up.
bool startTrayer(X11Connection& x, QProcess& tray, const QString& trayer)
{
    tray.start(trayer, {"--edge", "top", "--align", "right", "--widthtype", "pixel", "--width", "200",
                        "--height", "24"});
    return waitFor([&] {
        for (const xcb_window_t w : childWindows(x, x.root()))
            if (windowClass(x, w).compare(QLatin1String("trayer"), Qt::CaseInsensitive) == 0)
                return true;
        return false;
    });
}

// A CopyQ client command against the server of `env`'s home: its output, or
// none when it failed.
std::optional<QByteArray> copyqCommand(const QString& copyq, const QProcessEnvironment& env,
                                       const QStringList& arguments, const QByteArray& input = {})
{
    QProcess client;
    client.setProcessEnvironment(env);
    client.start(copyq, arguments);
    if (!input.isEmpty()) {
        client.write(input);
        client.closeWriteChannel();
    }
    if (!client.waitForFinished(60000) || client.exitStatus() != QProcess::NormalExit ||
        client.exitCode() != 0)
        return std::nullopt;
    return client.readAllStandardOutput();
}

bool findTrayerAndCopyQ(const char* mode, QString& trayer, QString& copyq)
{
    trayer = QStandardPaths::findExecutable(QStringLiteral("trayer"));
    copyq = QStandardPaths::findExecutable(QStringLiteral("copyq"));
    if (trayer.isEmpty() || copyq.isEmpty())
        std::fprintf(stderr, "%s: trayer or copyq is missing (scripts/install-deps)\n", mode);
    return !trayer.isEmpty() && !copyq.isEmpty();
}

// `peer`, when given, is another quillon binary (the build before a change)
// started in the same runs, beside this build's and CopyQ's.
int startToTray(int runs, const QString& peer)
{
    QString trayer, copyq;
    if (!findTrayerAndCopyQ("start-to-tray", trayer, copyq))
        return 2;
    if (!peer.isEmpty() && !QFileInfo(peer).isExecutable()) {
        std::fprintf(stderr, "start-to-tray: %s is not a program\n", qPrintable(peer));
        return 2;
    }
    auto x = X11Connection::open();
    QProcess tray;
    if (!startTrayer(*x, tray, trayer)) {
        std::fprintf(stderr, "start-to-tray: trayer did not start\n");
        return 2;
    }
    const auto quillonOnce = [&](const QString& program) -> std::optional<std::pair<double, double>> {
        QTemporaryDir home;
        writeSettings(home, R"({"onboarding.dismissed": {"type": "bool", "value": true}})");
        auto started = startUntilDocked(*x, program, {}, freshHome(home));
        if (!started)
            return std::nullopt;
        stop(*started);
        return std::pair(started->seconds, started->processorSeconds);
    };
    std::vector<double> ours, before, theirs, oursCpu, beforeCpu, theirsCpu;
    for (int run = 0; run < runs; ++run) {
        // The two builds take turns at going first: the first start after
        // CopyQ's exit meets the machine as that left it.
        const bool peerFirst = !peer.isEmpty() && run % 2 == 1;
        for (int turn = 0; turn < (peer.isEmpty() ? 1 : 2); ++turn) {
            const bool isPeer = (turn == 0) == peerFirst;
            const auto seconds = quillonOnce(isPeer ? peer : QStringLiteral(QUILLON_BINARY));
            if (!seconds) {
                std::fprintf(stderr, "start-to-tray: %s icon never docked\n",
                             isPeer ? "the peer build's" : "quillon's");
                return 1;
            }
            (isPeer ? before : ours).push_back(seconds->first);
            (isPeer ? beforeCpu : oursCpu).push_back(seconds->second);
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
            theirsCpu.push_back(started->processorSeconds);
            stop(*started, [&] { copyqCommand(copyq, env, {QStringLiteral("exit")}); });
        }
        waitFor([&] { return dockedIcons(*x) == 0; }, 10000);
        if (peer.isEmpty())
            std::printf("run %d  quillon %.3f s (processor %.3f s)  CopyQ %.3f s (%.3f s)\n", run + 1,
                        ours.back(), oursCpu.back(), theirs.back(), theirsCpu.back());
        else
            std::printf("run %d  quillon %.3f s (processor %.3f s)  peer build %.3f s (%.3f s)  CopyQ %.3f s "
                        "(%.3f s)\n",
                        run + 1, ours.back(), oursCpu.back(), before.back(), beforeCpu.back(), theirs.back(),
                        theirsCpu.back());
        std::fflush(stdout);
    }
    tray.terminate();
    tray.waitForFinished(5000);
    if (!peer.isEmpty())
        std::printf("peer build: %.2f× CopyQ (%.3f s), processor %.2f× (%.3f s); this build %.2f× the peer "
                    "build, processor %.2f×\n",
                    median(before) / median(theirs), median(before), median(beforeCpu) / median(theirsCpu),
                    median(beforeCpu), median(ours) / median(before), median(oursCpu) / median(beforeCpu));
    std::printf("figure: %.2f× CopyQ (%.3f / %.3f s); processor time to the dock %.2f× (%.3f / %.3f s)\n",
                median(ours) / median(theirs), median(ours), median(theirs),
                median(oursCpu) / median(theirsCpu), median(oursCpu), median(theirsCpu));
    return 0;
}

// ---- clipboard load ----

// Texts as people copy them, the same ones on every run: mostly words,
// sentences, addresses, paths and commands, then paragraphs, code and a few
// long logs (the largest under the 100,000 bytes a history keeps).
std::vector<QString> copiedTexts(int count)
{
    std::mt19937 random(1000);
    const auto pick = [&](int below) { return int(random() % uint32_t(below)); };
    static const char* const words[] = {
        "invoice", "meeting", "tomorrow", "deploy",  "release", "kernel",  "window", "shelf",
        "résumé",  "naïve",   "Straße",   "café",    "build",   "server",  "notes",  "draft",
        "budget",  "review",  "client",   "quarter", "report",  "update",  "branch", "東京",
        "profile", "weekly",  "summary",  "address", "account", "payment", "ticket", "display"};
    const auto word = [&] { return QString::fromUtf8(words[pick(int(std::size(words)))]); };
    const auto phrase = [&](int n) {
        QStringList list;
        for (int i = 0; i < n; ++i)
            list << word();
        return list.join(u' ');
    };
    const auto paragraph = [&](int bytes) {
        QString text;
        while (text.size() < bytes) {
            QString sentence = phrase(6 + pick(14));
            sentence[0] = sentence[0].toUpper();
            text += sentence + (pick(6) ? QStringLiteral(". ") : QStringLiteral(".\n\n"));
        }
        return text;
    };
    const auto code = [&](int bytes) {
        QString text;
        for (int line = 0; text.size() < bytes; ++line)
            text += QString(4 * (1 + line % 3), u' ') +
                    QStringLiteral("auto %1_%2 = %3(%4, %5);\n")
                        .arg(word(), QString::number(line), word(), word(), QString::number(pick(1000)));
        return text;
    };
    const auto log = [&](int bytes) {
        QString text;
        for (int line = 0; text.size() < bytes; ++line)
            text += QStringLiteral("2026-12-12T10:%1:%2Z INFO %3: %4\n")
                        .arg(line / 60 % 60, 2, 10, QChar(u'0'))
                        .arg(line % 60, 2, 10, QChar(u'0'))
                        .arg(word(), phrase(4 + pick(10)));
        return text;
    };
    std::vector<QString> texts;
    QSet<QString> seen;
    while (int(texts.size()) < count) {
        const int kind = pick(100);
        QString text;
        if (kind < 35)
            text = phrase(1 + pick(4));
        else if (kind < 50)
            text = paragraph(40 + pick(160));
        else if (kind < 62)
            text = QStringLiteral("https://%1.example.org/%2/%3?id=%4")
                       .arg(word(), word(), phrase(1 + pick(8)))
                       .arg(pick(1000000))
                       .replace(u' ', u'-');
        else if (kind < 72)
            text = pick(2)
                       ? QStringLiteral("/home/sam/%1/%2/%3.txt").arg(word(), word(), word())
                       : QStringLiteral("git checkout -b %1-%2 && make -j8 %3").arg(word(), word(), word());
        else if (kind < 80)
            text = QStringLiteral("%1@example.com %2").arg(word()).arg(pick(100000));
        else if (kind < 92)
            text = paragraph(300 + pick(2700));
        else if (kind < 98)
            text = code(1000 + pick(7000));
        else
            text = log(20000 + pick(70000));
        if (!seen.contains(text)) {
            seen.insert(text);
            texts.push_back(text);
        }
    }
    return texts;
}

// Resident memory of `pid` and of every process under it, in MiB.
double treeRssMiB(qint64 pid)
{
    std::map<qint64, qint64> parents;
    for (const QString& name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const qint64 child = name.toLongLong(&isPid);
        QFile stat(QStringLiteral("/proc/%1/stat").arg(name));
        if (!isPid || !stat.open(QIODevice::ReadOnly))
            continue;
        // The name in parentheses may hold spaces: the fields start after it.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1)
            parents[child] = fields[1].toLongLong();
    }
    double kib = 0;
    std::vector<qint64> pending{pid};
    while (!pending.empty()) {
        const qint64 at = pending.back();
        pending.pop_back();
        QFile status(QStringLiteral("/proc/%1/status").arg(at));
        if (status.open(QIODevice::ReadOnly))
            for (const QByteArray& line : status.readAll().split('\n'))
                if (line.startsWith("VmRSS:"))
                    kib += line.mid(6).trimmed().split(' ').value(0).toDouble();
        for (const auto& [child, parent] : parents)
            if (parent == at)
                pending.push_back(child);
    }
    return kib / 1024;
}

// A CopyQ home whose history holds `texts` (the first the newest), stored
// by CopyQ itself: filled through its script interface, then written out
// as its server quits.
bool fillCopyQ(const QString& copyq, const QProcessEnvironment& env, const std::vector<QString>& texts)
{
    QProcess server;
    server.setProcessEnvironment(env);
    server.setStandardOutputFile(QProcess::nullDevice());
    server.setStandardErrorFile(QProcess::nullDevice());
    server.start(copyq, {});
    if (!waitFor([&] { return copyqCommand(copyq, env, {QStringLiteral("size")}).has_value(); }))
        return false;
    QJsonArray list;
    for (const QString& text : texts)
        list.append(text);
    // Its history keeps 200 texts unless told otherwise; `add` puts each on top.
    const auto filled = copyqCommand(copyq, env, {QStringLiteral("eval"), QStringLiteral(R"(
                                        config("maxitems", 10000);
                                        var texts = JSON.parse(str(input()));
                                        for (var i = texts.length - 1; i >= 0; --i)
                                            add(texts[i]);
                                        print(size());)")},
                                     QJsonDocument(list).toJson(QJsonDocument::Compact));
    copyqCommand(copyq, env, {QStringLiteral("exit")});
    server.waitForFinished(30000);
    return filled && filled->trimmed().toInt() == int(texts.size());
}

int clipboardLoad(int runs)
{
    QString trayer, copyq;
    if (!findTrayerAndCopyQ("clipboard-load", trayer, copyq))
        return 2;
    const std::vector<QString> texts = copiedTexts(1000);
    qsizetype bytes = 0;
    for (const QString& text : texts)
        bytes += text.toUtf8().size();
    // Quillon's history file, as the store writes it (newest first).
    std::vector<quillon::ClipboardEntry> entries;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (size_t i = 0; i < texts.size(); ++i)
        entries.push_back({texts[i], now.addSecs(-60 * qint64(i))});
    const QByteArray history = quillon::ClipboardStore::encode(entries);
    // CopyQ's, filled once and copied for each run.
    QTemporaryDir copyqTemplate;
    if (!fillCopyQ(copyq, freshHome(copyqTemplate), texts)) {
        std::fprintf(stderr, "clipboard-load: CopyQ did not take the 1,000 texts\n");
        return 1;
    }
    std::printf("1,000 texts, %.2f MB in all, the largest %lld bytes\n", double(bytes) / 1e6,
                qlonglong(std::max_element(texts.begin(), texts.end(),
                                           [](const QString& a, const QString& b) {
                                               return a.toUtf8().size() < b.toUtf8().size();
                                           })
                              ->toUtf8()
                              .size()));

    auto x = X11Connection::open();
    QProcess tray;
    if (!startTrayer(*x, tray, trayer)) {
        std::fprintf(stderr, "clipboard-load: trayer did not start\n");
        return 2;
    }
    // Memory is read once the start has settled, on both sides alike.
    const int settleMs = qEnvironmentVariableIsEmpty("QUILLON_BENCH_SMOKE") ? 1000 : 200;
    std::vector<double> ours, theirs, theirsAnswered, ourMiB, theirMiB;
    // A start's time and, once it settled, its memory; false when it never got there.
    const auto record = [&](const std::optional<Started>& started, const char* who,
                            std::vector<double>& times, std::vector<double>& mib) {
        if (!started) {
            std::fprintf(stderr, "clipboard-load: %s's icon never docked or its history never loaded\n", who);
            return false;
        }
        times.push_back(started->seconds);
        QThread::msleep(settleMs);
        mib.push_back(treeRssMiB(started->process->processId()));
        return true;
    };
    for (int run = 0; run < runs; ++run) {
        {
            QTemporaryDir home;
            // The debug log tells when the feature has read its history: it
            // reads it whole before it logs its activation.
            writeSettings(home, R"({"onboarding.dismissed": {"type": "bool", "value": true},
                                    "clipboard.isEnabled": {"type": "bool", "value": true},
                                    "diagnostics.logging": {"type": "bool", "value": true}})");
            QDir().mkpath(home.path() + "/data/Quillon");
            QFile::setPermissions(home.path() + "/data/Quillon",
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QFile file(home.path() + "/data/Quillon/Clipboard.json");
            if (!file.open(QIODevice::WriteOnly) || file.write(history) != history.size())
                return 1;
            file.close();
            QFile log(home.path() + "/state/Quillon/debug.log");
            auto started = startUntilDocked(*x, QStringLiteral(QUILLON_BINARY), {}, freshHome(home), [&] {
                if (!log.isOpen() && !log.open(QIODevice::ReadOnly))
                    return false;
                return log.readAll().contains("Clipboard activated");
            });
            if (!record(started, "quillon", ours, ourMiB))
                return 1;
            stop(*started);
        }
        {
            QTemporaryDir home;
            QProcess::execute(QStringLiteral("cp"),
                              {QStringLiteral("-a"), copyqTemplate.path() + "/.", home.path()});
            const QProcessEnvironment env = freshHome(home);
            // One client at a time asks the server for its size: refused
            // until the server listens, answered once it has the history.
            std::unique_ptr<QProcess> probe;
            auto started = startUntilDocked(*x, copyq, {}, env, [&] {
                if (probe && !probe->waitForFinished(1))
                    return false;
                if (probe && probe->exitCode() == 0 && probe->readAllStandardOutput().trimmed() == "1000")
                    return true;
                probe = std::make_unique<QProcess>();
                probe->setProcessEnvironment(env);
                probe->start(copyq, {QStringLiteral("size")});
                return false;
            });
            if (!record(started, "CopyQ", theirsAnswered, theirMiB))
                return 1;
            // The answer came one client's round trip after the server had
            // the history: that trip, timed warm, is taken off CopyQ's time.
            std::vector<double> trips;
            for (int trip = 0; trip < 3; ++trip) {
                QElapsedTimer clock;
                clock.start();
                copyqCommand(copyq, env, {QStringLiteral("size")});
                trips.push_back(double(clock.nsecsElapsed()) / 1e9);
            }
            theirs.push_back(std::max(0.0, started->seconds - median(trips)));
            stop(*started, [&] { copyqCommand(copyq, env, {QStringLiteral("exit")}); });
        }
        waitFor([&] { return dockedIcons(*x) == 0; }, 10000);
        std::printf("run %d  quillon %.3f s %.1f MiB  CopyQ %.3f s (answer at %.3f s) %.1f MiB\n", run + 1,
                    ours.back(), ourMiB.back(), theirs.back(), theirsAnswered.back(), theirMiB.back());
        std::fflush(stdout);
    }
    tray.terminate();
    tray.waitForFinished(5000);
    std::printf("figure: load %.2f× CopyQ (%.3f / %.3f s), memory %.1f / %.1f MiB (%.2f×); quillon keeps "
                "the newest %zu\n",
                median(ours) / median(theirs), median(ours), median(theirs), median(ourMiB), median(theirMiB),
                median(ourMiB) / median(theirMiB), quillon::ClipboardStore::maxEntries);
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
        return startToTray(runs, args.value(3));
    if (what == QLatin1String("clipboard-load"))
        return clipboardLoad(runs);
    std::fprintf(stderr,
                 "usage: desktop-cost screen-text|start-to-tray|clipboard-load [RUNS] | start-to-tray RUNS "
                 "PEER_QUILLON\n");
    return 2;
}
