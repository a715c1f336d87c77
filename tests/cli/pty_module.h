#pragma once

// A scripted module on the far side of a real pseudo-terminal. The test opens the pair, hands
// the slave's path to the tool (--device) and the peer answers on the master from its own
// thread: a small model of the module's areas and maintenance requests, or a custom script.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tarn::test {

using ByteVector = std::vector<std::uint8_t>;

// What the peer keeps of the module.
struct ModuleModel {
    std::map<std::string, ByteVector> areas;  // "SS/AA" (slot and area as on the wire)
    ByteVector modeReply{0, 0, 1, 9};         // reply to 0xF2
    ByteVector systemInfo;                    // reply to 0xF4
    ByteVector lastRequest;                   // the last maintenance request
    ByteVector library;                       // the image written after 0xF3
    std::vector<std::string> cancels;         // bodies of transfer cancel frames
    std::optional<std::uint8_t> nakCode;      // answer every 'z' request with this code
};

class PtyModule {
  public:
    PtyModule();
    ~PtyModule();
    PtyModule(const PtyModule&) = delete;
    PtyModule& operator=(const PtyModule&) = delete;

    bool ok() const { return master_ >= 0 && slave_ >= 0; }
    std::string devicePath() const { return path_; }

    // Before start(): replaces the model's answer for a request body (empty: no answer).
    std::function<std::optional<std::string>(const std::string& body)> script;
    // Before start(): called with each request body before it is answered.
    std::function<void(const std::string& body)> onFrame;

    void start();
    void stop();

    // Copies under the lock; valid while running and after stop().
    std::vector<std::string> bodies();
    ModuleModel model();
    void setModel(const ModuleModel& model);

    static std::string hex(const ByteVector& bytes);
    static ByteVector unhex(const std::string& text);

  private:
    void run();
    std::string answer(const std::string& body);
    std::string dataResponses(const ByteVector& data, int sequence, std::size_t offset);

    int master_ = -1;
    int slave_ = -1;
    std::string path_;
    std::thread thread_;
    std::atomic<bool> running_{false};
    std::mutex mutex_;
    ModuleModel model_;
    std::vector<std::string> bodies_;
    std::map<std::string, ByteVector> incoming_;  // block writes in progress
    std::map<std::string, std::size_t> readOffset_;
    bool libraryPending_ = false;
    std::optional<ByteVector> pendingReply_;
};

}  // namespace tarn::test
