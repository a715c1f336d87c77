#pragma once

// Collecting and judging the module's response to a request frame.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace tarn {

class LinkContext;
class Ui;

inline constexpr std::uint32_t kLinkTimeLimit = 10000;
inline constexpr std::size_t kShortKeep = 6;
inline constexpr std::size_t kDataKeep = 131;

// The first characters of one response. Positions past the kept characters read as 0, so a
// short or damaged response is judged without reading outside the buffer.
struct ResponseBuffer {
    std::vector<std::uint8_t> chars;

    std::uint8_t at(std::size_t pos) const { return pos < chars.size() ? chars[pos] : 0; }
    std::size_t size() const { return chars.size(); }
};

struct ReadOptions {
    // The disconnect exchange clears the error state after every attempt that read nothing.
    bool clearErrorWhenIdle = false;
};

// Reads up to the EOT, keeping at most `keep` characters; nothing after more than
// `limitMs` ms (measured from the call, right after the request frame went out) or when
// the device is gone. Shows nothing: the caller reports the time-out.
std::optional<ResponseBuffer> readResponse(LinkContext& ctx, std::uint32_t limitMs,
                                           std::size_t keep, ReadOptions options = {});

// How long the line must stay quiet after an answer that is not the one a request waits for
// before that answer is judged as its own: at 38400 baud about 77 characters' time. A module
// that had an earlier request still queued (from a program killed mid-exchange) answers the
// new one right after the old one.
inline constexpr std::uint32_t kStrayAnswerQuiet = 20;

// Reads the answer to a request sent when the line may still carry answers to another
// program's requests (Connect): a response that is not `isAnswer` is dropped when another one
// follows within kStrayAnswerQuiet ms, and the next is read, all within `limitMs` of the call.
// When none follows, it is given as the answer (and judged as usual).
std::optional<ResponseBuffer> readAnswerAmongStrays(
    LinkContext& ctx, std::uint32_t limitMs, std::size_t keep,
    const std::function<bool(const ResponseBuffer&)>& isAnswer);

// Judges a short acknowledgement of a request whose command letter is 'z' or 'y'.
bool checkShortAck(Ui& ui, const ResponseBuffer& response, char letter);
// The message tables of a negative acknowledgement: the block receive knows none of the
// mode codes 0x49..0x4B and falls back to the generic texts for them.
enum class NakTable { Full, BlockReceive };
// The text for the error code of a NAK response (positions 1 and 2).
std::string_view negativeMessage(const ResponseBuffer& response, NakTable table);

// The error code of a negative acknowledgement (positions 1 and 2); none for another response.
std::optional<std::uint8_t> negativeCode(const ResponseBuffer& response);

// Shows the message for a negative or unknown response; always false.
bool reportNegative(Ui& ui, const ResponseBuffer& response);

// ACK: checkShortAck decides, otherwise reportNegative. The common tail of the short exchanges.
bool judgeShortResponse(Ui& ui, const ResponseBuffer& response, char letter);

// "Time Out Error." / "No Response", with the device and the reason on a second line; the
// stop exchange passes its own text ("Time Out Error", no full stop). Then dropLateAnswer from
// the moment of the call.
void reportTimeOut(LinkContext& ctx, std::string_view text = "Time Out Error.");

// How long after a time-out the answer it gave up on may still arrive and be dropped.
inline constexpr std::uint32_t kLateAnswerLimit = 2000;

// After a time-out the module may still answer the request that timed out; that answer must
// not be read as the answer to the next request. Reads and drops what arrives until an EOT
// has been dropped and nothing more is waiting, or kLateAnswerLimit ms after `timedOutAt`,
// or at once when the device is gone.
void dropLateAnswer(LinkContext& ctx, std::uint32_t timedOutAt);

}  // namespace tarn
