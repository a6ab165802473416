#pragma once
// An element that remembers the events its hook received, and one whose
// destruction is counted, for the contexts' and elements' tests.
#include <map>
#include <string>
#include <vector>

#include "element.h"

namespace aesk_testing {

class RecordingElement : public vantorui::Element {
public:
    RecordingElement(vantorui::Element* parent, std::uint32_t mask, bool can_set_text = false)
        : Element(parent, mask, "div", can_set_text) {}
    void process_event(const vantorui::Event& event) override { events.push_back(event); }
    std::vector<vantorui::EventType> types() const {
        std::vector<vantorui::EventType> out;
        for (const auto& e : events) out.push_back(e.type);
        return out;
    }
    std::vector<vantorui::Event> events;
};

// Destructions per label; a label destroyed twice shows 2.
inline std::map<std::string, int>& destructions() {
    static std::map<std::string, int> counts;
    return counts;
}

class CountedElement : public vantorui::Element {
public:
    CountedElement(vantorui::Element* parent, std::string label)
        : Element(parent, 0, "div", false), label_(std::move(label)) {}
    ~CountedElement() override { ++destructions()[label_]; }

private:
    std::string label_;
};

}  // namespace aesk_testing
