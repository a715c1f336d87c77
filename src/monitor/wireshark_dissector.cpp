/*
 * Turns a frame document into a Lua script with which Wireshark dissects captured packets.
 * dissectorScript takes the frames and byte patterns from a FrameDecoder, writes them as the Lua
 * tables arrayFields, frames and tries, and appends the fixed text kRuntime, which reads those
 * tables. In Wireshark, decode() cuts each packet into pieces: tries narrows the candidates by
 * first byte, choose() settles on a whole, near or cut-off frame, and bytes where no header
 * matches are gathered as "no frame". Table keys and kind names written by the C++ code must stay
 * equal to those kRuntime looks up.
 */
#include "monitor/wireshark_dissector.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>

#include "document/frame_document.h"
#include "document/parameter_words.h"
#include "editing/json_fields.h"
#include "monitor/frame_decoder.h"

namespace tarn {

namespace {

// The fields every script has; an array named like one of them is renamed.
constexpr std::array<std::string_view, 13> kFixedFields = {
    "frame", "record", "status",   "direction", "header",   "const",  "tail",
    "bcc",   "extra",  "response", "near",      "expected", "noframe"};

// The walk over the tables, the same rules as FrameDecoder::advance() at the end of a capture
// (every packet is read whole): see frame_decoder.h.
constexpr std::string_view kRuntime = R"lua(
local tarn = Proto("tarn", "Tarn serial link frames")

local pf = {
    frame = ProtoField.string("tarn.frame", "Frame"),
    record = ProtoField.uint8("tarn.record", "Record"),
    status = ProtoField.string("tarn.status", "Status"),
    direction = ProtoField.string("tarn.direction", "Direction"),
    header = ProtoField.bytes("tarn.header", "Header"),
    const = ProtoField.bytes("tarn.const", "Constant"),
    tail = ProtoField.bytes("tarn.tail", "Tail"),
    bcc = ProtoField.bytes("tarn.bcc", "BCC"),
    bccValue = ProtoField.bytes("tarn.bcc.value", "BCC value"),
    extra = ProtoField.bytes("tarn.extra", "Extra bytes"),
    response = ProtoField.string("tarn.response", "Immediate response"),
    near = ProtoField.uint32("tarn.near", "First differing byte"),
    expected = ProtoField.uint8("tarn.expected", "Expected byte", base.HEX),
    noframe = ProtoField.bytes("tarn.noframe", "No frame"),
}
local arrays = {}
local registered = {}
for _, f in pairs(pf) do registered[#registered + 1] = f end
for _, a in ipairs(arrayFields) do
    local e = {
        field = ProtoField.bytes(a[1], a[2]),
        value = ProtoField.bytes(a[1] .. ".value", a[2] .. " value"),
    }
    arrays[a[1]] = e
    registered[#registered + 1] = e.field
    registered[#registered + 1] = e.value
end
tarn.fields = registered

local function headerAt(s, n, p)
    local t = tries[s:byte(p + 1)]
    if t == nil then return false end
    for _, k in ipairs(t) do
        local h = frames[k].header
        if p + #h <= n and s:sub(p + 1, p + #h) == h then return true end
    end
    return false
end

local function firstMismatch(fr, s, at, limit)
    for _, x in ipairs(fr.fixed) do
        local p = at + x[1]
        if p >= limit then break end
        if s:byte(p + 1) ~= x[2] then return p, x[2] end
    end
    return nil, nil
end

local function nearEnd(fr, s, n, at)
    local limit = math.min(n, at + 2 * fr.length)
    local tail = fr.tail
    for p = at + #fr.header, limit - 1 do
        if headerAt(s, n, p) then return p end
        if #tail > 0 and p + #tail <= n then
            local found = true
            for k = 1, #tail do
                if tail[k] >= 0 and s:byte(p + k) ~= tail[k] then
                    found = false
                    break
                end
            end
            if found then return p + #tail end
        end
    end
    return math.min(n, at + fr.length)
end

local function choose(trials, s, n, at)
    local mismatches = {}
    for i, k in ipairs(trials) do
        local fr = frames[k]
        local m, e = firstMismatch(fr, s, at, math.min(n, at + fr.length))
        if m == nil and at + fr.length <= n then
            return { kind = "frame", frame = k, offset = at, length = fr.length }
        end
        mismatches[i] = { at = m, expected = e }
    end
    local best = nil
    for i, k in ipairs(trials) do
        local fr = frames[k]
        local m = mismatches[i]
        local d
        if m.at == nil then
            local p = at + #fr.header
            while p < n and not headerAt(s, n, p) do p = p + 1 end
            if p == n then
                return { kind = "cut off", frame = k, offset = at, length = n - at }
            end
            d = { kind = "near", frame = k, offset = at, length = p - at, nearAt = p }
        else
            local stop = nearEnd(fr, s, n, at)
            d = { kind = "near", frame = k, offset = at, length = stop - at }
            if m.at < stop then
                d.nearAt = m.at
                d.expected = m.expected
            else
                d.nearAt = stop
            end
        end
        if best == nil or d.nearAt > best.nearAt then best = d end
    end
    return best
end

local function decode(s)
    local n = #s
    local pieces = {}
    local at, runStart = 0, nil
    while at < n do
        local trials = {}
        local t = tries[s:byte(at + 1)]
        if t ~= nil then
            for _, k in ipairs(t) do
                local h = frames[k].header
                if at + #h <= n and s:sub(at + 1, at + #h) == h then
                    trials[#trials + 1] = k
                end
            end
        end
        if #trials == 0 then
            if runStart == nil then runStart = at end
            at = at + 1
        else
            local d = choose(trials, s, n, at)
            if runStart ~= nil then
                pieces[#pieces + 1] = { kind = "no frame", offset = runStart, length = at - runStart }
                runStart = nil
            end
            pieces[#pieces + 1] = d
            at = d.offset + d.length
        end
    end
    if runStart ~= nil then
        pieces[#pieces + 1] = { kind = "no frame", offset = runStart, length = n - runStart }
    end
    return pieces
end

-- What the pairs of hex digits in `s` stand for, as hex text; or where the first character
-- that is not a hex digit is.
local function hexValue(s)
    for i = 1, #s do
        if not s:sub(i, i):match("^[0-9A-Fa-f]$") then return nil, i - 1 end
    end
    return s:sub(1, #s - #s % 2), nil
end

local function differs(item, s, from, want)
    for k = 1, #want do
        if s:byte(from + k) ~= want:byte(k) then
            item:append_text(" (differs at byte " .. (from + k - 1) .. ")")
            return
        end
    end
end

local function addValue(t, field, tvbRange, from, name)
    local v, bad = hexValue(tvbRange:raw())
    if v ~= nil and #v > 0 then
        t:add(field, ByteArray.new(v):tvb(name)())
    elseif bad ~= nil then
        t:add(tvbRange, "Not hex digits from byte " .. (from + bad))
    end
end

local function pieceLabel(d, fr)
    if d.kind == "no frame" then return "no frame" end
    local frame = fr.record .. " " .. fr.name
    if d.kind == "near" then return "near " .. frame end
    if d.kind == "cut off" then return frame .. " (cut off)" end
    return frame
end

function tarn.dissector(tvb, pinfo, tree)
    local s = tvb:raw()
    pinfo.cols.protocol = "TARN"
    local labels = {}
    for _, d in ipairs(decode(s)) do
        local range = tvb(d.offset, d.length)
        local fr = d.frame and frames[d.frame]
        local label = pieceLabel(d, fr)
        labels[#labels + 1] = label
        local t = tree:add(tarn, range, "Tarn: " .. label .. ", " .. d.length .. " bytes")
        if fr == nil then
            t:add(pf.frame, range, "no frame")
            t:add(pf.status, "no frame")
            t:add(pf.noframe, range)
        else
            t:add(pf.frame, range, fr.name)
            t:add(pf.record, fr.record)
            t:add(pf.status, d.kind)
            t:add(pf.direction, fr.direction)
            if d.kind == "near" then
                t:add(pf.near, d.nearAt)
                if d.expected ~= nil then t:add(pf.expected, d.expected) end
            end
            local stop = d.offset + d.length
            for _, f in ipairs(fr.fields) do
                local from = d.offset + f.offset
                local avail = math.max(0, math.min(f.width, stop - from))
                if avail == 0 then
                    t:add(tvb(d.offset, d.length), f.label .. ": missing (the piece ends first)")
                else
                    local r = tvb(from, avail)
                    if f.kind == "header" then
                        t:add(pf.header, r)
                    elseif f.kind == "const" then
                        differs(t:add(pf.const, r), s, from, f.bytes:sub(1, avail))
                        if avail < f.width then t:add(r, "Constant: cut short") end
                    elseif f.kind == "tail" then
                        differs(t:add(pf.tail, r), s, from, f.bytes:sub(1, avail))
                        if avail < f.width then t:add(r, "Tail: cut short") end
                    elseif f.kind == "array" then
                        local a = arrays[f.field]
                        t:add(a.field, r):append_text(" (" .. f.label .. ")")
                        if f.hex then addValue(t, a.value, r, from, f.name .. " value") end
                    elseif f.kind == "bcc" then
                        t:add(pf.bcc, r):append_text(" (" .. f.label .. ")")
                        if f.hex then addValue(t, pf.bccValue, r, from, "BCC value") end
                    end
                end
            end
            if d.length > fr.length then
                t:add(pf.extra, tvb(d.offset + fr.length, d.length - fr.length))
            end
            if fr.response ~= "" then t:add(pf.response, fr.response) end
        end
    end
    pinfo.cols.info = table.concat(labels, ", ")
    return tvb:len()
end

DissectorTable.get("wtap_encap"):add(wtap_encaps.USER0, tarn)
)lua";

// A Lua string literal holding `bytes` exactly.
std::string luaString(std::string_view bytes) {
    // Control bytes, quotes, backslashes and everything from 0x7F up become decimal escapes, so a
    // line break or quote in a document's name cannot end the literal early.
    std::string out = "\"";
    for (char c : bytes) {
        // char may be signed: without the cast 0xE9 would be negative, compare as below 0x20 and
        // be printed as a huge number instead of 233.
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b >= 0x7F || c == '"' || c == '\\') {
            char escape[8];
            // Three digits are needed because Lua reads up to three after the backslash. Byte 1
            // followed by the character 2 gives \0012, which reads back as two bytes; \12 would be
            // the single byte 10. The longest escape takes five chars with its terminator, so it
            // fits in the array.
            std::snprintf(escape, sizeof escape, "\\%03u", static_cast<unsigned>(b));
            out += escape;
        } else {
            out += c;
        }
    }
    return out + '"';
}

std::string luaBytes(const std::vector<std::uint8_t>& bytes) {
    // The string is built from iterators, not from a C string, so zero bytes inside a header or
    // constant are kept and come out as \000.
    return luaString(std::string(bytes.begin(), bytes.end()));
}

// Wireshark shows names as UTF-8; the document's are Latin-1.
std::string utf8(std::string_view latin1) {
    return latin1ToUtf8(latin1);
}

// The names are the ones tarn.dissector compares f.kind with, so a new kind needs a branch there
// as well. "unknown" matches no branch: such a field adds nothing to the tree unless the piece
// ends before it, when it is listed as missing like the others.
std::string_view luaKind(LineFieldKind kind) {
    switch (kind) {
        case LineFieldKind::Header:
            return "header";
        case LineFieldKind::Constant:
            return "const";
        case LineFieldKind::Array:
            return "array";
        case LineFieldKind::Tail:
            return "tail";
        case LineFieldKind::Bcc:
            return "bcc";
        case LineFieldKind::Unknown:
            break;
    }
    return "unknown";
}

// A comment line may not hold a line break.
std::string commentSafe(std::string_view text) {
    // A line break in the text would end the Lua comment, and the rest of the text would be run as
    // code. Each break character is replaced by itself, so a CR LF pair leaves two spaces.
    std::string out;
    for (char c : text) {
        out += (c == '\n' || c == '\r') ? ' ' : c;
    }
    return out;
}

}  // namespace

// Builds the name used in Wireshark's display filters, so each character outside letters, digits,
// '-' and '_' becomes '_': "Temp (C)" gives "tarn.Temp__C_". A dot is replaced too, which keeps an
// array from landing on "tarn.bcc.value". Different names can meet in one field, as "a b" and
// "a_b" do.
std::string arrayFieldName(std::string_view name) {
    std::string field;
    for (char c : name) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '_';
        field += plain ? c : '_';
    }
    // The comparison is case-sensitive and made after the replacement: "bcc" becomes
    // "tarn.array_bcc", while "BCC" stays "tarn.BCC". An empty name gives "tarn.array_".
    if (field.empty() || std::ranges::find(kFixedFields, field) != kFixedFields.end()) {
        field = "array_" + field;
    }
    return "tarn." + field;
}

// `lines` and `patterns` are read with the same index k, so they must run in parallel, one pattern
// for each frame. Names from the document go through utf8() first and luaString() second; the
// other order would convert the escapes instead of the characters.
std::string dissectorScript(const FrameDocument& doc, std::string_view source) {
    const FrameDecoder decoder(doc);
    const std::vector<FrameLine>& lines = decoder.frames();
    const std::vector<FramePattern>& patterns = decoder.patterns();

    std::string out;
    out += "-- Wireshark dissector for the frames of " + utf8(commentSafe(source)) +
           ", made by tarn-frame dissector.\n";
    out += "-- Reads the pcap captures of tarn-frame monitor and the editor's Save capture...\n";
    out += "-- (link type 147, DLT_USER0): wireshark -X lua_script:THIS_FILE capture.pcap\n";
    out +=
        "-- Each packet is read as the frames of the document; edit the document, not this "
        "file.\n\n";

    // The arrays' fields, one per name.
    std::map<std::string, std::string> arrayFields;  // field -> shown name
    for (const FrameLine& line : lines) {
        for (const LineField& f : line.fields) {
            if (f.kind == LineFieldKind::Array) {
                // emplace() keeps the first entry, so an array that occurs in several frames is
                // registered once, and when different names give one field the first one met
                // supplies the shown name. The map also sorts the fields, which keeps their order
                // in the script independent of the order of frames.
                arrayFields.emplace(arrayFieldName(f.name),
                                    utf8(f.name.empty() ? "(no name)" : f.name));
            }
        }
    }
    out += "local arrayFields = {\n";
    for (const auto& [field, shown] : arrayFields) {
        out += "    { " + luaString(field) + ", " + luaString(shown) + " },\n";
    }
    out += "}\n\n";

    out += "-- The frames in the order they are tried where their headers match.\n";
    out += "local frames = {\n";
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const FrameLine& line = lines[k];
        // Lua arrays start at 1, so frame k here is frames[k + 1] in the script. The comment holds
        // just that number, which matches the numbers listed in tries.
        out += "    { -- " + std::to_string(k + 1) + "\n";
        out += "        record = " + std::to_string(line.record) +
               ", name = " + luaString(utf8(line.name)) +
               ", direction = " + luaString(directionName(line.txRx)) + ",\n";
        // choose() accepts a frame only when all `length` bytes are in the packet and no fixed
        // byte differs. For a near frame, nearEnd() looks for the next header or the tail up to
        // twice this length from the start.
        out += "        length = " + std::to_string(line.length) +
               ", header = " + luaBytes(line.header()) +
               ", response = " + luaString(utf8(line.responseName)) + ",\n";
        out += "        fields = {\n";
        for (const LineField& f : line.fields) {
            // Offsets count from 0 at the start of the frame, and the runtime clips each field to
            // its piece. In a 10-byte piece a field at offset 8 with width 4 has 2 bytes
            // available; at offset 10 it has none and is listed as missing.
            out += "            { kind = \"" + std::string(luaKind(f.kind)) +
                   "\", offset = " + std::to_string(f.offset) +
                   ", width = " + std::to_string(f.width) +
                   ", label = " + luaString(utf8(decodedFieldLabel(f)));
            // The runtime calls f.bytes:sub() for the const and tail kinds, so those fields must
            // carry `bytes`; a missing entry would be nil there and stop the dissector with a Lua
            // error.
            if (f.fixed()) {
                out += ", bytes = " + luaBytes(f.bytes);
            }
            if (f.kind == LineFieldKind::Array) {
                // The runtime finds the registered field through arrays[f.field], so this must be
                // the same string as in the arrayFields table. Both come from arrayFieldName(),
                // and a change to the naming belongs there.
                out += ", field = " + luaString(arrayFieldName(f.name)) +
                       ", name = " + luaString(utf8(f.name));
            }
            if (f.hexDigits) {
                // Makes the runtime show a second item with the value the digits stand for: the
                // text "41F0" adds the bytes 41 F0. An odd last digit is left out, and a character
                // that is not a hex digit gives a note with its position instead. Left unset,
                // `hex` is nil, which Lua takes as false.
                out += ", hex = true";
            }
            out += " },\n";
        }
        out += "        },\n";
        out += "        fixed = {";
        // Each pair is an offset from the frame's start and the byte expected there.
        // firstMismatch() stops at the first pair beyond the available bytes and reports the first
        // difference it meets, so the pairs must come in ascending order of offset.
        for (const auto& [offset, b] : patterns[k].fixed) {
            out += " { " + std::to_string(offset) + ", " + std::to_string(b) + " },";
        }
        out += " },\n";
        out += "        tail = {";
        // nearEnd() takes a negative entry as matching whatever byte is there, so the numbers are
        // written as they are, sign included. An empty list turns the search for the tail off.
        for (int b : patterns[k].tail) {
            out += " " + std::to_string(b) + ",";
        }
        out += " },\n";
        out += "    },\n";
    }
    out += "}\n\n";

    out += "-- The frames whose header begins with each byte, in the order they are tried.\n";
    out += "local tries = {\n";
    std::map<int, std::vector<std::size_t>> tries;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        // Keyed by the number s:byte() returns, so the runtime looks at only the frames that can
        // begin at a position. Frames 1 and 3 with headers starting with 0x55 give [85] = { 1, 3,
        // }. Going through k in order keeps each list in trial order, which decides which of
        // several fully matching frames wins. front() needs a header of at least one byte.
        tries[lines[k].header().front()].push_back(k + 1);
    }
    for (const auto& [first, list] : tries) {
        out += "    [" + std::to_string(first) + "] = {";
        for (std::size_t k : list) {
            out += " " + std::to_string(k) + ",";
        }
        out += " },\n";
    }
    out += "}\n";
    // Must come last: the tables above are locals of the same Lua chunk, and kRuntime sees them
    // only when they are declared before it. It loops over arrayFields while loading, to register
    // the fields.
    out += kRuntime;
    return out;
}

}  // namespace tarn
