// A snapshot's 24 texts in one buffer: a text replaced by a longer, a shorter or an empty one,
// at either end or between, leaves the others as they were; a text set from another of the
// same buffer (whose view the new buffer outlives) and a copy changed apart stay right.
#include "tools/gateway/snapshot_texts.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

using toran::gateway::SnapshotTexts;
using Model = std::array<std::string, SnapshotTexts::kCount>;

void ExpectSame(const SnapshotTexts& texts, const Model& model) {
  for (std::size_t i = 0; i < model.size(); ++i) EXPECT_EQ(texts[i], model[i]) << "text " << i;
}

Model Start() {
  Model m;
  for (std::size_t i = 0; i < m.size(); ++i)
    m[i] = i % 5 == 0 ? "" : "Текст номер " + std::to_string(i);  // some empty
  return m;
}

SnapshotTexts Filled(const Model& m) {
  SnapshotTexts texts;
  std::array<std::string_view, SnapshotTexts::kCount> views;
  for (std::size_t i = 0; i < m.size(); ++i) views[i] = m[i];
  texts.Assign(views);
  return texts;
}

TEST(SnapshotTexts, AReplacedTextLeavesTheOthers) {
  const struct Row {
    const char* name;
    std::size_t index;
    std::string text;
  } rows[] = {
      {"the first, longer", 1, std::string(300, 'x')},
      {"the first, emptied", 1, ""},
      {"an empty first filled", 0, "Автоматический"},
      {"between, shorter", 12, "a"},
      {"between, longer", 12, "Нет связи с объектом, " + std::string(40, '!')},
      {"the last, emptied", 23, ""},
      {"the last, longer", 23, std::string("nul \0 inside", 12)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Model model = Start();
    SnapshotTexts texts = Filled(model);
    texts[row.index] = row.text;
    model[row.index] = row.text;
    ExpectSame(texts, model);
  }
  // One after another on the same texts.
  Model model = Start();
  SnapshotTexts texts = Filled(model);
  for (const Row& row : rows) {
    texts[row.index] = row.text;
    model[row.index] = row.text;
  }
  ExpectSame(texts, model);
}

TEST(SnapshotTexts, SetFromItselfAndCopiedApart) {
  Model model = Start();
  SnapshotTexts texts = Filled(model);
  texts[3] = texts[7];  // a view of the buffer being replaced
  model[3] = model[7];
  texts[9] = std::as_const(texts)[9];
  ExpectSame(texts, model);

  const SnapshotTexts copy = texts;
  texts[4] = "changed";
  ExpectSame(copy, model);
  model[4] = "changed";
  ExpectSame(texts, model);
}

}  // namespace
