// Single tweens: timing and completion, loops, kill, pause and delay, time scale, lost targets,
// rotation paths, value types and the scale shake and punch.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/core.h"
#include "engine/tween/shortcuts.h"
#include "engine/tween/tween.h"

using namespace engine;

namespace {

// The default step of 0.1 s makes a 0.5 s tween last five frames, which most of the expected
// values below are built on.
void Frames(World& world, int n, float dt = 0.1f) {
  for (int i = 0; i < n; ++i) world.RunFrame(dt);
}

/// A float tweened from 0 to 10 with the callbacks counted.
struct Counted {
  float value = 0.0f;
  int completes = 0, kills = 0, updates = 0;
  Tween tween;

  // The callbacks capture this, so a Counted must not be copied or moved while its tween is alive.
  // At linear ease the value grows by 10 / duration each second, for example 2 per 0.1 s frame
  // when the duration is 0.5.
  explicit Counted(float duration) {
    tween = Tweens::To([this] { return value; }, [this](float v) { value = v; }, 10.0f, duration)
                .SetEase(Ease::Linear)
                .OnComplete([this] { ++completes; })
                .OnKill([this] { ++kills; })
                .OnUpdate([this] { ++updates; });
  }
};

TEST(TweenTest, LinearMoveEndsExactlyOnTimeAndCompletesOnce) {
  struct Case {
    float duration, dt;
    // The frame in which the tween must finish, about duration / dt: 0.2 s at 1/60 s is 12.
    int frames;
  };
  // Panel slides: 0.2 s and 0.5 s at 60 frames a second, and coarser frame rates.
  // 0.04 as a float is a little under 0.04, so five frames sum to a hair under 0.2.
  const Case cases[] = {{0.2f, 1.0f / 60.0f, 12}, {0.5f, 1.0f / 60.0f, 30}, {0.5f, 0.1f, 5}, {0.2f, 0.04f, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.duration);
    World world;
    Transform* t = GameObject::Create("panel")->transform();
    t->SetPosition({0, 0, 0});
    int completes = 0;
    Tween tw = TweenMove(t, {10, -4, 0}, c.duration).SetEase(Ease::Linear).OnComplete([&] { ++completes; });
    EXPECT_EQ(tw.target(), t);
    EXPECT_EQ(t->position(), Vector3(0, 0, 0));  // nothing moves before the next frame

    Frames(world, 1, c.dt);
    // One frame covers an equal share of the way, so 0.5 s in steps of 0.1 s moves x by 10 / 5 =
    // 2.
    EXPECT_NEAR(t->position().x, 10.0f / c.frames, 1e-4f);

    // This stops one frame short of the end, so finishing early fails here and finishing late
    // fails after the next frame.
    Frames(world, c.frames - 2, c.dt);
    EXPECT_TRUE(tw.IsActive());
    EXPECT_EQ(completes, 0);
    EXPECT_LT(t->position().x, 10.0f);

    Frames(world, 1, c.dt);
    // The last frame has to write the end value itself, not a blend a rounding error away from it,
    // hence the exact comparison. It must also count as finished when the summed steps fall
    // slightly short of the duration.
    EXPECT_EQ(t->position().x, 10.0f);
    EXPECT_EQ(t->position().y, -4.0f);
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(tw.IsActive());
    EXPECT_EQ(Tweens::PlayingCount(), 0);

    // Finished tweens leave the value alone.
    t->SetPosition({1, 1, 1});
    Frames(world, 3, c.dt);
    EXPECT_EQ(t->position(), Vector3(1, 1, 1));
    EXPECT_EQ(completes, 1);
  }
}

struct Starter : Behaviour {
  float value = 0.0f;
  int updates = 0;
  Tween tween;
  void Update() override {
    // Only the first Update creates the tween; later ones would otherwise replace it and start
    // over.
    if (updates++ == 0) tween = Tweens::To([this] { return value; }, [this](float v) { value = v; }, 1.0f, 1.0f);
  }
};

TEST(TweenTest, MadeDuringAFrameStartsNextFrameFromTheValueThen) {
  World world;
  auto* s = GameObject::Create("s")->AddComponent<Starter>();
  Frames(world, 1);  // Update makes the tween; the same frame's tick leaves it alone
  ASSERT_TRUE(s->tween.IsActive());
  EXPECT_EQ(s->tween.Elapsed(), 0.0f);
  // Settings can still be changed here, since the tween exists but has not moved yet.
  s->tween.SetEase(Ease::Linear);
  s->value = 0.5f;  // the start is read when the tween first moves
  Frames(world, 1);
  EXPECT_NEAR(s->tween.Elapsed(), 0.1f, 1e-6f);
  // With the start read as 0.5 and the end at 1, a tenth of the way is 0.5 + 0.5 * 0.1 = 0.55. A
  // start read at creation would have given 0.1.
  EXPECT_NEAR(s->value, 0.55f, 1e-5f);
}

TEST(TweenTest, FiniteLoopsPlayEachLoopTypeAndEndWhereTheyShould) {
  struct Case {
    const char* name;
    LoopType type;
    int loops;
    int midFrames;  // frames of 0.1 s
    float mid, end;
  };
  // Each loop is five frames. Seven frames are 0.2 s into the second loop, 4 going forward or 10 -
  // 4 = 6 coming back. Twelve frames are 0.2 s into the third, where a yoyo runs forward again at
  // 4 and an incremental tween has 2 * 10 + 4 = 24.
  const Case cases[] = {
      {"restart", LoopType::Restart, 2, 7, 4.0f, 10.0f},
      {"yoyo returns to start", LoopType::Yoyo, 2, 7, 6.0f, 0.0f},
      {"yoyo odd count ends at end", LoopType::Yoyo, 3, 12, 4.0f, 10.0f},
      {"incremental", LoopType::Incremental, 3, 12, 24.0f, 30.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World world;
    Counted f(0.5f);
    f.tween.SetLoops(c.loops, c.type);
    EXPECT_FLOAT_EQ(f.tween.Duration(), 0.5f * c.loops);
    Frames(world, c.midFrames);
    EXPECT_NEAR(f.value, c.mid, 1e-3f);
    EXPECT_EQ(f.completes, 0);
    // Runs the frames left up to the exact end of the last loop.
    Frames(world, c.loops * 5 - c.midFrames);
    EXPECT_EQ(f.value, c.end);
    EXPECT_EQ(f.completes, 1);
    EXPECT_EQ(f.kills, 1);
    EXPECT_FALSE(f.tween.IsActive());
  }
}

TEST(TweenTest, EndlessLoopStaysActiveUntilCompleted) {
  World world;
  Counted f(0.5f);
  f.tween.SetLoops(-1, LoopType::Yoyo);
  EXPECT_EQ(f.tween.Duration(), std::numeric_limits<float>::infinity());
  // 20.8 s is 41 loops of 0.5 s and 0.3 s more. The loop after 41 full ones runs backwards, so the
  // value is 10 - 6 = 4. The tolerance is wider here because 208 steps add up rounding.
  Frames(world, 208);  // 41 loops and a bit: on the way back
  EXPECT_TRUE(f.tween.IsActive());
  EXPECT_EQ(f.completes, 0);
  EXPECT_NEAR(f.value, 4.0f, 1e-2f);
  // Passing false leaves finished loops out and gives the time within the current one.
  EXPECT_NEAR(f.tween.Elapsed(false), 0.3f, 1e-3f);

  f.tween.Complete();  // ends the current loop, which here runs back to the start
  EXPECT_EQ(f.value, 0.0f);
  EXPECT_EQ(f.completes, 1);
  EXPECT_EQ(f.kills, 1);
  EXPECT_FALSE(f.tween.IsActive());
}

TEST(TweenTest, KillStopsWhereItIsOrJumpsToTheEnd) {
  struct Case {
    bool complete;
    float value;
    int completes;
  };
  for (const Case& c : {Case{false, 5.0f, 0}, Case{true, 10.0f, 1}}) {
    SCOPED_TRACE(c.complete);
    World world;
    Counted f(1.0f);
    Frames(world, 5);
    f.tween.Kill(c.complete);
    EXPECT_NEAR(f.value, c.value, 1e-4f);
    EXPECT_EQ(f.completes, c.completes);
    EXPECT_EQ(f.kills, 1);
    EXPECT_FALSE(f.tween.IsActive());
    // Taken after the kill, because completing may itself run an update; only calls made from here
    // on would be wrong.
    const int updates = f.updates;
    f.tween.Kill(true);  // dead: nothing more runs
    Frames(world, 10);
    EXPECT_NEAR(f.value, c.value, 1e-4f);
    EXPECT_EQ(f.completes, c.completes);
    EXPECT_EQ(f.kills, 1);
    EXPECT_EQ(f.updates, updates);
  }
}

TEST(TweenTest, KillFromItsOwnCallbackAndKillAll) {
  World world;
  Counted a(1.0f), b(1.0f), c(1.0f);
  // The tween is killed while the tick is in the middle of running it, so the tick has to cope
  // with a tween that dies under its own callback, and the kill callback must still run just once.
  a.tween.OnUpdate([&] { a.tween.Kill(); });
  Frames(world, 1);
  EXPECT_FALSE(a.tween.IsActive());
  EXPECT_EQ(a.kills, 1);
  EXPECT_EQ(Tweens::ActiveCount(), 2);
  // Only b and c are counted, as a is already gone. Passing true sends both to their end value and
  // fires their completion.
  EXPECT_EQ(Tweens::KillAll(true), 2);
  EXPECT_EQ(b.value, 10.0f);
  EXPECT_EQ(c.completes, 1);
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST(TweenTest, PauseHoldsAndDelayWaitsBeforeReadingTheStart) {
  World world;
  Counted f(0.5f);
  f.tween.SetDelay(0.3f);
  Frames(world, 2);
  // At 0.2 s the delay is still running; it does not count as elapsed time.
  EXPECT_EQ(f.value, 0.0f);
  EXPECT_EQ(f.tween.Elapsed(), 0.0f);
  f.value = 5.0f;  // changed during the delay: the tween starts from here
  Frames(world, 2);
  EXPECT_NEAR(f.tween.Elapsed(), 0.1f, 1e-5f);
  // The delay ends at 0.3 s, so at 0.4 s the tween has run 0.1 of its 0.5 s: 5 + (10 - 5) * 0.2 =
  // 6.
  EXPECT_NEAR(f.value, 6.0f, 1e-4f);

  f.tween.Pause();
  // A paused tween stays active and keeps its place, but is left out of the playing count.
  EXPECT_TRUE(f.tween.IsActive());
  EXPECT_FALSE(f.tween.IsPlaying());
  EXPECT_EQ(Tweens::PlayingCount(), 0);
  EXPECT_EQ(Tweens::ActiveCount(), 1);
  Frames(world, 10);
  EXPECT_NEAR(f.value, 6.0f, 1e-4f);

  f.tween.Play();
  EXPECT_EQ(Tweens::PlayingCount(), 1);
  // The 0.4 s left after the pause is exactly four frames, so the ten paused frames must not have
  // counted.
  Frames(world, 4);
  EXPECT_EQ(f.value, 10.0f);
  EXPECT_EQ(f.completes, 1);
}

TEST(TweenTest, ZeroTimeScaleFreezesScaledTweensOnly) {
  World world;
  Counted scaled(0.5f), unscaled(0.5f);
  unscaled.tween.SetUpdate(true);
  Time::SetTimeScale(0.0f);
  Frames(world, 5);
  EXPECT_EQ(scaled.value, 0.0f);
  EXPECT_TRUE(scaled.tween.IsActive());
  EXPECT_EQ(unscaled.value, 10.0f);
  EXPECT_EQ(unscaled.completes, 1);

  Time::SetTimeScale(2.0f);
  Frames(world, 1);
  // At double speed one 0.1 s frame advances the scaled tween by 0.2 s, which is 0.2 / 0.5 of 10.
  // Nothing from the frozen frames is made up.
  EXPECT_NEAR(scaled.value, 4.0f, 1e-4f);
}

/// Stand-in for a UI element whose property the game tweens through the generic form.
struct Panel : Component {
  Vector2 anchored;
  Vector2 anchoredPosition() const { return anchored; }
  void SetAnchoredPosition(Vector2 v) { anchored = v; }
};

TEST(TweenTest, DestroyedTargetKillsItsTweensWithoutCallbacks) {
  World world;
  GameObject* go = GameObject::Create("bomb");
  Panel* rt = go->AddComponent<Panel>();
  int sets = 0, callbacks = 0;
  // The raw pointer in the lambdas must never be used after rt is gone.
  Tween slide = Tweens::To([rt] { return rt->anchoredPosition(); },
                           [rt, &sets](Vector2 v) {
                             ++sets;
                             rt->SetAnchoredPosition(v);
                           },
                           Vector2(100, 0), 0.5f)
                    .SetTarget(rt)
                    .OnUpdate([&] { ++callbacks; })
                    .OnComplete([&] { ++callbacks; })
                    .OnKill([&] { ++callbacks; });
  Tween grow = TweenScale(go->transform(), 2.0f, 0.5f).OnKill([&] { ++callbacks; });
  Tween other = TweenScale(GameObject::Create("other")->transform(), 2.0f, 0.5f);
  Frames(world, 2);
  EXPECT_EQ(sets, 2);
  // Both calls so far are updates of slide; any kill or completion callback from slide or grow
  // would raise the count past 2.
  EXPECT_EQ(callbacks, 2);

  // Destroying the object ends tweens on any of its components at once, before another frame runs:
  // slide targets the panel and grow the transform.
  Object::DestroyImmediate(go);
  EXPECT_FALSE(slide.IsActive());
  EXPECT_FALSE(grow.IsActive());
  EXPECT_EQ(slide.target(), nullptr);
  EXPECT_EQ(Tweens::PlayingCount(), 1);
  Frames(world, 10);
  // Completing a live tween would call the setter; on a dead handle this has to do nothing, since
  // rt no longer exists.
  slide.Kill(true);
  EXPECT_EQ(sets, 2);
  EXPECT_EQ(callbacks, 2);
  EXPECT_FALSE(other.IsActive());  // finished normally
}

TEST(TweenTest, KillByTargetTakesTheObjectsTweensOnly) {
  World world;
  GameObject* go = GameObject::Create("blade");
  GameObject* keep = GameObject::Create("keep");
  Tween move = TweenMove(go->transform(), {0, -2, 0}, 1.0f);
  Tween scale = TweenScale(go->transform(), 0.5f, 1.0f);
  Tween kept = TweenMove(keep->transform(), {0, -2, 0}, 1.0f);
  EXPECT_EQ(Tweens::Kill(go), 2);  // a game object matches tweens of its components
  EXPECT_FALSE(move.IsActive());
  EXPECT_FALSE(scale.IsActive());
  EXPECT_TRUE(kept.IsActive());
  // A component can be named as the target too, and passing true moves the object to the end of
  // its tween instead of leaving it at the start.
  EXPECT_EQ(Tweens::Kill(keep->transform(), true), 1);
  EXPECT_EQ(keep->transform()->position(), Vector3(0, -2, 0));
}

TEST(TweenTest, RotationTakesTheShortWayUnlessRelative) {
  struct Case {
    const char* name;
    Vector3 from, to;
    bool relative;
    Vector3 mid, end;
  };
  // From 350 to 10 the short way is +20, so the middle is 360, which is 0. From 10 to 300 it is
  // -70, so the middle is 10 - 35 = -25, or 335. Relative angles are added as given: a turn of 360
  // passes 180 and comes back to 0 instead of standing still.
  const Case cases[] = {
      {"across zero", {0, 350, 0}, {0, 10, 0}, false, {0, 0, 0}, {0, 10, 0}},
      {"short way back", {0, 10, 0}, {0, 300, 0}, false, {0, 335, 0}, {0, 300, 0}},
      {"relative full turn", {0, 0, 0}, {0, 360, 0}, true, {0, 180, 0}, {0, 0, 0}},
      {"relative adds", {0, 30, 0}, {0, 0, 90}, true, {0, 30, 45}, {0, 30, 90}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World world;
    Transform* t = GameObject::Create("r")->transform();
    t->SetRotation(Quaternion::Euler(c.from));
    Tween tw = TweenRotate(t, c.to, 1.0f).SetEase(Ease::Linear).SetRelative(c.relative);
    Frames(world, 5);
    EXPECT_EQ(t->rotation(), Quaternion::Euler(c.mid));
    Frames(world, 5);
    EXPECT_EQ(t->rotation(), Quaternion::Euler(c.end));
  }
}

TEST(TweenTest, GenericValuesBlendByType) {
  World world;
  Vector2 v2(0, 0);
  Color color = Color::black;
  Quaternion q = Quaternion::identity;
  float f = 1.0f;
  Tweens::To([&] { return v2; }, [&](Vector2 v) { v2 = v; }, Vector2(4, 8), 1.0f).SetEase(Ease::Linear);
  Tweens::To([&] { return color; }, [&](Color c) { color = c; }, Color(1, 1, 1, 0), 1.0f).SetEase(Ease::Linear);
  // Two seconds put the first probe at a quarter of the turn. Halfway, a normalized blend of
  // components would give the same rotation as an even turn, and the check could not tell them
  // apart.
  Tweens::To([&] { return q; }, [&](Quaternion r) { q = r; }, Quaternion::Euler(0, 120, 0), 2.0f)
      .SetEase(Ease::Linear);
  Tweens::To([&] { return f; }, [&](float x) { f = x; }, 2.0f, 1.0f).SetEase(Ease::Linear).SetRelative();
  Frames(world, 5);
  EXPECT_EQ(v2, Vector2(2, 4));
  EXPECT_EQ(color, Color(0.5f, 0.5f, 0.5f, 0.5f));
  EXPECT_EQ(q, Quaternion::Euler(0, 30, 0));  // a quarter of the angle: a blend of components gives ~28
  EXPECT_NEAR(f, 2.0f, 1e-5f);                // relative: 1 to 3
  Frames(world, 5);
  EXPECT_EQ(f, 3.0f);
  EXPECT_EQ(v2, Vector2(4, 8));
  Frames(world, 10);
  EXPECT_EQ(q, Quaternion::Euler(0, 120, 0));
}

TEST(TweenTest, ShakeAndPunchMoveTheScaleAndEndAtTheOriginal) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    Tween (*make)(Transform*);
  };
  const Case cases[] = {
      {"shake", [](Transform* t) { return TweenShakeScale(t, 0.6f, 0.5f); }},
      {"punch", [](Transform* t) { return TweenPunchScale(t, {0.5f, 0.5f, 0.5f}, 0.6f); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World world;
    // A fixed seed makes the shake the same on every run, so the bounds below cannot pass or fail
    // by chance.
    Random::InitState(11);
    Transform* t = GameObject::Create("bomb")->transform();
    const Vector3 original(2, 2, 2);
    t->SetLocalScale(original);
    Tween tw = c.make(t);
    float widest = 0.0f;
    // 0.6 s at 60 frames a second is 36 frames; the limit of 40 leaves a little slack and keeps a
    // tween that never ends from hanging the test.
    for (int i = 0; i < 40 && tw.IsActive(); ++i) {
      world.RunFrame(1.0f / 60.0f);
      widest = std::max(widest, (t->localScale() - original).magnitude());
    }
    EXPECT_FALSE(tw.IsActive());
    EXPECT_GT(widest, 0.2f);
    // Each axis may leave the original by at most 0.5, so the longest offset is the diagonal, 0.5
    // * sqrt(3), about 0.866. The lower bound above proves that the scale moved at all.
    EXPECT_LE(widest, 0.5f * std::sqrt(3.0f) + 1e-4f);
    // The components are compared one by one and exactly, so even a small remainder left in the
    // scale would show.
    EXPECT_EQ(t->localScale().x, original.x);
    EXPECT_EQ(t->localScale().y, original.y);
    EXPECT_EQ(t->localScale().z, original.z);
  }
}

TEST(TweenTest, NullTransformIsRefused) {
  World world;
  LogCapture cap;
  // The refused call still returns a handle, and chained settings on it must do nothing rather
  // than crash.
  Tween tw = TweenMove(nullptr, {1, 0, 0}, 1.0f).SetEase(Ease::Linear);
  EXPECT_FALSE(tw.IsActive());
  EXPECT_EQ(cap.Count(LogLevel::Error, "null transform"), 1);
  Frames(world, 2);
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

}  // namespace
