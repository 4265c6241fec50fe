/*
 * Admits callers in two steps: Enter puts a ticket at the back of a lane or refuses, and Wait
 * sleeps until MayStart finds that ticket in front and a slot free. Destroying the place gives
 * back whichever it holds, slot or ticket, and wakes the others.
 */
#include "port/HashQueue.h"

#include <algorithm>

std::optional<CHashQueue::Place> CHashQueue::Enter(Lane lane) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto& line = Line(lane);
    if (line.size() >= queues_[Index(lane)]) return std::nullopt;
    line.push_back(nextTicket_);
    return Place(this, lane, nextTicket_++);
}

bool CHashQueue::MayStart(Lane lane, std::uint64_t ticket) {
    if (busy_ >= running_) return false;
    if (lane == Lane::kSecond && !Line(Lane::kFirst).empty()) return false;
    return Line(lane).front() == ticket;
}

CHashQueue::Place::Place(Place&& other) noexcept
    : queue_(other.queue_), lane_(other.lane_), ticket_(other.ticket_), running_(other.running_) {
    // A moved-from place must not give back the same ticket again.
    other.queue_ = nullptr;
}

void CHashQueue::Place::Wait() {
    {
        std::unique_lock<std::mutex> lock(queue_->mutex_);
        queue_->changed_.wait(lock, [this] { return queue_->MayStart(lane_, ticket_); });
        queue_->Line(lane_).pop_front();
        ++queue_->busy_;
        running_ = true;
    }
    // The next in line may be at the front now, and a slot may still be free.
    queue_->changed_.notify_all();
}

CHashQueue::Place::~Place() {
    if (!queue_) return;
    {
        std::lock_guard<std::mutex> lock(queue_->mutex_);
        if (running_) {
            --queue_->busy_;
        } else {
            // Left in line, an abandoned ticket would block its lane once it reached the front.
            auto& line = queue_->Line(lane_);
            line.erase(std::find(line.begin(), line.end(), ticket_));
        }
    }
    queue_->changed_.notify_all();
}
