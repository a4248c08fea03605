/*
 * Player notifications and media keys driven by tests. Handlers are registered in an Observers
 * list and removed by their token; `send`, `play` and `pause` notify all of them. `FakeMediaKeys`
 * only records the keys it is asked to post.
 */
#pragma once

#include "platform/NowPlaying.h"
#include "support/Observers.h"

#include <vector>

namespace quillon::fakes {

/// A scripted player: tests send its notifications.
class FakeNowPlaying final : public platform::NowPlaying {
public:
    int addHandler(std::function<void(const platform::PlayerNotification&)> handler) override
    {
        return m_handlers.add(std::move(handler));
    }
    void removeHandler(int token) override { m_handlers.remove(token); }

    void send(const platform::PlayerNotification& notification) { m_handlers.notify(notification); }
    void play(const QString& title, const QString& artist)
    {
        // A "Playing" notification that carries the title and artist.
        send({QStringLiteral("Playing"), title, artist});
    }
    // A "Paused" notification that carries no title or artist.
    void pause() { send({QStringLiteral("Paused"), std::nullopt, std::nullopt}); }
    // True while any handler is registered.
    bool watching() const { return !m_handlers.empty(); }
    std::size_t handlerCount() const { return m_handlers.size(); }

private:
    Observers<const platform::PlayerNotification&> m_handlers;
};

/// Records the keys posted.
class FakeMediaKeys final : public platform::MediaKeys {
public:
    void post(Key key) override { posted.push_back(key); }
    // Every key in the order posted, repeats included.
    std::vector<Key> posted;
};

} // namespace quillon::fakes
