#include "linux/TypingHold.h"

#include <gtest/gtest.h>
#include <string>

using quillon::platform::linux_::TypingHold;

namespace {

// Key events as text: "+7" a press of key 7, "-7" its release, "r7" a repeat.
void hear(TypingHold& hold, const std::vector<std::string>& events)
{
    for (const std::string& event : events)
        hold.heard(uint8_t(std::stoi(event.substr(1))), event[0] != '-', event[0] == 'r');
}

std::string describe(const TypingHold::Replay& replay)
{
    std::string text;
    for (const TypingHold::Key& key : replay.keys)
        text += (key.press ? "+" : "-") + std::to_string(key.xKey) + " ";
    text += "| down";
    for (int key = 0; key < 256; ++key)
        if (replay.stillDown.test(size_t(key)))
            text += " " + std::to_string(key);
    return text;
}

} // namespace

// Each row: what the hold's grab took, and what its end plays again. Keys
// 10 ("1", the key that picked) and 50 (Shift, held before) were down before
// the hold; 16 is "7", 17 is "8".
TEST(TypingHold, PlaysWhatWasTypedUnderItInOrderAndNothingOfKeysDownBefore)
{
    const struct {
        const char* name;
        std::vector<std::string> heard;
        std::string replay;
    } rows[] = {
        {"nothing typed", {}, "| down"},
        {"a key typed at once behind the pick", {"-10", "+16", "-16"}, "+16 -16 | down"},
        {"two keys rolled over", {"+16", "+17", "-16", "-17"}, "+16 +17 -16 -17 | down"},
        {"a key still down as the hold ends", {"+16"}, "+16 | down 16"},
        {"shifted, Shift let go last", {"+50", "+16", "-16", "-50"}, "+50 +16 -16 -50 | down"},
        {"Shift held from before, let go under it", {"+16", "-50", "-16"}, "+16 -16 | down"},
        {"the picking key's repeats", {"r10", "r10", "-10"}, "| down"},
        {"a key's repeats", {"+16", "r16", "r16", "-16"}, "+16 -16 | down"},
        {"a second press with no release between", {"+16", "+16", "-16"}, "+16 -16 | down"},
        {"a key typed twice", {"+16", "-16", "+16", "-16"}, "+16 -16 +16 -16 | down"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TypingHold hold;
        hold.begin(TypingHold::Clock::now());
        hear(hold, row.heard);
        EXPECT_EQ(describe(hold.end()), row.replay);
        EXPECT_FALSE(hold.isUp());
    }
}

// A hold lasts until its deadline at most; a new one starts afresh, and keys
// heard while none is up are no hold's.
TEST(TypingHold, EndsByItsDeadlineAndStartsAfresh)
{
    using namespace std::chrono_literals;
    TypingHold hold;
    const auto start = TypingHold::Clock::now();
    hold.begin(start);
    EXPECT_TRUE(hold.isUp());
    EXPECT_FALSE(hold.isDue(start + TypingHold::longest - 1ms));
    EXPECT_TRUE(hold.isDue(start + TypingHold::longest));
    EXPECT_LE(TypingHold::longest, 500ms);
    hear(hold, {"+16"});
    EXPECT_EQ(describe(hold.end()), "+16 | down 16");
    EXPECT_FALSE(hold.isDue(start + 10s));

    hear(hold, {"-16", "+17", "-17"});
    hold.begin(start + 1s);
    EXPECT_EQ(hold.deadline(), start + 1s + TypingHold::longest);
    hear(hold, {"-16", "+17"});
    EXPECT_EQ(describe(hold.end()), "+17 | down 17");
}
