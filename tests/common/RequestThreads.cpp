/*
 * Records which threads send requests on each XCB connection by defining libxcb's four
 * request-sending entry points here, noting the calling thread and handing each call on to the
 * next definition that dynamic lookup finds. A test calls reset(), runs its work, then asks
 * sharedConnections() how many connections more than one thread has sent on. A single mutex guards
 * the record.
 */
#include "common/RequestThreads.h"

#include <dlfcn.h>
#include <map>
#include <mutex>
#include <set>
#include <sys/uio.h>
#include <thread>
#include <xcb/xcbext.h>

// libxcb sends every request, its own and its extensions', through these
// calls, by its exported names: defined here they stand in for libxcb's in
// the test program that links this file, note the sender and hand on.

namespace {

std::mutex lock;
std::map<const xcb_connection_t*, std::set<std::thread::id>>& senders()
{
    // Allocated once and never deleted, so the map still exists during static destruction, when a
    // request sent at exit still calls note().
    static auto* const map = new std::map<const xcb_connection_t*, std::set<std::thread::id>>;
    return *map;
}

void note(const xcb_connection_t* c)
{
    std::lock_guard guard(lock);
    senders()[c].insert(std::this_thread::get_id());
}

template <typename Fn> Fn next(const char* name)
{
    // RTLD_NEXT skips this file's definition and returns the next one in lookup order, which is
    // libxcb's own.
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

unsigned int xcb_send_request(xcb_connection_t* c, int flags, struct iovec* vector,
                              const xcb_protocol_request_t* request)
{
    note(c);
    // Looked up on the first request only; a function-local static is initialised exactly once,
    // even under concurrent first calls.
    static const auto real = next<decltype(&xcb_send_request)>("xcb_send_request");
    return real(c, flags, vector, request);
}

unsigned int xcb_send_request_with_fds(xcb_connection_t* c, int flags, struct iovec* vector,
                                       const xcb_protocol_request_t* request, unsigned int num_fds, int* fds)
{
    note(c);
    static const auto real = next<decltype(&xcb_send_request_with_fds)>("xcb_send_request_with_fds");
    return real(c, flags, vector, request, num_fds, fds);
}

uint64_t xcb_send_request64(xcb_connection_t* c, int flags, struct iovec* vector,
                            const xcb_protocol_request_t* request)
{
    note(c);
    static const auto real = next<decltype(&xcb_send_request64)>("xcb_send_request64");
    return real(c, flags, vector, request);
}

uint64_t xcb_send_request_with_fds64(xcb_connection_t* c, int flags, struct iovec* vector,
                                     const xcb_protocol_request_t* request, unsigned int num_fds, int* fds)
{
    note(c);
    static const auto real = next<decltype(&xcb_send_request_with_fds64)>("xcb_send_request_with_fds64");
    return real(c, flags, vector, request, num_fds, fds);
}

} // extern "C"

namespace quillon::testing::requestThreads {

void reset()
{
    std::lock_guard guard(lock);
    senders().clear();
}

int sharedConnections()
{
    std::lock_guard guard(lock);
    int shared = 0;
    for (const auto& [connection, threads] : senders())
        shared += threads.size() > 1;
    return shared;
}

} // namespace quillon::testing::requestThreads
