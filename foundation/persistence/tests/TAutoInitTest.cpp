// Auto-configuration entries run against a tree by set, inside their section;
// auto-init phases run by priority, match phases without case and clean up
// in reverse.
#include "foundation/persistence/TAutoConfig.h"
#include "foundation/persistence/TAutoInitProcedure.h"
#include "foundation/persistence/TConfig.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

std::string s_trace;

void* Init(long param) {
  s_trace += "i" + std::to_string(param);
  if (param == 99) {
    throw 1;
  }
  return reinterpret_cast<void*>(static_cast<std::intptr_t>(param * 10));
}

void Cleanup(void* data) {
  s_trace += "c" + std::to_string(reinterpret_cast<std::intptr_t>(data));
}

int s_failingCleanups;
void FailingCleanup(void*) {
  ++s_failingCleanups;
  throw 2;
}

void LoadDisplay(TConfig& config, void* data) {
  *static_cast<int*>(data) = config.GetValue(0, "Width");
  config.MoveDown("Deeper");
}
void SaveDisplay(TConfig& config, int param, void* data) {
  config.SetValue(*static_cast<int*>(data) + param, "Width");
  throw 3;
}
void LoadOther(TConfig& config, void*) {
  config.SetValue(1, "OtherSetRan");
}
void SaveOther(TConfig&, int, void*) {}

int s_displayWidth;
TAutoConfig const s_display("Display", &LoadDisplay, &SaveDisplay, 7001, &s_displayWidth);
TAutoConfig const s_other("", &LoadOther, &SaveOther, 7002, nullptr);

} // namespace

void* RegisterLater(long) {
  s_trace += "r";
  // Registered while its phase runs: it waits for the next run.
  static TAutoInitProcedure const later("TestPhaseD", &Init, &Cleanup, 1, 7);
  return nullptr;
}

void* CleanUpOwnPhase(long) {
  s_trace += "k";
  RunAutoCleanup("TestPhaseE");
  return nullptr;
}

TEST(TAutoConfig, RunsEntriesOfItsSetInsideTheirSection) {
  TConfig config("Main", TConfig::M_None);
  config.MoveDown("Display");
  config.SetValue(640, "Width");
  // Sections are entered from the caller's current group.
  config.MoveToRoot();
  TConfigKey* const current = config.GetCurrentKey();
  LoadAllRegisteredConfig(config, 7001);
  EXPECT_EQ(s_displayWidth, 640);
  EXPECT_EQ(config.GetCurrentKey(), current);
  // The save function throws after writing: the run goes on, the place stays.
  SaveAllRegisteredConfig(config, 5, 7001);
  EXPECT_EQ(config.GetCurrentKey(), current);
  config.MoveToRoot();
  EXPECT_FALSE(config.ExistValue("OtherSetRan"));
  config.MoveDown("Display");
  EXPECT_EQ(config.GetValue(0, "Width"), 645);
}

TEST(TAutoInitProcedure, PhasesRunByPriorityAndCleanUpInReverse) {
  TAutoInitProcedure const a("TestPhaseA", &Init, &Cleanup, 5, 1);
  TAutoInitProcedure const b("TestPhaseA", &Init, &Cleanup, 10, 2);
  TAutoInitProcedure const c("TestPhaseA", &Init, &Cleanup, 5, 3);
  TAutoInitProcedure const other("TestPhaseB", &Init, &Cleanup, 50, 4);
  s_trace.clear();
  EXPECT_TRUE(RunAutoInit("testphasea"));
  EXPECT_EQ(s_trace, "i2i1i3");
  s_trace.clear();
  RunAutoCleanup("TESTPHASEA");
  EXPECT_EQ(s_trace, "c30c10c20");
  s_trace.clear();
  RunAutoCleanup("TestPhaseA");
  EXPECT_EQ(s_trace, "");
  RunAutoCleanup("TestPhaseB");
  EXPECT_EQ(s_trace, "c4");
}

// Init functions that register entries or clean up the phase being run: the
// run keeps to the entries it started with that are still registered.
TEST(TAutoInitProcedure, APhaseRunSurvivesInitFunctionsThatChangeTheRegistry) {
  TAutoInitProcedure const r("TestPhaseD", &RegisterLater, nullptr, 30, 0);
  TAutoInitProcedure const c("TestPhaseD", &Init, &Cleanup, 10, 3);
  s_trace.clear();
  EXPECT_TRUE(RunAutoInit("TestPhaseD"));
  EXPECT_EQ(s_trace, "ri3");
  s_trace.clear();
  EXPECT_TRUE(RunAutoInit("TestPhaseD"));
  EXPECT_EQ(s_trace, "ri3i7");
  s_trace.clear();
  RunAutoCleanup("TestPhaseD");
  EXPECT_EQ(s_trace, "c70c30");

  TAutoInitProcedure const k("TestPhaseE", &CleanUpOwnPhase, nullptr, 30, 0);
  TAutoInitProcedure const l("TestPhaseE", &Init, &Cleanup, 10, 4);
  s_trace.clear();
  EXPECT_TRUE(RunAutoInit("TestPhaseE"));
  // The later entry was cleaned up (with its parameter) before its turn.
  EXPECT_EQ(s_trace, "kc4");
  s_trace.clear();
  EXPECT_TRUE(RunAutoInit("TestPhaseE"));
  EXPECT_EQ(s_trace, "");
}

TEST(TAutoInitProcedure, FailingInitStopsThePhase) {
  TAutoInitProcedure const a("TestPhaseC", &Init, &Cleanup, 30, 1);
  TAutoInitProcedure const b("TestPhaseC", &Init, &Cleanup, 20, 99);
  TAutoInitProcedure const c("TestPhaseC", &Init, &Cleanup, 10, 3);
  TAutoInitProcedure const d("TestPhaseC", nullptr, &FailingCleanup, 0, 0);
  s_trace.clear();
  EXPECT_FALSE(RunAutoInit("TestPhaseC"));
  EXPECT_EQ(s_trace, "i1i99");
  s_failingCleanups = 0;
  RunAutoCleanup("TestPhaseC");
  RunAutoCleanup("TestPhaseC");
  // The entry whose clean-up throws stays registered; the others are gone.
  EXPECT_EQ(s_failingCleanups, 2);
  s_trace.clear();
  EXPECT_TRUE(RunAutoInit("TestPhaseC"));
  EXPECT_EQ(s_trace, "");
}
