#pragma once

// What the runs of a fuzz target reached, counted by name and printed when the fuzzer ends:
// it shows that the target gets past the checks to the successful paths, not only into the
// first refusal.

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

namespace tarn::fuzz {

class Reached {
  public:
    explicit Reached(const char* target) : target_(target) {}
    ~Reached() {
        std::fprintf(stderr, "%s reached:", target_);
        for (const auto& [what, n] : counts_) {
            std::fprintf(stderr, " %s=%llu", what.c_str(), static_cast<unsigned long long>(n));
        }
        std::fprintf(stderr, "\n");
    }
    Reached(const Reached&) = delete;
    Reached& operator=(const Reached&) = delete;

    void operator()(const char* what) { ++counts_[what]; }

  private:
    const char* target_;
    std::map<std::string, std::uint64_t> counts_;
};

}  // namespace tarn::fuzz
