#pragma once
// What an analytics sink keeps for the run: each event name with the game time it came at.
// Scenario checks count events through this interface.
#include <functional>
#include <string>
#include <vector>

namespace sk {

struct RecordedEvent {
    std::string name;
    double time = 0.0; // game seconds
};

class EventRecorder {
public:
    virtual ~EventRecorder() = default;
    virtual void record(const std::string& name, double time) {
        events_.push_back({name, time});
        if (onRecorded) onRecorded(events_.back());
    }
    int count(const std::string& name) const {
        int n = 0;
        for (const auto& e : events_) n += e.name == name ? 1 : 0;
        return n;
    }
    const std::vector<RecordedEvent>& events() const { return events_; }
    // Called for each recorded event (the scenario timeline listens here).
    std::function<void(const RecordedEvent&)> onRecorded;

protected:
    std::vector<RecordedEvent> events_;
};

} // namespace sk
