#pragma once
// Where a top-level window is, as one value moved on by what the X server and the window manager
// announce: not placed by the program, a frame asked for, centred at a point, filling the screen
// by the manager's own maximise, or moved by the reader. The transitions are plain data, without
// a window, so each one can be held against a case.
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <optional>
#include <variant>

#include "platform/gui/window.h"

namespace win::detail {

// Over the alternate owner (null: the window's own owner), or in the working area (DS_CENTER).
struct Centring {
    HWND over = nullptr;
    bool inWorkArea = false;
};

struct Unplaced {};
// A frame asked for (position and size of the frame), measured with the margins then known.
struct FrameAsked {
    QRect frame;
    QMargins margins;
};
// Centred as told, the frame put at `at` with the margins then known; `seen` once the X server
// had the frame there, that is once the manager took the place; `keptAt` where the fallback found
// the manager kept the frame instead, so a frame found at a third point was moved by the reader.
struct CentredAt {
    Centring how;
    QPoint at;
    QMargins margins;
    bool seen = false;
    std::optional<QPoint> keptAt;
};
// Maximised, the manager's own way to fill the screen, where it would not place the frame there.
struct FillingScreen {
    QRect frame;
};
// Moved by the reader after the manager took the place the program gave: kept there.
struct MovedByReader {};

using PlaceState = std::variant<Unplaced, FrameAsked, CentredAt, FillingScreen, MovedByReader>;

// The window's frame as it is now, and where frames go.
struct FrameSeen {
    QMargins margins;               // the frame's margins as known, no side below 0
    bool sized = false;             // the manager framed the window and sized the frame
    std::optional<QRect> onScreen;  // the frame where the X server has it, where known
    QRect area;                     // the working area (the screen where none is published)
    bool areaPublished = true;      // the manager publishes a working area
};

// Who looks: an announcement of the X server's (or Qt's move, resize or paint), or the one
// fallback, a few times after the window was placed, the last time once.
enum class Look { Announced, Fallback, LastFallback };

// What the window is to do so that its frame is where its place says.
enum class PlaceAction {
    None,
    PlaceFrame,  // the asked frame placed again with the margins known now
    Centre,      // centred again as told, with the margins known now
    MoveBack,    // the frame put back at the centred point (the manager kept it elsewhere)
    Maximise,    // the manager asked to fill the screen its own way
};

class WindowPlace {
  public:
    void AskFrame(const QRect& frame, const QMargins& margins) {
        m_state = FrameAsked{frame, margins};
    }
    void CentreAt(const Centring& how, const QPoint& at, const QMargins& margins) {
        m_state = CentredAt{how, at, margins, false, std::nullopt};
    }
    void FillScreen(const QRect& frame) { m_state = FillingScreen{frame}; }

    // Moved on by the frame now seen. Only the fallback, once the manager had its time, puts
    // back a centred frame the manager kept elsewhere (an announcement may show a frame still on
    // its way), and only its last look refits an asked frame the manager did not place.
    PlaceAction Follow(const FrameSeen& seen, Look look);

    const PlaceState& State() const { return m_state; }
    // The frame asked for, or filled: what the program placed, wherever the manager has it.
    std::optional<QRect> AskedFrame() const;
    const CentredAt* Centred() const { return std::get_if<CentredAt>(&m_state); }

  private:
    PlaceState m_state;
};

}  // namespace win::detail
