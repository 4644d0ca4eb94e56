// Content-bound calls: stored targets, constant arguments, missing pieces, copies.
#include "tests/support/test_types.h"

using namespace content_test;

TEST_F(ContentTest, StoredCallsReachTheirMethodsAndMissingPiecesWarnOnce) {
  auto wired = LoadTemplate("Templates/Wired");
  ASSERT_TRUE(wired);
  GameObject* panel = Instantiate(wired);
  Lamp* lamp = panel->transform()->Find("Bulb")->gameObject()->GetComponent<Lamp>();
  Button* button = panel->GetComponent<Button>();
  int heard = 0;
  button->onClick.AddListener([&] { ++heard; });

  // The capture is made after the template has been loaded and copied, so the total of three
  // entries below belongs to Invoke and not to the setup.
  LogCapture cap;
  button->onClick.Invoke();
  EXPECT_EQ(lamp->brightness, 0.75f) << "a float constant";
  EXPECT_EQ(lamp->toggles, 1);
  EXPECT_EQ(heard, 1);
  EXPECT_EQ(cap.Count(LogLevel::Warning, "Nowhere"), 1);
  EXPECT_EQ(cap.Count(LogLevel::Warning, "Explode"), 1);
  EXPECT_EQ(cap.Count(LogLevel::Warning, "takes a float, the call gives a string"), 1);
  // The total catches any entry of another level or wording that the three text counts above would
  // miss.
  EXPECT_EQ(cap.Entries().size(), 3u);

  button->onClick.Invoke();
  EXPECT_EQ(lamp->toggles, 2) << "broken calls do not stop the others";
  EXPECT_EQ(cap.Entries().size(), 3u) << "each broken call warns once";

  // A copy's calls target the copy's lamp; code listeners stay with the original.
  GameObject* copy = Instantiate(panel);
  Lamp* copyLamp = copy->transform()->Find("Bulb")->gameObject()->GetComponent<Lamp>();
  copy->GetComponent<Button>()->onClick.Invoke();
  // The original lamp had already counted 2 when it was copied, so a 1 here means the copy began
  // again at zero and got one call.
  EXPECT_EQ(copyLamp->toggles, 1);
  EXPECT_EQ(lamp->toggles, 2);
  // The two earlier raises account for this 2; had the copy taken over the lambda, the third raise
  // would have made it 3.
  EXPECT_EQ(heard, 2);
}

TEST_F(ContentTest, CallsTakeEveryConstantKindAndFindTargetsByPath) {
  struct Sink : Behaviour {
    bool b = false;
    int i = 0;
    std::string s;
    GameObject* o = nullptr;
    void SetB(bool v) { b = v; }
    void SetI(int v) { i = v; }
    void SetS(const std::string& v) { s = v; }
    void SetO(GameObject* v) { o = v; }
    static void Reflect(TypeBuilder<Sink>& t) {
      t.Method("SetB", &Sink::SetB).Method("SetI", &Sink::SetI).Method("SetS", &Sink::SetS).Method("SetO", &Sink::SetO);
    }
  };
  // The name registered here is the one the stored text further down uses as its component.
  TypeRegistry::Register<Sink>("Sink");
  GameObject* go = GameObject::Create("Receiver");
  Sink* sink = go->AddComponent<Sink>();
  GameObject* other = GameObject::Create("Other");

  ContentEvent e;
  auto call = [](std::string method, ArgKind kind) {
    PersistentCall c;
    // The call gets a path but no target pointer and no component name, so Invoke has to find both
    // the object and a component that has the method.
    c.targetPath = "Receiver";
    c.method = std::move(method);
    c.argKind = kind;
    return c;
  };
  // The order matters: the lines below fill in each argument by index, so calls[1] must stay the
  // Int call that receives 42.
  e.calls = {call("SetB", ArgKind::Bool), call("SetI", ArgKind::Int), call("SetS", ArgKind::String), call("SetO", ArgKind::Object)};
  e.calls[0].boolArg = true;
  e.calls[1].intArg = 42;
  e.calls[2].stringArg = "hi";
  e.calls[3].objectArg = other;
  LogCapture cap;
  e.Invoke();
  EXPECT_TRUE(sink->b);
  EXPECT_EQ(sink->i, 42);
  EXPECT_EQ(sink->s, "hi");
  EXPECT_EQ(sink->o, other);
  EXPECT_TRUE(cap.Entries().empty());

  // Calls survive a trip through stored text (argument kinds by name or number).
  auto back = JsonText::FromJson<ContentEvent>(
      R"({"calls": [{"targetPath": "Receiver", "component": "Sink", "method": "SetI", "argKind": "Int", "intArg": 5}]})");
  ASSERT_TRUE(back);
  // The sink still holds 42 from the first event, so reading 5 afterwards proves that the restored
  // call ran.
  back->Invoke();
  EXPECT_EQ(sink->i, 5);
  // The kind was read from the name Int but is written as the number 2, so renumbering ArgKind
  // would change the meaning of text that is already stored.
  EXPECT_NE(JsonText::ToJson(*back).find("\"argKind\":2"), std::string::npos);
}
