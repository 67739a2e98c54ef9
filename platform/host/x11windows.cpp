/*
 * Lists, closes and raises windows on an X display through xcb, holding each awaited reply to a
 * deadline. open() connects on a helper thread, picks the screen and interns the atoms once, then
 * hands the finished Impl to a Display. Replies come through Impl::await, which records in failure
 * why the display stopped answering; from then on it returns nothing at once. An empty reply can
 * therefore mean a plain X error or a lost display, and the public methods consult failure to tell
 * them apart.
 */
#include "platform/host/x11windows.h"

#include <QByteArray>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include <cerrno>
#include <poll.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h> // xcb_poll_for_reply: a reply awaited without blocking

namespace platform::host::x11 {

namespace {

// Source indication of a pager: window managers follow it without the
// focus-stealing rules they apply to programs.
constexpr quint32 sourcePager = 2;

// xcb allocates replies with malloc and leaves them to the caller, so they need free rather than
// delete.
template <typename T>
struct FreeDeleter {
    void operator()(T* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter<T>>;

// How long the display gets to answer: the connection, and each reply.
// ORVANE_X_TIMEOUT_MS overrides it (tests keep it short).
int answerLimitMs()
{
    // Unset, non-numeric, zero and negative values all fall back to 3000.
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("ORVANE_X_TIMEOUT_MS", &ok);
    return ok && ms > 0 ? ms : 3000;
}

QString silentDisplay(const QByteArray& name, int limitMs)
{
    // Dividing by 1000.0 keeps fractions: 3000 reads as 3 seconds, 250 as 0.25.
    return QStringLiteral("the X display %1 did not answer within %2 seconds")
        .arg(QString::fromLocal8Bit(name))
        .arg(limitMs / 1000.0);
}

// xcb_connect waits for the server's answer to the connection without end.
// It runs on a thread of its own; past the limit the thread is left to
// finish (and disconnect) whenever the server answers or goes away.
xcb_connection_t* connectWithin(const QByteArray& name, int limitMs, int* screen, bool* silent)
{
    // Shared by the waiting caller and the connecting thread. Under the lock either done or
    // abandoned is set first, and that decides which side owns the connection.
    struct Attempt {
        std::mutex lock;
        std::condition_variable finished;
        bool done = false;
        bool abandoned = false;
        xcb_connection_t* c = nullptr;
        int screen = 0;
    };
    // Shared ownership, because the thread may outlive this call; it holds its own copy of the
    // name for the same reason.
    auto attempt = std::make_shared<Attempt>();
    try {
        std::thread([attempt, name] {
            int number = 0;
            xcb_connection_t* c = xcb_connect(name.constData(), &number);
            // Locked only after xcb_connect returns; holding the lock during the connect would
            // keep the caller from timing out.
            const std::lock_guard<std::mutex> hold(attempt->lock);
            if (attempt->abandoned) {
                // Nobody is waiting any more, so this thread is the connection's last owner.
                xcb_disconnect(c);
                return;
            }
            attempt->c = c;
            attempt->screen = number;
            attempt->done = true;
            attempt->finished.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        // No thread could be started. silent stays false, so open() reports the display as
        // unreachable rather than slow.
        return nullptr;
    }
    std::unique_lock<std::mutex> hold(attempt->lock);
    // The predicate covers a connect that finished before the wait began, as well as spurious
    // wakeups.
    if (!attempt->finished.wait_for(hold, std::chrono::milliseconds(limitMs), [&] { return attempt->done; })) {
        attempt->abandoned = true;
        *silent = true;
        return nullptr;
    }
    *screen = attempt->screen;
    // May be a connection in error state; the caller has to check it and release it.
    return attempt->c;
}

} // namespace

struct Display::Impl {
    xcb_connection_t* c = nullptr;
    int limitMs = 3000;
    // Why the display stopped answering; nothing more is asked of it then.
    QString failure;
    QByteArray name;
    xcb_window_t root = 0;
    // Filled once by open() and constant afterwards.
    xcb_atom_t wmProtocols = 0, wmDeleteWindow = 0, wmClass = 0, wmTransientFor = 0, netWmPid = 0,
               netWmName = 0, utf8String = 0, netSupported = 0, netSupportingWmCheck = 0, netClientList = 0,
               netCloseWindow = 0, netActiveWindow = 0;

    ~Impl()
    {
        // Also releases a connection that open() gave up on, since it is stored here before it is
        // checked.
        if (c)
            xcb_disconnect(c);
    }

    // The reply to a request, waited for at most the limit; none on an
    // error, and none for every request once the display was silent.
    template <typename T>
    Reply<T> await(unsigned int sequence)
    {
        if (!failure.isEmpty())
            return nullptr;
        // Fixed once, so unrelated traffic cannot extend the wait: woken after 1200 of 3000 ms,
        // the next poll gets at most 1800.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
        // Requests sit in xcb's buffer until flushed; without this the wait could run out on a
        // question the server never received.
        if (xcb_flush(c) <= 0) {
            failure = QStringLiteral("the X display %1 closed the connection").arg(QString::fromLocal8Bit(name));
            return nullptr;
        }
        for (;;) {
            void* reply = nullptr;
            xcb_generic_error_t* error = nullptr;
            // True once the request is settled, by a reply or by an error. An error gives an empty
            // Reply and leaves failure untouched, so a vanished window does not condemn the
            // display.
            if (xcb_poll_for_reply(c, sequence, &reply, &error)) {
                std::free(error);
                return Reply<T>(static_cast<T*>(reply));
            }
            if (xcb_connection_has_error(c)) {
                failure = QStringLiteral("the X display %1 closed the connection").arg(QString::fromLocal8Bit(name));
                return nullptr;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            // Less than a whole millisecond left is cut to 0 and counts as expired.
            if (left.count() <= 0) {
                failure = silentDisplay(name, limitMs);
                return nullptr;
            }
            pollfd p{xcb_get_file_descriptor(c), POLLIN, 0};
            // Reached only after xcb's own queue was checked, as a reply already read from the
            // socket would not wake poll. A timeout or an interrupting signal goes round the loop
            // for one more look.
            if (::poll(&p, 1, int(left.count())) < 0 && errno != EINTR) {
                failure = silentDisplay(name, limitMs);
                return nullptr;
            }
        }
    }

    xcb_atom_t atom(const char* name)
    {
        // The server creates atoms it does not know, so NONE here means the request failed.
        const auto r = await<xcb_intern_atom_reply_t>(xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name).sequence);
        return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    // longs counts 32-bit units, so the default reads up to 4096 bytes. A missing property still
    // yields a reply, with format 0 and no value, which is why callers test the format before
    // reading.
    Reply<xcb_get_property_reply_t> property(xcb_window_t w, xcb_atom_t name, xcb_atom_t type, uint32_t longs = 1024)
    {
        return await<xcb_get_property_reply_t>(xcb_get_property(c, 0, w, name, type, 0, longs).sequence);
    }

    std::vector<quint32> windows(xcb_window_t w, xcb_atom_t name)
    {
        std::vector<quint32> out;
        const auto r = property(w, name, XCB_ATOM_WINDOW);
        if (r && r->format == 32) {
            const auto* v = static_cast<const quint32*>(xcb_get_property_value(r.get()));
            // The length is in bytes: 12 bytes are three window ids. They are copied because the
            // reply is freed on return.
            out.assign(v, v + xcb_get_property_value_length(r.get()) / 4);
        }
        return out;
    }

    // The window a conforming window manager names on the root and on itself.
    bool windowManagerRuns()
    {
        // The root's property can outlast the manager that set it. If the named window is gone or
        // does not name itself, no manager is taken to run. A silent display gives false as well,
        // so callers that act on the answer check failure.
        const std::vector<quint32> check = windows(root, netSupportingWmCheck);
        if (check.empty())
            return false;
        const std::vector<quint32> self = windows(check.front(), netSupportingWmCheck);
        return !self.empty() && self.front() == check.front();
    }

    bool supports(xcb_atom_t what)
    {
        // Asks for 4096 atoms instead of the default 1024, since an atom beyond the limit would
        // count as unsupported.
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
        // Data words the caller does not give go out as 0.
        std::memset(&e, 0, sizeof e);
        e.response_type = XCB_CLIENT_MESSAGE;
        e.format = 32;
        e.window = window;
        e.type = type;
        // data32 has five words, so data must not hold more than five values. The event is only
        // queued here; the caller flushes.
        int i = 0;
        for (const uint32_t v : data)
            e.data.data32[i++] = v;
        xcb_send_event(c, 0, destination, mask, reinterpret_cast<const char*>(&e));
    }

    TopLevel describe(xcb_window_t w, bool viewable)
    {
        // Each property is optional: one that is missing or has another format leaves its field at
        // the default.
        TopLevel t;
        t.id = w;
        t.viewable = viewable;
        // A property can have the right format and still be empty, so the length is checked before
        // four bytes are read.
        if (const auto r = property(w, netWmPid, XCB_ATOM_CARDINAL); r && r->format == 32 &&
                                                                      xcb_get_property_value_length(r.get()) >= 4)
            t.pid = *static_cast<const quint32*>(xcb_get_property_value(r.get()));
        if (const auto r = property(w, wmClass, XCB_ATOM_STRING); r && r->format == 8) {
            const QByteArray v(static_cast<const char*>(xcb_get_property_value(r.get())),
                               xcb_get_property_value_length(r.get()));
            // The value is two strings, each ended by a NUL: "calc.exe\0calc.exe\0" splits into
            // both names and an empty rest. value() gives an empty string where a part is missing.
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
        // Viewable means the window and all its ancestors are mapped. A window that has gone gives
        // no reply and counts as not viewable.
        const auto a = await<xcb_get_window_attributes_reply_t>(xcb_get_window_attributes(c, w).sequence);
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
    // Set before connecting, as the same limit covers the connection and each later reply.
    impl->limitMs = answerLimitMs();
    impl->name = wanted;
    int screenNumber = 0;
    bool silent = false;
    impl->c = connectWithin(wanted, impl->limitMs, &screenNumber, &silent);
    if (!impl->c || xcb_connection_has_error(impl->c)) {
        if (error) {
            *error = silent ? silentDisplay(wanted, impl->limitMs)
                            : QStringLiteral("the X display %1 cannot be reached").arg(QString::fromLocal8Bit(wanted));
        }
        return nullptr;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(impl->c));
    // rem counts the screens left, this one included. Asking for screen 2 where only one exists
    // ends the loop with rem at 0, which is refused below.
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.rem) {
        if (error)
            *error = QStringLiteral("the X display %1 has no such screen").arg(QString::fromLocal8Bit(wanted));
        return nullptr;
    }
    impl->root = it.data->root;
    // Each of these calls is a round trip. The first failure makes the rest return at once, so a
    // mute display costs one limit rather than ten, and one check at the end covers them all.
    impl->wmProtocols = impl->atom("WM_PROTOCOLS");
    impl->wmDeleteWindow = impl->atom("WM_DELETE_WINDOW");
    // WM_CLASS and WM_TRANSIENT_FOR are predefined atoms and need no request.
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
    if (!impl->failure.isEmpty()) {
        if (error)
            *error = impl->failure;
        return nullptr;
    }
    // The constructor is private, which rules out std::make_unique.
    return std::unique_ptr<Display>(new Display(std::move(impl), QString::fromLocal8Bit(wanted)));
}

Display::Display(std::unique_ptr<Impl> impl, QString name)
    : d(std::move(impl)), m_name(std::move(name))
{
}

// Defined here because destroying the unique_ptr needs the complete Impl.
Display::~Display() = default;

const QString& Display::failure() const
{
    return d->failure;
}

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
        // An empty or missing client list falls through to the root's children, as if no manager
        // ran.
        if (!managed.empty()) {
            for (const quint32 w : managed)
                out << d->describe(w, d->isViewable(w));
            return d->failure.isEmpty() ? out : QList<TopLevel>();
        }
    }
    const auto tree = d->await<xcb_query_tree_reply_t>(xcb_query_tree(d->c, d->root).sequence);
    if (!tree)
        return out;
    // Points into tree, which must stay alive through the loop.
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int n = xcb_query_tree_children_length(tree.get());
    for (int i = 0; i < n; ++i) {
        // Windows a program keeps hidden are none of its top-level windows.
        if (d->isViewable(children[i]))
            out << d->describe(children[i], true);
    }
    // A list cut short by a silent display is no list.
    return d->failure.isEmpty() ? out : QList<TopLevel>();
}

void Display::askToClose(quint32 window)
{
    const bool throughManager = d->windowManagerRuns() && d->supports(d->netCloseWindow);
    // A silent display also answers false above; without this check it would be taken for one
    // without a manager.
    if (!d->failure.isEmpty())
        return;
    if (throughManager) {
        d->clientMessage(d->root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY, window,
                         d->netCloseWindow, {XCB_CURRENT_TIME, sourcePager});
    } else {
        // Sent with no event mask, the message goes to the window's owner.
        d->clientMessage(window, XCB_EVENT_MASK_NO_EVENT, window, d->wmProtocols,
                         {d->wmDeleteWindow, XCB_CURRENT_TIME});
    }
    // Nothing waits for an answer here, so the queued event needs its own push to the server.
    xcb_flush(d->c);
}

void Display::activate(quint32 window)
{
    const bool managed = d->windowManagerRuns();
    if (!d->failure.isEmpty())
        return;
    // The source comes first here and the time second, the reverse of _NET_CLOSE_WINDOW. The last
    // 0 names no currently active window.
    d->clientMessage(d->root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY, window,
                     d->netActiveWindow, {sourcePager, XCB_CURRENT_TIME, 0});
    if (!managed) {
        const uint32_t above = XCB_STACK_MODE_ABOVE;
        // With no sibling given, this puts the window on top of all its siblings.
        xcb_configure_window(d->c, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    }
    xcb_flush(d->c);
}

bool Display::sync()
{
    // The reply's content does not matter, only that it came within the limit.
    d->await<xcb_get_input_focus_reply_t>(xcb_get_input_focus(d->c).sequence);
    return d->failure.isEmpty();
}

} // namespace platform::host::x11
