#pragma once

// What every exchange works with: the link port, the clock, the Ui and the program's busy
// flag. Create one context per command; the exchanges it runs may call one another, but an
// exchange started from the window while one is running (through serveMessages) is refused
// before it touches the port.

#include <cstdint>
#include <optional>

#include "seams/user_seam.h"
#include "serial/clock.h"
#include "serial/link_port.h"

namespace tarn {

class LinkContext {
  public:
    LinkContext(LinkPort& port, Clock& clock, Ui& ui, bool& busy)
        : port(port), clock(clock), ui(ui), busy_(busy) {}
    LinkContext(const LinkContext&) = delete;
    LinkContext& operator=(const LinkContext&) = delete;

    LinkPort& port;
    Clock& clock;
    Ui& ui;
    // How the exchanges of this context were last refused: the error code of the last
    // negative acknowledgement a maintenance exchange was given (none before one), and whether
    // a response did not come in time. A caller that reads a whole rack tells a slot with no
    // module (0xDC, or no answer) from a failure by them, never by a message's text.
    std::optional<std::uint8_t> lastNegative;
    bool timedOut = false;

    // Serves the window messages once; whatever the window starts meanwhile finds the link busy.
    void serveMessages() {
        serveWhile([this] { ui.serveMessages(); });
    }
    void keepPainted() {
        serveWhile([this] { ui.keepPainted(); });
    }
    // Runs `serve`, which serves the window messages for a while (a local event loop), under
    // the rule of serveMessages().
    template <class F>
    void serveWhile(F&& serve) {
        bool was = serving_;
        serving_ = true;
        serve();
        serving_ = was;
    }

  private:
    friend class ExchangeGuard;
    bool& busy_;
    int depth_ = 0;
    bool serving_ = false;
};

// Held for the length of one exchange. False (and nothing may be sent) when another
// exchange is running.
class ExchangeGuard {
  public:
    explicit ExchangeGuard(LinkContext& ctx) : ctx_(ctx) {
        bool nested = ctx.depth_ > 0 && !ctx.serving_;
        granted_ = nested || !ctx.busy_;
        if (granted_) {
            ++ctx.depth_;
            ctx.busy_ = true;
        }
    }
    ~ExchangeGuard() {
        if (granted_ && --ctx_.depth_ == 0) {
            ctx_.busy_ = false;
        }
    }
    ExchangeGuard(const ExchangeGuard&) = delete;
    ExchangeGuard& operator=(const ExchangeGuard&) = delete;

    explicit operator bool() const { return granted_; }

  private:
    LinkContext& ctx_;
    bool granted_ = false;
};

}  // namespace tarn
