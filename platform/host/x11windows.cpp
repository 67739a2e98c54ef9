#include "platform/host/x11windows.h"

#include <QByteArray>

#include <cstdlib>
#include <cstring>
#include <vector>
#include <xcb/xcb.h>

namespace platform::host::x11 {

namespace {

// Source indication of a pager: window managers follow it without the
// focus-stealing rules they apply to programs.
constexpr quint32 sourcePager = 2;

template <typename T>
struct FreeDeleter {
    void operator()(T* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter<T>>;

} // namespace

struct Display::Impl {
    xcb_connection_t* c = nullptr;
    xcb_window_t root = 0;
    xcb_atom_t wmProtocols = 0, wmDeleteWindow = 0, wmClass = 0, wmTransientFor = 0, netWmPid = 0,
               netWmName = 0, utf8String = 0, netSupported = 0, netSupportingWmCheck = 0, netClientList = 0,
               netCloseWindow = 0, netActiveWindow = 0;

    ~Impl()
    {
        if (c)
            xcb_disconnect(c);
    }

    xcb_atom_t atom(const char* name)
    {
        Reply<xcb_intern_atom_reply_t> r(
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr));
        return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    Reply<xcb_get_property_reply_t> property(xcb_window_t w, xcb_atom_t name, xcb_atom_t type, uint32_t longs = 1024)
    {
        return Reply<xcb_get_property_reply_t>(
            xcb_get_property_reply(c, xcb_get_property(c, 0, w, name, type, 0, longs), nullptr));
    }

    std::vector<quint32> windows(xcb_window_t w, xcb_atom_t name)
    {
        std::vector<quint32> out;
        const auto r = property(w, name, XCB_ATOM_WINDOW);
        if (r && r->format == 32) {
            const auto* v = static_cast<const quint32*>(xcb_get_property_value(r.get()));
            out.assign(v, v + xcb_get_property_value_length(r.get()) / 4);
        }
        return out;
    }

    // The window a conforming window manager names on the root and on itself.
    bool windowManagerRuns()
    {
        const std::vector<quint32> check = windows(root, netSupportingWmCheck);
        if (check.empty())
            return false;
        const std::vector<quint32> self = windows(check.front(), netSupportingWmCheck);
        return !self.empty() && self.front() == check.front();
    }

    bool supports(xcb_atom_t what)
    {
        const auto r = property(root, netSupported, XCB_ATOM_ATOM, 4096);
        if (!r || r->format != 32)
            return false;
        const auto* v = static_cast<const xcb_atom_t*>(xcb_get_property_value(r.get()));
        const int n = xcb_get_property_value_length(r.get()) / 4;
        for (int i = 0; i < n; ++i) {
            if (v[i] == what)
                return true;
        }
        return false;
    }

    void clientMessage(xcb_window_t destination, uint32_t mask, xcb_window_t window, xcb_atom_t type,
                       std::initializer_list<uint32_t> data)
    {
        xcb_client_message_event_t e;
        std::memset(&e, 0, sizeof e);
        e.response_type = XCB_CLIENT_MESSAGE;
        e.format = 32;
        e.window = window;
        e.type = type;
        int i = 0;
        for (const uint32_t v : data)
            e.data.data32[i++] = v;
        xcb_send_event(c, 0, destination, mask, reinterpret_cast<const char*>(&e));
    }

    TopLevel describe(xcb_window_t w, bool viewable)
    {
        TopLevel t;
        t.id = w;
        t.viewable = viewable;
        if (const auto r = property(w, netWmPid, XCB_ATOM_CARDINAL); r && r->format == 32 &&
                                                                      xcb_get_property_value_length(r.get()) >= 4)
            t.pid = *static_cast<const quint32*>(xcb_get_property_value(r.get()));
        if (const auto r = property(w, wmClass, XCB_ATOM_STRING); r && r->format == 8) {
            const QByteArray v(static_cast<const char*>(xcb_get_property_value(r.get())),
                               xcb_get_property_value_length(r.get()));
            const QList<QByteArray> parts = v.split('\0');
            t.instance = QString::fromLocal8Bit(parts.value(0));
            t.windowClass = QString::fromLocal8Bit(parts.value(1));
        }
        if (const auto r = property(w, netWmName, utf8String); r && r->format == 8)
            t.title = QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(r.get())),
                                        xcb_get_property_value_length(r.get()));
        t.transient = !windows(w, wmTransientFor).empty();
        return t;
    }

    bool isViewable(xcb_window_t w)
    {
        Reply<xcb_get_window_attributes_reply_t> a(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr));
        return a && a->map_state == XCB_MAP_STATE_VIEWABLE;
    }
};

std::unique_ptr<Display> Display::open(const QString& name, QString* error)
{
    const QByteArray wanted = name.isEmpty() ? qgetenv("DISPLAY") : name.toLocal8Bit();
    if (wanted.isEmpty()) {
        if (error)
            *error = QStringLiteral("no X display is set");
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    int screenNumber = 0;
    impl->c = xcb_connect(wanted.constData(), &screenNumber);
    if (!impl->c || xcb_connection_has_error(impl->c)) {
        if (error)
            *error = QStringLiteral("the X display %1 cannot be reached").arg(QString::fromLocal8Bit(wanted));
        return nullptr;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(impl->c));
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.rem) {
        if (error)
            *error = QStringLiteral("the X display %1 has no such screen").arg(QString::fromLocal8Bit(wanted));
        return nullptr;
    }
    impl->root = it.data->root;
    impl->wmProtocols = impl->atom("WM_PROTOCOLS");
    impl->wmDeleteWindow = impl->atom("WM_DELETE_WINDOW");
    impl->wmClass = XCB_ATOM_WM_CLASS;
    impl->wmTransientFor = XCB_ATOM_WM_TRANSIENT_FOR;
    impl->netWmPid = impl->atom("_NET_WM_PID");
    impl->netWmName = impl->atom("_NET_WM_NAME");
    impl->utf8String = impl->atom("UTF8_STRING");
    impl->netSupported = impl->atom("_NET_SUPPORTED");
    impl->netSupportingWmCheck = impl->atom("_NET_SUPPORTING_WM_CHECK");
    impl->netClientList = impl->atom("_NET_CLIENT_LIST");
    impl->netCloseWindow = impl->atom("_NET_CLOSE_WINDOW");
    impl->netActiveWindow = impl->atom("_NET_ACTIVE_WINDOW");
    return std::unique_ptr<Display>(new Display(std::move(impl), QString::fromLocal8Bit(wanted)));
}

Display::Display(std::unique_ptr<Impl> impl, QString name)
    : d(std::move(impl)), m_name(std::move(name))
{
}

Display::~Display() = default;

bool Display::windowManagerRuns()
{
    return d->windowManagerRuns();
}

QList<TopLevel> Display::topLevels()
{
    QList<TopLevel> out;
    if (d->windowManagerRuns()) {
        // Managed windows sit inside the manager's frames; its list names
        // them, minimised ones too.
        const std::vector<quint32> managed = d->windows(d->root, d->netClientList);
        if (!managed.empty()) {
            for (const quint32 w : managed)
                out << d->describe(w, d->isViewable(w));
            return out;
        }
    }
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(d->c, xcb_query_tree(d->c, d->root), nullptr));
    if (!tree)
        return out;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int n = xcb_query_tree_children_length(tree.get());
    for (int i = 0; i < n; ++i) {
        // Windows a program keeps hidden are none of its top-level windows.
        if (d->isViewable(children[i]))
            out << d->describe(children[i], true);
    }
    return out;
}

void Display::askToClose(quint32 window)
{
    if (d->windowManagerRuns() && d->supports(d->netCloseWindow)) {
        d->clientMessage(d->root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY, window,
                         d->netCloseWindow, {XCB_CURRENT_TIME, sourcePager});
    } else {
        // Sent with no event mask, the message goes to the window's owner.
        d->clientMessage(window, XCB_EVENT_MASK_NO_EVENT, window, d->wmProtocols,
                         {d->wmDeleteWindow, XCB_CURRENT_TIME});
    }
    xcb_flush(d->c);
}

void Display::activate(quint32 window)
{
    d->clientMessage(d->root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY, window,
                     d->netActiveWindow, {sourcePager, XCB_CURRENT_TIME, 0});
    if (!d->windowManagerRuns()) {
        const uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(d->c, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    }
    xcb_flush(d->c);
}

void Display::sync()
{
    Reply<xcb_get_input_focus_reply_t>(xcb_get_input_focus_reply(d->c, xcb_get_input_focus(d->c), nullptr));
}

} // namespace platform::host::x11
