#pragma once

// The simulator's protocol engine on the far side of a real pseudo-terminal, served from a
// thread of the test: the exchanges (or tarn-frame) run in the test's process against the
// same module model that tarn-sim plays. The test opens the pair, hands the slave's path to
// the port (--device for the tool) and sets the module's state and faults before it runs.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sim/fault_plan.h"
#include "sim/module_state.h"
#include "sim/protocol_engine.h"
#include "support/thread_wake.h"

namespace tarn::test {

using ByteVector = std::vector<std::uint8_t>;

class EnginePeer {
  public:
    EnginePeer();
    ~EnginePeer();
    EnginePeer(const EnginePeer&) = delete;
    EnginePeer& operator=(const EnginePeer&) = delete;

    bool ok() const { return master_ >= 0 && slave_ >= 0; }
    std::string devicePath() const { return path_; }

    // The module: read and change it only while the peer is stopped. It lasts across commands.
    sim::ModuleState& state() { return state_; }
    // Adds a fault ("stop:nak=4B", see tarn-sim --fault) for the commands that follow.
    void fault(const std::string& text);
    // Before start(): called with each request body (without its BCC) before the engine
    // answers it.
    std::function<void(const std::string& body)> onFrame;
    // Before start(): called when the engine gives no answer at all to a request (a silent
    // fault), before the peer waits for the next one.
    std::function<void()> onWithheld;

    void start();
    void stop();
    // Writes bytes to the slave's input directly, whatever the engine does.
    void send(const std::string& bytes);
    // Ends the line from the far side: the slave sees a hang-up, as when an adapter is pulled.
    void hangUp();

    // The bodies of every request frame so far, transfer cancel frames included.
    std::vector<std::string> bodies();
    // Of those, the transfer cancel frames.
    std::vector<std::string> cancels();
    // The data of the last block write to area "11" carrying more than the 30 basic-parameter
    // bytes: the last maintenance request, as the module received it.
    ByteVector lastMaintenanceRequest();

  private:
    void run();
    void answer(const std::string& frame);

    int master_ = -1;
    int slave_ = -1;
    std::string path_;
    sim::ModuleState state_;
    sim::FaultPlan faults_;
    std::unique_ptr<sim::ProtocolEngine> engine_;
    std::thread thread_;
    std::atomic<bool> running_{false};
    ThreadWake wake_;
    std::mutex mutex_;
    std::vector<std::string> bodies_;
};

// Upper-case hex pairs of the bytes, and back.
std::string hexOf(const ByteVector& bytes);
ByteVector bytesOfHex(const std::string& text);

}  // namespace tarn::test
