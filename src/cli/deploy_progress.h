#pragma once

// What a deploy shows while its ports run at once: on a terminal one line per port, redrawn
// in place (slot, step, the transfer's rate, bytes per second, the port's time left), with
// the sessions' messages printed above the lines; elsewhere only the messages. Every session
// writes through it, one line at a time, so lines of two ports never mix.

#include <chrono>
#include <iosfwd>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace tarn {

// One port's line.
struct PortProgress {
    int slot = -1;  // the slot being deployed; -1 before the first and after the last
    int done = 0;   // slots of the port finished, and how many it has
    int count = 0;
    std::string step;  // "connecting", "write frames", ..., or how the port ended
    int percent = -1;  // the transfer's rate, as the working dialog shows it; -1: none
    double bytesPerSecond = -1;
    double secondsLeft = -1;  // for the whole port; below 0 while not known
};

// "COM2  slot 5 (2 of 8)  write frames  53%  1843 B/s  1 min 20 s left"
std::string progressLine(std::string_view label, std::size_t labelWidth, const PortProgress& p);
// "45 s", "1 min 20 s", "2 h 5 min".
std::string durationWords(double seconds);

class DeployBoard {
  public:
    // `live`: the lines are drawn (a terminal) and cut to `columns` characters (0: not cut),
    // so that none wraps. `prefixed`: messages start with their port (several ports run).
    DeployBoard(std::ostream& err, bool live, bool prefixed, std::size_t columns = 0);

    // Adds a port's line; gives its number.
    int addPort(std::string label);
    // The port's line is now `p`; drawn at most ten times a second, or at once when its step
    // changed.
    void update(int port, const PortProgress& p);
    // A message of the Ui ("Caption: text"), above the lines: "LABEL: Caption: text".
    void message(int port, std::string_view text);
    // A line of the tool's own: "tarn-frame: LABEL: text".
    void toolLine(int port, std::string_view text);
    // A line of the tool's own about no one port: "tarn-frame: text".
    void toolLine(std::string_view text);
    // Draws the lines as they end; nothing is drawn after.
    void finish();

  private:
    void printAbove(const std::string& text);
    void draw();
    void eraseLines();

    std::mutex mutex_;
    std::ostream& err_;
    bool live_;
    bool prefixed_;
    std::size_t columns_;
    std::vector<std::string> labels_;
    std::vector<PortProgress> lines_;
    std::size_t labelWidth_ = 0;
    std::size_t drawn_ = 0;  // lines on the screen now
    std::chrono::steady_clock::time_point lastDraw_{};
};

}  // namespace tarn
