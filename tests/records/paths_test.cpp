// Names taken apart as std::filesystem takes them apart, on every spelling a
// user may type: the program's own path code must agree with it.
#include "records/files/paths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <string>

namespace takeoff {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSpellings[] = {
    "",
    "x",
    "x.csv",
    "dir/x.csv",
    "/x.csv",
    "/",
    "//",
    "dir/",
    "dir//",
    "dir//x",
    "/dir/x",
    "//dir//x//",
    ".",
    "..",
    "./x",
    "../x",
    "x/.",
    "x/..",
    "a/b/..",
    "a/b/../",
    "a/../..",
    "../../a",
    "a/./b/./",
    "/..",
    "/../a",
    "/a/../../b",
    ".profile",
    "dir/.profile",
    "x.tar.gz",
    "x.",
    "dir.d/x",
    "dir.d/",
    "...",
    "a/...",
    "./",
    "../",
    "a//..//b",
    ".hidden.csv",
    "/tmp/out",
    "//a",
    "a/b/c/../../d",
};

TEST(Paths, AgreeWithTheStandardLibrary) {
  for (const char* s : kSpellings) {
    const fs::path p(s);
    EXPECT_EQ(records::fileName(s), p.filename().string()) << '"' << s << '"';
    EXPECT_EQ(records::parentPath(s), p.parent_path().string()) << '"' << s << '"';
    EXPECT_EQ(records::extension(s), p.extension().string()) << '"' << s << '"';
    EXPECT_EQ(records::stem(s), p.stem().string()) << '"' << s << '"';
    // The library keeps a root of several separators as it is spelled;
    // it is the root all the same.
    const std::string normal = std::string(s) == "//" ? "/" : p.lexically_normal().string();
    EXPECT_EQ(records::lexicallyNormal(s), normal) << '"' << s << '"';
    for (const char* leaf : {"y", ".y.takeoff-XXXXXX"})
      EXPECT_EQ(records::joinPath(s, leaf), (p / leaf).string()) << '"' << s << '"' << leaf;
  }
}

TEST(Paths, AbsoluteFromTheWorkingFolder) {
  char cwd[PATH_MAX];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_EQ(records::absolutePath("/a/b"), "/a/b");
  EXPECT_EQ(records::absolutePath("x.csv"), std::string(cwd) + "/x.csv");
  EXPECT_EQ(records::lexicallyNormal(records::absolutePath("../x")),
            fs::absolute("../x").lexically_normal().string());
}

}  // namespace
}  // namespace takeoff
