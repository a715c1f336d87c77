#pragma once

// A bare client on the pseudo-terminal for tests of tarn-sim itself: raw bytes out, one
// answer (up to its EOT) in.

#include <string>

namespace tarn::e2e {

class PtyClient {
  public:
    explicit PtyClient(const std::string& path);
    ~PtyClient();
    bool isOpen() const { return fd_ >= 0; }
    bool send(const std::string& bytes);
    // Reads until an EOT or `ms` without one; gives what came.
    std::string answer(int ms = 5000);
    // Reads whatever comes within `ms`.
    std::string drain(int ms);
    // True when the far end went away (read gives an error or end of file).
    bool hungUp(int ms);

  private:
    int fd_ = -1;
};

}  // namespace tarn::e2e
