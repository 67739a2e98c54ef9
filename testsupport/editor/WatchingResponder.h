#pragma once

#include "platform/ui/testing/scripted_responder.h"

#include <functional>
#include <utility>

namespace orvane::test {

// A scripted responder that looks at the window as each message comes,
// before the message is answered: for what the user sees behind it.
//
//   std::vector<bool> shown;
//   WatchingResponder script{[&] { shown.push_back(window.TreeView1->isVisible()); }};
class WatchingResponder : public platform::ui::ScriptedResponder {
public:
    explicit WatchingResponder(std::function<void()> look) : m_look(std::move(look)) {}
    platform::ui::Answer message(const platform::ui::MessageRequest& request) override
    {
        m_look();
        return ScriptedResponder::message(request);
    }

private:
    std::function<void()> m_look;
};

} // namespace orvane::test
