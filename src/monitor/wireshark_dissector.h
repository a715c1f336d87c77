#pragma once

// A Wireshark dissector for the frames of a frame document, written in Lua. It registers the
// protocol "tarn" for the link type DLT_USER0 (147) that the pcap exports use, and reads each
// packet as the capture decoder does (frame_decoder.h): the frames it tries, their order,
// their fixed bytes and tails are the decoder's own tables written out, and the script walks
// them with the decoder's rules. Fields: tarn.frame (the frame's name, "no frame" for bytes
// that fit none), tarn.record, tarn.status ("frame", "near", "cut off", "no frame"),
// tarn.direction, tarn.header, tarn.const, one field per array named as the document names it
// (tarn.NAME, and tarn.NAME.value for what a Convert array's hex digits stand for), tarn.tail,
// tarn.bcc (tarn.bcc.value for an ASCII BCC), tarn.extra, tarn.response, tarn.near (where a
// near frame first differs, from the packet's start), tarn.expected and tarn.noframe.

#include <string>
#include <string_view>

namespace tarn {

class FrameDocument;

// The field of an array named `name` (Latin-1, as the document holds it): "tarn." and the
// name with every character other than a letter, a digit, "-" and "_" written as "_"; a name
// that would meet one of the fixed fields gets "array_" in front.
std::string arrayFieldName(std::string_view name);

// The script for `doc`; `source` names the frame file in its first lines.
std::string dissectorScript(const FrameDocument& doc, std::string_view source);

}  // namespace tarn
