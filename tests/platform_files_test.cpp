// DOS-style files on the host: name resolution, error codes, the open
// modes, safe replacement of written files, byte access and end of file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/host_files.hpp"
#include "support/cannot_run.hpp"
#include "support/in_process.hpp"
#include "support/pipe_writer.hpp"
#include "support/read_only_folder.hpp"
#include "support/run_zimbelo.hpp"

namespace {

namespace fs = std::filesystem;
using platform::ErrorCode;
using platform::FileMode;
using testing_support::CodeRaisedBy;
using testing_support::ReadFile;
using testing_support::WriteFile;

// Names in the folder other than the given ones (left-over temporary files).
std::vector<std::string> Others(const fs::path& dir, const std::vector<std::string>& expected) {
  // Directory entries come in no fixed order, so the result is unsorted; the tests only ask
  // whether it is empty. Folders count as entries too, which is why "a" is among the expected
  // names for the working folder. An expected name that is absent goes unnoticed.
  std::vector<std::string> others;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (std::find(expected.begin(), expected.end(), name) == expected.end()) others.push_back(name);
  }
  return others;
}

// Gives a test a fresh folder tree with two DOS drives in it. A letter without a mapping is a
// subfolder of the working folder, so a: is work/a, while D: is mapped to the separate disk
// folder. The names mix upper and lower case so that a lookup has to ignore case to find them.
class DosFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::ResetPlatform();
    work = tmp.path / "work";
    disk = tmp.path / "disk";
    fs::create_directories(work / "a" / "Bilder");
    fs::create_directories(disk / "KARTEN");
    // Three known bytes. The replacement tests compare against them to see whether the old file is
    // still intact.
    WriteFile(work / "CONFIG.ZMB", "x\r\n");
    // Each byte is the digit of its own offset, so the result of a read shows where the read
    // began.
    WriteFile(work / "a" / "Bilder" / "BILD1.shp", "0123456789");
    WriteFile(disk / "KARTEN" / "karte.eps", "k");
    platform::HostSetup setup;
    setup.workdir = work;
    setup.drives['D'] = disk;
    // This folder is not created, so E: is a mapped drive that cannot be used and must answer
    // NotReady.
    setup.drives['E'] = tmp.path / "no-such-folder";
    platform::UseHostSetup(setup);
  }
  // Some tests end with a file still open. Closing here runs before the members are destroyed, so
  // no file is open when tmp goes.
  void TearDown() override { platform::CloseAllFiles(); }

  testing_support::TempDir tmp;
  fs::path work, disk;
};

TEST_F(DosFilesTest, NamesResolveLikeOnDos) {
  // With error None, exists may still be false: the folder was found but its last name was not.
  // The host path then ends in the name as the caller spelled it, as with neu.shp.
  struct Case {
    const char* dos;
    ErrorCode error;
    const char* host;  // below the temporary folder; "" when there is none
    bool exists;
  };
  // A ".." at the root of a drive stays at the root. In a:\..\..\bilder\..\..\bilder\bild1.shp the
  // first two do nothing, the next pair leaves bilder and stops at the root again, and the path
  // ends in work/a/Bilder.
  const Case cases[] = {
      {"config.zmb", ErrorCode::None, "work/CONFIG.ZMB", true},
      {"CONFIG.ZMB", ErrorCode::None, "work/CONFIG.ZMB", true},
      {"a:\\bilder\\bild1.shp", ErrorCode::None, "work/a/Bilder/BILD1.shp", true},
      {"A:\\BILDER\\BILD1.SHP", ErrorCode::None, "work/a/Bilder/BILD1.shp", true},
      {"a:/bilder/bild1.shp", ErrorCode::None, "work/a/Bilder/BILD1.shp", true},
      {"a:bilder\\.\\bild1.shp", ErrorCode::None, "work/a/Bilder/BILD1.shp", true},
      {"a:\\..\\..\\bilder\\..\\..\\bilder\\bild1.shp", ErrorCode::None, "work/a/Bilder/BILD1.shp", true},
      {"..\\..\\config.zmb", ErrorCode::None, "work/CONFIG.ZMB", true},  // never above the working folder
      {"d:\\karten\\KARTE.EPS", ErrorCode::None, "disk/KARTEN/karte.eps", true},
      {"a:\\bilder\\neu.shp", ErrorCode::None, "work/a/Bilder/neu.shp", false},
      // Code page 437 names are UTF-8 on the host, and ü and Ü are one letter.
      {"a:\\gr\x81n\\m\x81ll.shp", ErrorCode::None, "work/a/gr\xc3\xbcn/M\xc3\x9cLL.shp", true},
      {"A:\\GR\x9aN\\M\x9aLL.SHP", ErrorCode::None, "work/a/gr\xc3\xbcn/M\xc3\x9cLL.shp", true},
      {"a:\\gr\x81n\\b\x84r.hbs", ErrorCode::None, "work/a/gr\xc3\xbcn/b\xc3\xa4r.hbs", false},
      // Twins that differ in letter case: always the first in byte order.
      {"a:\\bilder\\zwilling.shp", ErrorCode::None, "work/a/Bilder/ZWILLING.shp", true},
      {"a:\\bilder\\ZWILLING.SHP", ErrorCode::None, "work/a/Bilder/ZWILLING.shp", true},
      {"c:\\bild.dir", ErrorCode::NotReady, "", false},   // WORKDIR/c does not exist
      {"e:\\bild.dir", ErrorCode::NotReady, "", false},   // its folder is missing
      {"a:\\fehlt\\bild1.shp", ErrorCode::PathNotFound, "", false},
      {"a:\\bilder\\bild1.shp\\x", ErrorCode::PathNotFound, "", false},  // a file is no folder
      {"a:\\bilder\\bi?d1.shp", ErrorCode::BadFileName, "", false},
      {"a:\\bilder\\*.shp", ErrorCode::BadFileName, "", false},
      {"a:\\bil|der\\x", ErrorCode::BadFileName, "", false},
      {"a:\\bilder\\", ErrorCode::FileNotFound, "", false},  // names a folder, not a file
      {"a:", ErrorCode::FileNotFound, "", false},
      {"", ErrorCode::FileNotFound, "", false},
  };
  // The folder and file are needed by the code page rows, so they must exist before the loop. The
  // file has the capital letter on the host, and both spellings in the table must find it.
  fs::create_directories(work / "a" / "gr\xc3\xbcn");
  WriteFile(work / "a" / "gr\xc3\xbcn" / "M\xc3\x9cLL.shp", "");
  // In byte order capitals come before small letters, so ZWILLING.shp precedes Zwilling.SHP, and
  // zwilling.shp is last. The expected winner is created second, so neither the first nor the last
  // one created would pass. The three names need a host file system that tells case apart.
  for (const char* twin : {"zwilling.shp", "ZWILLING.shp", "Zwilling.SHP"}) WriteFile(work / "a" / "Bilder" / twin, "");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dos);
    const platform::ResolvedPath r = platform::ResolveDosPath(c.dos);
    EXPECT_EQ(r.error, c.error);
    // When an error is expected, the host path and exists are not compared, so the table leaves
    // them empty and false.
    if (c.error != ErrorCode::None) continue;
    EXPECT_EQ(r.host, tmp.path / c.host);
    EXPECT_EQ(r.exists, c.exists);
  }
  // An unmapped letter is the folder WORKDIR/<letter> once it exists.
  fs::create_directories(work / "c");
  // The same letter gave NotReady in the table above. The new folder is noticed without another
  // UseHostSetup, and the file name, which does not exist yet, keeps its capitals.
  EXPECT_EQ(platform::ResolveDosPath("C:\\BILD.DIR").host, work / "c" / "BILD.DIR");
}

TEST_F(DosFilesTest, HostErrorsMapToTheirCodes) {
  struct Case {
    int err;
    ErrorCode code;
  };
  // A read-only file system and a lack of permission get different codes, while an exhausted quota
  // counts as a full disk. The last three errors have no code of their own and fall to OsFailure.
  for (const Case c : {Case{0, ErrorCode::None}, Case{ENOENT, ErrorCode::FileNotFound},
                       Case{ENOTDIR, ErrorCode::PathNotFound}, Case{EROFS, ErrorCode::WriteProtected},
                       Case{ENOSPC, ErrorCode::DiskFull}, Case{EDQUOT, ErrorCode::DiskFull},
                       Case{EACCES, ErrorCode::AccessDenied}, Case{EPERM, ErrorCode::AccessDenied},
                       Case{EIO, ErrorCode::MediaError}, Case{EMFILE, ErrorCode::TooManyFiles},
                       Case{ENFILE, ErrorCode::TooManyFiles}, Case{EXDEV, ErrorCode::RenameAcrossDrives},
                       Case{EINVAL, ErrorCode::OsFailure}, Case{EBUSY, ErrorCode::OsFailure},
                       Case{ELOOP, ErrorCode::OsFailure}}) {
    EXPECT_EQ(platform::ErrorFromErrno(c.err), c.code) << "errno " << c.err;
  }
}

TEST_F(DosFilesTest, OpeningFailsWithTheRightCodeAndCreatesNothing) {
  struct Case {
    const char* dos;
    FileMode mode;
    ErrorCode code;
  };
  // A folder where a file is wanted gives FileNotFound when reading but AccessDenied when writing.
  // For Output a missing file is no error, so only a missing drive or folder stops it here.
  for (const Case c : {Case{"a:\\bilder\\fehlt.shp", FileMode::Input, ErrorCode::FileNotFound},
                       Case{"a:\\bilder\\fehlt.shp", FileMode::Binary, ErrorCode::FileNotFound},
                       Case{"a:\\bilder", FileMode::Input, ErrorCode::FileNotFound},
                       Case{"a:\\bilder", FileMode::Output, ErrorCode::AccessDenied},
                       Case{"c:\\x.dir", FileMode::Output, ErrorCode::NotReady},
                       Case{"a:\\fehlt\\x.dir", FileMode::Output, ErrorCode::PathNotFound}}) {
    SCOPED_TRACE(c.dos);
    EXPECT_EQ(CodeRaisedBy([&] { platform::OpenFile(c.dos, c.mode); }), c.code);
    // A failed open must not leave a file counted as open, or the next open would fail with
    // FileAlreadyOpen instead of its own code.
    EXPECT_EQ(platform::OpenFileCount(), 0);
  }
  EXPECT_TRUE(Others(work / "a" / "Bilder", {"BILD1.shp"}).empty());
  // The same number twice is the program's fault: the general message.
  platform::OpenFile("config.zmb", FileMode::Input);
  // The second name is a different, existing file in another mode, so the refusal comes from a
  // file being open already and not from the name.
  EXPECT_EQ(CodeRaisedBy([] { platform::OpenFile("a:\\bilder\\bild1.shp", FileMode::Binary); }),
            ErrorCode::FileAlreadyOpen);
  // Asking to repeat is for conditions the user can change, such as the full disk further down.
  // Repeating this open would fail in the same way.
  EXPECT_FALSE(screen::AsksToRepeat(ErrorCode::FileAlreadyOpen));
}

TEST_F(DosFilesTest, AWrittenFileReplacesTheOldOneOnlyWhenClosed) {
  const fs::path target = work / "CONFIG.ZMB";
  platform::OpenFile("config.zmb", FileMode::Output);
  platform::WriteLine("neu");
  platform::WriteLine("");
  // The size counts what has been written so far: "neu" and its line end make 5 bytes, the empty
  // line adds 2. The file on the host still has its old 3 bytes at this point.
  EXPECT_EQ(platform::FileSize(), 7);
  EXPECT_EQ(ReadFile(target), "x\r\n");  // the old file is still whole meanwhile
  // CloseFile is the step that puts the new content in place; until then the target is not
  // touched.
  platform::CloseFile();
  EXPECT_EQ(ReadFile(target), "neu\r\n\r\n");
  EXPECT_TRUE(Others(work, {"CONFIG.ZMB", "a"}).empty());  // one file, same name, no left-overs

  // An abandoned write leaves the old file as it was.
  platform::OpenFile("CONFIG.ZMB", FileMode::Output);
  platform::WriteLine("halb");
  // CloseAllFiles drops an unfinished write where CloseFile would complete it. The fixture's
  // TearDown relies on the same call, so a test that stops halfway does not replace its target.
  platform::CloseAllFiles();
  EXPECT_EQ(ReadFile(target), "neu\r\n\r\n");
  EXPECT_TRUE(Others(work, {"CONFIG.ZMB", "a"}).empty());

  // A new file appears only when closed, under the name given.
  platform::OpenFile("a:\\bilder\\Bild.DIR", FileMode::Output);
  EXPECT_FALSE(fs::exists(work / "a" / "Bilder" / "Bild.DIR"));
  platform::CloseFile();
  // Nothing was written between open and close, and that still yields an empty file rather than
  // none.
  EXPECT_EQ(ReadFile(work / "a" / "Bilder" / "Bild.DIR"), "");
}

TEST_F(DosFilesTest, AWrittenFileKeepsThePermissionsOfTheFileItReplaces) {
  const fs::path target = work / "CONFIG.ZMB";
  // Mode 0640 differs both from the 0600 usual for temporary files and from the 0644 a new file
  // gets under umask 022, so neither can pass for the kept permissions.
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  platform::OpenFile("config.zmb", FileMode::Output);
  platform::CloseFile();
  EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  // The umask belongs to the whole process, so the old one is put back after the close. With 022 a
  // new file gets 0666 without the write bits for group and others, which is 0644.
  const mode_t mask = ::umask(022);
  platform::OpenFile("neu.txt", FileMode::Output);
  platform::CloseFile();
  ::umask(mask);
  EXPECT_EQ(fs::status(work / "neu.txt").permissions(), fs::perms(0644));
}

TEST_F(DosFilesTest, AReadOnlyFileIsNotReplaced) {
  // Root may write to a file whatever its mode says, so the refusal could not be seen.
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  const fs::path target = work / "CONFIG.ZMB";
  fs::permissions(target, fs::perms::owner_read);
  // Renaming a new file over an old one needs rights on the folder, not on the old file. The
  // file's own write permission therefore has to be looked at when it is opened for Output.
  EXPECT_EQ(CodeRaisedBy([] { platform::OpenFile("config.zmb", FileMode::Output); }), ErrorCode::AccessDenied);
  fs::permissions(target, fs::perms::owner_all);
  EXPECT_EQ(ReadFile(target), "x\r\n");
}

TEST_F(DosFilesTest, ByteAccessStoresWhatIsThereBeforeFailingAtTheEnd) {
  platform::OpenFile("a:\\bilder\\bild1.shp", FileMode::Binary);
  EXPECT_EQ(platform::FileSize(), 10);
  // The dashes mark bytes that a read has not touched.
  std::vector<std::uint8_t> dest(8, '-');
  // Offsets count from 0: 8 bytes from offset 2 end exactly at byte 10, the size of the file, so
  // this is not past the end.
  EXPECT_EQ(CodeRaisedBy([&] { platform::ReadBytesAt(2, dest); }), ErrorCode::None);
  EXPECT_EQ(std::string(dest.begin(), dest.end()), "23456789");
  dest.assign(8, '-');
  // Only offsets 6 to 9 exist, so four bytes are stored and the other four keep their dashes
  // before PastEnd is raised.
  EXPECT_EQ(CodeRaisedBy([&] { platform::ReadBytesAt(6, dest); }), ErrorCode::PastEnd);
  EXPECT_EQ(std::string(dest.begin(), dest.end()), "6789----");
  // Standing at the end is allowed as long as nothing is asked for; a single byte from the same
  // place already fails.
  EXPECT_EQ(CodeRaisedBy([&] { platform::ReadBytesAt(10, std::span(dest).first(0)); }), ErrorCode::None);
  EXPECT_EQ(CodeRaisedBy([&] { platform::ReadBytesAt(10, std::span(dest).first(1)); }), ErrorCode::PastEnd);
  // Byte access does not read items or write.
  EXPECT_EQ(CodeRaisedBy([] { platform::ReadItem(); }), ErrorCode::InvalidArgument);
  EXPECT_EQ(CodeRaisedBy([] { platform::WriteLine("x"); }), ErrorCode::InvalidArgument);
  EXPECT_EQ(ReadFile(work / "a" / "Bilder" / "BILD1.shp"), "0123456789");
}

TEST_F(DosFilesTest, TheEndOfATextFileIsItsLastByteOrCtrlZ) {
  // The literal is split because a hex escape takes in every hex digit after it, and b is one.
  // Joined, the two would form a single escape.
  WriteFile(work / "t.txt", "a\r\n\x1A" "b\r\n");
  platform::OpenFile("t.txt", FileMode::Input);
  EXPECT_FALSE(platform::AtEnd());
  EXPECT_EQ(platform::ReadItem(), "a");
  // Reading the item also consumed its line end, so the next byte is Ctrl-Z and the text is over,
  // although "b" still follows in the file.
  EXPECT_TRUE(platform::AtEnd());
  EXPECT_EQ(CodeRaisedBy([] { platform::ReadItem(); }), ErrorCode::PastEnd);
  platform::CloseFile();

  // A last line without a line end still counts as a full item.
  WriteFile(work / "u.txt", "a");
  platform::OpenFile("u.txt", FileMode::Input);
  EXPECT_EQ(platform::ReadItem(), "a");
  EXPECT_TRUE(platform::AtEnd());
  platform::CloseFile();

  // An empty file is at its end before the first read, so a loop that asks AtEnd first reads
  // nothing.
  WriteFile(work / "v.txt", "");
  platform::OpenFile("v.txt", FileMode::Input);
  EXPECT_TRUE(platform::AtEnd());
  EXPECT_EQ(CodeRaisedBy([] { platform::ReadItem(); }), ErrorCode::PastEnd);
}

TEST_F(DosFilesTest, FileExistsIgnoresLetterCaseAndFolders) {
  EXPECT_TRUE(platform::FileExists("A:\\BILDER\\bild1.SHP"));
  EXPECT_FALSE(platform::FileExists("a:\\bilder"));
  EXPECT_FALSE(platform::FileExists("a:\\bilder\\fehlt"));
  // A drive that is not ready and a missing folder simply mean false here, whereas OpenFile raises
  // an error for both.
  EXPECT_FALSE(platform::FileExists("c:\\x"));
  EXPECT_FALSE(platform::FileExists("a:\\fehlt\\x"));
}

TEST_F(DosFilesTest, AFolderThatRefusesWritesKeepsTheFile) {
  testing_support::ReadOnlyFolder read_only(work);
  if (!read_only.Refusing()) GTEST_SKIP() << "no folder can be made read-only here (root without mounting)";
  // Refused by its permissions (a normal user) or by a read-only mount (root).
  const ErrorCode code = CodeRaisedBy([] { platform::OpenFile("CONFIG.ZMB", FileMode::Output); });
  // Which code comes depends on how the folder was made read-only, so either is accepted.
  EXPECT_TRUE(code == ErrorCode::AccessDenied || code == ErrorCode::WriteProtected) << int(code);
  read_only.Release();
  EXPECT_EQ(ReadFile(work / "CONFIG.ZMB"), "x\r\n");
}

TEST_F(DosFilesTest, OnlyRegularFilesAreOpenedAndOpeningNeverWaits) {
  const fs::path bilder = work / "a" / "Bilder";
  // Opening a pipe for reading normally blocks until another process or thread opens it for
  // writing, so OpenFile must not open one in the plain way.
  ASSERT_EQ(::mkfifo((bilder / "pipe.shp").c_str(), 0600), 0);
  // A link to a device must be judged by what it leads to. Reading /dev/zero never reaches an end.
  fs::create_symlink("/dev/zero", bilder / "null.shp");
  fs::create_directories(bilder / "ordner.shp");
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket_path = (bilder / "sock.shp").string();
  // The strict comparison leaves room for the closing zero byte and has to come before the copy,
  // since sun_path is a short fixed array.
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, socket_path.c_str());
  // Binding is what creates the socket's entry in the folder.
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  testing_support::PipeWriter writer(bilder / "pipe.shp");

  struct Case {
    const char* dos;
    FileMode mode;
    ErrorCode code;
  };
  // Reading something that is not a regular file reports it as not found; replacing it is denied.
  // This matches how folders are treated above.
  const Case cases[] = {
      {"a:\\bilder\\pipe.shp", FileMode::Input, ErrorCode::FileNotFound},
      {"a:\\bilder\\pipe.shp", FileMode::Binary, ErrorCode::FileNotFound},
      {"a:\\bilder\\pipe.shp", FileMode::Output, ErrorCode::AccessDenied},
      {"a:\\bilder\\null.shp", FileMode::Input, ErrorCode::FileNotFound},
      {"a:\\bilder\\null.shp", FileMode::Binary, ErrorCode::FileNotFound},
      {"a:\\bilder\\null.shp", FileMode::Output, ErrorCode::AccessDenied},
      {"a:\\bilder\\sock.shp", FileMode::Input, ErrorCode::FileNotFound},
      {"a:\\bilder\\sock.shp", FileMode::Binary, ErrorCode::FileNotFound},
      {"a:\\bilder\\ordner.shp", FileMode::Binary, ErrorCode::FileNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.dos) + " mode " + std::to_string(int(c.mode)));
    EXPECT_EQ(CodeRaisedBy([&] { platform::OpenFile(c.dos, c.mode); }), c.code);
    EXPECT_EQ(platform::OpenFileCount(), 0);
    EXPECT_FALSE(platform::FileExists(c.dos));
  }
  // Nothing was replaced: the pipe is still a pipe, the link still a link.
  EXPECT_TRUE(fs::is_fifo(bilder / "pipe.shp"));
  // is_symlink looks at the link itself, so it would be false if a refused write had put a regular
  // file in its place.
  EXPECT_TRUE(fs::is_symlink(bilder / "null.shp"));
  EXPECT_TRUE(Others(bilder, {"BILD1.shp", "pipe.shp", "null.shp", "ordner.shp", "sock.shp"}).empty());
  ::close(sock);
}

// The bytes this process has read so far, by the kernel's count; -1 where
// /proc does not tell.
long long BytesRead() {
  std::ifstream io("/proc/self/io");
  std::string key;
  long long value = -1;
  // The file consists of pairs such as "rchar: 1234", so a word and a number are taken in turn.
  // rchar counts bytes returned by read calls, even when they come from the cache and not from the
  // disk.
  while (io >> key >> value) {
    if (key == "rchar:") return value;
  }
  return -1;
}

TEST_F(DosFilesTest, ATextFileIsReadOnlyAsFarAsItsItemsAreTaken) {
  if (BytesRead() < 0) {
    // A skipped test is easily overlooked in an automatic run, so there it counts as a failure.
    if (testing_support::InCi()) FAIL() << "/proc/self/io is not readable here (CI=true: a test that cannot run fails)";
    GTEST_SKIP() << "/proc/self/io is not readable here";
  }
  // Ten short lines, then a sparse tail: a file of 64 MB that holds almost
  // nothing.
  const fs::path file = work / "CONFIG.ZMB";
  WriteFile(file, "1\r\na:\\\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\nLQ\r\n");
  // Growing the file adds zero bytes without storing them, so the tail costs hardly any space but
  // would still show up in rchar if it were read.
  fs::resize_file(file, std::uintmax_t(64) << 20);
  const long long before = BytesRead();
  platform::OpenFile("config.zmb", FileMode::Input);
  std::vector<std::string> items;
  for (int i = 0; i < 10; ++i) items.push_back(platform::ReadItem());
  // The full 64 MB are reported although only the start of the file has been read.
  EXPECT_EQ(platform::FileSize(), std::int64_t(64) << 20);
  platform::CloseFile();
  // The limit of 1 MB leaves room for buffered reading and for reading /proc itself, yet is far
  // below the 64 MB a complete read would add.
  EXPECT_LT(BytesRead() - before, 1 << 20);
  EXPECT_EQ(items[1], "a:\\");
  EXPECT_EQ(items[9], "LQ");
}

TEST_F(DosFilesTest, LinksOutOfTheDriveAreFollowedForReadingAndWriting) {
  const fs::path outside = tmp.path / "anderswo";
  fs::create_directories(outside);
  WriteFile(outside / "karte.eps", "alt");
  fs::create_symlink(outside / "karte.eps", work / "a" / "Bilder" / "link.eps");
  fs::create_directory_symlink(outside, work / "a" / "fremd");

  // The first name is a link to a file, the second passes through a link to a folder; both lead to
  // the same karte.eps.
  for (const char* dos : {"a:\\bilder\\link.eps", "a:\\fremd\\karte.eps"}) {
    SCOPED_TRACE(dos);
    platform::OpenFile(dos, FileMode::Input);
    EXPECT_EQ(platform::ReadItem(), "alt");
    platform::CloseFile();
  }
  // Writing through a link replaces the file it points to; the link stays.
  platform::OpenFile("a:\\bilder\\link.eps", FileMode::Output);
  platform::WriteLine("neu");
  platform::CloseFile();
  EXPECT_TRUE(fs::is_symlink(work / "a" / "Bilder" / "link.eps"));
  EXPECT_EQ(ReadFile(outside / "karte.eps"), "neu\r\n");
  // Through a linked folder, a new file is created in the folder the link leads to.
  platform::OpenFile("a:\\fremd\\neu.eps", FileMode::Output);
  platform::CloseFile();
  EXPECT_TRUE(fs::exists(outside / "neu.eps"));
  // Had a temporary file been left beside the real target, it would show up here and not in the
  // drive's own folder.
  EXPECT_TRUE(Others(outside, {"karte.eps", "neu.eps"}).empty());
}

// ---------------------------------------------------------------- temporary files of killed runs

// The process id of a process that has ended.
pid_t EndedProcess() {
  const pid_t pid = ::fork();
  // _exit skips the exit handlers and the flushing of buffers that the child copied from the test
  // program.
  if (pid == 0) ::_exit(0);
  ::waitpid(pid, nullptr, 0);
  // By now waitpid has collected the child. Until then its id would still belong to a process
  // entry and could look alive.
  return pid;
}

TEST(StaleTemporaries, OnlyOursWhoseWriterIsGoneOrLongQuiet) {
  const std::string gone = std::to_string(EndedProcess());
  // The parent is a process that is surely not this one and is normally still running.
  const std::string alive = std::to_string(::getppid());
  const std::string self = std::to_string(::getpid());
  const std::int64_t now = 1'000'000'000;
  struct Case {
    std::string name;
    std::int64_t rested;  // seconds since the last change
    mode_t type;
    bool other_owner;
    bool stale;
  };
  // The rows fix the rule from both sides: with a dead writer 10 seconds are too fresh and 61 are
  // enough; with a live one, or no process id in the name, 600 are too fresh and 3600 are enough.
  // A name must match in full, with digits for the id and six characters at the end, so near
  // misses stay however old they are.
  const Case cases[] = {
      {".zimbelo-" + gone + "-aB3xY9", 61, S_IFREG, false, true},
      {".zimbelo-" + gone + "-aB3xY9", 10, S_IFREG, false, false},  // may be a run in another namespace
      {".zimbelo-" + alive + "-aB3xY9", 600, S_IFREG, false, false},
      {".zimbelo-" + alive + "-aB3xY9", 3600, S_IFREG, false, true},
      {".zimbelo-" + self + "-aB3xY9", 600, S_IFREG, false, false},
      {".zimbelo-aB3xY9", 3600, S_IFREG, false, true},  // an older version's name
      {".zimbelo-aB3xY9", 600, S_IFREG, false, false},
      {".zimbelo-" + gone + "-aB3xY9", 61, S_IFREG, true, false},
      {".zimbelo-" + gone + "-aB3xY9", 61, S_IFDIR, false, false},
      {".zimbelo-" + gone + "-aB3xY9", 61, S_IFLNK, false, false},
      {".zimbelo-" + gone + "-aB3x", 7200, S_IFREG, false, false},
      {".zimbelo-" + gone + "-aB3xY9.txt", 7200, S_IFREG, false, false},
      {".zimbelo-notizen", 7200, S_IFREG, false, false},
      {".zimbelo--aB3xY9", 7200, S_IFREG, false, false},
      {".zimbelo-12x-aB3xY9", 7200, S_IFREG, false, false},
      {"zimbelo-" + gone + "-aB3xY9", 7200, S_IFREG, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " rested " + std::to_string(c.rested));
    // The file's data is filled in by hand, so owner, type and age can be chosen freely without
    // making such files or waiting.
    struct stat st {};
    st.st_mode = c.type | 0600;
    st.st_uid = c.other_owner ? ::geteuid() + 1 : ::geteuid();
    st.st_mtime = std::time_t(now - c.rested);
    EXPECT_EQ(platform::IsStaleTemporary(c.name, st, now), c.stale);
  }
}

// Sets a file's last change the given seconds back.
void Age(const fs::path& file, int seconds) {
  const timespec times[2] = {{std::time(nullptr) - seconds, 0}, {std::time(nullptr) - seconds, 0}};
  // With AT_SYMLINK_NOFOLLOW a link's own time is set, not that of its target. A failed ASSERT
  // leaves only this helper; the calling test goes on.
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

TEST_F(DosFilesTest, WritingAFolderRemovesTheTemporaryFilesOfKilledRuns) {
  const fs::path bilder = work / "a" / "Bilder";
  const std::string killed = ".zimbelo-" + std::to_string(EndedProcess()) + "-Qw12Er";
  const std::string running = ".zimbelo-" + std::to_string(::getppid()) + "-Qw12Er";
  for (const std::string& name : {killed, running, std::string(".zimbelo-notizen")}) {
    WriteFile(bilder / name, "halb");
    // The age is set after writing, because writing sets the time to now. 120 seconds are enough
    // for a dead writer but far too few for a running one, so only the first of the three files is
    // stale.
    Age(bilder / name, 120);
  }
  // Reading leaves them; the next write in the folder removes the stale one.
  platform::OpenFile("a:\\bilder\\bild1.shp", FileMode::Binary);
  platform::CloseFile();
  EXPECT_TRUE(fs::exists(bilder / killed));
  platform::OpenFile("a:\\bilder\\neu.shp", FileMode::Output);
  // The stale file is gone while the new one is still open, so the clearing belongs to opening for
  // Output and not to closing.
  EXPECT_FALSE(fs::exists(bilder / killed));
  platform::CloseFile();
  // The file of the running process and the one that merely begins like a temporary file must
  // survive.
  EXPECT_TRUE(Others(bilder, {"BILD1.shp", "neu.shp", running, ".zimbelo-notizen"}).empty());

  // A listing written into the folder clears it as well.
  WriteFile(bilder / killed, "halb");
  Age(bilder / killed, 120);
  platform::WriteListing("a:\\bilder\\", "*.shp", "bild.dir");
  EXPECT_FALSE(fs::exists(bilder / killed));
}

// A small tmpfs mounted over the disk folder. Mounting needs root with the
// right to mount; elsewhere these tests are skipped before they begin.
class MountedDiskTest : public DosFilesTest {
 protected:
  void SetUp() override {
    // The base class creates the disk folder that serves as the mount point. Whatever it put
    // there, such as KARTEN, is hidden while the tmpfs lies over it.
    DosFilesTest::SetUp();
    if (::geteuid() != 0) GTEST_SKIP() << "mounting needs root";
    if (::mount("zimbelo-test", disk.c_str(), "tmpfs", 0, "size=64k") != 0) {
      GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    }
    // GoogleTest calls TearDown even after a skip in SetUp, so this flag tells it whether there is
    // anything to unmount.
    mounted = true;
  }
  void TearDown() override {
    // Files are closed first, since one may still be open on the mounted disk. The unmount has to
    // happen before the temporary folder goes, and MNT_DETACH lets it succeed even if something
    // still uses the mount.
    DosFilesTest::TearDown();
    if (mounted) ::umount2(disk.c_str(), MNT_DETACH);
  }
  bool mounted = false;
};

TEST_F(MountedDiskTest, AFullDiskFailsTheWriteAndKeepsTheOldFile) {
  WriteFile(disk / "karte.eps", "alt");
  platform::OpenFile("d:\\KARTE.EPS", FileMode::Output);
  const std::vector<std::uint8_t> chunk(16 * 1024, 0x55);
  EXPECT_EQ(CodeRaisedBy([&] {
              // Sixteen chunks of 16 KB make 256 KB, four times what the tmpfs can hold, so the
              // disk must fill up on the way.
              for (int i = 0; i < 16; ++i) platform::WriteBytes(chunk);
            }),
            ErrorCode::DiskFull);
  EXPECT_TRUE(screen::AsksToRepeat(ErrorCode::DiskFull));
  platform::CloseAllFiles();
  EXPECT_EQ(ReadFile(disk / "karte.eps"), "alt");
  // The unfinished temporary file must be removed as well, or it would go on filling the disk.
  EXPECT_TRUE(Others(disk, {"karte.eps"}).empty());
}

TEST_F(MountedDiskTest, AWriteProtectedDiskRefusesWritesButReads) {
  WriteFile(disk / "karte.eps", "alt");
  // The old file has to be written before this remount, because afterwards nothing can be stored
  // on the disk.
  ASSERT_EQ(::mount("zimbelo-test", disk.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=64k"), 0);
  EXPECT_EQ(CodeRaisedBy([] { platform::OpenFile("d:\\karte.eps", FileMode::Output); }), ErrorCode::WriteProtected);
  // The refused write must leave no file open, since the read that follows needs the place.
  EXPECT_EQ(platform::OpenFileCount(), 0);
  platform::OpenFile("d:\\karte.eps", FileMode::Input);
  EXPECT_EQ(platform::ReadItem(), "alt");
}

// The settings editor saving into a write-protected work folder, end to end.
TEST_F(MountedDiskTest, SavingOnAWriteProtectedWorkFolderAsksAndNoKeepsTheFile) {
  const std::string config = "\r\na:\\\r\n\r\na:\\\r\n\r\na:\\\r\n\r\na:\\\r\n\r\nLQ\r\n";
  WriteFile(disk / "config.zmb", config);
  ASSERT_EQ(::mount("zimbelo-test", disk.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=64k"), 0);
  // This run stops at the question, so that its text can be checked on the page.
  const auto asking = testing_support::RunZimbelo(disk, "F9 \"c:\\neu\" CR CR CR CR 1");
  ASSERT_EQ(asking.status, 0) << asking.err;
  EXPECT_EQ(testing_support::DumpText(asking.page, 22, 48, 29), "     Fertig ? j/n            ");
  // The second run starts the program afresh and so repeats all the keys, then goes on past the
  // question with x and n.
  const auto back = testing_support::RunZimbelo(disk, "F9 \"c:\\neu\" CR CR CR CR 1 x n IDLE");
  ASSERT_EQ(back.status, 0) << back.err;
  EXPECT_EQ(testing_support::DumpText(back.page, 3, 50, 13), "F1   >   Rand");
  // After both runs the settings file must still be the same byte for byte.
  EXPECT_EQ(ReadFile(disk / "config.zmb"), config);
}

}  // namespace
