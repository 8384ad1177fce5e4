/*
 * Checks how the text buffer reads and writes files: each line-end mode, the load rules, read-only
 * files, a save that fails partway, renaming, and the lock setting shared between buffers. The
 * table tests write raw bytes into a temporary directory and load them into a fresh
 * CEditTextBuffer. They then check the detected mode and line count, and compare the saved bytes
 * with the input. The save-failure test passes a FaultDisk to the buffer's constructor so that a
 * write can be made to fail on demand.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "platform/read_file.h"
#include "editor/text/file_lock.h"
#include "editor/text/text_buffer.h"
#include "platform/fault_disk.h"
#include "platform/temp_dir.h"

namespace pm2 {
namespace {

// Binary mode keeps every CR and LF as written, and the temporary stream closes at the end of the
// statement, so the bytes are on disk before LoadFile reads them.
void WriteFile(const std::string& path, const std::string& data) {
  std::ofstream(path, std::ios::binary) << data;
}
using test::ReadFile;

TEST(TextFile, EachLineEndModeLoadsAndSavesByteIdentical) {
  // In the "LF CR" row each line ends in LF then CR: "int a;", an empty line and "\tb();" make 3
  // lines. The "no final line end" row must save back without gaining one.
  struct Row { const char* name; std::string data; int mode; int lines; };
  // The NUL row passes the length 7 because a char pointer alone would stop at the first NUL.
  const Row rows[] = {
      {"CR LF", "int a;\r\n\r\n\tb();\r\n", kLineEndCrLf, 3},
      {"LF CR", "int a;\n\r\n\r\tb();\n\r", kLineEndLfCr, 3},
      {"LF", "int a;\n\n\tb();\n", kLineEndLf, 3},
      {"CR", "int a;\r\r\tb();\r", kLineEndCr, 3},
      {"no final line end", "one\ntwo", kLineEndLf, 2},
      {"NUL bytes kept", std::string("a\0b\nc\0\n", 7), kLineEndLf, 2},
  };
  TempDir dir;
  for (const Row& r : rows) {
    // The same path is reused for every row; ofstream truncates it each time.
    std::string path = dir / "f.c";
    WriteFile(path, r.data);
    CEditTextBuffer b;
    ASSERT_EQ(0, b.LoadFile(path)) << r.name;
    EXPECT_EQ(r.mode, b.GetLineEndMode()) << r.name;
    EXPECT_EQ(r.lines, b.GetLineCount()) << r.name;
    // A fresh load leaves the buffer unmodified.
    EXPECT_EQ(0, b.IsModified()) << r.name;
    std::string out = dir / "out.c";
    ASSERT_EQ(0, b.SaveFile(out)) << r.name;
    EXPECT_EQ(r.data, ReadFile(out)) << r.name;
  }
}

TEST(TextFile, LoadRules) {
  struct Row { const char* name; std::string data; int rc; std::string text; int lines; };
  // When a load is refused with kEditLineTooLong, the buffer still holds one empty line. With a CR
  // LF file, the stray "b\n\n" becomes two CR LF line ends, giving a, b, an empty line and c: 4
  // lines.
  const Row rows[] = {
      {"empty file is one empty line", "", 0, "", 1},
      {"Ctrl-Z at the end dropped", "a\r\nb\r\n\x1a", 0, "a\r\nb\r\n", 2},
      {"Ctrl-Z inside kept", "a\x1a" "b\r\n", 0, "a\x1a" "b\r\n", 1},
      {"short file without line end", std::string(100, 'q'), 0, std::string(100, 'q'), 1},
      {"long file without line end refused", std::string(5000, 'q'), kEditLineTooLong, "", 1},
      {"stray LF in a CR LF file keeps its empty line", "a\r\nb\n\nc\r\n", 0, "a\r\nb\r\n\r\nc\r\n", 4},
      {"CR LF in an LF file is one line end", "a\nb\r\nc\n", 0, "a\nb\nc\n", 3},
      {"CR LF in a CR file is one line end", "a\rb\r\nc\r", 0, "a\rb\rc\r", 3},
  };
  TempDir dir;
  for (const Row& r : rows) {
    std::string path = dir / "f.txt";
    WriteFile(path, r.data);
    CEditTextBuffer b;
    EXPECT_EQ(r.rc, b.LoadFile(path)) << r.name;
    EXPECT_EQ(r.text, b.GetText()) << r.name;
    EXPECT_EQ(r.lines, b.GetLineCount()) << r.name;
  }
  CEditTextBuffer b;
  // A missing file yields the system errno, not one of the kEdit codes.
  EXPECT_EQ(ENOENT, b.LoadFile(dir / "missing.c"));
}

TEST(TextFile, ReadOnlyFileLoadsReadOnlyAndIsNotOverwritten) {
  TempDir dir;
  std::string path = dir / "ro.c";
  WriteFile(path, "keep\n");
  ::chmod(path.c_str(), 0444);
  CEditTextBuffer b;
  ASSERT_EQ(0, b.LoadFile(path));
  // A mode of 0444 is enough for the load to mark the buffer read-only.
  EXPECT_EQ(1, b.IsReadOnly());
  // Clearing the buffer's flag and editing still does not let SaveFile write over a file the
  // system holds read-only.
  b.SetReadOnly(0);
  b.InsertChar({b.FirstLine(), 0}, 'x', true, false);
  EXPECT_EQ(kEditReadOnly, b.SaveFile(path));
  EXPECT_EQ("keep\n", ReadFile(path));
}

TEST(TextFile, SaveGoesThroughTheAtomicWriter) {
  FaultDisk disk;
  disk.Put("/p/main.c", "old text\r\n");
  CEditTextBuffer b({nullptr, nullptr, &disk, nullptr, {}});
  ASSERT_EQ(0, b.LoadFromBytes("new text\r\n"));
  // LoadFromBytes leaves the text unmodified; setting the flag lets the checks below see a failed
  // save keep it and a good save clear it.
  b.SetModified(1);
  // A write that fails halfway leaves the old file whole and the text
  // still marked as modified.
  disk.FailAt(FaultDisk::kWrite, 1, ENOSPC);
  EXPECT_NE(0, b.SaveFile("/p/main.c"));
  EXPECT_EQ(1, b.IsModified());
  // The error text names the file that could not be written.
  EXPECT_NE(std::string::npos, b.LastFileError().find("main.c"));
  std::string now;
  disk.ReadAll("/p/main.c", &now);
  EXPECT_EQ("old text\r\n", now);
  // After this, the same save succeeds and clears the modified flag.
  disk.FailAt(FaultDisk::kWrite, 0);
  EXPECT_EQ(0, b.SaveFile("/p/main.c"));
  EXPECT_EQ(0, b.IsModified());
  disk.ReadAll("/p/main.c", &now);
  EXPECT_EQ("new text\r\n", now);
}

TEST(TextFile, RenameMovesTheFileAndIgnoresCaseOnlyChanges) {
  TempDir dir;
  WriteFile(dir / "a.c", "x\n");
  CEditTextBuffer b;
  // A rename that only changes letter case returns 0 without moving anything; the file is still
  // readable as a.c.
  EXPECT_EQ(0, b.RenameFile(dir / "a.c", dir / "A.C"));
  EXPECT_EQ("x\n", ReadFile(dir / "a.c"));
  EXPECT_EQ(0, b.RenameFile(dir / "a.c", dir / "b.c"));
  EXPECT_EQ("x\n", ReadFile(dir / "b.c"));
  // A missing source gives kEditCannotRead here, while LoadFile gives ENOENT.
  EXPECT_EQ(kEditCannotRead, b.RenameFile(dir / "gone.c", dir / "c.c"));
}

// The lock setting keeps a file: other editors of ours may read it but
// not save over it, rename it or replace it until the keeper lets go.
TEST(TextFile, LockSettingKeepsOtherEditorsFromChangingTheFile) {
  TempDir dir;
  const std::string path = dir / "main.c";
  const std::string other = dir / "other.c";
  WriteFile(path, "int x;\n");
  WriteFile(other, "int y;\n");
  CEditTextBuffer keeper;
  // The setting is made before LoadFile, so the keep is taken on this load.
  keeper.SetLockFile(1);
  ASSERT_EQ(0, keeper.LoadFile(path));

  CEditTextBuffer editor;
  ASSERT_EQ(0, editor.LoadFile(path));  // reading is allowed
  editor.InsertText({editor.FirstLine(), 0}, "// ", 3, true);
  // The refusal leaves the file as it was and the edited text still modified.
  EXPECT_EQ(FileKeptCode(), editor.SaveFile(path));
  EXPECT_EQ(FileKeptMessage(path), editor.LastFileError());
  EXPECT_EQ("int x;\n", ReadFile(path));
  EXPECT_EQ(1, editor.IsModified());
  EXPECT_EQ(FileKeptCode(), editor.RenameFile(path, dir / "moved.c"));
  // A kept path can be neither the source nor the target of a rename.
  EXPECT_EQ(FileKeptCode(), editor.RenameFile(other, path));  // nor replaced
  EXPECT_EQ("int y;\n", ReadFile(other));

  // The keeper itself saves, and keeps the file afterwards too.
  keeper.InsertText({keeper.FirstLine(), 0}, "static ", 7, true);
  ASSERT_EQ(0, keeper.SaveFile(path));
  EXPECT_EQ("static int x;\n", ReadFile(path));
  // The keeper's own save does not release the file.
  EXPECT_EQ(FileKeptCode(), editor.SaveFile(path));

  // Two keepers: each keeps the other from saving.
  CEditTextBuffer second;
  second.SetLockFile(1);
  ASSERT_EQ(0, second.LoadFile(path));
  // Once two buffers keep main.c, even the first keeper cannot save it.
  EXPECT_EQ(FileKeptCode(), keeper.SaveFile(path));
  ASSERT_EQ(0, second.LoadFile(other));  // lets go of main.c

  // Once the keeper lets go, the others may write.
  ASSERT_EQ(0, keeper.LoadFile(other));
  // The keeper moved to other.c, so the keep went with it: main.c is now writable and other.c is
  // not.
  EXPECT_EQ(FileKeptCode(), editor.SaveFile(other));
  EXPECT_EQ(0, editor.SaveFile(path));
  EXPECT_EQ("// int x;\n", ReadFile(path));
  // Switching the setting off and loading again releases the file the buffer was keeping.
  keeper.SetLockFile(0);
  ASSERT_EQ(0, keeper.LoadFile(path));
  second.SetLockFile(0);
  ASSERT_EQ(0, second.LoadFile(path));
  // Both keepers have let go of other.c, so the editor's save there succeeds.
  EXPECT_EQ(0, editor.SaveFile(other));
}

}  // namespace
}  // namespace pm2
