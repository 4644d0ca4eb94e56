// Scene loading over frames, notices, unloading and kept objects.
#include "tests/support/test_types.h"

using namespace content_test;

TEST_F(ContentTest, AdditiveLoadProgressesOverFramesAndIsFindableWhenDone) {
  Scene main = world.CreateScene("Main");
  std::vector<std::pair<std::string, LoadSceneMode>> notices;
  SceneManager::sceneLoaded().AddListener([&](Scene s, LoadSceneMode m) { notices.emplace_back(s.name(), m); });

  auto op = SceneManager::LoadSceneAsync("Arena", LoadSceneMode::Additive);
  // The starting value is taken before any frame runs, so the first frame has to raise the
  // progress as well.
  float last = op->progress();
  int frames = 0;
  // The limit of ten frames turns a load that never finishes into a failed assertion below instead
  // of an endless loop.
  while (!op->isDone() && frames < 10) {
    // The world is inspected before each frame while the load is unfinished, so objects that are
    // already built must stay hidden, and no notice may go out early.
    EXPECT_EQ(GameObject::Find("ArenaFloor"), nullptr) << "not findable before done, frame " << frames;
    EXPECT_TRUE(notices.empty());
    world.RunFrame(0.016f);
    ++frames;
    EXPECT_GT(op->progress(), last) << "frame " << frames;
    last = op->progress();
  }
  ASSERT_TRUE(op->isDone());
  EXPECT_TRUE(op->succeeded());
  EXPECT_GE(frames, 2) << "spread over several frames";

  GameObject* floor = GameObject::Find("ArenaFloor");
  ASSERT_NE(floor, nullptr);
  Scene arena = SceneManager::GetSceneByName("Arena");
  EXPECT_EQ(floor->scene(), arena);
  EXPECT_EQ(arena.path(), "Scenes/Arena");
  EXPECT_EQ(GameObject::Find("Spawner")->GetComponent<Driver>()->outside.Get(), floor) << "scene paths start at a root";
  // The scene's Awake calls also had to wait for the load to finish; this exact list would show a
  // component that woke twice.
  EXPECT_EQ(AwakeLog(), (std::vector<std::string>{"ArenaFloor/Floor"}));
  EXPECT_EQ(SceneManager::GetActiveScene(), main) << "additive keeps the active scene";
  EXPECT_EQ(SceneManager::sceneCount(), 2);
  EXPECT_EQ(SceneManager::GetSceneAt(1), arena);

  // The extra frames give a repeated notice time to appear; exactly one is expected after them.
  for (int i = 0; i < 3; ++i) world.RunFrame(0.016f);
  EXPECT_EQ(notices, (std::vector<std::pair<std::string, LoadSceneMode>>{{"Arena", LoadSceneMode::Additive}}));
}

TEST_F(ContentTest, UnloadDestroysTheScenesObjectsButNotKeptOnes) {
  world.CreateScene("Main");
  Scene arena = SceneManager::LoadScene("Arena", LoadSceneMode::Additive);
  ASSERT_TRUE(arena.IsValid());
  // These references must be taken while the names can still be found. Unlike a raw pointer, a Ref
  // can be tested after its object has been destroyed.
  Ref<GameObject> floor(GameObject::Find("ArenaFloor"));
  Ref<GameObject> crate(GameObject::Find("Crate"));
  Ref<GameObject> lid(GameObject::Find("Lid"));
  // Crate alone is marked as kept; Lid is not, and has to survive through its parent.
  Object::KeepAcrossScenes(crate.Get());
  std::vector<std::string> unloaded;
  SceneManager::sceneUnloaded().AddListener([&](Scene s) { unloaded.push_back(s.name()); });

  auto op = SceneManager::UnloadSceneAsync("Arena");
  EXPECT_FALSE(op->isDone());
  // The unload request destroys nothing by itself. The objects live until the next frame has run,
  // so code later in the same frame can still use them.
  EXPECT_TRUE(floor);
  world.RunFrame(0.016f);
  ASSERT_TRUE(op->isDone());
  EXPECT_FALSE(floor);
  EXPECT_FALSE(GameObject::Find("Spawner"));
  EXPECT_TRUE(crate && lid) << "kept objects and their children survive";
  EXPECT_EQ(unloaded, std::vector<std::string>{"Arena"});
  EXPECT_EQ(SceneManager::sceneCount(), 1);
  EXPECT_FALSE(SceneManager::GetSceneByName("Arena").IsValid());

  LogCapture cap;
  // Unloading a scene that is already gone still returns an operation that can be queried, and it
  // has failed at once without a frame being run.
  EXPECT_FALSE(SceneManager::UnloadSceneAsync("Arena")->succeeded());
  EXPECT_EQ(cap.Count(LogLevel::Error, "Arena"), 1);
}

TEST_F(ContentTest, SingleLoadReplacesTheLoadedScenes) {
  world.CreateScene("Main");
  // Main is the one scene at this point, so the object lands there and its absence later shows
  // that Main's content was destroyed.
  GameObject::Create("InMain");
  SceneManager::LoadScene("Arena", LoadSceneMode::Additive);
  Object::KeepAcrossScenes(GameObject::Find("Crate"));
  std::vector<std::string> unloaded;
  SceneManager::sceneUnloaded().AddListener([&](Scene s) { unloaded.push_back(s.name()); });

  // With no mode given the load replaces everything, and it does so within the call: the checks
  // below run without a frame in between.
  Scene lobby = SceneManager::LoadScene("Lobby");
  EXPECT_EQ(lobby.name(), "Lobby") << "the name defaults to the file's";
  EXPECT_EQ(SceneManager::GetActiveScene(), lobby);
  EXPECT_EQ(SceneManager::sceneCount(), 1);
  // The notices come in the order in which the scenes were loaded, with one for each replaced
  // scene.
  EXPECT_EQ(unloaded, (std::vector<std::string>{"Main", "Arena"}));
  EXPECT_EQ(GameObject::Find("InMain"), nullptr);
  EXPECT_NE(GameObject::Find("Crate"), nullptr);
  EXPECT_NE(GameObject::Find("LobbyFloor"), nullptr);
}
