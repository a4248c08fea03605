// Big stashes in a running quillon: a sparse file of 4 GB, then ten
// thousand files, dropped on the shelf while a _NET_WM_PING goes to one of
// its windows every 20 ms. Qt answers pings on the main thread, so a copy
// that ran there would leave them waiting. Each answer comes within 50 ms,
// plus the slowest answer of an idle program pinged alongside: on a loaded
// machine the scheduler delays both alike.
#include "BuildInfoValues.h"
#include "common/Desktop.h"
#include "common/DragSource.h"
#include "common/HandDrag.h"
#include "common/ShelfDesktop.h"
#include "common/WindowPing.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

using namespace quillon::testing;
using Clock = std::chrono::steady_clock;

/// Pings a window every 20 ms from a thread and connection of its own, and
/// keeps the slowest answer.
class PingLoad {
public:
    explicit PingLoad(xcb_window_t window)
        : m_thread([this, window] { run(window); })
    {
    }
    ~PingLoad() { stop(); }
    /// Stops once at least ten pings (200 ms) went out: the end of a stash
    /// (the item shown) is in the measure too.
    void stop()
    {
        waitFor([this] { return m_sent >= 10; });
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    int worstMs() const { return m_worstMs; }
    int sent() const { return m_sent; }

private:
    static xcb_atom_t atom(xcb_connection_t* c, const char* name)
    {
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return a;
    }
    void run(xcb_window_t window)
    {
        xcb_connection_t* c = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c)) {
            m_worstMs = 1 << 30;
            return;
        }
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        const xcb_atom_t protocols = atom(c, "WM_PROTOCOLS");
        const xcb_atom_t ping = atom(c, "_NET_WM_PING");
        // The answer goes to the root (see Pings).
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
        const int fd = xcb_get_file_descriptor(c);
        auto next = Clock::now();
        for (uint32_t serial = 0x7e5b0000u; !m_stop; ++serial) {
            const auto sent = Clock::now();
            sendPing(c, window, protocols, ping, serial);
            xcb_flush(c);
            ++m_sent;
            bool answered = false;
            // Waits for this answer however long it takes: a late one counts.
            while (!answered && Clock::now() - sent < std::chrono::seconds(30)) {
                pollfd readable{fd, POLLIN, 0};
                ::poll(&readable, 1, 5);
                while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
                    if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                        const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(event);
                        answered = answered || (m->type == protocols && m->data.data32[0] == ping &&
                                                m->data.data32[1] == serial);
                    }
                    std::free(event);
                }
            }
            const int ms =
                answered
                    ? int(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent).count())
                    : 1 << 30;
            m_worstMs = std::max(m_worstMs.load(), ms);
            if (ms > 50) {
                const auto wall = std::chrono::system_clock::now().time_since_epoch();
                std::printf("late ping %d ms, answered at %lld ms\n", ms,
                            (long long)(std::chrono::duration_cast<std::chrono::milliseconds>(wall).count() %
                                        100000));
            }
            next += std::chrono::milliseconds(20);
            std::this_thread::sleep_until(std::max(next, Clock::now()));
        }
        xcb_disconnect(c);
    }

    std::atomic<bool> m_stop{false};
    std::atomic<int> m_worstMs{0};
    std::atomic<int> m_sent{0};
    std::thread m_thread;
};

class ShelfStashDesktop : public ShelfDesktop {
protected:
    /// The disk space under `path`, as du counts it.
    static qint64 blocksBytes(const QString& path)
    {
        struct stat info {};
        return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? qint64(info.st_blocks) * 512 : -1;
    }

    QTemporaryDir files;
};

TEST_F(ShelfStashDesktop, BigStashesKeepQuillonAnsweringAndWriteOnlyTheData)
{
    // 4 GB of which three 1 MiB islands hold data.
    const QString sparse = files.path() + "/disk.img";
    {
        QFile image(sparse);
        ASSERT_TRUE(image.open(QIODevice::WriteOnly));
        for (const qint64 at : {qint64(0), qint64(1) << 31, (qint64(4) << 30) - (1 << 20)}) {
            ASSERT_TRUE(image.seek(at));
            ASSERT_EQ(image.write(QByteArray(1 << 20, 'd')), 1 << 20);
        }
        ASSERT_TRUE(image.resize(qint64(4) << 30));
    }
    const qint64 data = blocksBytes(sparse);
    ASSERT_LT(data, qint64(16) << 20) << "the test's own file is sparse";
    QStringList many;
    QDir().mkpath(files.path() + "/m");
    for (int i = 0; i < 10000; ++i) {
        QFile f(QString("%1/m/%2").arg(files.path()).arg(i));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        many.push_back(f.fileName());
    }

    startQuillon();
    ASSERT_TRUE(quillon->waitForSettingsWindow());
    const xcb_window_t window = quillonWindow();
    ASSERT_NE(window, xcb_window_t(XCB_WINDOW_NONE));

    const int whole = logCount("ShelfStore: item whole");
    {
        // From the drop on: the drag itself is not the stash's.
        dropOnShelf({sparse});
        PingLoad load(window);
        PingLoad peer(m_sourceWindow);
        ASSERT_TRUE(waitFor([&] { return logCount("ShelfStore: item whole") > whole; }, 60000))
            << quillon->log().toStdString() << "\nitems: " << itemCount() << " "
            << QDir(shelfFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(",").toStdString()
            << " running " << int(quillon->process.state());
        load.stop();
        peer.stop();
        std::printf("4 GB sparse stash: slowest ping answer %d ms of %d (idle peer %d ms)\n", load.worstMs(),
                    load.sent(), peer.worstMs());
        ASSERT_LT(peer.worstMs(), 1 << 30) << "the peer answers every ping";
        EXPECT_LE(load.worstMs(), 50 + peer.worstMs()) << "the 4 GB stash held up the main thread";
    }
    ASSERT_TRUE(waitFor([&] { return itemCount() == 1; }));
    QString copy;
    for (QDirIterator it(shelfFolder(), {"disk.img"}, QDir::Files, QDirIterator::Subdirectories);
         it.hasNext();)
        copy = it.next();
    ASSERT_FALSE(copy.isEmpty());
    EXPECT_EQ(QFileInfo(copy).size(), qint64(4) << 30);
    std::printf("sparse copy: %lld bytes on disk for %lld of data\n", blocksBytes(copy), data);
    EXPECT_LE(blocksBytes(copy), data + (64 << 10)) << "the copy writes the data, not the holes";

    closeShelf();
    {
        // From the moment the drop's list is in: before it, Qt waits for the
        // source to hand over ten thousand names, which is the source's pace.
        const int drops = logCount("Shelf drop types");
        dropOnShelf(many);
        ASSERT_TRUE(waitFor([&] { return logCount("Shelf drop types") > drops; }))
            << quillon->log().toStdString();
        PingLoad load(window);
        PingLoad peer(m_sourceWindow);
        ASSERT_TRUE(waitFor([&] { return logCount("ShelfStore: item whole") > whole + 1; }, 60000))
            << quillon->log().toStdString();
        load.stop();
        peer.stop();
        std::printf("10,000-file stash: slowest ping answer %d ms of %d (idle peer %d ms)\n", load.worstMs(),
                    load.sent(), peer.worstMs());
        ASSERT_LT(peer.worstMs(), 1 << 30) << "the peer answers every ping";
        EXPECT_LE(load.worstMs(), 50 + peer.worstMs())
            << "the stash of 10,000 files held up the main thread" << quillon->log().toStdString();
    }
    ASSERT_TRUE(waitFor([&] { return itemCount() == 2; }));
}

} // namespace
