#include "sim/fault_plan.h"
#include "sim/line_pacer.h"

#include <gtest/gtest.h>

#include "sim/module_state.h"
#include "sim/readable.h"

namespace tarn::sim {
namespace {

TEST(ParseFault, ReadsKindAreaFrameActionAndValue) {
    std::string error;
    auto f = parseFault("write.22#3:delay=1500", error);
    ASSERT_TRUE(f) << error;
    EXPECT_EQ(f->kind, RequestKind::Write);
    EXPECT_EQ(f->area, "22");
    EXPECT_EQ(f->frame, 3);
    EXPECT_EQ(f->action, FaultAction::Delay);
    EXPECT_EQ(f->value, 1500u);

    // The value's base depends on the action: nak takes hex, so "dc" is 0xDC, while delay takes
    // decimal milliseconds. A frame of 0 and an empty area mean that the text named none.
    f = parseFault("read:nak=dc", error);
    ASSERT_TRUE(f) << error;
    EXPECT_EQ(f->value, 0xDCu);
    EXPECT_EQ(f->frame, 0);
    EXPECT_EQ(f->area, "");

    // Without a value, inflate falls back to 0xFF; delay has no such default and is refused below.
    f = parseFault("read:inflate", error);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->value, 0xFFu);
}

// Frames count from 1, so #0 is refused. An area needs two digits, a nak value must fit one byte,
// and no text may follow a number.
TEST(ParseFault, RefusesMalformedFaults) {
    for (const char* bad :
         {"write", "write:explode", "fly:silent", "write#0:silent", "write#x:silent",
          "write.2:silent", "stop:delay", "stop:nak=1FF", "stop:delay=12ms"}) {
        std::string error;
        EXPECT_FALSE(parseFault(bad, error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

// Order matters: both faults fit write frame 2 of area 22, and the one added first wins. Frame 3
// and the stop request fall through to "any".
TEST(FaultPlan, FirstMatchingFaultApplies) {
    FaultPlan plan;
    std::string error;
    plan.add(*parseFault("write.22#2:silent", error));
    plan.add(*parseFault("any:delay=10", error));
    EXPECT_EQ(plan.match(RequestKind::Write, "22", 2)->action, FaultAction::Silent);
    EXPECT_EQ(plan.match(RequestKind::Write, "22", 3)->action, FaultAction::Delay);
    EXPECT_EQ(plan.match(RequestKind::Stop, "", 1)->action, FaultAction::Delay);
    FaultPlan none;
    EXPECT_EQ(none.match(RequestKind::Stop, "", 1), nullptr);
}

// The list replaces the presence of all slots, so those it leaves out become empty. Slots run from
// 0 to 55, which makes 56 the first number refused.
TEST(SlotList, SetsExactlyTheListedSlots) {
    ModuleState state;
    ASSERT_TRUE(parseSlotList("0-2,7,55", state));
    for (int s = 0; s < kSlots; ++s) {
        EXPECT_EQ(state.slot[static_cast<std::size_t>(s)].present, s <= 2 || s == 7 || s == 55)
            << s;
    }
    ASSERT_TRUE(parseSlotList("none", state));
    EXPECT_FALSE(state.slot[0].present);
    for (const char* bad : {"", "56", "3-1", "a", "1-", "2x", "-1"}) {
        EXPECT_FALSE(parseSlotList(bad, state)) << bad;
    }
}

// A literal "[" is written as "[[]" so that it cannot be taken for the start of a name; a byte
// without a name appears in hex.
TEST(Readable, NamesControlCharacters) {
    EXPECT_EQ(readable(std::string("\x02z1\x03\x06\x15\x04\xff[", 9)),
              "[STX]z1[ETX][ACK][NAK][EOT][FF][[]");
}

}  // namespace
}  // namespace tarn::sim

namespace tarn::sim {
namespace {

TEST(LinePacer, CharactersFollowEachOtherAtTheLineRate) {
    // One character takes 10 / 38400 s, or 260416.67 ns, cut down to whole nanoseconds.
    LinePacer pacer(38400);
    const std::uint64_t ct = pacer.charNs();
    EXPECT_EQ(ct, 260416u);  // 10 bits at 38400 baud
    // Written at once, they arrive one character time apart.
    EXPECT_EQ(pacer.arrive(1000), 1000 + ct);
    EXPECT_EQ(pacer.arrive(1000), 1000 + 2 * ct);
    // One written after the line went idle starts afresh.
    EXPECT_EQ(pacer.arrive(10'000'000), 10'000'000 + ct);
    // The other direction has its own timeline.
    EXPECT_EQ(pacer.depart(0), ct);
    EXPECT_EQ(pacer.depart(0), 2 * ct);

    // A pacer built without a rate adds no time at all.
    LinePacer unpaced;
    EXPECT_FALSE(unpaced.paced());
    EXPECT_EQ(unpaced.arrive(5), 5u);
}

// The idle time is what lies between characters on neither direction: a request written
// while the answer before it is still arriving adds nothing, one written later adds the gap.
TEST(LinePacer, CountsTheTimeNeitherDirectionCarriesACharacter) {
    LinePacer pacer(38400);
    const std::uint64_t ct = pacer.charNs();
    pacer.arrive(1000);  // before the first character nothing counts
    pacer.arrive(1000);
    EXPECT_EQ(pacer.idleNs(), 0u);
    // The answer follows the request's last character at once: no gap.
    const std::uint64_t answerEnd = pacer.depart(1000 + 2 * ct);
    EXPECT_EQ(pacer.idleNs(), 0u);
    // The next request is written 300 us after the answer's last character arrived.
    pacer.arrive(answerEnd + 300'000);
    EXPECT_EQ(pacer.idleNs(), 300'000u);
    EXPECT_EQ(pacer.idleGaps(), 1u);
    // Written while its own direction is busy: it queues, the line stays busy.
    pacer.arrive(answerEnd);
    // An answer held back 2 ms after the request (a slow module) is idle time too.
    const std::uint64_t requestEnd = answerEnd + 300'000 + 2 * ct;
    pacer.depart(requestEnd + 2'000'000);
    EXPECT_EQ(pacer.idleNs(), 2'300'000u);
    EXPECT_EQ(pacer.idleGaps(), 2u);

    LinePacer unpaced;
    unpaced.arrive(5);
    unpaced.arrive(5'000'000);
    EXPECT_EQ(unpaced.idleNs(), 0u);
}

}  // namespace
}  // namespace tarn::sim
