// The control window's rules that are not drawing: placement, the controls shown for the
// commanded values, what the dispatcher's choices write, the 10-second rule, the title.
#include <gtest/gtest.h>

#include <cmath>

#include <set>
#include <string>

#include "device/catalogue.h"
#include "device/win1251_text.h"
#include "tests/common/host_object.h"
#include "window/form_rules.h"

namespace {

using namespace toran::window;
using Fields = std::set<std::string>;

// Tests the control window's rules as plain functions, some on bare numbers and some on an object
// record held by the fixture. Tests of writes put the record into a known state, snapshot it with
// Take, call the rule, then compare through ChangedFields, so a write to an unexpected field fails
// as surely as a wrong value. GoogleTest builds a new fixture for each test, but the rows of a
// table share one record, so a row must set whatever it depends on and may find values the row
// before it left.
class FormRules : public ::testing::Test {
 protected:
  fixture::HostObject host;
  // Must stay declared after host: members are initialised in declaration order, and this
  // reference is taken from host.get().
  toran::TObjectRec& object = *host.get();
};

// Guards against a corner pushed the wrong way or clamped at the left or top edge.
TEST_F(FormRules, PlacesAtTheCursorInsideTheRightAndBottomEdges) {
  struct Row {
    const char* name;
    Point cursor;
    Point expected;
  };
  // The furthest corner at which the window still fits is screen minus window on each axis: 1280 -
  // 491 = 789 and 1024 - 291 = 733. A cursor beyond that is pulled back to it, each axis on its
  // own, so {1000, 100} moves in x and keeps y.
  const Extent screen{1280, 1024}, window{491, 291};
  const Row rows[] = {
      {"top-left: at the cursor", {0, 0}, {0, 0}},
      {"middle: at the cursor", {300, 200}, {300, 200}},
      {"bottom-right corner: pushed up and left", {1279, 1023}, {789, 733}},
      {"right edge only", {1000, 100}, {789, 100}},
      {"exactly fitting", {789, 733}, {789, 733}},
      {"no lower bound", {-50, -20}, {-50, -20}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Point at = PlaceAtCursor(row.cursor, screen, window);
    EXPECT_EQ(at.x, row.expected.x);
    EXPECT_EQ(at.y, row.expected.y);
  }
  // a window larger than the screen goes off the left and top edges
  const Point big = PlaceAtCursor({10, 10}, {400, 300}, window);
  // The width alone exceeds this screen: 400 - 491 puts x at -91, while the height still fits and
  // y becomes 300 - 291 = 9, just under the cursor's 10. No lower bound of 0 is applied, the same
  // as for a negative cursor.
  EXPECT_EQ(big.x, 400 - 491);
  EXPECT_EQ(big.y, 300 - 291);
}

// Guards against truncation instead of half-to-even rounding and against out-of-range items.
TEST_F(FormRules, ControlsFromTheRecordRoundHalfEven) {
  struct Row {
    const char* name;
    double value;
    int item;
    bool ticked;
  };
  // The halves are exact in binary, so 0.5, 1.5, 2.5 and 3.5 are true ties and tell half-to-even
  // apart from half-up: 2.5 must give 2 and 3.5 must give 4. NaN is tried with both signs because
  // the sign bit must not alter the outcome.
  const Row rows[] = {
      {"0", 0.0, 0, false},          {"1", 1.0, 1, true},
      {"2", 2.0, 2, true},           {"3", 3.0, 3, true},
      {"2.5 to 2", 2.5, 2, true},    {"2.6 to 3", 2.6, 3, true},
      {"0.5 to 0", 0.5, 0, false},   {"1.5 to 2", 1.5, 2, true},
      {"-0.5 to 0", -0.5, 0, false}, {"3.5 to 4", 3.5, -1, true},
      {"4", 4.0, -1, true},          {"5", 5.0, -1, true},
      {"-1 none", -1.0, -1, false},  {"NaN: no mode", std::nan(""), -1, false},
      {"-NaN: no mode", -std::nan(""), -1, false},
      {"+inf: no mode", HUGE_VAL, -1, true},
      {"-inf: no mode", -HUGE_VAL, -1, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Both rules round the same value but judge it differently. An item exists for 0 to 3 and is
    // -1 otherwise, while a box is ticked for a rounded value above zero. So 5.0 and +infinity
    // tick a box yet select no mode, and -1.0 does neither.
    EXPECT_EQ(ModeItemOf(row.value), row.item);
    EXPECT_EQ(OutputTickedOf(row.value), row.ticked);
  }
}

TEST_F(FormRules, ControlStatesAndBoxesAtOpening) {
  struct Row {
    const char* name;
    double mode, out1, out2, out3;
    int item;
    bool boxes[3];
    bool enabled_at_opening;
  };
  // The second row carries fractions through the whole record: mode 2.5 rounds to item 2, and
  // outputs 0.5, 1.5 and -1.0 round to 0, 2 and -1, which leaves just the middle box ticked.
  const Row rows[] = {
      {"dispatcher opens enabled", 2.0, 1.0, 0.0, 1.0, 2, {true, false, true}, true},
      {"2.5 rounds to dispatcher", 2.5, 0.5, 1.5, -1.0, 2, {false, true, false}, true},
      {"coordinated opens disabled", 1.0, 1.0, 1.0, 1.0, 1, {true, true, true}, false},
      {"no item: disabled", 5.0, 0.0, 0.0, 0.0, -1, {false, false, false}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    host.SetValue(toran::device::piSetMode, row.mode);
    host.SetValue(toran::device::piSetOut1, row.out1);
    host.SetValue(toran::device::piSetOut2, row.out2);
    host.SetValue(toran::device::piSetOut3, row.out3);
    // Taken after the four SetValue calls, so the comparison at the end of the row covers the
    // reading functions alone; opening the window must not alter a commanded value.
    const auto before = host.Take();
    const ControlStates states = ControlStatesOf(object);
    EXPECT_EQ(states.mode_index, row.item);
    for (int n = 0; n < 3; ++n) EXPECT_EQ(states.outputs[n], row.boxes[n]) << n;
    // Enabling follows the mode item, not the ticks: coordinated mode with three ticked boxes
    // still opens with them disabled.
    EXPECT_EQ(OutputBoxesEnabledAtOpening(states), row.enabled_at_opening);
    EXPECT_EQ(host.ChangedFields(before), Fields{});
  }
}

TEST_F(FormRules, ApplyControlsWritesAllFourAndAsksForAnExchange) {
  // A nonzero time is needed here, since the reset to 0.0 would otherwise not show up among the
  // changed fields.
  host.SetLastExchange(46000.25);
  host.SetValue(toran::device::piSetMode, 1.0);
  const auto before = host.Take();
  ApplyControls(object, {2, {true, false, true}});
  // The set is compared for equality, so ExchangeEnabled must stay as it was; changing that one
  // belongs to ChooseMode.
  EXPECT_EQ(host.ChangedFields(before),
            (Fields{"piSetMode.Value", "piSetOut1.Value", "piSetOut2.Value", "piSetOut3.Value",
                    "LastExchange"}));
  EXPECT_EQ(host.Value(toran::device::piSetMode), 2.0);
  EXPECT_EQ(host.Value(toran::device::piSetOut1), 1.0);
  EXPECT_EQ(host.Value(toran::device::piSetOut2), 0.0);
  EXPECT_EQ(host.Value(toran::device::piSetOut3), 1.0);
  EXPECT_EQ(host.LastExchange(), 0.0);

  // the boxes enabled while the chooser has no item: the click writes -1.0 as the mode
  ApplyControls(object, {-1, {false, false, false}});
  EXPECT_EQ(host.Value(toran::device::piSetMode), -1.0);
  EXPECT_EQ(host.Value(toran::device::piSetOut1), 0.0);
}

// Guards against ExchangeEnabled left alone or set for the wrong item.
TEST_F(FormRules, ChoosingAModeSetsTheExchangeAndTheBoxes) {
  struct Row {
    const char* name;
    int item;
    std::uint8_t exchange_enabled;
    bool enables_boxes;
  };
  const Row rows[] = {
      {"autonomous", 0, 255, false},
      {"coordinated", 1, 255, false},
      {"dispatcher", 2, 255, true},
      {"independent", 3, 0, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Starts from the opposite of the expected value, so that a ChooseMode which leaves the field
    // alone fails in every row.
    host.SetExchangeEnabled(row.exchange_enabled == 0 ? 255 : 0);
    host.SetLastExchange(46000.5);
    const auto before = host.Take();
    // The return value tells the caller whether to enable the output boxes, true for item 2 alone.
    // The ticks passed in are written in all four modes, even where the boxes stay disabled.
    EXPECT_EQ(ChooseMode(object, {row.item, {true, true, false}}), row.enables_boxes);
    EXPECT_EQ(host.ExchangeEnabled(), row.exchange_enabled);
    EXPECT_EQ(host.Value(toran::device::piSetMode), static_cast<double>(row.item));
    EXPECT_EQ(host.Value(toran::device::piSetOut2), 1.0);
    EXPECT_EQ(host.Value(toran::device::piSetOut3), 0.0);
    EXPECT_EQ(host.LastExchange(), 0.0);
    const Fields changed = host.ChangedFields(before);
    EXPECT_TRUE(changed.count("ExchangeEnabled"));
    // An allowed list instead of an exact set, because the rows share the record: from the second
    // row on the outputs already hold 1, 1 and 0 and so do not count as changed. The rfind from
    // position 0 is a prefix test.
    for (const std::string& f : changed)
      EXPECT_TRUE(f == "ExchangeEnabled" || f == "LastExchange" || f.rfind("piSet", 0) == 0) << f;
  }
}

// Guards against the overdue mark cleared, a young exchange cleared, or a future one cleared.
TEST_F(FormRules, TenSecondRule) {
  // Times are in days, so a second is 1/86400 and the .5 in kNow is noon.
  constexpr double kSecond = 1.0 / 86400.0, kTen = 10.0 / 86400.0;
  constexpr double kNow = 46013.5;  // noon
  struct Row {
    const char* name;
    double now, last, after;
  };
  // The exact limit uses 2 * kTen and kTen because doubling and subtracting these is exact; kNow
  // minus ten seconds would be rounded and could fall on either side. The mark 1.0 is some 46012
  // days old by plain subtraction, yet must survive as a special value.
  const Row rows[] = {
      {"9 s old: left", kNow, kNow - 9 * kSecond, kNow - 9 * kSecond},
      {"exactly 10 s old: cleared", 2 * kTen, kTen, 0.0},
      {"11 s old: cleared", kNow, kNow - 11 * kSecond, 0.0},
      {"a day old: cleared", kNow, kNow - 1.0, 0.0},
      {"overdue mark 1.0: left", kNow, 1.0, 1.0},
      {"0.0 stays 0.0", kNow, 0.0, 0.0},
      {"later than now: left", kNow, kNow + 60 * kSecond, kNow + 60 * kSecond},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    host.SetLastExchange(row.last);
    const auto before = host.Take();
    ApplyTenSecondRule(object, row.now);
    EXPECT_EQ(host.LastExchange(), row.after);
    // Rows that leave the time alone have an empty set here and the loop does nothing; rows that
    // clear it may report this one field.
    for (const std::string& f : host.ChangedFields(before)) EXPECT_EQ(f, "LastExchange");
  }
}

TEST_F(FormRules, TitleShowsTheSignedNumberAndTheName) {
  struct Row {
    const char* name;
    std::int16_t number;
    std::string_view object_name;
    std::string expected;
  };
  // Static, so the text outlives the rows, whose object_name is a view into it and not a copy.
  static constexpr auto kName = toran::device::win1251(u8"Шкаф 7");
  static constexpr auto kTitle7 =
      toran::device::win1251(u8"Объект №12, Шкаф 7. Тип: ТОРАН-1 без счетчика");
  static constexpr auto kTitleMinus =
      toran::device::win1251(u8"Объект №-1, . Тип: ТОРАН-1 без счетчика");
  static constexpr auto kTitleLow =
      toran::device::win1251(u8"Объект №-32768, Шкаф 7. Тип: ТОРАН-1 без счетчика");
  // The number is a signed 16-bit value, so the bits 0xFFFF must print as -1, not 65535. An empty
  // name leaves its comma and full stop in place.
  const Row rows[] = {
      {"positive", 12, kName, std::string(kTitle7.view())},
      {"0xFFFF is -1, empty name", -1, "", std::string(kTitleMinus.view())},
      {"lowest", -32768, kName, std::string(kTitleLow.view())},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    host.SetNumber(row.number);
    host.SetName(row.object_name);
    EXPECT_EQ(WindowTitle(object), row.expected);
  }
}

}  // namespace
