/*
 * Collects request characters into STX...ETX frames, checks each frame's sum and turns it into a
 * queued answer that the caller fetches with takeOutputs. A frame passes from receive through
 * handleFrame and classify to process, and the Reply that comes back is turned into line
 * characters by serialize. Block transfers span several frames, so their progress is kept per slot
 * in links_, apart from the module contents in state_. A maintenance request written to area "11"
 * can change what the next write or read of "22" means. The fault plan can replace an answer
 * before the request is carried out, or distort or delay it afterwards.
 */
#include "sim/protocol_engine.h"

#include <algorithm>
#include <utility>

#include "sim/readable.h"
#include "sim/sim_hex.h"
#include "sim/traffic.h"

namespace tarn::sim {

namespace {

// The longest request is a block write of 60 bytes: 132 body characters and the BCC.
constexpr std::size_t kMaxFrame = 200;
// Bounds the data bytes of one frame in both directions: a longer write is refused, while a longer
// read request is cut down to this.
constexpr std::size_t kMaxBlock = 60;
constexpr std::size_t kMaintenanceCodeAt = 32;
// Ten full read frames of 60 bytes; what lies beyond stays in the receive area for the next
// transfer.
constexpr std::size_t kReceiveReadLimit = 600;
constexpr std::size_t kTrafficCatchUp = 64;

// Gives 0 for unknown areas too, so callers have to check the kind of area separately before they
// rely on the side.
int sideOfArea(const std::string& area) {
    return (area == "33" || area == "44" || area == "66") ? 1 : 0;
}

bool isBasicArea(const std::string& area) {
    return area == "11" || area == "33";
}
bool isImageArea(const std::string& area) {
    return area == "22" || area == "44";
}
bool isReceiveArea(const std::string& area) {
    return area == "55" || area == "66";
}

// Reads two bytes low byte first: E8 03 gives 0x03E8, which is 1000. The caller makes sure that at
// + 1 is inside the vector.
std::uint16_t word(const std::vector<std::uint8_t>& v, std::size_t at) {
    return static_cast<std::uint16_t>(v[at] | (v[at + 1] << 8));
}

// The result differs from the letter passed in for each letter the engine answers with: 'z' and
// 'Z' give 'y', 'v' gives 'V', and 'y' and 'Y' give 'z'.
char wrongEcho(char letter) {
    switch (letter) {
        case 'z':
        case 'Z':
            return 'y';
        case 'v':
            return 'V';
        default:
            return 'z';
    }
}

std::string garbage(unsigned count) {
    // Deterministic junk: never ACK, NAK or EOT, so only the trailing EOT ends it.
    std::string out;
    std::uint32_t x = 0x2545F491u;
    for (unsigned i = 0; i < count; ++i) {
        x = x * 1103515245u + 12345u;
        // The remainder is 0 to 94, so characters run from 0x20 to 0x7E and no control character
        // can appear.
        auto c = static_cast<char>(0x20 + (x >> 16) % 0x5F);
        out += c;
    }
    // With a count of 0 there is no first character to set, and the result is a lone EOT.
    if (!out.empty()) {
        out[0] = '?';
    }
    out += kEot;
    return out;
}

}  // namespace

// Keeps references to the state and the fault plan, so both must outlive the engine. Requests
// change the caller's state object directly.
ProtocolEngine::ProtocolEngine(ModuleState& state, const FaultPlan& faults, EngineOptions options)
    : state_(state), faults_(faults), options_(options) {}

void ProtocolEngine::log(const std::string& line) const {
    if (log_) {
        log_(line);
    }
}

void ProtocolEngine::queueAnswer(std::string bytes, std::uint32_t ready, bool close) {
    // An empty answer is normally nothing to send, but with close set it must still be queued, as
    // it carries the order to end the line.
    if (bytes.empty() && !close) {
        return;
    }
    log("-> " + readable(bytes) + (close ? " (line closed)" : ""));
    outputs_.push_back(LineOutput{ready, std::move(bytes), close});
}

// Swapping empties the queue as it is read, so an answer is handed out once.
std::vector<LineOutput> ProtocolEngine::takeOutputs() {
    std::vector<LineOutput> out;
    out.swap(outputs_);
    return out;
}

// The frame under construction lives in members, so a request may arrive split over several calls.
// Each complete frame is handled at once, before the characters after it are looked at.
void ProtocolEngine::receive(std::string_view bytes, std::uint32_t nowMs) {
    for (char c : bytes) {
        // An STX starts afresh even inside a frame, which lets the engine recover when the end of
        // the previous request was lost.
        if (c == kStx) {
            if (inFrame_ && !frame_.empty()) {
                log("<- dropped unfinished frame " + readable(frame_));
            }
            inFrame_ = true;
            frame_.clear();
            continue;
        }
        if (!inFrame_) {
            continue;  // line noise between frames
        }
        if (c == kEtx) {
            inFrame_ = false;
            // The text is moved to a local and frame_ left empty before handling, so the view
            // passed on does not depend on the collecting buffer.
            std::string frame;
            frame.swap(frame_);
            handleFrame(frame, nowMs);
            continue;
        }
        // The 201st character drops the frame without an answer, and the rest is ignored up to the
        // next STX.
        if (frame_.size() >= kMaxFrame) {
            log("<- dropped overlong frame");
            inFrame_ = false;
            frame_.clear();
            continue;
        }
        frame_ += c;
    }
}

// Builds the plain acknowledgement; blockRead also starts from it, so data answers follow the same
// upper or lower case option.
ProtocolEngine::Reply ProtocolEngine::ack() const {
    Reply r;
    r.type = ReplyType::Short;
    r.letter = options_.upperEcho ? 'Z' : 'z';
    return r;
}

ProtocolEngine::Reply ProtocolEngine::nak(std::uint8_t code) {
    Reply r;
    r.type = ReplyType::Nak;
    r.code = code;
    return r;
}

// Finds the kind, slot, area and frame number by which faults are matched; the full format checks
// come later in process. It is called once per frame because it advances occurrences_. handleFrame
// calls it before comparing the sum, so a connect with a bad BCC also takes a number.
ProtocolEngine::Request ProtocolEngine::classify(std::string_view body) {
    Request req;
    if (body.size() < 2) {
        return req;
    }
    if (body[0] == 'y') {
        req.kind = body[1] == 'D' ? RequestKind::Disconnect : RequestKind::Connect;
    } else if (body[0] == 'v') {
        req.kind = RequestKind::Cpu;
    } else if (body[0] == 'z') {
        switch (body[1]) {
            case '1':
                req.kind = RequestKind::Stop;
                break;
            case '3':
                req.kind = RequestKind::Run;
                break;
            case '2':
                req.kind = RequestKind::Write;
                break;
            case '4':
                req.kind = RequestKind::Read;
                break;
            default:
                return req;  // transfer cancel or unknown: no fault applies
        }
        // A slot that is not a hex pair leaves -1, which process answers with kNakFrame.
        if (auto slot = readHex(body, 2)) {
            req.slot = *slot;
        }
        // For run and stop these two characters are the channel, "00" or "01", and the fault plan
        // is given them as the area.
        if (body.size() >= 6) {
            req.area = std::string(body.substr(4, 2));
        }
    } else {
        return req;
    }

    if (req.kind == RequestKind::Write || req.kind == RequestKind::Read) {
        // Position of this frame in its transfer: a sequence number 0 starts one.
        std::size_t seqAt = req.kind == RequestKind::Write ? 8 : 6;
        auto seq = readHex(body, seqAt);
        bool continues = false;
        if (seq && req.slot >= 0 && req.slot < kSlots) {
            const SlotLink& link = links_[static_cast<std::size_t>(req.slot)];
            // The sequence number alone cannot give the position, as it wraps after 99: frame 101
            // carries sequence 0 again. While the running transfer expects that number, its own
            // frame count is used instead.
            if (req.kind == RequestKind::Write && link.write.active &&
                link.write.area == req.area && link.write.nextSeq == *seq) {
                req.frame = link.write.frames + 1;
                continues = true;
            } else if (req.kind == RequestKind::Read && link.read.active &&
                       link.read.area == req.area && link.read.nextSeq == *seq) {
                req.frame = link.read.frames + 1;
                continues = true;
            }
        }
        // A block frame that neither continues nor starts a transfer keeps frame 0.
        if (!continues && seq && *seq == 0) {
            req.frame = 1;
        }
    } else {
        // Requests outside block transfers are numbered from 1 per kind, over all slots together:
        // the second run request is number 2 whichever slot it names.
        req.frame = ++occurrences_[static_cast<std::size_t>(req.kind)];
    }
    return req;
}

void ProtocolEngine::handleFrame(std::string_view frame, std::uint32_t now) {
    // The smallest frame with content is one body character and two BCC characters.
    if (frame.size() < 3) {
        log("<- short frame [STX]" + readable(frame) + "[ETX]");
        queueAnswer(serialize(nak(kNakFrame), nullptr), now);
        return;
    }
    // The last two characters are the sum of those before them. For "yCFF48" the body "yCFF" adds
    // up to 0x148, and its low byte 48 matches.
    std::string_view body = frame.substr(0, frame.size() - 2);
    auto bcc = readHex(frame, frame.size() - 2);
    Request req = classify(body);
    bool cancel = body.size() >= 2 && body[0] == 'z' && (body[1] == ')' || body[1] == '*');
    const char* label = cancel                         ? "cancel"
                        : req.kind == RequestKind::Any ? "unknown"
                                                       : kindName(req.kind);
    log("<- " + std::string(label) + " [STX]" + readable(frame) + "[ETX]");
    if (!bcc || *bcc != charSum(body)) {
        log("   bad BCC");
        queueAnswer(serialize(nak(kNakFrame), nullptr), now);
        return;
    }

    // Transfer cancel: the half-done transfer is dropped and nothing is answered.
    if (cancel && body.size() >= 4) {
        // A cancel for an unknown slot is also left unanswered. Only the two transfers are reset;
        // a waiting maintenance reply or an announced library stays pending.
        if (auto slot = readHex(body, 2); slot && *slot < kSlots) {
            SlotLink& link = links_[*slot];
            link.write = {};
            link.read = {};
            log("   transfer cancelled on slot " + std::to_string(*slot));
        }
        return;
    }

    const Fault* fault =
        req.kind == RequestKind::Any ? nullptr : faults_.match(req.kind, req.area, req.frame);
    // These faults act before process, so the request changes nothing in the module state. The
    // slot's transfer in that direction is dropped as well, and a later frame with a nonzero
    // sequence number is refused until a new transfer starts at 0.
    if (fault && replacesAnswer(fault->action)) {
        if (req.slot >= 0 && req.slot < kSlots) {
            SlotLink& link = links_[static_cast<std::size_t>(req.slot)];
            if (req.kind == RequestKind::Write) {
                link.write = {};
            } else if (req.kind == RequestKind::Read) {
                link.read = {};
            }
        }
        switch (fault->action) {
            case FaultAction::Silent:
                log("   fault: no answer");
                break;
            case FaultAction::Nak:
                log("   fault: NAK");
                queueAnswer(serialize(nak(static_cast<std::uint8_t>(fault->value)), nullptr), now);
                break;
            case FaultAction::Garbage:
                log("   fault: garbage");
                queueAnswer(garbage(fault->value), now);
                break;
            default:
                log("   fault: closing the line");
                // The text is empty, so the close flag is what makes queueAnswer accept this
                // entry.
                queueAnswer(std::string(), now, true);
                break;
        }
        return;
    }

    // From here the request takes full effect even if a fault then spoils the answer, so the state
    // may have changed although the other side sees an error.
    Reply reply = process(body, req, now);
    std::uint32_t ready = now;
    if (fault) {
        log(std::string("   fault on this answer"));
        if (fault->action == FaultAction::Delay) {
            // A request at 1000 ms with a delay of 250 is answered at 1250 ms; the engine itself
            // does not wait.
            ready += fault->value;
        }
    }
    queueAnswer(serialize(reply, fault), ready);
}

ProtocolEngine::Reply ProtocolEngine::process(std::string_view body, const Request& req,
                                              std::uint32_t now) {
    switch (req.kind) {
        case RequestKind::Connect:
        case RequestKind::Disconnect: {
            // classify looks at two characters at most, so the whole body is compared here: "yX"
            // counts as a connect there but gets a NAK.
            if (body != "yCFF" && body != "yDFF") {
                return nak(kNakFrame);
            }
            state_.connected = req.kind == RequestKind::Connect;
            Reply r;
            r.type = ReplyType::Short;
            r.letter = options_.upperEcho ? 'Y' : 'y';
            return r;
        }
        case RequestKind::Cpu: {
            if (body != "v0" && body != "v1") {
                return nak(kNakFrame);
            }
            state_.cpu = body[1] - '0';
            Reply r;
            r.type = ReplyType::Short;
            r.letter = 'v';
            return r;
        }
        case RequestKind::Any:
            return nak(kNakFrame);
        default:
            break;
    }

    // An unreadable slot is a malformed request, while a readable one that is out of range or has
    // no module gets kNakSlot. The range test must come first, as it guards the array index.
    if (req.slot < 0) {
        return nak(kNakFrame);
    }
    if (req.slot >= kSlots || !state_.slot[static_cast<std::size_t>(req.slot)].present) {
        return nak(kNakSlot);
    }
    switch (req.kind) {
        case RequestKind::Run:
        case RequestKind::Stop: {
            if (body.size() != 6) {
                return nak(kNakFrame);
            }
            auto channel = body.substr(4, 2);
            if (channel != "00" && channel != "01") {
                return nak(kNakData);
            }
            SideState& side =
                state_.slot[static_cast<std::size_t>(req.slot)].sides[channel == "01" ? 1 : 0];
            bool run = req.kind == RequestKind::Run;
            side.running = run;
            return ack();
        }
        case RequestKind::Write:
            return blockWrite(body, req.slot);
        case RequestKind::Read:
            return blockRead(body, req.slot, now);
        default:
            return nak(kNakFrame);
    }
}

// Takes one frame of a write: 'z', '2', slot, area, continuation, sequence, length and data, each
// field after the first two characters in hex. Bytes gather in the slot's transfer and reach the
// module state only when the last frame arrives. Each refusal here clears the transfer, so the
// sender has to begin again at sequence 0.
ProtocolEngine::Reply ProtocolEngine::blockWrite(std::string_view body, int slot) {
    SlotLink& link = links_[static_cast<std::size_t>(slot)];
    WriteTransfer& t = link.write;
    auto cont = readHex(body, 6);
    auto seq = readHex(body, 8);
    auto len = readHex(body, 10);
    // The length must match the body exactly: 3 data bytes need 12 + 6 = 18 characters.
    if (!cont || !seq || !len || *len == 0 || *len > kMaxBlock || *seq > 99 ||
        body.size() != 12 + 2u * *len) {
        t = {};
        return nak(kNakFrame);
    }
    std::string area(body.substr(4, 2));
    std::vector<std::uint8_t> data;
    for (std::size_t k = 0; k < *len; ++k) {
        auto b = readHex(body, 12 + 2 * k);
        if (!b) {
            t = {};
            return nak(kNakFrame);
        }
        data.push_back(*b);
    }
    if (!isBasicArea(area) && !isImageArea(area)) {
        t = {};
        return nak(kNakData);
    }
    // Sequence 0 starts a transfer, unless it is the wrap after 99 of the running one.
    bool continues = t.active && t.area == area && t.nextSeq == *seq;
    if (!continues && *seq == 0) {
        t = {};
        t.active = true;
        t.area = area;
    } else if (!continues) {
        log("   sequence number out of order");
        t = {};
        return nak(kNakSequence);
    }
    // 38 bytes is the longest maintenance request, the one that writes the operation mode. Area
    // "22" takes the library limit only while a library header is pending.
    std::size_t limit = isBasicArea(area)                       ? 38
                        : (area == "22" && link.libraryPending) ? kMaxLibrary
                                                                : kMaxImage;
    // Checked before appending, so the collected bytes never exceed the limit even for a moment.
    if (t.bytes.size() + data.size() > limit) {
        log("   transfer larger than the area");
        t = {};
        return nak(kNakData);
    }
    t.bytes.insert(t.bytes.end(), data.begin(), data.end());
    ++t.frames;
    // Counts 98, 99, 0, 1 in a transfer of more than 100 frames.
    t.nextSeq = (*seq + 1) % 100;
    if (*cont != 0) {
        return ack();
    }
    // The finished transfer is moved out and the slot's record cleared first, so whatever
    // finishWrite decides, the next write starts clean.
    WriteTransfer done = std::move(t);
    t = {};
    return finishWrite(slot, done);
}

// Decides by area, length and pending library what the collected bytes are, and stores them. An
// image or library replaces the old one as a whole, and a refused one leaves the old one in place.
ProtocolEngine::Reply ProtocolEngine::finishWrite(int slot, WriteTransfer& t) {
    SlotLink& link = links_[static_cast<std::size_t>(slot)];
    SlotState& s = state_.slot[static_cast<std::size_t>(slot)];
    int side = sideOfArea(t.area);
    if (isBasicArea(t.area)) {
        // Area "11" serves two purposes told apart by length: exactly kBasicSize bytes are
        // parameters, any other length is tried as a maintenance request. Area "33" has no second
        // meaning.
        if (t.bytes.size() == kBasicSize) {
            std::copy(t.bytes.begin(), t.bytes.end(), s.sides[side].basic.begin());
            log("   basic parameters of slot " + std::to_string(slot) + " side " +
                (side ? "RS-422" : "RS-232C") + " stored");
            return ack();
        }
        if (t.area == "11") {
            return maintenance(slot, t.bytes);
        }
        return nak(kNakData);
    }
    // This must come before the image check because both use area "22". The announcement is used
    // up even when the length is wrong, so another attempt needs a new header.
    if (t.area == "22" && link.libraryPending) {
        link.libraryPending = false;
        if (t.bytes.size() != link.libraryLength) {
            log("   library length differs from its header");
            return nak(kNakData);
        }
        s.library.written = true;
        s.library.type = link.libraryType;
        s.library.image = std::move(t.bytes);
        log("   library of " + std::to_string(s.library.image.size()) +
            " bytes written to flash of slot " + std::to_string(slot));
        return ack();
    }
    // The first word counts the bytes after it: an image of 10 bytes must begin with 08 00. The
    // size test comes first so that word has two bytes to read.
    if (t.bytes.size() < 4 || word(t.bytes, 0) + 2u != t.bytes.size()) {
        log("   download image length does not match its data");
        return nak(kNakData);
    }
    s.sides[side].image = std::move(t.bytes);
    log("   download image of " + std::to_string(s.sides[side].image.size()) +
        " bytes stored in slot " + std::to_string(slot) + " side " + (side ? "RS-422" : "RS-232C"));
    return ack();
}

ProtocolEngine::Reply ProtocolEngine::maintenance(int slot, const std::vector<std::uint8_t>& req) {
    SlotLink& link = links_[static_cast<std::size_t>(slot)];
    SlotState& s = state_.slot[static_cast<std::size_t>(slot)];
    // The 32 bytes before the code must all be zero. The length test comes first, which keeps the
    // scan and the read of the code inside the vector.
    if (req.size() <= kMaintenanceCodeAt ||
        std::any_of(req.begin(), req.begin() + kMaintenanceCodeAt,
                    [](std::uint8_t b) { return b != 0; })) {
        return nak(kNakData);
    }
    // A new maintenance request withdraws what an earlier one left pending, even if its own code
    // or fields are then refused.
    link.replyPending = false;
    link.libraryPending = false;
    std::uint8_t code = req[kMaintenanceCodeAt];
    switch (code) {
        case 0xF1: {
            // The length is tested before the fields are read, and all of them are checked before
            // any is stored, so a refused request leaves the mode as it was.
            if (req.size() != 38 || req[33] > 1 || req[34] > 3 || req[35] > 2 || req[36] > 1) {
                return nak(kNakData);
            }
            s.mode = OperationMode{req[33], req[34], req[35], req[36]};
            log("   operation mode written");
            return ack();
        }
        case 0xF2:
            if (req.size() != 34) {
                return nak(kNakData);
            }
            // The acknowledgement carries no data; these four bytes wait until a read of area "22"
            // collects them.
            link.reply = {s.mode.mode232, s.mode.mode422, s.mode.channelOperation,
                          state_.modeSwitch};
            link.replyPending = true;
            return ack();
        case 0xF3: {
            if (req.size() != 36) {
                return nak(kNakData);
            }
            // The length stands in bytes 34 and 35, low byte first. It is kept so that finishWrite
            // can compare it with what really arrives.
            std::uint16_t length = word(req, 34);
            if (length == 0 || length > kMaxLibrary) {
                return nak(kNakData);
            }
            link.libraryPending = true;
            link.libraryType = req[33];
            link.libraryLength = length;
            log("   library header: type " + std::to_string(req[33]) + ", " +
                std::to_string(length) + " bytes follow");
            return ack();
        }
        case 0xF4:
            if (req.size() != 34 || (req[33] != 1 && req[33] != 2)) {
                return nak(kNakData);
            }
            link.reply =
                req[33] == 1 ? libraryInfoReply(s.library) : osInfoReply(state_.osDescription);
            link.replyPending = true;
            return ack();
        default:
            return nak(kNakData);
    }
}

// Runs only when a read of a receive area starts, and then makes up for the time since the last
// call. The first call just starts the clock and adds nothing.
void ProtocolEngine::generateTraffic(std::uint32_t now) {
    if (options_.trafficMs == 0) {
        return;
    }
    if (!trafficStarted_) {
        trafficStarted_ = true;
        lastTrafficMs_ = now;
        return;
    }
    std::size_t due = (now - lastTrafficMs_) / options_.trafficMs;
    if (due == 0) {
        return;
    }
    // The clock moves by whole periods so the remainder is not lost: with a period of 100 and 250
    // ms gone, two frames are due and 50 ms carry over. It moves before the cap, so periods beyond
    // 64 are skipped rather than caught up later.
    lastTrafficMs_ += static_cast<std::uint32_t>(due) * options_.trafficMs;
    due = std::min(due, kTrafficCatchUp);
    for (int slot = 0; slot < kSlots; ++slot) {
        SlotState& s = state_.slot[static_cast<std::size_t>(slot)];
        if (!s.present) {
            continue;
        }
        for (int side = 0; side < kSides; ++side) {
            SideState& sd = s.sides[static_cast<std::size_t>(side)];
            for (std::size_t i = 0; i < due; ++i) {
                std::string f = trafficFrame(slot, side, sd.trafficCount++);
                sd.received.insert(sd.received.end(), f.begin(), f.end());
            }
            // Drops the oldest bytes first, so a full area keeps the newest traffic, possibly
            // starting in the middle of a frame.
            while (sd.received.size() > kReceiveAreaLimit) {
                sd.received.pop_front();
            }
        }
    }
}

// Fills out with the content for a whole read transfer, taken at its first frame; later changes to
// the area do not affect a running read. Returns false for an unknown area.
bool ProtocolEngine::areaData(int slot, const std::string& area, std::uint32_t now,
                              std::vector<std::uint8_t>& out) {
    SlotLink& link = links_[static_cast<std::size_t>(slot)];
    SlotState& s = state_.slot[static_cast<std::size_t>(slot)];
    int side = sideOfArea(area);
    if (isBasicArea(area)) {
        out.assign(s.sides[side].basic.begin(), s.sides[side].basic.end());
        return true;
    }
    // A waiting maintenance reply takes the place of the download image for one transfer; the next
    // read of "22" gives the image again.
    if (area == "22" && link.replyPending) {
        link.replyPending = false;
        out = std::move(link.reply);
        link.reply.clear();
        return true;
    }
    if (isImageArea(area)) {
        out = s.sides[side].image;
        return true;
    }
    if (isReceiveArea(area)) {
        generateTraffic(now);
        auto& rx = s.sides[side].received;
        std::size_t n = std::min(rx.size(), kReceiveReadLimit);
        out.assign(rx.begin(), rx.begin() + static_cast<std::ptrdiff_t>(n));
        // Receive data is consumed when the transfer starts, not as its frames are answered, so a
        // transfer that is broken off does not put it back.
        rx.erase(rx.begin(), rx.begin() + static_cast<std::ptrdiff_t>(n));
        return true;
    }
    return false;
}

// Answers one frame of a read; the first fetches all the data and the following ones hand it out
// piece by piece. With 130 bytes and a requested length of 60 the answers hold 60, 60 and 10
// bytes, with continuation 11, 11 and 00.
ProtocolEngine::Reply ProtocolEngine::blockRead(std::string_view body, int slot,
                                                std::uint32_t now) {
    ReadTransfer& t = links_[static_cast<std::size_t>(slot)].read;
    auto seq = readHex(body, 6);
    auto len = readHex(body, 8);
    if (body.size() != 10 || !seq || !len || *seq > 99) {
        t = {};
        return nak(kNakFrame);
    }
    std::string area(body.substr(4, 2));
    bool continues = t.active && t.area == area && t.nextSeq == *seq;
    if (!continues && *seq == 0) {
        t = {};
        if (!areaData(slot, area, now, t.data)) {
            return nak(kNakData);
        }
        t.active = true;
        t.area = area;
    } else if (!continues) {
        log("   sequence number out of order");
        t = {};
        return nak(kNakSequence);
    }
    std::size_t want = (*len == 0 || *len > kMaxBlock) ? kMaxBlock : *len;
    // pos never passes the end of the data, so the subtraction cannot wrap. An empty area gives
    // one answer with no data and continuation 00.
    std::size_t n = std::min(want, t.data.size() - t.pos);
    Reply r = ack();
    r.type = ReplyType::Data;
    r.seq = *seq;
    r.data.assign(t.data.begin() + static_cast<std::ptrdiff_t>(t.pos),
                  t.data.begin() + static_cast<std::ptrdiff_t>(t.pos + n));
    t.pos += n;
    ++t.frames;
    t.nextSeq = (*seq + 1) % 100;
    r.cont = t.pos < t.data.size() ? 0x11 : 0x00;
    // The sequence number and data are already copied into the reply, so the transfer can be
    // cleared here.
    if (r.cont == 0) {
        t = {};
    }
    return r;
}

// Builds the line characters of a reply and applies the faults that distort it; f may be null, and
// a None reply gives an empty string.
std::string ProtocolEngine::serialize(const Reply& r, const Fault* f) const {
    auto is = [f](FaultAction a) { return f != nullptr && f->action == a; };
    std::string out;
    switch (r.type) {
        case ReplyType::None:
            return out;
        case ReplyType::Short: {
            // The sum is taken over the wrong letter, so an echo fault still has a matching BCC. A
            // plain 'z' gives "7A" and a BCC fault makes it "7B".
            char letter = is(FaultAction::Echo) ? wrongEcho(r.letter) : r.letter;
            out += kAck;
            out += letter;
            appendHex(out, static_cast<std::uint8_t>(letter + (is(FaultAction::Bcc) ? 1 : 0)));
            break;
        }
        case ReplyType::Nak: {
            // The sum covers the two code characters, not the code's value: "01" is 0x30 + 0x31,
            // sent as "61".
            std::string code = hexPair(r.code);
            out += kNak;
            out += code;
            appendHex(out,
                      static_cast<std::uint8_t>(charSum(code) + (is(FaultAction::Bcc) ? 1 : 0)));
            break;
        }
        case ReplyType::Data: {
            const bool empty = is(FaultAction::Empty);
            const std::vector<std::uint8_t> none;
            const std::vector<std::uint8_t>& data = empty ? none : r.data;
            std::string body(1, is(FaultAction::Echo) ? wrongEcho(r.letter) : r.letter);
            appendHex(body, empty ? std::uint8_t{0} : r.cont);
            // Inflate changes only the length field; the data stays as it was, so the two disagree
            // under a correct sum.
            appendHex(body, r.seq);
            appendHex(body, is(FaultAction::Inflate) ? static_cast<std::uint8_t>(f->value)
                                                     : static_cast<std::uint8_t>(data.size()));
            for (auto b : data) {
                appendHex(body, b);
            }
            out += kAck;
            if (is(FaultAction::Truncate)) {
                // The fields and half the data, then the end: the rest never came.
                out += body.substr(0, 7 + r.data.size());
                out += kEot;
                return out;
            }
            out += body;
            appendHex(out,
                      static_cast<std::uint8_t>(charSum(body) + (is(FaultAction::Bcc) ? 1 : 0)));
            break;
        }
    }
    // NoEot inserts an ETX after the sum and the EOT still follows; DropEot is the fault that
    // leaves the EOT out.
    if (is(FaultAction::NoEot)) {
        out += kEtx;
    }
    if (!is(FaultAction::DropEot)) {
        out += kEot;
    }
    return out;
}

}  // namespace tarn::sim
