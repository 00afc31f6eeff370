// map_watch [--title TEXT] COMMAND [ARG]...: starts COMMAND on the X display
// of $DISPLAY and prints, in milliseconds from just before its exec, when its
// first top-level window was mapped and (with --title) when a top-level
// window's title first held TEXT; then ends COMMAND. Watching the display's
// events, not polling it, so that the times are those of the X server's
// answers to the program. Exit status 1 when no window maps within 30 s.
#include <xcb/xcb.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using TClock = std::chrono::steady_clock;

double MillisecondsSince(TClock::time_point start) {
    return std::chrono::duration<double, std::milli>(TClock::now() - start).count();
}

struct TFree {
    void operator()(void* p) const { std::free(p); }
};

xcb_atom_t Atom(xcb_connection_t* x, const char* name) {
    const std::unique_ptr<xcb_intern_atom_reply_t, TFree> reply(xcb_intern_atom_reply(
        x, xcb_intern_atom(x, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The window's title (_NET_WM_NAME, UTF-8), empty when it has none.
std::string Title(xcb_connection_t* x, xcb_window_t window, xcb_atom_t name, xcb_atom_t utf8) {
    const std::unique_ptr<xcb_get_property_reply_t, TFree> reply(
        xcb_get_property_reply(x, xcb_get_property(x, 0, window, name, utf8, 0, 1024), nullptr));
    if (!reply) {
        return {};
    }
    const auto* text = static_cast<const char*>(xcb_get_property_value(reply.get()));
    return {text, static_cast<std::size_t>(xcb_get_property_value_length(reply.get()))};
}

} // namespace

int main(int argc, char** argv) {
    int first = 1;
    std::string_view title;
    if (argc > 2 && std::string_view(argv[1]) == "--title") {
        title = argv[2];
        first = 3;
    }
    if (first >= argc) {
        std::fputs("usage: map_watch [--title TEXT] COMMAND [ARG]...\n", stderr);
        return 2;
    }
    xcb_connection_t* x = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x) != 0) {
        std::fputs("map_watch: cannot open the display\n", stderr);
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    const std::uint32_t rootEvents = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x, root, XCB_CW_EVENT_MASK, &rootEvents);
    const xcb_atom_t wmName = Atom(x, "_NET_WM_NAME");
    const xcb_atom_t utf8 = Atom(x, "UTF8_STRING");
    xcb_flush(x);

    const TClock::time_point start = TClock::now();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[first], argv + first);
        std::perror("map_watch: exec");
        _exit(127);
    }
    const int fd = xcb_get_file_descriptor(x);
    double mapped = -1;
    double titled = -1;
    while ((mapped < 0 || (!title.empty() && titled < 0)) && MillisecondsSince(start) < 30000) {
        xcb_generic_event_t* event = xcb_poll_for_event(x);
        if (event == nullptr) {
            if (xcb_connection_has_error(x) != 0) {
                break;
            }
            fd_set read;
            FD_ZERO(&read);
            FD_SET(fd, &read);
            timeval wait{0, 100000};
            select(fd + 1, &read, nullptr, nullptr, &wait);
            continue;
        }
        const std::unique_ptr<xcb_generic_event_t, TFree> owned(event);
        switch (event->response_type & 0x7F) {
        case XCB_CREATE_NOTIFY: {
            // Title changes of every top-level window are watched from its creation.
            const auto* created = reinterpret_cast<xcb_create_notify_event_t*>(event);
            if (!title.empty() && created->override_redirect == 0) {
                const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
                xcb_change_window_attributes(x, created->window, XCB_CW_EVENT_MASK, &events);
                xcb_flush(x);
            }
            break;
        }
        case XCB_MAP_NOTIFY: {
            const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
            if (mapped < 0 && map->override_redirect == 0) {
                mapped = MillisecondsSince(start);
            }
            break;
        }
        case XCB_PROPERTY_NOTIFY: {
            const auto* change = reinterpret_cast<xcb_property_notify_event_t*>(event);
            if (titled < 0 && change->atom == wmName &&
                Title(x, change->window, wmName, utf8).find(title) != std::string::npos) {
                titled = MillisecondsSince(start);
            }
            break;
        }
        default:
            break;
        }
    }
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    xcb_disconnect(x);
    if (mapped < 0) {
        std::fputs("map_watch: no window was mapped\n", stderr);
        return 1;
    }
    std::printf("map %.2f", mapped);
    if (!title.empty()) {
        std::printf(" title %.2f", titled);
    }
    std::printf("\n");
    return 0;
}
