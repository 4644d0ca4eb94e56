// Sequences: timeline order with intervals, callbacks and joins, insert and prepend, loops, kill,
// refused additions and children whose target goes away.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/tween/shortcuts.h"
#include "engine/tween/tween.h"

using namespace engine;

namespace {

// Frame counts in these tests are times divided by this step: 10 frames make 0.5 s. Changing it
// shifts every probe and every "@frame" in the expected journals.
constexpr float kDt = 0.05f;

void Frames(World& world, int n) {
  for (int i = 0; i < n; ++i) world.RunFrame(kDt);
}

/// Events with the frame they happened on.
struct Journal {
  std::vector<std::string> events;
  std::function<void()> Note(std::string what) {
    // The frame number is read when the callback runs, not when Note is called. The callback holds
    // a pointer to this journal, so the journal must stay in place for as long as the tween can
    // fire; the text is copied.
    return [this, what] { events.push_back(what + "@" + std::to_string(Time::frameCount())); };
  }
};

/// A linear 0..1 float tween.
Tween Unit(float& value, float duration) {
  // The value is captured by reference and must outlive the tween. The start comes from the
  // getter, so the range is 0..1 only while the variable is still 0 when the tween begins.
  return Tweens::To([&value] { return value; }, [&value](float v) { value = v; }, 1.0f, duration)
      .SetEase(Ease::Linear);
}

TEST(SequenceTest, RunsItemsInTimelineOrder) {
  World world;
  Journal j;
  float a = 0, b = 0, c = 0;
  Sequence seq = Tweens::NewSequence();
  // The timeline is a from 0 to 0.5, a gap to 0.75, the callback at 0.75, b from 0.75 to 1.25 and
  // c from 0.75 to 1.05. The joined c is shorter than b, so it does not add to the 1.25 s total.
  seq.Append(Unit(a, 0.5f).OnComplete(j.Note("a")))
      .AppendInterval(0.25f)
      .AppendCallback(j.Note("callback"))
      .Append(Unit(b, 0.5f).OnComplete(j.Note("b")))
      .Join(Unit(c, 0.3f).OnComplete(j.Note("c")));
  seq.OnComplete(j.Note("sequence")).OnKill(j.Note("killed"));
  EXPECT_FLOAT_EQ(seq.Duration(), 1.25f);
  EXPECT_EQ(Tweens::PlayingCount(), 1);  // the children are driven by the sequence only

  Frames(world, 14);  // 0.7 s: in the interval
  EXPECT_EQ(a, 1.0f);
  EXPECT_EQ(b, 0.0f);
  Frames(world, 2);  // 0.8 s
  EXPECT_NEAR(b, 0.1f, 1e-4f);
  EXPECT_NEAR(c, 0.05f / 0.3f, 1e-4f);  // joined: started with b
  Frames(world, 20);
  // Each time divided by 0.05 gives the frame: 0.5 is 10, 0.75 is 15, 1.05 is 21 and 1.25 is 25.
  // Within the last frame the child completes first, then the sequence, then the kill callback
  // runs.
  EXPECT_EQ(j.events, (std::vector<std::string>{"a@10", "callback@15", "c@21", "b@25", "sequence@25", "killed@25"}));
  EXPECT_FALSE(seq.IsActive());
}

// The second move must read its start only once the first has ended. Read at creation it would
// start from x = 0, and the position at 0.75 s would not be (1, 0.5, 0).
TEST(SequenceTest, LaterTweenOnTheSameValueStartsWhereTheEarlierEnded) {
  for (LoopType type : {LoopType::Restart, LoopType::Yoyo}) {
    SCOPED_TRACE(static_cast<int>(type));
    World world;
    Transform* t = GameObject::Create("blade")->transform();
    Sequence seq = Tweens::NewSequence();
    seq.Append(TweenMove(t, {1, 0, 0}, 0.5f).SetEase(Ease::Linear))
        .Append(TweenMove(t, {1, 1, 0}, 0.5f).SetEase(Ease::Linear))
        .SetLoops(2, type)
        .SetUpdate(true);  // unscaled time is not capped, so one frame can pass both tweens
    Frames(world, 5);
    EXPECT_EQ(t->position(), Vector3(0.5f, 0, 0));
    Frames(world, 10);
    EXPECT_EQ(t->position(), Vector3(1, 0.5f, 0));
    Frames(world, 5);  // the loop ends: a restart shows the start at once
    EXPECT_EQ(t->position(), type == LoopType::Yoyo ? Vector3(1, 1, 0) : Vector3(0, 0, 0));
    // A quarter into the second loop: from the start again, or a quarter of the way back.
    Frames(world, 5);
    EXPECT_EQ(t->position(), type == LoopType::Yoyo ? Vector3(1, 0.5f, 0) : Vector3(0.5f, 0, 0));
    // This single step goes from 1.25 s to 1.75 s and crosses the border between the two moves at
    // 1.5 s. The tween being left has to be settled at its border value before the other one is
    // applied, or x or y would keep a stale part.
    world.RunFrame(0.5f);
    EXPECT_EQ(t->position(), type == LoopType::Yoyo ? Vector3(0.5f, 0, 0) : Vector3(1, 0.5f, 0));
    Frames(world, 5);
    EXPECT_EQ(t->position(), type == LoopType::Yoyo ? Vector3(0, 0, 0) : Vector3(1, 1, 0));
  }
}

TEST(SequenceTest, NestedSequenceReplaysWithItsParent) {
  World world;
  float a = 0, b = 0;
  int innerStarts = 0;
  Sequence inner = Tweens::NewSequence();
  inner.AppendCallback([&] { ++innerStarts; }).Append(Unit(a, 0.25f));
  Sequence outer = Tweens::NewSequence();
  // One loop is 0.1 of waiting, 0.25 of inner and 0.25 of b, so 0.6 s, and two loops give 1.2 s.
  // Only the outer sequence counts as active, since inner is now driven by it.
  outer.AppendInterval(0.1f).Append(inner).Append(Unit(b, 0.25f)).SetLoops(2);
  EXPECT_FLOAT_EQ(outer.Duration(), 1.2f);
  EXPECT_EQ(Tweens::ActiveCount(), 1);
  Frames(world, 4);  // 0.2 s
  EXPECT_EQ(innerStarts, 1);
  // Inner began at 0.1 s, so at 0.2 s its tween is 0.1 / 0.25 = 0.4 of the way.
  EXPECT_NEAR(a, 0.4f, 1e-4f);
  Frames(world, 9);  // 0.65 s: second loop, back in the interval
  // The restart rewinds the nested tween as well, even though the second loop, 0.05 s old, has not
  // reached inner yet. The inner callback must not fire for that rewind.
  EXPECT_EQ(a, 0.0f);
  EXPECT_EQ(b, 0.0f);
  EXPECT_EQ(innerStarts, 1);
  Frames(world, 11);
  EXPECT_EQ(innerStarts, 2);
  EXPECT_EQ(a, 1.0f);
  EXPECT_EQ(b, 1.0f);
  EXPECT_FALSE(inner.IsActive());
}

TEST(SequenceTest, InsertAndPrependPlaceTweens) {
  struct Probe {
    // Probe frames add up: {4}, {4}, {6} look at 0.2 s, 0.4 s and 0.7 s.
    int frames;  // after the previous probe
    float a, b;
  };
  struct Case {
    const char* name;
    std::function<void(Sequence&, float&, float&)> build;
    float duration;
    std::vector<Probe> probes;
  };
  const Case cases[] = {
      {"insert overlaps",
       [](Sequence& s, float& a, float& b) { s.Append(Unit(a, 0.5f)).Insert(0.2f, Unit(b, 0.5f)); },
       0.7f,
       {{4, 0.4f, 0.0f}, {4, 0.8f, 0.4f}, {6, 1.0f, 1.0f}}},
      {"prepend pushes back",
       [](Sequence& s, float& a, float& b) { s.Append(Unit(a, 0.5f)).Prepend(Unit(b, 0.25f)); },
       0.75f,
       {{5, 0.0f, 1.0f}, {5, 0.5f, 1.0f}}},
      {"prepend interval and delay",
       [](Sequence& s, float& a, float& b) {
         // The interval moves everything already placed by 0.1 s: a runs from 0.1 to 0.6, and b,
         // after its own delay, from 0.35 to 0.6. At 0.4 s that gives a = 0.3 / 0.5 = 0.6 and b =
         // 0.05 / 0.25 = 0.2.
         s.Append(Unit(a, 0.5f)).Join(Unit(b, 0.25f).SetDelay(0.25f)).PrependInterval(0.1f);
       },
       0.6f,
       {{2, 0.0f, 0.0f}, {6, 0.6f, 0.2f}, {4, 1.0f, 1.0f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World world;
    float a = 0, b = 0;
    Sequence seq = Tweens::NewSequence();
    // The whole timeline is built before the first frame, because a sequence that has started
    // takes no more items.
    c.build(seq, a, b);
    EXPECT_FLOAT_EQ(seq.Duration(), c.duration);
    for (const Probe& p : c.probes) {
      Frames(world, p.frames);
      EXPECT_NEAR(a, p.a, 1e-4f) << "frame " << Time::frameCount();
      EXPECT_NEAR(b, p.b, 1e-4f) << "frame " << Time::frameCount();
    }
  }
}

TEST(SequenceTest, LoopsRestartOrPlayBackWithCallbacksGoingForward) {
  struct Case {
    LoopType type;
    float midA, midB;  // a quarter into the second loop
    // Also the expected number of child completions: the backward pass of a yoyo fires neither the
    // sequence callback nor the child's OnComplete.
    int callbacks;
    float endA, endB;
  };
  const Case cases[] = {
      {LoopType::Restart, 0.5f, 0.0f, 2, 1.0f, 1.0f},
      {LoopType::Yoyo, 1.0f, 0.5f, 1, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    World world;
    float a = 0, b = 0;
    int callbacks = 0, completes = 0, childCompletes = 0;
    Sequence seq = Tweens::NewSequence();
    seq.Append(Unit(a, 0.5f).OnComplete([&] { ++childCompletes; }))
        .AppendCallback([&] { ++callbacks; })
        .Append(Unit(b, 0.5f));
    seq.SetLoops(2, c.type).OnComplete([&] { ++completes; });
    // 25 frames are 1.25 s, which is 0.25 s into the second one-second loop. A restart is at 0.25
    // on the timeline, with a halfway; a yoyo runs backwards and is at 0.75, with a still full and
    // b halfway.
    Frames(world, 25);
    EXPECT_NEAR(a, c.midA, 1e-4f);
    EXPECT_NEAR(b, c.midB, 1e-4f);
    Frames(world, 15);
    EXPECT_EQ(a, c.endA);
    EXPECT_EQ(b, c.endB);
    EXPECT_EQ(callbacks, c.callbacks);
    EXPECT_EQ(childCompletes, c.callbacks);
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(seq.IsActive());
  }
}

TEST(SequenceTest, EndlessSequenceKeepsLooping) {
  World world;
  float a = 0;
  int callbacks = 0;
  Sequence seq = Tweens::NewSequence();
  seq.AppendCallback([&] { ++callbacks; }).Append(Unit(a, 0.5f)).SetLoops(-1);
  Frames(world, 101);  // one frame into the 11th loop
  EXPECT_TRUE(seq.IsActive());
  // The callback sits at time zero of the loop, so it fires once as each loop begins: ten finished
  // loops plus the one just entered.
  EXPECT_EQ(callbacks, 11);
  EXPECT_NEAR(a, 0.1f, 1e-3f);
}

TEST(SequenceTest, KillStopsTheChildrenOrCompletesEverything) {
  for (bool complete : {false, true}) {
    SCOPED_TRACE(complete);
    World world;
    Journal j;
    float a = 0, b = 0;
    Sequence seq = Tweens::NewSequence();
    Tween first = Unit(a, 0.5f).OnComplete(j.Note("a"));
    seq.Append(first).AppendCallback(j.Note("callback")).Append(Unit(b, 0.5f).OnComplete(j.Note("b")));
    seq.OnComplete(j.Note("sequence")).OnKill(j.Note("killed"));
    Frames(world, 5);
    // Completing plays the rest of the timeline in order inside this call, callbacks included,
    // which is why all the events carry frame 5. Without it the values stay where they are and
    // only the kill callback runs.
    seq.Kill(complete);
    EXPECT_FALSE(seq.IsActive());
    EXPECT_FALSE(first.IsActive());
    // More frames after the kill show that neither the sequence nor its children are still being
    // driven.
    Frames(world, 20);
    if (complete) {
      EXPECT_EQ(a, 1.0f);
      EXPECT_EQ(b, 1.0f);
      EXPECT_EQ(j.events, (std::vector<std::string>{"a@5", "callback@5", "b@5", "sequence@5", "killed@5"}));
    } else {
      EXPECT_NEAR(a, 0.5f, 1e-4f);
      EXPECT_EQ(b, 0.0f);
      EXPECT_EQ(j.events, (std::vector<std::string>{"killed@5"}));
    }
  }
}

TEST(SequenceTest, RefusesTweensItCannotDrive) {
  struct Case {
    const char* name;
    std::function<void(World&, Sequence&, float&)> add;
    const char* why;
    // A refused tween leaves the timeline as it was, so this is 0 except where an interval had
    // been added first.
    float duration;  // of the sequence afterwards
  };
  const Case cases[] = {
      {"started", [](World& w, Sequence& s, float& v) {
         Tween t = Unit(v, 1.0f);
         s.Pause();  // an empty sequence would finish in this frame
         w.RunFrame(kDt);
         s.Append(t);
       }, "already started", 0.0f},
      {"endless", [](World&, Sequence& s, float& v) { s.Append(Unit(v, 1.0f).SetLoops(-1)); }, "endlessly", 0.0f},
      {"in another", [](World&, Sequence& s, float& v) {
         Tween t = Unit(v, 1.0f);
         // The handle of this other sequence is dropped at once, yet the tween still belongs to it
         // and the later Join is refused.
         Tweens::NewSequence().Append(t);
         s.Join(t);
       }, "already in a sequence", 0.0f},
      {"itself", [](World&, Sequence& s, float&) { s.Prepend(s); }, "sequence itself", 0.0f},
      {"after start", [](World& w, Sequence& s, float& v) {
         s.AppendInterval(1.0f);
         w.RunFrame(kDt);
         s.Append(Unit(v, 1.0f));
       }, "has started", 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World world;
    LogCapture cap;
    float v = 0;
    Sequence seq = Tweens::NewSequence();
    c.add(world, seq, v);
    EXPECT_EQ(cap.Count(LogLevel::Error, c.why), 1);
    EXPECT_EQ(seq.Duration(), c.duration);
  }
}

TEST(SequenceTest, ChildControlsAreLeftToTheSequence) {
  World world;
  LogCapture cap;
  float a = 0;
  Tween child = Unit(a, 0.5f);
  Sequence seq = Tweens::NewSequence();
  seq.Append(child);
  child.Pause();
  child.Kill();
  child.SetLoops(3);
  // Each of the three calls logs one warning and changes nothing: the child still finishes after
  // 10 frames, one 0.5 s pass rather than three.
  EXPECT_EQ(cap.Count(LogLevel::Warning), 3);
  Frames(world, 10);
  EXPECT_EQ(a, 1.0f);
  EXPECT_FALSE(child.IsActive());
}

TEST(SequenceTest, ChildWhoseTargetIsDestroyedIsDroppedQuietly) {
  World world;
  GameObject* doomed = GameObject::Create("doomed");
  Transform* kept = GameObject::Create("kept")->transform();
  int doomedCallbacks = 0, completes = 0;
  Sequence seq = Tweens::NewSequence();
  seq.Append(TweenScale(doomed->transform(), 2.0f, 0.5f).OnUpdate([&] { ++doomedCallbacks; }))
      .Join(TweenMove(kept, {0, 3, 0}, 0.5f))
      .OnComplete([&] { ++completes; });
  Frames(world, 2);
  const int seen = doomedCallbacks;
  EXPECT_EQ(seen, 2);
  Object::Destroy(doomed);  // at the end of the next frame
  Frames(world, 10);
  // Destruction waits for the end of the next frame, and tweens are ticked before that, so the
  // doomed child gets one more update and then no more.
  EXPECT_EQ(doomedCallbacks, seen + 1);
  EXPECT_EQ(kept->position(), Vector3(0, 3, 0));
  // Losing a child neither stops nor shortens the sequence: the joined move still runs its full
  // 0.5 s and the sequence completes once.
  EXPECT_EQ(completes, 1);
}

}  // namespace
