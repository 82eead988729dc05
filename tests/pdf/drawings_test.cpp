// The guide's pictures are what the code draws now: the sketch of every bar
// type (docs/sketches) and the page of the schedule in the README's tour
// (docs/schedule-page.png). tools/draw-sketches draws them again.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "pdf/layout/feet_inches.h"
#include "pdf/layout/font_files.h"
#include "support/process.h"

namespace takeoff {
namespace {

namespace fs = std::filesystem;

const fs::path kSource(TAKEOFF_SOURCE_DIR);

// Used only in the branch built with the sketches program, hence maybe_unused. A folder that is
// not there gives an empty set, so the comparison reports it instead of throwing.
[[maybe_unused]] std::set<std::string> names(const fs::path& dir) {
  std::set<std::string> out;
  if (fs::is_directory(dir))
    for (const auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
  return out;
}

TEST(GuideDrawings, AreWhatTheCodeDrawsNow) {
#if !defined(TAKEOFF_SKETCHES)
  GTEST_SKIP() << TAKEOFF_TEST_NO_PDF;
#else
  for (const char* f : {pdf::kMonoFile, pdf::kMonoBoldFile})
    if (pdf::findDejaVu(f).empty()) GTEST_SKIP() << "the font " << f << " is not installed";
  testing::TempDir dir;
  // Single quotes keep a path with spaces one argument. The program gets the output folder, then
  // the deck of bar types, then the bridge deck.
  const std::string command =
      pdf::cat({"'", TAKEOFF_SKETCHES, "' '", dir.path.string(), "' '",
                (kSource / "tests" / "decks" / "pdf" / "bar-types.deck").string(), "' '",
                (kSource / "examples" / "bridge.deck").string(), "'"});
  // Fatal, because the comparisons below need the files this command leaves.
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const fs::path docs = kSource / "docs";
  const std::set<std::string> drawn = names(dir / "sketches");
  // One sketch for each of the types 1 to 59 that the next test looks up. The count also keeps two
  // empty folders from passing as equal.
  EXPECT_EQ(drawn.size(), 59u);
  EXPECT_EQ(names(docs / "sketches"), drawn) << "run tools/draw-sketches";
  // Compared inside EXPECT_TRUE so that a mismatch prints the message and not two whole files.
  for (const std::string& name : drawn)
    EXPECT_TRUE(testing::readFile(docs / "sketches" / name) ==
                testing::readFile(dir / "sketches" / name))
        << "docs/sketches/" << name << " is not what the code draws now: run tools/draw-sketches";
  EXPECT_TRUE(testing::readFile(docs / "schedule-page.png") ==
              testing::readFile(dir / "schedule-page.png"))
      << "docs/schedule-page.png is not what the code draws now: run tools/draw-sketches";
#endif
}

// The guide's table of bar types shows each type's sketch.
TEST(GuideDrawings, EveryBarTypeRowShowsItsSketch) {
  const std::string guide = testing::readFile(kSource / "docs" / "deck-format.md");
  // The name is relative to docs, so one string serves as both the text sought in the guide and
  // the path: type 7 gives sketches/type-07.svg.
  for (int type = 1; type <= 59; ++type) {
    char name[32];
    std::snprintf(name, sizeof name, "sketches/type-%02d.svg", type);
    EXPECT_NE(guide.find(name), std::string::npos) << name;
    EXPECT_TRUE(fs::exists(kSource / "docs" / name)) << name;
  }
}

}  // namespace
}  // namespace takeoff
