// tarn-frame decode and tarn-frame dissector.

#include "cli/decode_commands.h"

#include <CLI/CLI.hpp>
#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>

#include "cli/cli_run.h"
#include "cli/command_options.h"
#include "cli/decoded_text.h"
#include "cli/file_commands.h"
#include "cli/terminal_text.h"
#include "cli/terminal_ui.h"
#include "document/whole_file.h"
#include "monitor/capture_file.h"
#include "monitor/frame_decoder.h"
#include "monitor/wireshark_dissector.h"

namespace tarn {

namespace {

enum class DecodeFormat { Text, Csv, Json };

struct DecodeOptions {
    std::string capture;
    std::string frames;
    int format = static_cast<int>(DecodeFormat::Text);
    std::string output;  // dissector: -o
};

// Opens the frame file the capture is read by; false (the command's status set) when it is
// no frame file.
bool openFrames(const std::string& file, Documents& docs, CliRun& run) {
    TerminalUi ui(run.err);
    int comPort = 0;
    if (!openFrameFileForCommand(file, docs, comPort, run, ui)) {
        return false;
    }
    if (!looksLikeFrameFile(file, run)) {
        run.exitCode = kExitFailed;
        return false;
    }
    return true;
}

// The frames of the document that no capture can show, each said once.
void warnUnfindable(const FrameDecoder& decoder, CliRun& run) {
    for (const FrameDecoder::Skipped& s : decoder.skipped()) {
        run.err << "tarn-frame: warning: frame " << s.record << " " << printableLatin1(s.name)
                << " " << s.why << ": it cannot be found in a capture\n";
    }
}

void runDecode(const DecodeOptions& o, CliRun& run) {
    Documents docs;
    if (!openFrames(o.frames, docs, run)) {
        return;
    }
    std::string why;
    CaptureLoadFailure failure = CaptureLoadFailure::Unusable;
    const std::optional<LoadedCapture> capture = loadCaptureFile(qpath(o.capture), why, failure);
    if (!capture) {
        // As for the frame file: one that cannot be read is a usage error, one that was read
        // and will not do a failure.
        run.err << "tarn-frame: " << printable(why) << '\n';
        run.exitCode = failure == CaptureLoadFailure::Unreadable ? kExitUsage : kExitFailed;
        return;
    }
    if (!capture->note.empty()) {
        run.err << "tarn-frame: " << printable(o.capture) << ": " << printable(capture->note)
                << '\n';
    }
    FrameDecoder decoder(docs.working);
    warnUnfindable(decoder, run);
    const CaptureTimes times = capture->times();
    const std::vector<DecodedFrame> pieces =
        decoder.advance(capture->bytes, true, capture->timed() ? &times : nullptr);
    PieceStyle style;
    style.known = capture->timed();
    style.wall = capture->wallClock;
    style.zeroUs = capture->timed() ? times.wallUs(0) : 0;

    const auto format = static_cast<DecodeFormat>(o.format);
    nlohmann::json list = nlohmann::json::array();
    if (format == DecodeFormat::Csv) {
        run.out << kDecodedCsvHeading;
    }
    int counts[4] = {};
    for (const DecodedFrame& piece : pieces) {
        ++counts[static_cast<int>(piece.kind)];
        const std::vector<DecodedField> fields = decoder.fields(piece, capture->bytes);
        switch (format) {
            case DecodeFormat::Text:
                run.out << briefLine(piece, fields, capture->bytes, style) << '\n';
                break;
            case DecodeFormat::Csv:
                run.out << csvRows(piece, fields, capture->bytes, style);
                break;
            case DecodeFormat::Json:
                list.push_back(pieceJson(piece, fields, capture->bytes, style));
                break;
        }
    }
    if (format == DecodeFormat::Json) {
        nlohmann::json j;
        j["capture"] = o.capture;
        j["frames"] = o.frames;
        j["bytes"] = capture->bytes.size();
        j["pieces"] = std::move(list);
        run.out << j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    }
    run.err << "tarn-frame: " << capture->bytes.size()
            << " bytes: " << counts[static_cast<int>(PieceKind::Frame)] << " frames, "
            << counts[static_cast<int>(PieceKind::Near)] << " near, "
            << counts[static_cast<int>(PieceKind::Cut)] << " cut off, "
            << counts[static_cast<int>(PieceKind::NoFrame)] << " runs of no frame\n";
}

void runDissector(const DecodeOptions& o, CliRun& run) {
    Documents docs;
    if (!openFrames(o.frames, docs, run)) {
        return;
    }
    const FrameDecoder decoder(docs.working);
    warnUnfindable(decoder, run);
    const std::string script = dissectorScript(docs.working, o.frames);
    if (o.output.empty()) {
        run.out << script;
        return;
    }
    std::string why;
    const auto* data = reinterpret_cast<const std::uint8_t*>(script.data());
    if (!writeWholeFile(qpath(o.output), {data, script.size()}, why)) {
        run.err << "tarn-frame: can't write the dissector: " << printable(why) << '\n';
        run.exitCode = kExitFailed;
        return;
    }
    run.err << "tarn-frame: " << printable(o.output) << ": written (" << decoder.frames().size()
            << " frames); open a capture with: wireshark -X lua_script:" << printable(o.output)
            << " CAPTURE.pcap\n";
}

}  // namespace

void addDecodeCommands(CLI::App& app, CliRun& run) {
    auto o = std::make_shared<DecodeOptions>();

    CLI::App* decode = app.add_subcommand(
        "decode",
        "Read a saved capture (raw with its .times, CSV or pcap) in a frame file's frames");
    decode->add_option("CAPTURE", o->capture, "the capture")->required();
    decode->add_option("--frames", o->frames, "the frame file (*.frm) to read it by")
        ->required()
        ->type_name("FILE");
    addChoiceOption(*decode, "--format", o->format,
                    {{"text", static_cast<int>(DecodeFormat::Text)},
                     {"csv", static_cast<int>(DecodeFormat::Csv)},
                     {"json", static_cast<int>(DecodeFormat::Json)}},
                    "one line per frame (default), csv (one row per field) or json");
    decode->callback([o, &run] { runDecode(*o, run); });

    CLI::App* dissector = app.add_subcommand(
        "dissector", "Write a Wireshark Lua dissector for the frames of a frame file");
    dissector->add_option("FILE", o->frames, "the frame file (*.frm)")->required();
    dissector
        ->add_option("-o,--output", o->output, "write it to FILE.lua (default: standard output)")
        ->type_name("FILE");
    dissector->callback([o, &run] { runDissector(*o, run); });
}

}  // namespace tarn
