// A window manager caught half way, for the real-window tests: it reparents every window that
// asks to be mapped into a frame of its own at the window's place, 20 px of title above it and
// 1 px of border to its left, and never gets round to sizing that frame, which stays 1 x 1.
// It publishes no frame extents, so a toolkit that asks for the frame measures it from the
// window tree and finds it smaller than the window. A move request of a framed window moves its
// frame, and the window is told its new place, as a manager tells it; every other request is
// done as asked. Prints "ready" once it manages the screen.
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

namespace {

constexpr int kBorder = 1;
constexpr int kTitle = 20;
// A frame hears of its window's end.
constexpr uint32_t kFrameEvents = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <class Reply>
using ReplyPtr = std::unique_ptr<Reply, FreeReply>;

class UnsizedFrameManager {
  public:
    explicit UnsizedFrameManager(xcb_connection_t* connection)
        : m_connection(connection),
          m_root(xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root) {}

    bool TakeScreen() {
        const uint32_t mask =
            XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        const ReplyPtr<xcb_generic_error_t> error(xcb_request_check(
            m_connection,
            xcb_change_window_attributes_checked(m_connection, m_root, XCB_CW_EVENT_MASK, &mask)));
        return error == nullptr;
    }

    void Serve() {
        while (ReplyPtr<xcb_generic_event_t> event{xcb_wait_for_event(m_connection)}) {
            switch (event->response_type & 0x7f) {
                case XCB_MAP_REQUEST:
                    Frame(reinterpret_cast<xcb_map_request_event_t*>(event.get())->window);
                    break;
                case XCB_CONFIGURE_REQUEST:
                    Configure(*reinterpret_cast<xcb_configure_request_event_t*>(event.get()));
                    break;
                case XCB_DESTROY_NOTIFY:
                    Forget(reinterpret_cast<xcb_destroy_notify_event_t*>(event.get())->window);
                    break;
                default:
                    break;
            }
            xcb_flush(m_connection);
        }
    }

  private:
    void Frame(xcb_window_t window) {
        if (m_frames.count(window) == 0) {
            const ReplyPtr<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(
                m_connection, xcb_get_geometry(m_connection, window), nullptr));
            if (geometry == nullptr) {
                return;
            }
            const xcb_window_t frame = xcb_generate_id(m_connection);
            xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, frame, m_root, geometry->x,
                              geometry->y, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                              XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &kFrameEvents);
            xcb_reparent_window(m_connection, window, frame, kBorder, kTitle);
            xcb_map_window(m_connection, frame);
            m_frames[window] = frame;
            TellPlace(window, frame);
        }
        xcb_map_window(m_connection, window);
    }

    // The synthetic notice that a manager sends a window it has moved by its frame: the
    // window's place on the screen, and its size.
    void TellPlace(xcb_window_t window, xcb_window_t frame) {
        const ReplyPtr<xcb_get_geometry_reply_t> frameGeometry(
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, frame), nullptr));
        const ReplyPtr<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr));
        if (frameGeometry == nullptr || geometry == nullptr) {
            return;
        }
        xcb_configure_notify_event_t notice{};
        notice.response_type = XCB_CONFIGURE_NOTIFY;
        notice.event = window;
        notice.window = window;
        notice.x = static_cast<int16_t>(frameGeometry->x + kBorder);
        notice.y = static_cast<int16_t>(frameGeometry->y + kTitle);
        notice.width = geometry->width;
        notice.height = geometry->height;
        xcb_send_event(m_connection, 0, window, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&notice));
    }

    void Configure(const xcb_configure_request_event_t& request) {
        const auto framed = m_frames.find(request.window);
        uint16_t mask = request.value_mask;
        if (framed != m_frames.end()) {
            const uint32_t place[] = {static_cast<uint32_t>(request.x),
                                      static_cast<uint32_t>(request.y)};
            const uint16_t moves = mask & (XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y);
            if (moves == (XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y)) {
                xcb_configure_window(m_connection, framed->second, moves, place);
            } else if (moves != 0) {
                xcb_configure_window(m_connection, framed->second, moves,
                                     moves == XCB_CONFIG_WINDOW_X ? &place[0] : &place[1]);
            }
            mask &= ~moves;
        }
        const bool framedMove = framed != m_frames.end() && mask != request.value_mask;
        // The values in the order of their bits, as the request carries them.
        const struct {
            uint16_t bit;
            uint32_t value;
        } fields[] = {
            {XCB_CONFIG_WINDOW_X, static_cast<uint32_t>(request.x)},
            {XCB_CONFIG_WINDOW_Y, static_cast<uint32_t>(request.y)},
            {XCB_CONFIG_WINDOW_WIDTH, request.width},
            {XCB_CONFIG_WINDOW_HEIGHT, request.height},
            {XCB_CONFIG_WINDOW_BORDER_WIDTH, request.border_width},
            {XCB_CONFIG_WINDOW_SIBLING, request.sibling},
            {XCB_CONFIG_WINDOW_STACK_MODE, request.stack_mode},
        };
        uint32_t values[7];
        int count = 0;
        for (const auto& field : fields) {
            if ((mask & field.bit) != 0) {
                values[count++] = field.value;
            }
        }
        if (mask != 0) {
            xcb_configure_window(m_connection, request.window, mask, values);
        }
        if (framedMove) {
            TellPlace(request.window, framed->second);
        }
    }

    void Forget(xcb_window_t window) {
        const auto framed = m_frames.find(window);
        if (framed != m_frames.end()) {
            xcb_destroy_window(m_connection, framed->second);
            m_frames.erase(framed);
        }
    }

    xcb_connection_t* m_connection;
    xcb_window_t m_root;
    std::map<xcb_window_t, xcb_window_t> m_frames;  // window -> its frame
};

}  // namespace

int main() {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection) != 0) {
        std::fprintf(stderr, "unsized_frame_wm: no display\n");
        return 1;
    }
    UnsizedFrameManager manager(connection);
    if (!manager.TakeScreen()) {
        std::fprintf(stderr, "unsized_frame_wm: another window manager runs\n");
        return 1;
    }
    std::puts("ready");
    std::fflush(stdout);
    manager.Serve();
    xcb_disconnect(connection);
    return 0;
}
