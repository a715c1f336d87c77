// tarn-frame monitor receive and monitor send: the monitors' capture loops with a display
// that writes live lines, stopped by --bytes, --seconds or Ctrl-C, the capture saved with -o.

#include "cli/monitor_commands.h"

#include <CLI/CLI.hpp>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <ostream>
#include <string_view>

#include "cli/cli_run.h"
#include "cli/command_options.h"
#include "cli/decoded_text.h"
#include "cli/file_commands.h"
#include "cli/line_writer.h"
#include "cli/online_session.h"
#include "cli/online_ui.h"
#include "cli/terminal_text.h"
#include "link/link_context.h"
#include "monitor/capture_export.h"
#include "monitor/frame_decoder.h"
#include "monitor/monitor_display.h"
#include "monitor/monitor_session.h"
#include "monitor/monitor_start.h"
#include "monitor/receive_capture.h"
#include "monitor/send_capture.h"
#include "process/stop_signals.h"
#include "serial/clock.h"
#include "state/program_state.h"

namespace tarn {

namespace {

struct MonitorOptions {
    LinkOptions link;
    int slot = 0;
    int side = kChannel232;
    SendMonitorSettings send;  // the entries of "Parameter Setting", its defaults until given
    int hex = 0;
    std::uint32_t bytes = kCaptureSize;
    double seconds = 0;
    std::string output;
    int saveFormat = static_cast<int>(CaptureFormat::Raw);
    std::string frames;
    bool decode = false;
    double silence = kDefaultSilenceChars;
};

// The live display as lines: "000190  41 42 ..." for each line of 20 bytes, and a line of its
// own each time a new page begins. With --decode instead one line per piece of the capture as
// the frames of --frames read it, each written as soon as it is settled. Once the reader of
// the lines has gone (a pipe into `head`), no more lines are made; the capture goes on.
class TerminalDisplay : public MonitorDisplay {
  public:
    TerminalDisplay(LineWriter& writer, std::ostream& err) : writer_(writer), err_(err) {}

    void decodeWith(const FrameDocument& frames, const CaptureBuffer& buffer) {
        decoder_.emplace(frames);
        buffer_ = &buffer;
    }
    // The line's timing, for the times of the decoded pieces.
    void setLineTiming(const LineTiming& line) { timing_ = line; }
    // The capture has ended: the last partial line, or the last pieces.
    void finish() {
        if (decoder_) {
            writeDecoded(true);
        } else {
            endLine();
        }
    }

    void clear() override { endLine(); }
    void appendCell(std::uint32_t index, std::string_view cell) override {
        if (decoder_ || readerLeft_) {
            return;
        }
        if (line_.empty()) {
            char offset[16];
            // In hexadecimal, as the hex dump of a saved capture counts.
            std::snprintf(offset, sizeof offset, "%06x ", static_cast<unsigned>(index));
            line_ = offset;
        }
        line_ += ' ';
        line_ += cell.substr(0, cell.size() - 1);  // without the trailing space
    }
    void endLine() override {
        if (!line_.empty()) {
            writer_.write(line_ + '\n');
            line_.clear();
        }
    }
    void showCurrentPage(std::uint32_t page) override {
        if (decoder_) {
            return;
        }
        writer_.write("--- Current Page: " + std::to_string(page) +
                      "  Buffer(%) : " + std::to_string(percent_) + '\n');
    }
    void showBufferPercent(std::uint32_t percent) override { percent_ = percent; }
    void flush() override {
        if (!readerLeft_ && writer_.failed()) {
            readerLeft_ = true;
            line_.clear();
            err_ << "tarn-frame: standard output was closed: no more live lines, the capture "
                    "goes on\n";
        }
        if (decoder_ && !readerLeft_) {
            writeDecoded(false);
        }
    }

  private:
    void writeDecoded(bool ended) {
        const std::span<const std::uint8_t> bytes = buffer_->bytes();
        const CaptureTimes times(*buffer_, timing_);
        TimeStyle style;
        style.wall = times.knowsWallTime();
        style.zeroUs = times.wallUs(0);
        for (const DecodedFrame& piece : decoder_->advance(bytes, ended, &times)) {
            writer_.write(briefLine(piece, decoder_->fields(piece, bytes), bytes, style) + '\n');
        }
    }

    LineWriter& writer_;
    std::ostream& err_;
    bool readerLeft_ = false;
    std::string line_;
    std::uint32_t percent_ = 0;
    std::optional<FrameDecoder> decoder_;
    const CaptureBuffer* buffer_ = nullptr;
    LineTiming timing_;
};

// The terminal Ui, whose serving of "window messages" is where a stop signal (Ctrl-C,
// SIGTERM, SIGHUP) and --seconds stop the capture.
class MonitorUi : public OnlineUi {
  public:
    MonitorUi(std::ostream& err, bool yes, Clock& clock, double seconds)
        : OnlineUi(err, yes, false), clock_(clock), seconds_(seconds) {}

    void watch(MonitorSession& session) {
        session_ = &session;
        startMs_ = clock_.now();
    }
    void serveMessages() override {
        OnlineUi::serveMessages();
        if (session_ == nullptr) {
            return;
        }
        const bool late = seconds_ > 0 && elapsedSince(startMs_, clock_.now()) >= seconds_ * 1000;
        if (stopSignal() != 0 || late) {
            session_->stopFlag = true;
        }
    }
    // Whether a capture began (and so a stop signal could end it the way Stop does).
    bool captured() const { return session_ != nullptr; }

  private:
    Clock& clock_;
    double seconds_;
    MonitorSession* session_ = nullptr;
    std::uint32_t startMs_ = 0;
};

// What both monitors run on: the Ui, the program state, the frames that label the capture, the
// live display and, once the monitor has started, the session and the line's timing.
struct MonitorRig {
    Clock& clock;
    MonitorUi& ui;
    ProgramState& state;
    const FrameDocument* frames;
    LineWriter& writer;
    TerminalDisplay& display;
    std::optional<MonitorSession> session;
    LineTiming line;

    // The monitor's start-up done (the core's, as the window's): the session over its buffer.
    // False when it could not start (its message has been shown).
    bool begin(MonitorKind kind, MonitorStart start, const MonitorOptions& o) {
        if (!start.buffer.ok() || !start.portReady) {
            return false;
        }
        session.emplace(kind, display, std::move(start.buffer));
        if (o.hex != 0) {
            session->pressHex();
        }
        line = start.line;
        if (o.decode) {
            display.decodeWith(*frames, session->buffer());
            display.setLineTiming(line);
        }
        return true;
    }
    // "Start": the capture begins and the Ui starts watching for the stop.
    void startCapture() {
        session->pressStart();
        session->beginCapture();
        ui.watch(*session);
    }
};

// After the capture: the last partial line, the file, a summary; the live lines may still be
// on their way to a slow reader meanwhile.
bool finishCapture(CliRun& run, const MonitorOptions& o, MonitorRig& rig) {
    rig.display.finish();
    bool saved = true;
    if (!o.output.empty()) {
        ExportOptions options;
        options.line = rig.line;
        options.silenceChars = o.silence;
        options.frames = rig.frames;
        options.chunkBlocks = rig.session->kind() == MonitorKind::Receive;
        const auto format = static_cast<CaptureFormat>(o.saveFormat);
        saved = saveCapture(qpath(o.output), rig.session->buffer(), format, options, rig.ui);
        if (saved) {
            run.err << "tarn-frame: " << shownName(o.output) << ": saved ("
                    << captureFormatName(format) << ")\n";
        }
    }
    if (const int signal = StopSignals::caught(); signal != 0 && signal != SIGINT) {
        run.err << "tarn-frame: stopped by " << signalName(signal) << '\n';
    }
    run.err << "tarn-frame: " << rig.session->buffer().count() << " bytes captured\n";
    rig.writer.finish();
    return saved;
}

// The frame file whose frames label the capture, when --frames names one.
bool loadFrames(const MonitorOptions& o, CliRun& run, Ui& ui, ProgramState& state,
                const FrameDocument*& frames) {
    frames = nullptr;
    if (o.frames.empty()) {
        return true;
    }
    int comPort = 0;
    if (!openFrameFileForCommand(o.frames, state.docs, comPort, run, ui)) {
        return false;
    }
    frames = &state.docs.working;
    return true;
}

// Sets up what a monitor runs on and hands it to `monitor`, which starts it and captures.
template <typename Monitor>
void runMonitor(const MonitorOptions& o, CliRun& run, Monitor monitor) {
    // A stop signal ends the capture (and the capture is saved) instead of the program.
    StopSignals stopSignals;
    SteadyClock steady;
    Clock& clock = run.clock != nullptr ? *run.clock : steady;
    MonitorUi ui(run.err, o.link.yes, clock, o.seconds);
    ProgramState state;
    const FrameDocument* frames = nullptr;
    if (!loadFrames(o, run, ui, state, frames)) {
        return;
    }
    // A capture that could not be saved is found out before it is made.
    if (!o.output.empty() && !captureFileWritable(qpath(o.output), ui)) {
        run.exitCode = kExitUsage;
        return;
    }
    LineWriter writer(run.out);
    TerminalDisplay display(writer, run.err);
    MonitorRig rig{clock, ui, state, frames, writer, display, std::nullopt, LineTiming{}};
    monitor(rig);
}

// How a monitor ends for a script: 1 when the capture could not be saved or the link failed
// under it; 128 + the signal after SIGTERM or SIGHUP (or a Ctrl-C before the capture began);
// otherwise 0: it stopped at --seconds, --bytes or Ctrl-C, its own ways to end. `session` is
// the status of the session around the capture (connect failed, a signal).
int monitorExitStatus(int session, const MonitorUi& ui, bool linkFailed, bool saved) {
    if (!saved) {
        return kExitFailed;
    }
    if (session == signalExitStatus(SIGINT) && ui.captured()) {
        return linkFailed ? kExitFailed : kExitOk;
    }
    if (session != kExitOk) {
        return session;
    }
    return linkFailed ? kExitFailed : kExitOk;
}

void runReceive(const MonitorOptions& o, CliRun& run) {
    runMonitor(o, run, [&](MonitorRig& rig) {
        ProgramState& state = rig.state;
        state.receiveMonitor = {static_cast<std::uint16_t>(o.slot),
                                static_cast<std::uint16_t>(o.side)};
        if (!rig.begin(MonitorKind::Receive, startReceiveMonitor(rig.ui, CaptureBuffer(o.bytes)),
                       o)) {
            run.exitCode = kExitFailed;
            return;
        }
        ReceiveStats stats;
        auto exchange = [&](LinkContext& ctx) {
            rig.startCapture();
            runReceiveCapture(ctx, *rig.session, state.receiveMonitor, stats);
            rig.session->pressStop();
            return true;
        };
        const int status =
            runOnline(run, rig.ui, state, o.link, commandComPort(o.link, 0), exchange);
        run.err << "tarn-frame: " << stats.polls << " polls\n";
        const std::string note = receiveNote(stats);
        if (!note.empty()) {
            run.err << "tarn-frame: " << note << '\n';
        }
        const bool saved = finishCapture(run, o, rig);
        run.exitCode = monitorExitStatus(status, rig.ui, stats.linkFailed, saved);
    });
}

void runSend(const MonitorOptions& o, CliRun& run) {
    runMonitor(o, run, [&](MonitorRig& rig) {
        ProgramState& state = rig.state;
        state.sendMonitor = o.send;
        const int comPort = commandComPort(o.link, 0);
        const std::unique_ptr<LinkPort> port = commandPort(run, o.link, comPort);
        LinkContext ctx(*port, rig.clock, rig.ui, state.linkBusy);
        const LinkRunner onThisPort = [&ctx](const Exchange& exchange) { return exchange(ctx); };
        if (!rig.begin(MonitorKind::Send,
                       startSendMonitor(rig.ui, onThisPort, comPort, state.sendMonitor,
                                        CaptureBuffer(o.bytes)),
                       o)) {
            const int signal = StopSignals::caught();
            run.exitCode = signal != 0 ? signalExitStatus(signal) : kExitFailed;
            return;
        }
        rig.startCapture();
        SendStats stats;
        runSendCapture(ctx, *rig.session, stats);
        rig.session->pressStop();
        cancelSendMonitor(ctx);
        const bool saved = finishCapture(run, o, rig);
        const int signal = StopSignals::caught();
        run.exitCode = monitorExitStatus(signal != 0 ? signalExitStatus(signal) : kExitOk, rig.ui,
                                         stats.linkFailed, saved);
    });
}

void addCaptureOptions(CLI::App& sub, MonitorOptions& o) {
    addChoiceOption(sub, "--format", o.hex, {{"ascii", 0}, {"hex", 1}},
                    "live lines in ascii (default) or hex");
    sub.add_option("--bytes", o.bytes, "stop once N bytes are captured (at most 1000000)")
        ->check(CLI::Range(1u, kCaptureSize))
        ->capture_default_str();
    finiteNumber(
        sub.add_option("--seconds", o.seconds, "stop after S seconds (default: Ctrl-C or --bytes)"))
        ->check(CLI::PositiveNumber);
    nonEmpty(
        sub.add_option("-o,--output", o.output, "save the capture in FILE at the end (Ctrl-C too)"))
        ->type_name("FILE");
    addChoiceOption(sub, "--save-format", o.saveFormat,
                    {{"raw", static_cast<int>(CaptureFormat::Raw)},
                     {"hexdump", static_cast<int>(CaptureFormat::HexDump)},
                     {"csv", static_cast<int>(CaptureFormat::Csv)},
                     {"pcap", static_cast<int>(CaptureFormat::Pcap)}},
                    "raw bytes (default, their times in FILE.times), a hex dump for text2pcap, "
                    "csv, or pcap");
    CLI::Option* frames =
        nonEmpty(sub.add_option("--frames", o.frames,
                                "label the saved frames by the frames of FILE (*.frm)"))
            ->type_name("FILE");
    sub.add_flag("--decode", o.decode,
                 "print one line per frame of --frames (time, offset, frame, fields) instead of "
                 "the raw lines")
        ->needs(frames);
    finiteNumber(sub.add_option(
                     "--silence", o.silence,
                     "a frame of the hex dump starts after a silence of this many character times"))
        ->check(CLI::Range(0.5, 1000.0))
        ->capture_default_str();
    addLinkOptions(sub, o.link);
}

}  // namespace

void addMonitorCommands(CLI::App& app, CliRun& run) {
    auto o = std::make_shared<MonitorOptions>();
    CLI::App* monitor = app.add_subcommand("monitor", "Watch the line: receive or send monitor");
    monitor->require_subcommand(1);

    CLI::App* receive = monitor->add_subcommand(
        "receive", "Connect and show the bytes a slot's side has received (areas 55/66)");
    addSlotOption(*receive, o->slot);
    receive->add_option("--side", o->side, "232 (RS-232C) or 422 (RS-422)")
        ->required()
        ->check(CLI::IsMember({kChannel232, kChannel422}));
    addCaptureOptions(*receive, *o);
    receive->callback([o, &run] { runReceive(*o, run); });

    CLI::App* send = monitor->add_subcommand(
        "send", "Capture every byte arriving at the port (nothing is sent)");
    addListOption(*send, "--baud", o->send.baud, kSendBaudEntries);
    addListOption(*send, "--data", o->send.dataBits, kSendDataBitEntries);
    addListOption(*send, "--parity", o->send.parity, kSendParityEntries);
    addListOption(*send, "--stop", o->send.stopBits, kSendStopBitEntries);
    addCaptureOptions(*send, *o);
    send->callback([o, &run] { runSend(*o, run); });
}

}  // namespace tarn
