#pragma once
// Admits password checks: at most `running` at once and at most so many waiting in each of two
// lanes, the first lane served before the second. A check that finds its lane full is refused at
// once, so a flood of guesses gets fast refusals instead of holding threads for seconds. Any
// thread may call.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

class CHashQueue {
public:
    enum class Lane { kFirst, kSecond };

    CHashQueue(std::size_t running, std::size_t firstQueue, std::size_t secondQueue)
        : running_(running), queues_{firstQueue, secondQueue} {}

    // A place in line, given up (or its slot freed) when it is destroyed.
    class Place {
    public:
        Place(Place&& other) noexcept;
        Place& operator=(Place&&) = delete;
        ~Place();
        // Blocks until a slot is free; the slot is this place's until it is destroyed.
        void Wait();

    private:
        friend class CHashQueue;
        Place(CHashQueue* queue, Lane lane, std::uint64_t ticket)
            : queue_(queue), lane_(lane), ticket_(ticket) {}
        CHashQueue* queue_;
        Lane lane_;
        std::uint64_t ticket_;
        bool running_ = false;
    };

    // nullopt when the lane's line is full.
    std::optional<Place> Enter(Lane lane);

private:
    static int Index(Lane lane) { return lane == Lane::kFirst ? 0 : 1; }
    std::deque<std::uint64_t>& Line(Lane lane) { return lines_[Index(lane)]; }
    bool MayStart(Lane lane, std::uint64_t ticket);

    const std::size_t running_;
    const std::size_t queues_[2];
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t busy_ = 0;
    std::uint64_t nextTicket_ = 0;
    std::deque<std::uint64_t> lines_[2];
};
