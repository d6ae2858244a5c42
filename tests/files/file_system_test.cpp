// NAME, MKDIR, RMDIR, CHDIR, FILES, the existence tests and the working directory, in a
// temporary directory: names with spaces, non-ASCII bytes and "\" separators, every error,
// and renames that happen whole or not at all.
#include <filesystem>

#include "file_fixture.h"
#include "frame/error_codes.h"
#include "screen/text.h"
#include "support/screen_text.h"

namespace {

namespace fs = std::filesystem;

// Fixture for the file-system statements; each test starts with a.txt, taken.txt and a sub
// directory holding in.txt.
class FileSystem : public FileTest {
 protected:
  void SetUp() override {
    FileTest::SetUp();
    write_file("a.txt", "alpha");
    write_file("taken.txt", "taken");
    fs::create_directory("sub");
    write_file("sub/in.txt", "inner");
  }
  // symlink_status never follows a link, so a dangling link still counts as existing.
  static bool exists(const std::string& p) { return fs::exists(fs::symlink_status(p)); }
};

TEST_F(FileSystem, NameRenamesWholeOrNotAtAll) {
  struct Case {
    std::string from, to;
    int error;
  } cases[] = {
      {"a.txt", "b c.txt", 0},
      {"sub\\in.txt", "sub\\\xC3\xA9t\xC3\xA9.txt", 0},
      {"sub", "new sub", 0},
      {"missing", "x", 53},
      {"a.txt", "taken.txt", 58},
      {"a.txt", "sub", 58},
      {"a.txt", "nodir\\x", 76},
      {"nodir\\a.txt", "x", 76},
      {"sub", "sub\\inside", 75},
      {"", "x", 64},
      {"a.txt", std::string("x\0y", 3), 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from + " AS " + c.to);
    // Each case needs the original four entries, because a case that renames one must not change
    // what later cases find; TearDown removes the directory and SetUp makes a new one.
    TearDown();  // a fresh directory for each case
    SetUp();
    NAME(lit(c.from), lit(c.to));
    EXPECT_EQ(error(), c.error);
    std::string from = c.from, to = c.to;
    // The runtime accepts "\" as a separator, but the checks below go through std::filesystem, so
    // "sub\\in.txt" is checked as "sub/in.txt".
    for (char& ch : from) ch = ch == '\\' ? '/' : ch;
    for (char& ch : to) ch = ch == '\\' ? '/' : ch;
    if (c.error == 0) {
      EXPECT_FALSE(exists(from));
      EXPECT_TRUE(exists(to));
    } else {
      // Nothing changed: the old entry (if any) and the taken name keep their contents.
      EXPECT_EQ(read_file("a.txt"), "alpha");
      // After a failed NAME, neither the source nor the taken target may be changed or partly
      // moved.
      EXPECT_EQ(read_file("taken.txt"), "taken");
      EXPECT_EQ(read_file("sub/in.txt"), "inner");
    }
  }
}

TEST_F(FileSystem, Directories) {
  struct Step {
    void (*statement)(RtString*);
    std::string path;
    int error;
  } steps[] = {
      {MKDIR, "new dir", 0},   {MKDIR, "new dir", 75},      {MKDIR, "nodir\\x", 76},
      {MKDIR, "sub\\\xE4\xF6", 0}, {RMDIR, "sub", 75},      {RMDIR, "missing", 76},
      {RMDIR, "a.txt", 76},    {RMDIR, "new dir", 0},       {RMDIR, "sub\\\xE4\xF6", 0},
      {CHDIR, "missing", 76},  {CHDIR, "a.txt", 76},        {CHDIR, "", 64},
  };
  // The steps run in order and build on each other: the second MKDIR of "new dir" fails because
  // the first one made it, and RMDIR "sub" fails while sub still holds in.txt and the new
  // directory.
  for (const Step& s : steps) {
    SCOPED_TRACE(s.path);
    s.statement(lit(s.path));
    EXPECT_EQ(error(), s.error);
  }
  EXPECT_FALSE(exists("new dir"));
  EXPECT_TRUE(exists("sub/in.txt"));

  // current_directory gives the absolute path, as std::filesystem reports it for the process.
  RtString* here = current_directory();
  EXPECT_EQ(str(here), fs::current_path().string());
  CHDIR(lit("sub"));
  EXPECT_EQ(error(), 0);
  EXPECT_EQ(str(current_directory()), (dir / "sub").string());
  // The read resolves against sub, which shows that CHDIR moves the process's own working
  // directory.
  EXPECT_EQ(read_file("in.txt"), "inner");
  CHDIR(lit(".."));
  EXPECT_EQ(str(current_directory()), dir.string());
}

TEST_F(FileSystem, ExistenceTests) {
  struct Case {
    std::string name;
    int32_t file, directory;
  } cases[] = {
      {"a.txt", -1, 0}, {"sub", 0, -1}, {"sub\\in.txt", -1, 0}, {"sub\\", 0, -1},
      {"missing", 0, 0}, {"", 0, 0},   {std::string("a.txt\0", 6), 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both tests return -1 or 0. A trailing "\" matches only a directory, and a name with an
    // embedded NUL matches neither, without raising an error.
    EXPECT_EQ(file_exists(lit(c.name)), c.file);
    EXPECT_EQ(directory_exists(lit(c.name)), c.directory);
    EXPECT_EQ(error(), 0);
  }
}

TEST_F(FileSystem, FilesListsInColumns) {
  write_file("b c.txt", "");
  write_file("\xC3\xA9.dat", "");
  // A null pattern lists the working directory: its path on row 1, then the entries, then the
  // free-space line.
  FILES(nullptr, 0);
  ASSERT_EQ(error(), 0);
  EXPECT_EQ(screen_text_row(1), dir.string());
  // Sorted by bytes, 18 columns each (four to an 80-column line); directories marked.
  EXPECT_EQ(screen_text_row(2), "a.txt             b c.txt           sub <DIR>         taken.txt");
  EXPECT_EQ(screen_text_row(3), "\xC3\xA9.dat");
  std::string free_line = screen_text_row(4);
  EXPECT_GT(free_line.size(), 11u);
  // " Bytes free" is 11 bytes, so the size check above requires at least one byte before it.
  EXPECT_EQ(free_line.substr(free_line.find(' ')), " Bytes free");
  EXPECT_NE(free_line.find_first_of("0123456789"), std::string::npos);

  CLS(0, 0, 0);
  FILES(lit("sub\\*.txt"), 1);
  EXPECT_EQ(error(), 0);
  EXPECT_EQ(screen_text_row(1), (dir / "sub").string());
  EXPECT_EQ(screen_text_row(2), "in.txt");

  CLS(0, 0, 0);
  FILES(lit("sub"), 1);  // a directory lists its entries
  EXPECT_EQ(screen_text_row(2), "in.txt");

  for (int i = 0; i < 6; ++i) write_file("file" + std::to_string(i) + ".txt", "");
  CLS(0, 0, 0);
  // Six names match the pattern, so they fill one row of four and a second row of two.
  FILES(lit("file?.txt"), 1);
  EXPECT_EQ(screen_text_row(2), "file0.txt         file1.txt         file2.txt         file3.txt");
  EXPECT_EQ(screen_text_row(3), "file4.txt         file5.txt");

  FILES(lit("*.zzz"), 1);
  EXPECT_EQ(error(), ERR_FILE_NOT_FOUND);
  FILES(lit("missing\\*"), 1);
  EXPECT_EQ(error(), ERR_PATH_NOT_FOUND);
}

}  // namespace
