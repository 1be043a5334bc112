// A window's place moved on by the frame the X server shows, one step or a few at a time.
#include "platform/gui/detail/window_place.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using win::detail::CentredAt;
using win::detail::FillingScreen;
using win::detail::FrameAsked;
using win::detail::FrameSeen;
using win::detail::Look;
using win::detail::MovedByReader;
using win::detail::PlaceAction;
using win::detail::WindowPlace;

// The working area that each look reports. Cases that are not centred also ask for it as their
// frame, so their window wants the whole area.
const QRect kArea(0, 0, 1280, 1024);
const QMargins kFrame(4, 24, 4, 4);
// The top left corner that centres the 400 x 300 frame of FrameAt in kArea: (1280 - 400) / 2 = 440
// and (1024 - 300) / 2 = 362.
const QPoint kCentre(440, 362);

// Builds what one look finds. Null margins stand for a frame that is not sized yet, so sized is
// derived from them and the two cannot disagree. Pass nullopt for a look that finds no frame on
// the screen.
FrameSeen Seen(std::optional<QRect> onScreen, QMargins margins = kFrame, bool published = true) {
    FrameSeen seen;
    seen.margins = margins;
    seen.sized = !margins.isNull();
    seen.onScreen = onScreen;
    seen.area = kArea;
    seen.areaPublished = published;
    return seen;
}

// The size is fixed, so steps built with this differ in position only.
QRect FrameAt(QPoint topLeft) {
    return {topLeft, QSize(400, 300)};
}

// One call of Follow: what the look finds, which kind of look it is, and the action that must come
// back.
struct Step {
    FrameSeen seen;
    Look look;
    PlaceAction action;
};

// Centred and CentredSeen are the same alternative of the place's state, told apart by its seen
// flag; the others are an alternative each.
enum class Ends { Asked, Centred, CentredSeen, Filling, Moved };

// The steps run in order on one WindowPlace, so what a step expects depends on the steps before
// it.
struct Case {
    std::string name;
    bool centred;  // centred at kCentre with no margins known, else kArea asked
    std::vector<Step> steps;
    Ends ends;
};

// Centred() gives null when the place is in another state, so the pointer is tested before its
// flag is read.
bool EndsAs(const WindowPlace& place, Ends ends) {
    const CentredAt* centred = place.Centred();
    switch (ends) {
        case Ends::Asked:
            return std::holds_alternative<FrameAsked>(place.State());
        case Ends::Centred:
            return centred != nullptr && !centred->seen;
        case Ends::CentredSeen:
            return centred != nullptr && centred->seen;
        case Ends::Filling:
            return std::holds_alternative<FillingScreen>(place.State());
        case Ends::Moved:
            return std::holds_alternative<MovedByReader>(place.State());
    }
    // Reached only by a value outside the enumerators; a new enumerator without a case above would
    // fail its test here.
    return false;
}

TEST(WindowPlace, FollowsTheFrameTheServerShows) {
    const QPoint elsewhere(100, 100);
    const QPoint dragged(300, 200);
    // The positions carry the meaning. A frame at kCentre + (1, 1) still counts as seen where it
    // was centred, while (100, 100) and (300, 200) are other places. kArea moved down by 20 covers
    // rows 20 to 1043, so 20 rows hang below the area and the last look has to cut them off.
    const std::vector<Case> cases = {
        {"a centred window is centred again once its frame is known",
         true,
         {{Seen(FrameAt(kCentre)), Look::Announced, PlaceAction::Centre}},
         Ends::Centred},
        {"not by a frame not sized yet",
         true,
         {{Seen(FrameAt(kCentre), QMargins()), Look::Announced, PlaceAction::None},
          {Seen(FrameAt(elsewhere), QMargins()), Look::Fallback, PlaceAction::None}},
         Ends::Centred},
        {"seen where it was centred, the manager took the place; a later move is the reader's",
         true,
         {{Seen(FrameAt(kCentre)), Look::Announced, PlaceAction::Centre},
          {Seen(FrameAt(kCentre + QPoint(1, 1))), Look::Announced, PlaceAction::None},
          {Seen(FrameAt(dragged)), Look::Fallback, PlaceAction::None}},
         Ends::Moved},
        {"kept elsewhere by the manager: put back by the fallback, never by an announcement",
         true,
         {{Seen(FrameAt(kCentre)), Look::Announced, PlaceAction::Centre},
          {Seen(FrameAt(elsewhere)), Look::Announced, PlaceAction::None},
          {Seen(FrameAt(elsewhere)), Look::Fallback, PlaceAction::MoveBack},
          {Seen(FrameAt(kCentre)), Look::Announced, PlaceAction::None}},
         Ends::CentredSeen},
        {"moving on its way before the fallback: still put back",
         true,
         {{Seen(FrameAt(kCentre)), Look::Announced, PlaceAction::Centre},
          {Seen(FrameAt(elsewhere)), Look::Announced, PlaceAction::None},
          {Seen(FrameAt(dragged)), Look::Announced, PlaceAction::None},
          {Seen(FrameAt(dragged)), Look::Fallback, PlaceAction::MoveBack}},
         Ends::Centred},
        {"dragged on from where the fallback found the manager kept it: kept",
         true,
         {{Seen(FrameAt(kCentre)), Look::Announced, PlaceAction::Centre},
          {Seen(FrameAt(elsewhere)), Look::Fallback, PlaceAction::MoveBack},
          {Seen(FrameAt(dragged)), Look::Announced, PlaceAction::None},
          {Seen(FrameAt(dragged)), Look::LastFallback, PlaceAction::None}},
         Ends::Moved},
        {"the margins known anew: centred again, also after it was seen",
         true,
         {{Seen(FrameAt(kCentre)), Look::Announced, PlaceAction::Centre},
          {Seen(FrameAt(kCentre)), Look::Announced, PlaceAction::None},
          {Seen(FrameAt(kCentre), QMargins(1, 1, 1, 1)), Look::Fallback, PlaceAction::Centre}},
         Ends::Centred},
        {"an asked frame is placed again when the margins become known",
         false,
         {{Seen(std::nullopt), Look::Announced, PlaceAction::PlaceFrame}},
         Ends::Asked},
        {"placed as asked: nothing to do, also at the last look",
         false,
         {{Seen(kArea, QMargins()), Look::LastFallback, PlaceAction::None}},
         Ends::Asked},
        {"kept partly off the working area: cut to it, at the last look only",
         false,
         {{Seen(kArea.translated(0, 20), QMargins()), Look::Fallback, PlaceAction::None},
          {Seen(kArea.translated(0, 20), QMargins()), Look::LastFallback, PlaceAction::PlaceFrame}},
         Ends::Asked},
        {"the screen asked for where no working area is published: maximised",
         false,
         {{Seen(QRect(30, 40, 800, 600), QMargins(), false), Look::LastFallback,
           PlaceAction::Maximise},
          {Seen(QRect(0, 0, 900, 700), kFrame, false), Look::LastFallback, PlaceAction::None}},
         Ends::Filling},
        {"elsewhere but inside the working area: the manager's choice, kept",
         false,
         {{Seen(QRect(30, 40, 800, 600), QMargins()), Look::LastFallback, PlaceAction::None}},
         Ends::Asked},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // A new place for each case, so no state leaks from one row of the table into the next.
        WindowPlace place;
        if (test.centred) {
            place.CentreAt({}, kCentre, QMargins());
        } else {
            // Both starts give null margins, so the first sized frame brings margins that the
            // place does not know yet.
            place.AskFrame(kArea, QMargins());
        }
        for (const Step& step : test.steps) {
            // Not an ASSERT: after a wrong action the remaining steps and the end state are still
            // reported, under the case's name.
            EXPECT_EQ(place.Follow(step.seen, step.look), step.action);
            // What the window does for the action: it centres or places again with the margins
            // now known, at the same point in this table.
            if (step.action == PlaceAction::Centre) {
                // Handing the margins back is what makes the next look quiet. In the case of
                // margins known anew, kFrame is given back after the first step, so the same
                // margins then expect None, and only the change to 1, 1, 1, 1 expects Centre
                // again.
                place.CentreAt({}, kCentre, step.seen.margins);
            } else if (step.action == PlaceAction::PlaceFrame && place.AskedFrame()) {
                // The frame is read back from the place after Follow, not taken from kArea,
                // because Follow may have cut it. MoveBack and Maximise need no call here: Follow
                // alone must leave the state that the case ends in.
                place.AskFrame(*place.AskedFrame(), step.seen.margins);
            }
        }
        EXPECT_TRUE(EndsAs(place, test.ends));
    }
}

// The table checks only that a cut frame is asked for; this checks which one.
TEST(WindowPlace, TheCutFrameIsTheOneAskedAfterwards) {
    WindowPlace place;
    place.AskFrame(kArea, QMargins());
    // Fatal on failure, since the asked frame below means nothing unless it was cut.
    ASSERT_EQ(place.Follow(Seen(QRect(-4, 20, 1288, 1024), QMargins()), Look::LastFallback),
              PlaceAction::PlaceFrame);
    // The frame spans -4 to 1284 across and 20 to 1044 down. Cut to the area, that leaves 0 to
    // 1280 and 20 to 1024, so it is 1280 wide and 1024 - 20 = 1004 high.
    EXPECT_EQ(place.AskedFrame(), QRect(0, 20, 1280, 1004));
}

}  // namespace
