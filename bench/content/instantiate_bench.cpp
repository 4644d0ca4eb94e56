// Copying a 60-object, 200-component template, and cloning its live copy.
#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include "engine/content/content_api.h"
#include "engine/core/core.h"
#include "engine/reflect/reflect.h"

using namespace engine;

namespace {

// Plain data of three field kinds, a float, a vector and a bool, that reflection has to copy. The
// names given to Field are the keys the template text uses.
struct Body : Behaviour {
  float mass = 1;
  Vector3 centre;
  bool kinematic = false;
  static void Reflect(TypeBuilder<Body>& t) {
    t.Field("mass", &Body::mass).Field("centre", &Body::centre).Field("kinematic", &Body::kinematic);
  }
};

// Carries the references: one to another object and one to a component, which a copy has to
// resolve as well as plain values.
struct Link : Behaviour {
  Ref<GameObject> anchor;
  Ref<Body> body;
  float spring = 0;
  // Gives the type an Awake override with a small visible effect.
  void Awake() override { spring += 1; }
  static void Reflect(TypeBuilder<Link>& t) {
    t.Field("anchor", &Link::anchor).Field("body", &Link::body).Field("spring", &Link::spring);
  }
};

// Holds a string and a vector, so copying it involves members that own memory, unlike Body's.
struct Label : Behaviour {
  std::string text;
  std::vector<int> codes;
  void Update() override {}
  static void Reflect(TypeBuilder<Label>& t) { t.Field("text", &Label::text).Field("codes", &Label::codes); }
};

// The names must match the "type" strings written by TemplateText. Both benchmarks call this
// before parsing.
void Register() {
  TypeRegistry::Register<Body>("Body");
  TypeRegistry::Register<Link>("Link");
  TypeRegistry::Register<Label>("Label");
}

// Object i has parent (i - 1) / 3; three components each, one more on the first twenty.
std::string TemplateText() {
  constexpr int kObjects = 60;
  std::vector<std::string> body(kObjects);
  std::vector<std::vector<int>> kids(kObjects);
  // Integer division gives up to three children per parent: objects 1 to 3 go under 0, and 4 to 6
  // under 1.
  for (int i = 1; i < kObjects; ++i) kids[(i - 1) / 3].push_back(i);
  // The lambda calls itself through the std::function captured by reference. A child's index is
  // higher than its parent's, so the recursion ends.
  std::function<std::string(int)> write = [&](int i) {
    // Object ids are i + 1 and Body ids 1000 + i. For i = 5 the parent is object 1, so the anchor
    // refers to id 2 and the body to 1005; the root's anchor refers to itself. Doubled braces are
    // literal ones for fmt.
    std::string comps = fmt::format(
        R"({{"type": "Body", "id": {0}, "fields": {{"mass": {1}, "centre": [0, {1}, 0]}}}},)"
        R"({{"type": "Link", "fields": {{"anchor": {{"ref": {2}}}, "body": {{"ref": {0}}}, "spring": 2.5}}}},)"
        R"({{"type": "Label", "fields": {{"text": "part {1}", "codes": [1, 2, 3]}}}})",
        1000 + i, i, i == 0 ? 1 : (i - 1) / 3 + 1);
    // The extra Body brings the total to 60 x 3 + 20 = 200 components.
    if (i < 20) comps += R"(,{"type": "Body", "fields": {"kinematic": true}})";
    std::string children;
    for (int k : kids[i]) {
      if (!children.empty()) children += ',';
      children += write(k);
    }
    return fmt::format(R"({{"name": "Part{}", "id": {}, "transform": {{"position": [0, 1, 0]}}, "components": [{}], "children": [{}]}})",
                       i, i + 1, comps, children);
  };
  return write(0);
}

void BM_InstantiateTemplate(benchmark::State& state) {
  World world;
  Register();
  auto tmpl = Template::Parse(TemplateText(), "bench template");
  // The node count is checked so that a partly built tree is not timed as if it were the full one.
  if (!tmpl || tmpl->tree().nodes.size() != 60) {
    state.SkipWithError("template did not build");
    return;
  }
  for (auto _ : state) {
    GameObject* go = Instantiate(*tmpl);
    benchmark::DoNotOptimize(go);
    // Destroying the copy is left out of the timing, yet done in each pass so that the world does
    // not fill up with copies.
    state.PauseTiming();
    Object::DestroyImmediate(go);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_InstantiateTemplate)->Unit(benchmark::kMicrosecond);

// Differs from the template benchmark in its source: one live instance is made before the loop,
// stays alive throughout, and is what each pass copies.
void BM_CloneLiveObject(benchmark::State& state) {
  World world;
  Register();
  auto tmpl = Template::Parse(TemplateText(), "bench template");
  GameObject* original = tmpl ? Instantiate(*tmpl) : nullptr;
  if (!original) {
    state.SkipWithError("template did not build");
    return;
  }
  for (auto _ : state) {
    GameObject* go = Instantiate(original);
    benchmark::DoNotOptimize(go);
    state.PauseTiming();
    Object::DestroyImmediate(go);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CloneLiveObject)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
