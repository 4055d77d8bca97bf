// The control of one conversion as the thread that runs it and a thread that watches it
// share it: a request to stop, and how far the run has come (stage and counts). The
// reader and the generator poll the request at their loops and raise ECancelled; the
// watcher only reads the counts. Every field is atomic: the two threads share nothing else.
#pragma once

#include <atomic>
#include <cstdint>
#include <stdexcept>

namespace velmora {

// The run stopped because its watcher asked it to; nothing it made is to be used.
class ECancelled : public std::runtime_error {
public:
    ECancelled() : std::runtime_error("Cancelled") {}
};

enum class TRunStage : uint8_t { Reading, Generating, Listing, Done };

struct TRunControl {
    std::atomic<bool> CancelRequested{false};
    std::atomic<TRunStage> Stage{TRunStage::Reading};
    std::atomic<uint64_t> Documents{0};  // schema documents read (the main text among them)
    std::atomic<uint64_t> Nodes{0};      // tree nodes made
    std::atomic<uint64_t> Classes{0};    // classes written into the unit

    void Cancel() { CancelRequested.store(true, std::memory_order_relaxed); }
    bool Cancelled() const { return CancelRequested.load(std::memory_order_relaxed); }
    void ThrowIfCancelled() const {
        if (Cancelled()) throw ECancelled();
    }
};

// Polls Control (which may be null) every Interval calls: the cost of a poll stays out
// of the inner loops that call this once per node or class.
template <unsigned Interval>
class TCancelPoll {
public:
    explicit TCancelPoll(const TRunControl* Control) : FControl(Control) {}
    void operator()() {
        if (FControl && ++FCount % Interval == 0) FControl->ThrowIfCancelled();
    }

private:
    const TRunControl* FControl;
    unsigned FCount = 0;
};

}  // namespace velmora
