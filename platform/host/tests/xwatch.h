/*
 * Opens a separate xcb connection, selects child-window events on the first screen's root, and
 * asks its questions through blocking round trips. Events wait in xcb's queue until messages()
 * drains them into a list kept for the object's lifetime. After becomeWindowManager() succeeds,
 * that same drain also has to map windows, because the server then leaves mapping to this
 * connection. Test ok() right after construction: the other methods use the connection without
 * checking it.
 */
#pragma once

// A test's own connection to its X server: sees the client messages sent to
// the root window, the stacking order and the windows' classes, and can play
// a window manager that follows the desktop conventions.

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QThread>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>
#include <xcb/xcb.h>

namespace orvane::test {

class XWatch {
public:
    // A copy of one event, with the type atom already turned into its name, so it stays valid
    // after the xcb event is freed.
    struct Message {
        QString type;
        quint32 window = 0;
        quint32 data[5] = {};
    };

    explicit XWatch(const QString& display)
    {
        c = xcb_connect(display.toLocal8Bit().constData(), nullptr);
        // A failed connect leaves a constructed object with root 0; ok() is how the caller learns
        // of it.
        if (!c || xcb_connection_has_error(c))
            return;
        root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
        // The round trip makes sure the event selection is in force before the test makes anything
        // happen.
        sync();
    }
    ~XWatch()
    {
        // xcb_connect hands back an object even when it fails, and that one has to be released
        // too.
        if (c)
            xcb_disconnect(c);
    }
    XWatch(const XWatch&) = delete;
    XWatch& operator=(const XWatch&) = delete;

    bool ok() const { return c && !xcb_connection_has_error(c); }

    xcb_atom_t atom(const char* name)
    {
        // The 0 asks the server to create a missing atom, so NONE comes back only when the request
        // fails.
        auto* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(r);
        return a;
    }
    QString atomName(xcb_atom_t a)
    {
        auto* r = xcb_get_atom_name_reply(c, xcb_get_atom_name(c, a), nullptr);
        const QString name = r ? QString::fromLatin1(xcb_get_atom_name_name(r), xcb_get_atom_name_name_length(r))
                               : QString();
        std::free(r);
        return name;
    }
    // The server handles a connection's requests in order, so once this cheap question is answered
    // all earlier requests have been processed.
    void sync() { std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); }

    // The root's children, bottom first.
    std::vector<quint32> stack()
    {
        std::vector<quint32> out;
        auto* r = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
        if (r) {
            const xcb_window_t* w = xcb_query_tree_children(r);
            // The children lie inside the reply, so they are copied out before it is freed.
            out.assign(w, w + xcb_query_tree_children_length(r));
        }
        std::free(r);
        return out;
    }
    QByteArray property(quint32 window, xcb_atom_t name)
    {
        // The length counts 32-bit units: 1024 of them means at most 4096 bytes. A missing
        // property gives an empty array.
        auto* r = xcb_get_property_reply(c, xcb_get_property(c, 0, window, name, XCB_ATOM_ANY, 0, 1024), nullptr);
        QByteArray v;
        if (r)
            v = QByteArray(static_cast<const char*>(xcb_get_property_value(r)), xcb_get_property_value_length(r));
        std::free(r);
        return v;
    }
    // The shown top-level window whose title is this, 0 when none.
    quint32 windowTitled(const QString& title)
    {
        const xcb_atom_t netWmName = atom("_NET_WM_NAME");
        // Only direct children of the root are looked at, bottom first, so the lowest of several
        // equal titles wins.
        for (const quint32 w : stack()) {
            if (QString::fromUtf8(property(w, netWmName)) == title)
                return w;
        }
        return 0;
    }

    // Client messages that reached the root, waiting up to timeoutMs for
    // at least `atLeast` of them.
    std::vector<Message> messages(size_t atLeast = 1, int timeoutMs = 5000)
    {
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
                // The top bit marks events made by SendEvent: 161 & 0x7f is 33, a client message.
                if ((e->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                    const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(e);
                    Message out;
                    out.type = atomName(m->type);
                    out.window = m->window;
                    std::memcpy(out.data, m->data.data32, sizeof out.data);
                    // The list is never cleared, so atLeast counts from the start: after two
                    // messages, messages(3) waits for one more.
                    m_messages.push_back(out);
                } else if ((e->response_type & 0x7f) == XCB_MAP_REQUEST) {
                    // With redirection selected the server only reports the map request; the
                    // window stays hidden unless it is mapped here, which happens only while
                    // messages() runs.
                    xcb_map_window(c, reinterpret_cast<const xcb_map_request_event_t*>(e)->window);
                    xcb_flush(c);
                }
                std::free(e);
            }
            // Tested after a full drain, so messages(0) still collects what has arrived. A timeout
            // returns what there is.
            if (m_messages.size() >= atLeast || clock.elapsed() > timeoutMs)
                return m_messages;
            QThread::msleep(10);
        }
    }

    // Plays a window manager: announces itself and what it supports, and
    // lists these windows as its clients. Client messages to the root then
    // come here (and not to the windows' owners).
    bool becomeWindowManager(std::initializer_list<const char*> supported, const std::vector<quint32>& clients)
    {
        // A new mask replaces this connection's old one, so SUBSTRUCTURE_NOTIFY is named again.
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_generic_error_t* error =
            xcb_request_check(c, xcb_change_window_attributes_checked(c, root, XCB_CW_EVENT_MASK, &mask));
        // Only one client at a time may select redirection on a window; the error means another
        // manager holds it.
        if (error) {
            std::free(error);
            return false;
        }
        const xcb_window_t check = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, check, root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        const xcb_atom_t wmCheck = atom("_NET_SUPPORTING_WM_CHECK");
        // Root and check window must both name the check window, since clients compare the two.
        for (const xcb_window_t w : {root, check})
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, wmCheck, XCB_ATOM_WINDOW, 32, 1, &check);
        std::vector<xcb_atom_t> atoms;
        for (const char* name : supported)
            atoms.push_back(atom(name));
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, atom("_NET_SUPPORTED"), XCB_ATOM_ATOM, 32,
                            uint32_t(atoms.size()), atoms.data());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 32,
                            uint32_t(clients.size()), clients.data());
        sync();
        return true;
    }

    // What a window manager does with _NET_CLOSE_WINDOW: the window's
    // close request.
    void sendDeleteWindow(quint32 window)
    {
        xcb_client_message_event_t e;
        std::memset(&e, 0, sizeof e);
        e.response_type = XCB_CLIENT_MESSAGE;
        e.format = 32;
        e.window = window;
        e.type = atom("WM_PROTOCOLS");
        e.data.data32[0] = atom("WM_DELETE_WINDOW");
        // An empty mask delivers the event to the client that created the window.
        xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&e));
        sync();
    }

    // Owned here and closed by the destructor; code that borrows it must not disconnect it.
    xcb_connection_t* c = nullptr;
    xcb_window_t root = 0;

private:
    std::vector<Message> m_messages;
};

} // namespace orvane::test
