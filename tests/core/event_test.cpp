// Events: snapshot on raise, duplicates, removal order and destroyed listeners.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/core.h"

using namespace engine;

namespace {

// Shared by all listeners, in call order, as the id followed by the value. It outlives each test,
// so a test clears it before raising anything.
std::vector<std::string> gCalls;
// Global so that OnValue can remove its own listener from the event that is calling it.
Event<int> gEvent;

struct Listener : Behaviour {
  std::string id;
  Listener* victim = nullptr;
  bool removeSelf = false;
  void OnValue(int v) {
    gCalls.push_back(id + std::to_string(v));
    if (removeSelf) gEvent.Remove(this, &Listener::OnValue);
    // Destroys at once, not at the end of a frame, so the victim is already gone when the raise
    // under way reaches it.
    if (victim) Object::DestroyImmediate(victim->gameObject());
  }
};

Listener* Make(const std::string& id) {
  auto* l = GameObject::Create(id)->AddComponent<Listener>();
  l->id = id;
  return l;
}

}  // namespace

TEST(Events, ListenerRemovesItselfAndDestroysAnotherDuringOneRaise) {
  World world;
  gCalls.clear();
  gEvent.Clear();
  Listener* a = Make("a");
  Listener* b = Make("b");
  Listener* c = Make("c");
  // By removing itself, a also stays out of the second raise, where its victim pointer would refer
  // to a destroyed listener.
  a->removeSelf = true;
  a->victim = c;
  gEvent.Add(a, &Listener::OnValue);
  gEvent.Add(b, &Listener::OnValue);
  gEvent.Add(c, &Listener::OnValue);

  gEvent.Invoke(1);
  // a ran and left; b still ran from the snapshot; c was destroyed before its turn.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"a1", "b1"}));
  gCalls.clear();
  gEvent.Invoke(2);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"b2"}));
}

TEST(Events, DuplicatesAllowedAndRemovalTakesTheLastAdded) {
  World world;
  gCalls.clear();
  Event<int> e;
  Listener* a = Make("a");
  Listener* b = Make("b");
  e.Add(a, &Listener::OnValue);
  e.Add(b, &Listener::OnValue);
  e.Add(a, &Listener::OnValue);
  e.Invoke(0);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"a0", "b0", "a0"}));
  gCalls.clear();
  // From a, b, a this leaves a, b. Taking the first a instead would leave b, a and log "b1" before
  // "a1".
  EXPECT_TRUE(e.Remove(a, &Listener::OnValue));
  e.Invoke(1);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"a1", "b1"})) << "the later duplicate went";
  EXPECT_TRUE(e.Remove(a, &Listener::OnValue));
  EXPECT_FALSE(e.Remove(a, &Listener::OnValue));

  int lambdaCalls = 0;
  int token = e.AddListener([&](int) { ++lambdaCalls; }, b);
  e.Invoke(2);
  Object::DestroyImmediate(b->gameObject());
  e.Invoke(3);
  EXPECT_EQ(lambdaCalls, 1) << "a listener owned by a destroyed object is skipped";
  // Skipping a listener whose owner is gone does not drop its entry, so the token can still be
  // removed.
  EXPECT_TRUE(e.RemoveListener(token));
}
