#include "platform/gui/detail/window_place.h"

namespace win::detail {
namespace {

// Within two pixels each way: a scale divides the server's pixels, and a border of half a pixel
// of Qt's (1 px at scale 2) is rounded into the margins one way and into the place the other.
// A frame put back over such a difference moved again and again, and each move made xmonad give
// the keyboard back to the window it had focused on a click.
bool SamePoint(const QPoint& one, const QPoint& other) {
    return (one - other).manhattanLength() <= 4;
}

// A manager reports the frame only after the window is mapped: a frame asked before is placed
// again with the margins known. Looked at last, a frame the manager kept elsewhere: one asked to
// fill the screen where no working area is published is maximised, the manager's own way to
// fill it (weston places every window itself); any other kept partly off the working area is
// cut to it from where the manager put it (xfwm4 keeps a frame's top border on the screen).
PlaceAction FollowAsked(PlaceState& state, const FrameAsked& asked, const FrameSeen& seen,
                        Look look) {
    if (seen.margins != asked.margins) {
        return PlaceAction::PlaceFrame;
    }
    if (look != Look::LastFallback || !seen.onScreen || *seen.onScreen == asked.frame) {
        return PlaceAction::None;
    }
    if (asked.frame == seen.area && !seen.areaPublished) {
        state = FillingScreen{asked.frame};
        return PlaceAction::Maximise;
    }
    if (!seen.area.contains(*seen.onScreen)) {
        state = FrameAsked{seen.onScreen->intersected(seen.area), asked.margins};
        return PlaceAction::PlaceFrame;
    }
    return PlaceAction::None;
}

// Centred again once the frame's margins are known, or known anew (a manager still building the
// frame changes them under Qt's measure, i3). Once the X server has the frame where it was
// centred, the manager took that place, and a later move is the reader's; before, a frame the
// manager kept elsewhere is put back by the fallback, and one that moves on from the point the
// fallback found it at was moved by the reader (a drag).
PlaceAction FollowCentred(PlaceState& state, CentredAt& centred, const FrameSeen& seen, Look look) {
    if (!seen.sized) {
        return PlaceAction::None;  // its margins change with every move
    }
    if (seen.margins != centred.margins) {
        return PlaceAction::Centre;
    }
    if (!seen.onScreen) {
        return PlaceAction::None;
    }
    const QPoint now = seen.onScreen->topLeft();
    if (SamePoint(now, centred.at)) {
        centred.seen = true;
        return PlaceAction::None;
    }
    if (centred.seen || (centred.keptAt && !SamePoint(now, *centred.keptAt))) {
        state = MovedByReader{};
        return PlaceAction::None;
    }
    if (look == Look::Announced) {
        return PlaceAction::None;
    }
    centred.keptAt = now;
    return PlaceAction::MoveBack;
}

}  // namespace

PlaceAction WindowPlace::Follow(const FrameSeen& seen, Look look) {
    if (auto* asked = std::get_if<FrameAsked>(&m_state)) {
        return FollowAsked(m_state, FrameAsked(*asked), seen, look);
    }
    if (auto* centred = std::get_if<CentredAt>(&m_state)) {
        return FollowCentred(m_state, *centred, seen, look);
    }
    return PlaceAction::None;
}

std::optional<QRect> WindowPlace::AskedFrame() const {
    if (const auto* asked = std::get_if<FrameAsked>(&m_state)) {
        return asked->frame;
    }
    if (const auto* filling = std::get_if<FillingScreen>(&m_state)) {
        return filling->frame;
    }
    return std::nullopt;
}

}  // namespace win::detail
