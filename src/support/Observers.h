#pragma once

#include <functional>
#include <map>
#include <variant>

namespace quillon {

/// The handlers of one event source. A handler is kept either under a token
/// that `add` hands out, or under its owner's identity (`set`, which replaces
/// that owner's earlier handler). Notifies a snapshot, so a handler may add
/// or remove handlers (itself included) while it runs; a handler removed by
/// an earlier one in the same round is not called.
template <typename... Args> class Observers {
public:
    using Handler = std::function<void(Args...)>;

    int add(Handler handler)
    {
        const int token = ++m_last;
        m_handlers.emplace(Key(token), std::move(handler));
        return token;
    }
    void remove(int token) { m_handlers.erase(Key(token)); }

    /// Stores (or replaces) the owner's handler.
    void set(const void* owner, Handler handler) { m_handlers[Key(owner)] = std::move(handler); }
    void remove(const void* owner) { m_handlers.erase(Key(owner)); }

    bool empty() const { return m_handlers.empty(); }
    std::size_t size() const { return m_handlers.size(); }

    void notify(Args... args) const
    {
        const auto snapshot = m_handlers;
        for (const auto& [key, handler] : snapshot) {
            if (m_handlers.count(key))
                handler(args...);
        }
    }

private:
    using Key = std::variant<int, const void*>;
    std::map<Key, Handler> m_handlers;
    int m_last = 0;
};

} // namespace quillon
