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
#include "monitor/capture_series.h"
#include "monitor/capture_times.h"
#include "monitor/frame_decoder.h"
#include "monitor/monitor_display.h"
#include "monitor/monitor_session.h"
#include "monitor/monitor_start.h"
#include "monitor/receive_capture.h"
#include "monitor/send_capture.h"
#include "process/stop_signals.h"
#include "serial/clock.h"
#include "serial/com_port.h"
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
    std::uint64_t rotate = 0;  // bytes per file of a series; 0: one file
    bool reconnect = false;
};

// How often a series' file is given the capture's finished blocks.
constexpr std::uint32_t kSeriesWriteMs = 1000;
// How long a lost line's device is waited for between two tries to open it again.
constexpr std::uint32_t kReconnectRetryMs = 250;

// The live display as lines: "000190  41 42 ..." for each line of 20 bytes, and a line of its
// own each time a new page begins. With --decode instead one line per piece of the capture as
// the frames of --frames read it, each written as soon as it is settled. Once the reader of
// the lines has gone (a pipe into `head`), no more lines are made; the capture goes on.
class TerminalDisplay : public MonitorDisplay {
  public:
    TerminalDisplay(LineWriter& writer, std::ostream& err) : writer_(writer), err_(err) {}

    void decodeWith(const FrameDocument& frames, const CaptureBuffer& buffer) {
        decoder_.emplace(frames);
        frames_ = &frames;
        buffer_ = &buffer;
    }
    // The buffer was written away and emptied: what it held is settled, and the lines go on
    // counting the capture's bytes from `base`.
    void restartAt(std::uint64_t base) {
        if (decoder_) {
            writeDecoded(true);
            decoder_.emplace(*frames_);
        } else {
            endLine();
        }
        base_ = base;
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
            char offset[24];
            // In hexadecimal, as the hex dump of a saved capture counts.
            std::snprintf(offset, sizeof offset, "%06llx ",
                          static_cast<unsigned long long>(base_ + index));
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
        PieceStyle style;
        style.wall = times.knowsWallTime();
        style.zeroUs = times.wallUs(0);
        style.firstOffset = base_;  // the bytes written away before this buffer's first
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
    const FrameDocument* frames_ = nullptr;
    const CaptureBuffer* buffer_ = nullptr;
    std::uint64_t base_ = 0;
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
    // --rotate: the series the capture is written into, and the bytes of the buffers already
    // written to it and emptied.
    std::optional<CaptureSeries> series;
    std::uint64_t drained = 0;
    std::uint32_t lastWriteMs = 0;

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
ExportOptions exportOptions(const MonitorOptions& o, const MonitorRig& rig) {
    ExportOptions options;
    options.line = rig.line;
    options.silenceChars = o.silence;
    options.frames = rig.frames;
    options.chunkBlocks = rig.session->kind() == MonitorKind::Receive;
    return options;
}

// The rest of the capture into its series and the last file closed; says which files hold it.
bool finishSeries(CliRun& run, const MonitorOptions& o, MonitorRig& rig) {
    const CaptureBuffer& buffer = rig.session->buffer();
    if (!rig.series->write(buffer, rig.ui) || !rig.series->close(buffer, rig.ui)) {
        return false;
    }
    const std::vector<QString>& paths = rig.series->paths();
    const std::string format(captureFormatName(static_cast<CaptureFormat>(o.saveFormat)));
    run.err << "tarn-frame: " << shownName(paths.front().toStdString());
    if (paths.size() > 1) {
        run.err << " to " << shownName(paths.back().toStdString()) << ": saved (" << format << ", "
                << paths.size() << " files)\n";
    } else {
        run.err << ": saved (" << format << ")\n";
    }
    return true;
}

bool finishCapture(CliRun& run, const MonitorOptions& o, MonitorRig& rig) {
    rig.display.finish();
    bool saved = true;
    if (rig.series) {
        saved = finishSeries(run, o, rig);
    } else if (!o.output.empty()) {
        const auto format = static_cast<CaptureFormat>(o.saveFormat);
        saved = saveCapture(qpath(o.output), rig.session->buffer(), format, exportOptions(o, rig),
                            rig.ui);
        if (saved) {
            run.err << "tarn-frame: " << shownName(o.output) << ": saved ("
                    << captureFormatName(format) << ")\n";
        }
    }
    if (const int signal = StopSignals::caught(); signal != 0 && signal != SIGINT) {
        run.err << "tarn-frame: stopped by " << signalName(signal) << '\n';
    }
    run.err << "tarn-frame: " << rig.drained + rig.session->buffer().count() << " bytes captured\n";
    rig.writer.finish();
    return saved;
}

// --rotate: once the buffer has no room for another read, its bytes go to the series and it
// starts again empty, the live lines counting on; before that its finished blocks go to the
// series about once a second. False when the series could not be written.
bool drainToSeries(MonitorRig& rig, MonitorSession& session) {
    CaptureBuffer& buffer = session.buffer();
    if (buffer.count() + static_cast<std::uint32_t>(kSendMonitorReadSize) <= buffer.capacity()) {
        // Room for more: the finished blocks go to the file about once a second.
        const std::uint32_t now = rig.clock.now();
        if (elapsedSince(rig.lastWriteMs, now) < kSeriesWriteMs) {
            return true;
        }
        rig.lastWriteMs = now;
        return rig.series->write(buffer, rig.ui, CaptureSeries::Upto::LastBlock);
    }
    if (!rig.series->write(buffer, rig.ui)) {
        return false;
    }
    rig.drained += buffer.count();
    const std::optional<std::int64_t> wall = buffer.wallOffsetUs();
    buffer.reset();
    if (wall) {
        buffer.setWallOffset(*wall);
    }
    rig.series->bufferEmptied();
    rig.display.restartAt(rig.drained);
    session.live().resetCount();
    session.live().begin();
    return true;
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
    // A file that is no frame file would label every byte "no frame", as decode refuses it.
    if (!looksLikeFrameFile(o.frames, run)) {
        run.exitCode = kExitFailed;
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
    if (o.rotate > 0 && !CaptureSeries::writesInParts(static_cast<CaptureFormat>(o.saveFormat))) {
        run.err << "tarn-frame: --rotate: a hex dump counts its blocks in its first line and "
                   "cannot be written as a series: use --save-format raw, csv or pcap\n";
        run.exitCode = kExitUsage;
        return;
    }
    // A capture that could not be saved is found out before it is made.
    const QString firstFile =
        o.rotate > 0 ? CaptureSeries::memberPath(qpath(o.output), 1) : qpath(o.output);
    if (!o.output.empty() && !captureFileWritable(firstFile, ui)) {
        run.exitCode = kExitUsage;
        return;
    }
    LineWriter writer(run.out);
    TerminalDisplay display(writer, run.err);
    MonitorRig rig{clock,   ui,           state,        frames,       writer,
                   display, std::nullopt, LineTiming{}, std::nullopt, 0};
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
        if (o.rotate > 0) {
            rig.series.emplace(qpath(o.output), static_cast<CaptureFormat>(o.saveFormat),
                               exportOptions(o, rig), o.rotate);
        }
        SendStats stats;
        SendHooks hooks;
        if (rig.series) {
            hooks.drain = [&rig, &stats](MonitorSession& session) {
                const bool written = drainToSeries(rig, session);
                stats.emptied = rig.drained;
                return written;
            };
        }
        // The device as the user named it (a link that a new device takes over, say).
        const std::string device =
            o.link.device.empty() ? std::string(comPortName(comPort)) : shownName(o.link.device);
        if (o.reconnect) {
            hooks.reconnect = [&](LinkContext& lost, MonitorSession& session) {
                run.err << "tarn-frame: waiting for " << device
                        << " to come back (Ctrl-C ends the capture)\n";
                if (!awaitSendMonitorPort(lost, session, comPort, state.sendMonitor,
                                          kReconnectRetryMs)) {
                    return false;
                }
                run.err << "tarn-frame: " << device << " is back at "
                        << timeOfDayText(rig.clock.wallMicros()) << ": the capture goes on\n";
                return true;
            };
        }
        rig.startCapture();
        rig.lastWriteMs = rig.clock.now();
        runSendCapture(ctx, *rig.session, stats, hooks);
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
    // Older scripts gave the receive monitor a silence too: it is still taken, with a warning,
    // since its blocks begin at every data response whatever the silence.
    CLI::Option* receiveSilence =
        finiteNumber(receive->add_option("--silence", o->silence,
                                         "changes nothing here (a receive capture's blocks "
                                         "start at every data response); taken for older "
                                         "scripts"))
            ->check(CLI::Range(0.5, 1000.0));
    receive->callback([o, receiveSilence, &run] {
        if (receiveSilence->count() > 0) {
            run.err << "tarn-frame: warning: monitor receive ignores --silence: its blocks "
                       "start at every data response\n";
        }
        runReceive(*o, run);
    });

    CLI::App* send = monitor->add_subcommand(
        "send", "Capture every byte arriving at the port (nothing is sent)");
    addListOption(*send, "--baud", o->send.baud, kSendBaudEntries);
    addListOption(*send, "--data", o->send.dataBits, kSendDataBitEntries);
    addListOption(*send, "--parity", o->send.parity, kSendParityEntries);
    addListOption(*send, "--stop", o->send.stopBits, kSendStopBitEntries);
    addCaptureOptions(*send, *o);
    // The receive monitor's blocks begin at every data response, whatever the silence.
    finiteNumber(send->add_option("--silence", o->silence,
                                  "a block of the hex dump and the pcap starts after a silence "
                                  "of this many character times"))
        ->check(CLI::Range(0.5, 1000.0))
        ->capture_default_str();
    addByteSizeOption(*send, "--rotate", o->rotate,
                      "write -o as a series FILE-001.EXT, FILE-002.EXT, ... of SIZE captured "
                      "bytes each (k, M or G: 1000, 1000000, 1000000000), with no end at the "
                      "buffer's 1000000 bytes")
        ->needs(send->get_option("--output"))
        ->excludes(send->get_option("--bytes"));
    send->add_flag("--reconnect", o->reconnect,
                   "when the device goes away, wait for it to come back at the same path and go "
                   "on capturing (into the same file or series)");
    send->callback([o, &run] { runSend(*o, run); });
}

}  // namespace tarn
