// The snippet picker's keystroke as a person sees it: from a key sent
// through XTest to the first change of the picker's pixels (its query line,
// which is drawn in the same frame as its rows), on the virtual desktop of
// scripts/with-desktop. The same keys go to three lists in interleaved
// rounds: the picker over 20 snippets, the picker over 10,000, and dmenu
// (`dmenu -l 6`, six rows like the picker's) over the same 10,000 lines.
// Each round types "word" and deletes it again, one key at a time; every
// line holds "words", so each key searches and lists all 10,000.
//
//   picker-keystroke [ROUNDS [PEER_QUILLON]]
//
// With PEER_QUILLON, another quillon binary (the build before a change) over
// the same 10,000 snippets joins the rounds.
//
// The last line is "figure: ...", which scripts/bench-all records.
#include "Median.h"
#include "common/Desktop.h"
#include "common/HeldKeys.h"
#include "common/QuillonRun.h"
#include "common/TopWindows.h"
#include "common/Typist.h"
#include "common/XKeys.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

using namespace quillon::testing;
using namespace quillon::testing::xkeys;
using quillon::platform::linux_::X11Connection;
using quillon::platform::linux_::XcbReply;
using quillon::bench::median;

namespace {

constexpr int bigList = 10000;
constexpr int smallList = 20;
// "word" typed and deleted: w, o, r, d, then four BackSpaces.
constexpr uint8_t xW = 25;
const std::vector<uint8_t> keys{xW, xO, xR, xD, xBackSpace, xBackSpace, xBackSpace, xBackSpace};
// The picker's panel is this wide, and its query line lies in its top 30
// pixels; dmenu's input is at the left of its first row.
constexpr int pickerWidth = 340;

QString trigger(int i)
{
    return QStringLiteral("snip%1").arg(i, 5, 10, QLatin1Char('0'));
}
QString body(int i)
{
    return QStringLiteral("Body number %1 with a few ordinary words in it").arg(i);
}

/// The pixels of a strip of a window, as the X server holds them.
QByteArray strip(X11Connection& x, xcb_window_t window, const QRect& area)
{
    xcb_connection_t* c = x.get();
    XcbReply<xcb_get_image_reply_t> image(xcb_get_image_reply(
        c,
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, int16_t(area.x()), int16_t(area.y()),
                      uint16_t(area.width()), uint16_t(area.height()), ~0u),
        nullptr));
    if (!image)
        return {};
    return QByteArray(reinterpret_cast<const char*>(xcb_get_image_data(image.get())),
                      xcb_get_image_data_length(image.get()));
}

/// Waits until the strip has held still for `quietMs`; answers it.
QByteArray settled(X11Connection& x, xcb_window_t window, const QRect& area, int quietMs = 100)
{
    QByteArray last = strip(x, window, area);
    QElapsedTimer still;
    still.start();
    QElapsedTimer limit;
    limit.start();
    while (still.elapsed() < quietMs && limit.elapsed() < 5000) {
        QThread::usleep(2000);
        const QByteArray now = strip(x, window, area);
        if (now != last) {
            last = now;
            still.restart();
        }
    }
    return last;
}

/// One list under test, open and ready for keys.
struct Subject {
    xcb_window_t window = XCB_WINDOW_NONE;
    QRect area;
    std::function<void()> close;
};

/// Types the keys, each timed from its press to the first change of the
/// strip; the press is released and the strip settles before the next.
bool typeTimed(X11Connection& x, Typist& typist, const Subject& subject, std::vector<double>& times)
{
    QByteArray before = settled(x, subject.window, subject.area);
    for (const uint8_t key : keys) {
        QElapsedTimer clock;
        typist.key(key, true);
        clock.start();
        bool changed = false;
        while (clock.elapsed() < 3000) {
            if (strip(x, subject.window, subject.area) != before) {
                changed = true;
                break;
            }
        }
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        typist.key(key, false);
        if (!changed) {
            std::fprintf(stderr, "picker-keystroke: a key changed nothing on screen\n");
            return false;
        }
        times.push_back(ms);
        before = settled(x, subject.window, subject.area);
    }
    return true;
}

std::optional<TopWindow> overrideWindow(X11Connection& x, const std::function<bool(const QRect&)>& matches)
{
    for (const TopWindow& w : overrideRedirectWindows(x))
        if (matches(w.geometry))
            return w;
    return std::nullopt;
}

class QuillonPicker {
public:
    /// `binary`: another quillon than this build's.
    explicit QuillonPicker(int count, QString binary = {})
        : m_binary(std::move(binary))
    {
        QJsonArray list;
        for (int i = 0; i < count; ++i)
            list.append(QJsonObject{{"id", QUuid::createUuid().toString(QUuid::WithoutBraces)},
                                    {"trigger", trigger(i)},
                                    {"body", body(i)}});
        QDir().mkpath(m_home.path() + "/data/Quillon");
        QFile file(m_home.path() + "/data/Quillon/Snippets.json");
        if (file.open(QIODevice::WriteOnly))
            file.write(QJsonDocument(list).toJson(QJsonDocument::Compact));
    }

    std::optional<Subject> open(X11Connection& x, Typist& typist)
    {
        m_quillon.emplace(m_home, QByteArray(R"({"diagnostics.logging": {"type": "bool", "value": true},
                                                 "snippets.isEnabled": {"type": "bool", "value": true}})"));
        if (!m_binary.isEmpty())
            m_quillon->process.start(m_binary);
        if (!(m_binary.isEmpty() ? m_quillon->start() : m_quillon->process.waitForStarted(5000)) ||
            !waitFor([&] { return m_quillon->log().contains("Snippets activated"); }) ||
            !m_quillon->waitForSettingsWindow())
            return std::nullopt;
        typist.moveTo(pointerX, pointerY);
        {
            std::optional<HeldKeys> leader;
            if (!m_quillon->holdLeader("command", [&] { leader.emplace(typist, std::vector{xRightCtrl}); }))
                return std::nullopt;
            typist.tap(xSemicolon);
        }
        std::optional<TopWindow> panel;
        if (!waitFor([&] {
                panel = overrideWindow(x, [](const QRect& r) { return r.width() == pickerWidth; });
                return panel.has_value();
            }))
            return std::nullopt;
        return Subject{panel->id, QRect(0, 0, pickerWidth, 30), [this, &typist] {
                           typist.tap(xEscape);
                           m_quillon.reset();
                       }};
    }

private:
    QString m_binary;
    QTemporaryDir m_home;
    std::optional<QuillonRun> m_quillon;
};

class Dmenu {
public:
    Dmenu()
    {
        QFile file(m_dir.path() + "/lines.txt");
        if (file.open(QIODevice::WriteOnly))
            for (int i = 0; i < bigList; ++i)
                file.write((trigger(i) + QLatin1Char(' ') + body(i) + QLatin1Char('\n')).toUtf8());
    }

    std::optional<Subject> open(X11Connection& x, Typist&)
    {
        m_process.emplace();
        m_process->setStandardInputFile(m_dir.path() + "/lines.txt");
        m_process->start(QStringLiteral("dmenu"), {QStringLiteral("-l"), QStringLiteral("6")});
        if (!m_process->waitForStarted(5000))
            return std::nullopt;
        std::optional<TopWindow> bar;
        if (!waitFor([&] {
                bar = overrideWindow(x, [](const QRect& r) { return r.y() == 0 && r.width() > pickerWidth; });
                return bar.has_value();
            }))
            return std::nullopt;
        const int row = std::min(bar->geometry.height(), 30);
        return Subject{bar->id, QRect(0, 0, 400, row), [this] {
                           m_process->kill();
                           m_process->waitForFinished(5000);
                           m_process.reset();
                       }};
    }

private:
    QTemporaryDir m_dir;
    std::optional<QProcess> m_process;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const int rounds = std::max(1, args.value(1, QStringLiteral("5")).toInt());
    if (const QString missing = missingDesktop(); !missing.isEmpty()) {
        std::fprintf(stderr, "picker-keystroke: %s\n", qPrintable(missing));
        return 2;
    }
    if (QStandardPaths::findExecutable(QStringLiteral("dmenu")).isEmpty()) {
        std::fprintf(stderr, "picker-keystroke: dmenu is missing; run scripts/install-deps\n");
        return 2;
    }
    const auto x = X11Connection::open();
    Typist typist;
    QuillonPicker small(smallList);
    QuillonPicker big(bigList);
    Dmenu dmenu;
    const QString peerBinary = args.value(2);
    QuillonPicker peer(peerBinary.isEmpty() ? 0 : bigList, peerBinary);
    struct Row {
        const char* name;
        std::function<std::optional<Subject>()> open;
        std::vector<double> times;
    };
    std::vector<Row> rows{
        {"picker 20", [&] { return small.open(*x, typist); }, {}},
        {"picker 10,000", [&] { return big.open(*x, typist); }, {}},
        {"dmenu 10,000", [&] { return dmenu.open(*x, typist); }, {}},
    };
    if (!peerBinary.isEmpty())
        rows.push_back({"peer 10,000", [&] { return peer.open(*x, typist); }, {}});
    for (int round = 0; round < rounds; ++round) {
        for (Row& row : rows) {
            const std::optional<Subject> subject = row.open();
            if (!subject) {
                std::fprintf(stderr, "picker-keystroke: %s did not open\n", row.name);
                return 1;
            }
            std::vector<double> times;
            const bool typed = typeTimed(*x, typist, *subject, times);
            subject->close();
            if (!typed)
                return 1;
            row.times.insert(row.times.end(), times.begin(), times.end());
            std::printf("round %d  %-14s median %.2f ms (%zu keys)\n", round + 1, row.name, median(times),
                        times.size());
            std::fflush(stdout);
        }
    }
    // Each key's median over the rounds: typing on narrows, deleting widens.
    for (const Row& row : rows) {
        std::printf("%-14s by key:", row.name);
        for (std::size_t k = 0; k < keys.size(); ++k) {
            std::vector<double> ofKey;
            for (std::size_t at = k; at < row.times.size(); at += keys.size())
                ofKey.push_back(row.times[at]);
            std::printf(" %.2f", median(ofKey));
        }
        std::printf(" ms\n");
    }
    const double small20 = median(rows[0].times);
    const double big10k = median(rows[1].times);
    const double dmenuTime = median(rows[2].times);
    std::printf("figure: 10,000 snippets %.2f ms, %.2f× the 20-snippet picker (%.2f ms); dmenu %.2f ms%s; "
                "medians of %zu keys\n",
                big10k, big10k / small20, small20, dmenuTime,
                rows.size() > 3
                    ? qPrintable(QStringLiteral("; peer %1 ms").arg(median(rows[3].times), 0, 'f', 2))
                    : "",
                rows[1].times.size());
    return 0;
}
