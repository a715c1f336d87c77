/*
 * Keeps one status line per port and rewrites the whole block in place when a port's state or a
 * message calls for it. The board's public calls take the mutex and then use the private helpers,
 * which expect it held and take no lock themselves. On a live board the old block is erased by its
 * count of lines before new text goes out, so nothing else may write to the stream between two
 * draws.
 */
#include "cli/deploy_progress.h"

#include <cmath>
#include <ostream>

namespace tarn {

namespace {

constexpr auto kDrawInterval = std::chrono::milliseconds(100);

// Cursor up N lines, start of line, erase to the end of the screen.
std::string upAndErase(std::size_t lines) {
    return "\x1b[" + std::to_string(lines) + "F\x1b[J";
}

}  // namespace

// Rounds to whole seconds before choosing the unit, so 59.6 gives "1 min 0 s" and not "60 s"; 7500
// gives "2 h 5 min". Negative input counts as 0.
std::string durationWords(double seconds) {
    const long total = std::lround(std::max(seconds, 0.0));
    if (total < 60) {
        return std::to_string(total) + " s";
    }
    if (total < 3600) {
        return std::to_string(total / 60) + " min " + std::to_string(total % 60) + " s";
    }
    return std::to_string(total / 3600) + " h " + std::to_string(total % 3600 / 60) + " min";
}

std::string progressLine(std::string_view label, std::size_t labelWidth, const PortProgress& p) {
    std::string line(label);
    line.resize(std::max(labelWidth, label.size()), ' ');
    if (p.slot >= 0) {
        line += "  slot " + std::to_string(p.slot) + " (" + std::to_string(p.done + 1) + " of " +
                std::to_string(p.count) + ")";
    }
    if (!p.step.empty()) {
        line += "  " + p.step;
    }
    if (p.percent >= 0) {
        line += "  " + std::to_string(p.percent) + "%";
    }
    if (p.bytesPerSecond >= 0) {
        line += "  " + std::to_string(std::lround(p.bytesPerSecond)) + " B/s";
    }
    if (p.secondsLeft >= 0) {
        line += "  " + durationWords(p.secondsLeft) + " left";
    }
    return line;
}

DeployBoard::DeployBoard(std::ostream& err, bool live, bool prefixed, std::size_t columns)
    : err_(err), live_(live), prefixed_(prefixed), columns_(columns) {}

int DeployBoard::addPort(std::string label) {
    std::lock_guard lock(mutex_);
    labelWidth_ = std::max(labelWidth_, label.size());
    labels_.push_back(std::move(label));
    lines_.emplace_back();
    return static_cast<int>(labels_.size()) - 1;
}

void DeployBoard::update(int port, const PortProgress& p) {
    std::lock_guard lock(mutex_);
    PortProgress& line = lines_[static_cast<std::size_t>(port)];
    // Compared before the old state is overwritten. An update that falls inside the interval is
    // still stored and shows with the next draw, whichever port causes it.
    const bool stepChanged = line.step != p.step || line.slot != p.slot;
    line = p;
    if (live_ && (stepChanged || std::chrono::steady_clock::now() - lastDraw_ >= kDrawInterval)) {
        draw();
    }
}

void DeployBoard::message(int port, std::string_view text) {
    std::lock_guard lock(mutex_);
    printAbove((prefixed_ ? labels_[static_cast<std::size_t>(port)] + ": " : std::string()) +
               std::string(text));
}

void DeployBoard::toolLine(int port, std::string_view text) {
    std::lock_guard lock(mutex_);
    printAbove("tarn-frame: " +
               (prefixed_ ? labels_[static_cast<std::size_t>(port)] + ": " : std::string()) +
               std::string(text));
}

void DeployBoard::toolLine(std::string_view text) {
    std::lock_guard lock(mutex_);
    printAbove("tarn-frame: " + std::string(text));
}

void DeployBoard::finish() {
    std::lock_guard lock(mutex_);
    // Messages after this are printed plainly below the last lines, which stay on the screen; a
    // second call does nothing.
    if (live_) {
        draw();
        live_ = false;
    }
}

void DeployBoard::eraseLines() {
    // With nothing drawn no sequence may go out: terminals take a count of 0 as 1, which would
    // erase a line that is not the board's.
    if (drawn_ > 0) {
        err_ << upAndErase(drawn_);
        drawn_ = 0;
    }
}

void DeployBoard::printAbove(const std::string& text) {
    if (live_) {
        eraseLines();
    }
    err_ << text << '\n';
    if (live_) {
        draw();
    }
    err_.flush();
}

void DeployBoard::draw() {
    eraseLines();
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        std::string line = progressLine(labels_[i], labelWidth_, lines_[i]);
        // With 80 columns, a line of 80 or more characters is cut to 79.
        if (columns_ > 1 && line.size() >= columns_) {
            line.resize(columns_ - 1);  // a line that wraps would spoil the count of lines
        }
        err_ << line << '\n';
    }
    drawn_ = lines_.size();
    err_.flush();
    lastDraw_ = std::chrono::steady_clock::now();
}

}  // namespace tarn
