#include "linux/KeyGrabLedger.h"

#include <gtest/gtest.h>
#include <string>

using quillon::platform::linux_::KeyGrabLedger;

namespace {

using Want = KeyGrabLedger::Want;
using Request = KeyGrabLedger::Request;
constexpr uint16_t any = KeyGrabLedger::anyModifier;
constexpr uint8_t key = 38;

Request grab(std::vector<uint16_t> sets)
{
    return {Request::Kind::grab, key, std::move(sets)};
}
Request ungrab(std::vector<uint16_t> sets)
{
    return {Request::Kind::ungrab, key, std::move(sets)};
}

std::string describe(const std::vector<Request>& requests)
{
    std::string text;
    for (const Request& r : requests) {
        text += r.kind == Request::Kind::grab ? "grab" : "ungrab";
        for (const uint16_t set : r.sets)
            text += set == any ? " Any" : " " + std::to_string(set);
        text += "; ";
    }
    return text;
}

} // namespace

// Each row: what was wanted before (applied in order), a refusal or a cut
// in between, what is wanted now, and the requests that must go out for it.
TEST(KeyGrabLedger, TurnsWhatIsHeldIntoWhatIsWantedWithTheFewestRequests)
{
    struct Row {
        const char* name;
        std::vector<Want> before;
        std::vector<uint16_t> refused;
        bool cut;
        Want now;
        std::vector<Request> expected;
        int count;
        /// Wanted now, but left to the client that refused them.
        std::set<uint16_t> left = {};
        /// Wanted after the refusal, before `now`.
        std::vector<Want> between = {};
    };
    const Row rows[] = {
        {"fresh sets", {}, {}, false, {false, {}, {0, 2}}, {grab({0, 2})}, 2},
        {"unchanged", {{false, {}, {0, 2}}}, {}, false, {false, {}, {0, 2}}, {}, 2},
        {"one set for another", {{false, {}, {0, 2}}}, {}, false, {false, {}, {2, 4}},
         {ungrab({0}), grab({4})}, 2},
        // Our own set stays under the AnyModifier grab: its ungrab would punch a hole.
        {"sets under a new AnyModifier", {{false, {}, {0}}}, {}, false, {true, {}, {}}, {grab({any})}, 2},
        {"a hole another client holds", {{true, {}, {}}}, {}, false, {true, {4}, {}}, {ungrab({4})}, 1},
        {"a hole the other client let go", {{true, {4}, {}}}, {}, false, {true, {}, {}}, {grab({4})}, 2},
        // Only an ungrab with AnyModifier ends our AnyModifier grab, and it
        // takes every set of ours on the key with it.
        {"AnyModifier for sets", {{true, {4}, {}}}, {}, false, {false, {}, {0}}, {ungrab({any}), grab({0})}, 1},
        {"AnyModifier given up", {{true, {}, {}}}, {}, false, {}, {ungrab({any})}, 0},
        {"a chord's set under a tap's AnyModifier", {{true, {}, {}}}, {}, false, {true, {}, {3}}, {}, 1},
        {"the chord gone, the tap's AnyModifier stays", {{true, {}, {}}, {true, {}, {3}}}, {}, false,
         {true, {}, {}}, {}, 1},
        // A repeat grab of every set, and a chord set inside it: one entry each.
        {"a swallowed key's repeats over a chord's set", {{false, {}, {5}}}, {}, false,
         {false, {}, {0, 1, 5, 6}}, {grab({0, 1, 6})}, 4},
        {"the repeats gone, the chord's set stays", {{false, {}, {5}}, {false, {}, {0, 1, 5, 6}}}, {}, false,
         {false, {}, {5}}, {ungrab({0, 1, 6})}, 1},
        {"a refused set is not ours to give back", {{false, {}, {0, 1}}}, {1}, false, {false, {}, {0}}, {}, 1},
        {"a refused AnyModifier is asked again", {{true, {}, {}}}, {any}, false, {true, {}, {}}, {grab({any})},
         1},
        // Asked again at once, a refused set would be refused again, round
        // after round.
        {"a refusal stands while the set stays wanted", {{false, {}, {0, 1}}}, {1}, false, {false, {}, {0, 1}},
         {}, 1, {1}},
        {"refused AnyModifier, then set by set", {{true, {}, {}}}, {any}, false, {false, {}, {0, 2, 8, 10}},
         {grab({0, 2, 8, 10})}, 4},
        {"set by set, the other client's sets stay out", {{false, {}, {0, 2, 8, 10}}}, {8, 10}, false,
         {false, {}, {0, 2, 8, 10}}, {}, 2, {8, 10}},
        {"a refused set is asked again once it was not wanted", {{false, {}, {0, 1}}}, {1}, false,
         {false, {}, {0, 1}}, {grab({1})}, 2, {}, {{false, {}, {0}}}},
        {"after a cut, from nothing", {{false, {}, {0, 1}}}, {}, true, {false, {}, {0, 1}},
         {ungrab({any}), grab({0, 1})}, 2},
        {"after a cut, AnyModifier with its holes", {{true, {4}, {}}}, {}, true, {true, {4}, {}},
         {ungrab({any}), grab({any}), ungrab({4})}, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        KeyGrabLedger ledger;
        for (const Want& want : row.before)
            ledger.change(key, want);
        if (!row.refused.empty())
            ledger.refused(key, row.refused);
        if (row.cut)
            ledger.unsure(key);
        for (const Want& want : row.between)
            ledger.change(key, want);
        const auto requests = ledger.change(key, row.now);
        EXPECT_EQ(requests, row.expected) << describe(requests);
        EXPECT_EQ(ledger.count(), row.count);
        for (int set = 0; set < 256; ++set) {
            const bool wanted = (row.now.sets.count(uint16_t(set)) ||
                                 (row.now.any && !row.now.holes.count(uint16_t(set)))) &&
                                !row.left.count(uint16_t(set));
            ASSERT_EQ(ledger.covers(key, uint16_t(set)), wanted) << "set " << set;
        }
        EXPECT_TRUE(ledger.change(key, row.now).empty()) << "held as wanted: nothing more to send";
        EXPECT_FALSE(ledger.covers(key + 1, 0));
    }
}
