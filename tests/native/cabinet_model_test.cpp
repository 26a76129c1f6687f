// The emulated cabinet: which requests it takes, what its reply carries, and each of the
// disturbances it can be told to show. A wrong bit here makes the host simulator lie about
// what the plug-in decodes.
#include "cabinet/cabinet_model.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "exchange/reply.h"

namespace {

using namespace toran::cabinet;
using namespace toran::exchange;

// The request for address "12", number 5, 15 June 2025 12:00:00, mode 2, outputs 1 and 3 on.
std::vector<std::uint8_t> Request12(std::uint8_t mode_outputs = 0xA2) {
  return {0x0E, 0x02, 0x31, 0x32, 0x05, 0x00,         0x00, 0x22,
          0x3F, 0x03, 0x07, 0x01, 0x19, mode_outputs, 0x01};
}

TEST(CabinetModel, RefusesFramesItCannotTake) {
  // Each row spoils one byte the cabinet relies on.
  struct Row {
    const char* name;
    int index;
    std::uint8_t value;
    AnswerKind kind;
    RequestFault fault;
  } rows[] = {
      {"length byte", 0, 0x0D, AnswerKind::kRefused, RequestFault::kLengthMismatch},
      {"address length", 1, 0x03, AnswerKind::kRefused, RequestFault::kLengthMismatch},
      {"marker", 7, 0x21, AnswerKind::kRefused, RequestFault::kNoMarker},
      {"filler before the marker", 6, 0x01, AnswerKind::kRefused, RequestFault::kBadFiller},
      {"closing byte", 14, 0x00, AnswerKind::kRefused, RequestFault::kBadFiller},
      {"another address", 3, 0x33, AnswerKind::kNotForMe, RequestFault::kTooShort},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CabinetModel cabinet("12", {});
    auto frame = Request12();
    frame[row.index] = row.value;
    const Answer a = cabinet.Take(frame);
    EXPECT_EQ(a.kind, row.kind);
    if (row.kind == AnswerKind::kRefused) EXPECT_EQ(a.fault, row.fault);
    EXPECT_EQ(cabinet.requests_taken(), 0);
  }
  CabinetModel cabinet("12", {});
  const std::vector<std::uint8_t> short_frame(12, 0);
  EXPECT_EQ(cabinet.Take(short_frame).fault, RequestFault::kTooShort);
}

TEST(CabinetModel, RepliesWithTheCommandedStateAndTheRequestsClock) {
  CabinetModel cabinet("12", {});
  const Answer a = cabinet.Take(Request12());
  ASSERT_EQ(a.kind, AnswerKind::kReplied);
  const Frame expected = {
      0x13, 0x00, 0x05, 0x00, 0x00,  // length of what follows, the object number
      0x22, 0x40, 0x03, 0x07, 0x01,  // SecondsLeft counts the current second: one more
      0x19, 0xA2,                    // year 2025; mode 2 with outputs 1 and 3
      0x00, 0x00,                    // no fault
      0x1F, 0x0F,                    // A: all four signals; B: its input only; C: all four
      0x00, 0x00, 0x00, 0x00};       // tamper contact closed, no repoll
  EXPECT_EQ(a.reply, expected);
  EXPECT_EQ(cabinet.state().seconds_gone, 166u * 86400 + 12 * 3600);
  EXPECT_EQ(cabinet.state().year_offset, 25);
  EXPECT_EQ(cabinet.state().mode, 2);
  EXPECT_EQ(cabinet.state().outputs, (Outputs{true, false, true}));
}

TEST(CabinetModel, ClockAtTheEdgesOfTheYear) {
  // Empty address, mode 0; SecondsLeft 0 is 31 December 23:59:59, 31622399 is 1 January
  // 00:00:00, and anything above is kept as the year's first second.
  struct Row {
    const char* name;
    std::uint32_t seconds_left;
    std::uint32_t gone;
  } rows[] = {{"last second", 0, kDeviceYearSeconds - 1},
              {"first second", kDeviceYearSeconds - 1, 0},
              {"beyond the year", 0xFFFFFFFF, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<std::uint8_t> frame = {0x0C, 0x00, 0x01, 0x00, 0x00, 0x22, 0,
                                       0,    0,    0,    0x19, 0x00, 0x01};
    for (int i = 0; i < 4; ++i)
      frame[6 + i] = static_cast<std::uint8_t>(row.seconds_left >> (8 * i));
    CabinetModel cabinet("", {});
    const auto fields = toran::exchange::ParseReplyFrame(cabinet.Take(frame).reply);
    ASSERT_TRUE(fields.has_value());
    EXPECT_EQ(cabinet.state().seconds_gone, row.gone);
    EXPECT_EQ(fields->seconds_left, kDeviceYearSeconds - row.gone);
  }
}

TEST(CabinetModel, ChecksAgreeWithTheOutputsUnlessFailed) {
  struct Row {
    const char* name;
    Outputs outputs;
    std::uint16_t word;
  } rows[] = {
      {"all off: inputs only", {false, false, false}, 0x111},
      {"output 1", {true, false, false}, 0x11F},
      {"output 2", {false, true, false}, 0x1F1},
      {"output 3", {false, false, true}, 0xF11},
      {"all on", {true, true, true}, 0xFFF},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(HealthyCheckWord(row.outputs), row.word);
  }
  EXPECT_EQ(CheckBitByName("InA"), 0x001);
  EXPECT_EQ(CheckBitByName("OutA2"), 0x008);
  EXPECT_EQ(CheckBitByName("MidB"), 0x020);
  EXPECT_EQ(CheckBitByName("OutC2"), 0x800);
  EXPECT_FALSE(CheckBitByName("OutD1").has_value());
  EXPECT_EQ(CheckName(11), "OutC2");
}

TEST(CabinetModel, ShowsTheDisturbancesItIsToldOf) {
  CabinetBehaviour told;
  told.fault_code = 0x0105;
  told.tamper_open = true;
  told.failed_checks = *CheckBitByName("OutA1") | *CheckBitByName("InC");
  told.repoll_replies = 1;
  CabinetModel cabinet("12", told);
  const auto first = toran::exchange::ParseReplyFrame(cabinet.Take(Request12()).reply);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->fault_code, 0x0105);
  EXPECT_EQ(first->tamper_flags, 1);
  EXPECT_EQ(first->checks, HealthyCheckWord({true, false, true}) ^ 0x104);
  EXPECT_EQ(first->repoll_flag, 1);
  const auto second = toran::exchange::ParseReplyFrame(cabinet.Take(Request12()).reply);
  EXPECT_EQ(second->repoll_flag, 0);  // one reply was asked for

  cabinet.behaviour().garbled_replies = 1;
  EXPECT_NE(cabinet.Take(Request12()).reply[5], 0x22);
  EXPECT_EQ(cabinet.Take(Request12()).reply[5], 0x22);

  cabinet.behaviour().link_lost = true;
  EXPECT_EQ(cabinet.Take(Request12()).kind, AnswerKind::kSilent);
}

TEST(CabinetModel, LosesItsLinkAfterTheAnswersItWasGiven) {
  CabinetBehaviour told;
  told.answers_before_link_loss = 2;
  CabinetModel cabinet("12", told);
  EXPECT_EQ(cabinet.Take(Request12()).kind, AnswerKind::kReplied);
  EXPECT_EQ(cabinet.Take(Request12()).kind, AnswerKind::kReplied);
  EXPECT_EQ(cabinet.Take(Request12()).kind, AnswerKind::kSilent);
  EXPECT_EQ(cabinet.replies_sent(), 2);
}

TEST(CabinetModel, OwnProgramRulesTheOutputsInAutonomousModeOnly) {
  CabinetBehaviour told;
  told.own_outputs = Outputs{false, true, false};
  CabinetModel cabinet("12", told);
  cabinet.Take(Request12(0xE0));  // mode 0, all three commanded on
  EXPECT_EQ(cabinet.state().outputs, (Outputs{false, true, false}));
  cabinet.Take(Request12(0xE2));  // mode 2: the command rules
  EXPECT_EQ(cabinet.state().outputs, (Outputs{true, true, true}));
}

// The replies a real line produces, on demand: each kind for as many replies as told, then the
// cabinet's own reply again.
TEST(CabinetModel, AnswersAsARealLineMay) {
  CabinetBehaviour told;
  told.short_replies = 1;
  told.short_length = 7;
  told.foreign_replies = 1;
  CabinetModel cabinet("12", told);
  EXPECT_EQ(cabinet.Take(Request12()).reply.size(), 7u);
  const Answer foreign = cabinet.Take(Request12());
  ASSERT_EQ(foreign.reply.size(), kReplySize);
  EXPECT_EQ(foreign.reply[2], 0x06);   // the next object's number
  EXPECT_EQ(foreign.reply[11], 0x00);  // uncommanded: mode 0, all off
  EXPECT_EQ(cabinet.Take(Request12()).reply[11], 0xA2);

  // Late: the first request goes unanswered, its reply comes as the answer to the second.
  cabinet.behaviour().late_replies = 1;
  EXPECT_EQ(cabinet.Take(Request12(0xA2)).kind, AnswerKind::kLate);
  const Answer late = cabinet.Take(Request12(0x42));
  EXPECT_TRUE(late.late);
  EXPECT_EQ(late.reply[11], 0xA2);
  EXPECT_EQ(cabinet.Take(Request12(0x42)).reply[11], 0x42);
}

TEST(CabinetModel, AnswersWithTheBytesItIsGiven) {
  const Frame a = {0x01, 0x02}, b = {0x03}, given = {0x22};
  CabinetBehaviour told;
  told.script = {a, b};
  CabinetModel cycled("12", told);
  for (const Frame& expected : {a, b, a}) EXPECT_EQ(cycled.Take(Request12()).reply, expected);

  told.script_once = true;
  told.next_frame = given;
  CabinetModel once("12", told);
  for (const Frame& expected : {given, a, b}) EXPECT_EQ(once.Take(Request12()).reply, expected);
  EXPECT_EQ(once.Take(Request12()).reply.size(), kReplySize);  // its own reply again
}

}  // namespace
