// One file under two names, and files replaced whole or not at all.
#include "records/files/file_identity.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "records/ends/run_end.h"
#include "records/files/replace_file.h"
#include "support/process.h"

namespace takeoff {
namespace {

namespace fs = std::filesystem;
using records::identify;
using records::sameFile;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;

// The verdict must follow the file reached, not the spelling: the hard link matches although
// neither name leads to the other.
TEST(FileIdentity, SpellingsOfOneFile) {
  TempDir dir;
  const std::string x = (dir / "x").string();
  writeFile(x, "deck\n");
  writeFile(dir / "y", "other\n");
  fs::create_directory(dir / "sub");
  fs::create_symlink(x, dir / "link");
  fs::create_hard_link(x, dir / "hard");
  // The target stays missing throughout, so pairs on "new" cannot be settled by comparing existing
  // files.
  fs::create_symlink(dir / "new", dir / "dangling");
  struct Case {
    std::string a, b;
    bool same;
  };
  const std::string d = dir.path.string();
  const Case cases[] = {
      {x, x, true},
      {x, d + "/./x", true},
      {x, d + "/sub/../x", true},
      {x, d + "/link", true},
      {x, d + "/hard", true},
      {x, d + "/y", false},
      {d + "/new", d + "/sub/../new", true},  // neither exists yet
      {d + "/new", d + "/dangling", true},    // opening the link makes "new"
      {d + "/new", d + "/other", false},
      {x, d + "/new", false},
      {"/dev/null", "/dev/null", false},  // a device may stand in any role
  };
  for (const Case& c : cases)
    EXPECT_EQ(sameFile(identify(c.a), identify(c.b)), c.same) << c.a << " / " << c.b;

  // Relative spellings from the working folder.
  const fs::path before = fs::current_path();
  // The working folder belongs to the whole process, so it is put back at the end. The checks in
  // between are EXPECT, not ASSERT, because a mismatch must still reach that restore before the
  // temporary folder goes.
  fs::current_path(dir.path);
  EXPECT_TRUE(sameFile(identify("x"), identify("./x")));
  EXPECT_TRUE(sameFile(identify("x"), identify(x)));
  EXPECT_TRUE(sameFile(identify("fresh"), identify("sub/../fresh")));
  fs::current_path(before);
}

TEST(ReplacementFile, ReplacesWholeOnCommitOnly) {
  TempDir dir;
  const std::string name = (dir / "out.csv").string();
  writeFile(name, "former\n");
  ::chmod(name.c_str(), 0640);
  {
    records::ReplacementFile f(name, "CSV export");
    f.write("new bytes\n");
    EXPECT_EQ(readFile(name), "former\n");  // not before the commit
    f.commit();
  }
  EXPECT_EQ(readFile(name), "new bytes\n");
  struct stat st {};
  ASSERT_EQ(::stat(name.c_str(), &st), 0);
  // The mask drops the file type bits that stat also puts in st_mode; with them a regular file
  // would never equal 0640.
  EXPECT_EQ(st.st_mode & 07777, 0640u);  // the former file's mode is kept

  {  // abandoned: the former file stays and no temporary file is left
    records::ReplacementFile f(name, "CSV export");
    f.write("lost\n");
  }
  EXPECT_EQ(readFile(name), "new bytes\n");
  // The one entry is out.csv itself; a temporary file left beside it would make two. The count has
  // to come before link.csv is added.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator{}), 1);

  // Through a link: the target is replaced and the link stays a link.
  fs::create_symlink(name, dir / "link.csv");
  {
    records::ReplacementFile f((dir / "link.csv").string(), "CSV export");
    f.write("via link\n");
    f.commit();
  }
  // is_symlink looks at the link itself, so it fails if the commit put a regular file in the
  // link's place; reading name then shows that the target took the bytes.
  EXPECT_TRUE(fs::is_symlink(dir / "link.csv"));
  EXPECT_EQ(readFile(name), "via link\n");
}

TEST(ReplacementFile, FailuresNameTheFileAndLeaveNothing) {
  try {
    // This device opens normally but refuses writes for lack of space, so the test accepts the
    // failure from either write or commit.
    records::ReplacementFile f("/dev/full", "CSV export");
    f.write("x");
    f.commit();
    ADD_FAILURE() << "no failure";
  } catch (const records::RunEnd& end) {
    EXPECT_EQ(end.status, 38);
    EXPECT_EQ(end.message,
              "error during write, CSV export, file /dev/full: No space left on device");
  }
  TempDir dir;
  try {
    // The constructor alone has to throw: nothing is written or committed here, and reaching the
    // next line is itself the failure.
    records::ReplacementFile f((dir / "missing" / "x.csv").string(), "CSV export");
    ADD_FAILURE() << "no failure";
  } catch (const records::RunEnd& end) {
    EXPECT_EQ(end.status, 29);
    EXPECT_EQ(end.message, "file not found, CSV export, file " +
                               (dir / "missing" / "x.csv").string() +
                               ": No such file or directory");
  }
  try {
    records::ReplacementFile f(dir.path.string(), "CSV export");
    ADD_FAILURE() << "no failure";
  } catch (const records::RunEnd& end) {
    EXPECT_EQ(end.status, 30);
  }
}

}  // namespace
}  // namespace takeoff
