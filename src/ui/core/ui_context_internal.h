#pragma once
// How an element's event delivery switches the calling thread's open
// context for the time of one event. Events are delivered from inside the
// engine, with the element tree locked by this thread, so nothing this
// thread holds may be released on the way: the context it had open stays
// locked, and the element's context is taken only if that needs no wait.
#include "ui_context.h"

namespace vantorui::detail {

struct EventScope {
    UiContextRecord* saved_record = nullptr;
    ContextId saved_id;
    uiengine::Context* saved_engine = nullptr;
    bool saved_borrowed = false;
    std::size_t pushed = 0;
    UiContextRecord* locked_record = nullptr;
    uiengine::Context* locked_engine = nullptr;
    bool switched = false;
};

// Makes the context of `document` (none when it has none) this thread's
// open one. False, nothing changed, when another thread has it open: the
// event is not delivered then.
bool enter_event_context(const uiengine::ElementDocument* document, EventScope& scope);
void leave_event_context(EventScope& scope);

}  // namespace vantorui::detail
