// The host bridge: calls by name into the host, answers by object, component and method name.
#include <gtest/gtest.h>

#include <thread>

#include "platform/engine/reflect.h"
#include "platform/host/desktop_host.h"

namespace norvo {

class RewardProbe : public Component {
 public:
  std::vector<std::string> received;
  int pings = 0;
  void ReceiveRewardFromAndroid(std::string reward) { received.push_back(reward); }
  void Ping() { ++pings; }
  // Registered so that a callback can meet an int parameter: the text "not a number" cannot be
  // turned into one, and that delivery fails.
  void Twice(int) {}
};

// Callbacks name their method as text, and this list is what makes the three methods reachable
// that way.
NORVO_COMPONENT(RewardProbe, Component) {
  type.methods<&Self::ReceiveRewardFromAndroid, &Self::Ping, &Self::Twice>();
}

namespace {

class HostTest : public ::testing::Test {
 protected:
  HostTest() : scope(world) {
    probe = world.CreateObject("AdEmpty")->AddComponent<RewardProbe>();
    host = dynamic_cast<DesktopHost*>(&bridge().currentActivity());
  }
  HostBridge& bridge() { return world.service<HostBridge>(); }

  // Declared before scope because members are built in order and scope needs a finished world; in
  // the reverse order of destruction, scope ends before the world does.
  World world;
  World::Scope scope;
  RewardProbe* probe = nullptr;
  DesktopHost* host = nullptr;
};

TEST_F(HostTest, DesktopHostLogsAndKeepsEveryCall) {
  ASSERT_NE(host, nullptr) << "a new bridge talks to the desktop host";
  LogCapture log(world.log());
  bridge().Call("ADShowBanner");
  bridge().Call("ADShowReward", "Btn_Yes");
  ASSERT_EQ(host->calls().size(), 2u);
  EXPECT_EQ(host->calls()[0].method, "ADShowBanner");
  // The argument is optional, so a call made without one can be told from a call that passes an
  // empty text.
  EXPECT_FALSE(host->calls()[0].argument.has_value());
  EXPECT_EQ(host->calls()[1].argument, "Btn_Yes");
  EXPECT_EQ(log.count(LogLevel::Info, "Host call: ADShowBanner"), 1);
  EXPECT_EQ(log.count(LogLevel::Info, "Host call: ADShowReward(Btn_Yes)"), 1);
  world.Tick(0.1f);
  EXPECT_TRUE(probe->received.empty()) << "no answer unless told";
}

TEST_F(HostTest, ToldAnswersArriveAtTheNextFrame) {
  // {arg} is replaced by the argument of the call being answered, so NewCharacter comes back. The
  // second answer has a fixed text, and its call passes no argument.
  host->AnswerWith("ADShowReward", {"AdEmpty", "RewardProbe", "ReceiveRewardFromAndroid", "{arg}"});
  host->AnswerWith("ADShowNative", {"AdEmpty", "RewardProbe", "ReceiveRewardFromAndroid", "fail:no fill"});
  bridge().Call("ADShowReward", "NewCharacter");
  bridge().Call("ADShowNative");
  EXPECT_TRUE(probe->received.empty()) << "answers are not re-entrant";
  world.Tick(0.02f);
  EXPECT_EQ(probe->received, (std::vector<std::string>{"NewCharacter", "fail:no fill"}));
}

TEST_F(HostTest, DelayedAnswerWaitsForRealTime) {
  host->AnswerWith("ADShowReward", {"AdEmpty", "RewardProbe", "ReceiveRewardFromAndroid", "Btn_Yes"}, 1.0);
  world.time.timeScale = 0;  // a paused game still gets its reward
  bridge().Call("ADShowReward", "Btn_Yes");
  // Nine frames make 0.9 s of real time, short of the 1.0 s delay. The next adds 0.11 instead of
  // 0.1, so the total of 1.01 is past the delay whatever the rounding.
  for (int i = 0; i < 9; ++i) world.Tick(0.1f);
  EXPECT_TRUE(probe->received.empty());
  world.Tick(0.11f);
  EXPECT_EQ(probe->received, (std::vector<std::string>{"Btn_Yes"}));
}

TEST_F(HostTest, MissingHostMethodRaisesToTheCaller) {
  LogCapture log(world.log());
  // The refusal covers this one name: ADShowQuit still goes through afterwards, so a failed call
  // does not disable the host.
  host->Refuse("YinSiZhengCe");
  EXPECT_THROW(bridge().Call("YinSiZhengCe"), HostError);
  bool logged = false;
  for (const auto& l : log.lines()) logged |= l.level == LogLevel::Error && l.text.find("YinSiZhengCe") != std::string::npos;
  EXPECT_TRUE(logged);
  EXPECT_NO_THROW(bridge().Call("ADShowQuit"));
}

TEST_F(HostTest, CallbacksThatFindNobodyWarn) {
  LogCapture log(world.log());
  struct Case {
    HostCallback cb;
    bool delivered;
  };
  world.CreateObject("Sleeping")->SetActive(false);
  const Case cases[] = {
      {{"AdEmpty", "RewardProbe", "ReceiveRewardFromAndroid", "x"}, true},
      {{"AdEmpty", "RewardProbe", "Ping", "ignored"}, true},
      {{"Nobody", "RewardProbe", "Ping", ""}, false},
      {{"Sleeping", "RewardProbe", "Ping", ""}, false},
      {{"AdEmpty", "NoSuchType", "Ping", ""}, false},
      {{"AdEmpty", "RewardProbe", "NoSuchMethod", ""}, false},
      {{"AdEmpty", "RewardProbe", "Twice", "not a number"}, false},
  };
  // Counted from the table, five here, so a new row needs no other change. Equality with the log
  // also shows that the delivered rows raise no warning.
  int warnings = 0;
  for (const auto& c : cases) {
    EXPECT_EQ(bridge().Deliver(c.cb), c.delivered) << c.cb.object << "/" << c.cb.component << "." << c.cb.method;
    if (!c.delivered) ++warnings;
  }
  int logged = 0;
  for (const auto& l : log.lines()) logged += l.level == LogLevel::Warning;
  EXPECT_EQ(logged, warnings);
  // Of the rows that name Ping only the second reaches it, and the argument it has no parameter
  // for does not stop the delivery.
  EXPECT_EQ(probe->pings, 1);
}

// A host that answers from its own thread, as a phone's does.
class ThreadedHost : public HostApplication {
 public:
  void Call(const std::string& method, const std::optional<std::string>&) override {
    // The join holds Call until the answer has been handed over, so the answers to two calls in a
    // row cannot overtake each other.
    std::thread([this, method] { Answer({"AdEmpty", "RewardProbe", "ReceiveRewardFromAndroid", method}); }).join();
  }
};

TEST_F(HostTest, AnswersFromAnotherThreadAreDeliveredOnTheWorldThread) {
  bridge().setHost(std::make_unique<ThreadedHost>());
  bridge().Call("ADShowReward", "Btn_Yes");
  bridge().Call("ADShowChaPing");
  world.Tick(0.02f);
  EXPECT_EQ(probe->received, (std::vector<std::string>{"ADShowReward", "ADShowChaPing"}));
}

}  // namespace
}  // namespace norvo
