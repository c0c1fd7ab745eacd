// DOS-style files on the host: name resolution, error codes, the open
// modes, safe replacement of written files, byte access and end of file.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/host_files.hpp"
#include "support/in_process.hpp"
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
  std::vector<std::string> others;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (std::find(expected.begin(), expected.end(), name) == expected.end()) others.push_back(name);
  }
  return others;
}

class DosFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::ResetPlatform();
    work = tmp.path / "work";
    disk = tmp.path / "disk";
    fs::create_directories(work / "a" / "Bilder");
    fs::create_directories(disk / "KARTEN");
    WriteFile(work / "CONFIG.ZMB", "x\r\n");
    WriteFile(work / "a" / "Bilder" / "BILD1.shp", "0123456789");
    WriteFile(disk / "KARTEN" / "karte.eps", "k");
    platform::HostSetup setup;
    setup.workdir = work;
    setup.drives['D'] = disk;
    setup.drives['E'] = tmp.path / "no-such-folder";
    platform::UseHostSetup(setup);
  }
  void TearDown() override { platform::CloseAllFiles(); }

  testing_support::TempDir tmp;
  fs::path work, disk;
};

TEST_F(DosFilesTest, NamesResolveLikeOnDos) {
  struct Case {
    const char* dos;
    ErrorCode error;
    const char* host;  // below the temporary folder; "" when there is none
    bool exists;
  };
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
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dos);
    const platform::ResolvedPath r = platform::ResolveDosPath(c.dos);
    EXPECT_EQ(r.error, c.error);
    if (c.error != ErrorCode::None) continue;
    EXPECT_EQ(r.host, tmp.path / c.host);
    EXPECT_EQ(r.exists, c.exists);
  }
  // An unmapped letter is the folder WORKDIR/<letter> once it exists.
  fs::create_directories(work / "c");
  EXPECT_EQ(platform::ResolveDosPath("C:\\BILD.DIR").host, work / "c" / "BILD.DIR");
}

TEST_F(DosFilesTest, HostErrorsMapToTheirCodes) {
  struct Case {
    int err;
    ErrorCode code;
  };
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
  for (const Case c : {Case{"a:\\bilder\\fehlt.shp", FileMode::Input, ErrorCode::FileNotFound},
                       Case{"a:\\bilder\\fehlt.shp", FileMode::Binary, ErrorCode::FileNotFound},
                       Case{"a:\\bilder", FileMode::Input, ErrorCode::FileNotFound},
                       Case{"a:\\bilder", FileMode::Output, ErrorCode::AccessDenied},
                       Case{"c:\\x.dir", FileMode::Output, ErrorCode::NotReady},
                       Case{"a:\\fehlt\\x.dir", FileMode::Output, ErrorCode::PathNotFound}}) {
    SCOPED_TRACE(c.dos);
    EXPECT_EQ(CodeRaisedBy([&] { platform::OpenFile(c.dos, c.mode); }), c.code);
    EXPECT_EQ(platform::OpenFileCount(), 0);
  }
  EXPECT_TRUE(Others(work / "a" / "Bilder", {"BILD1.shp"}).empty());
  // The same number twice is the program's fault: the general message.
  platform::OpenFile("config.zmb", FileMode::Input);
  EXPECT_EQ(CodeRaisedBy([] { platform::OpenFile("a:\\bilder\\bild1.shp", FileMode::Binary); }),
            ErrorCode::FileAlreadyOpen);
  EXPECT_FALSE(screen::AsksToRepeat(ErrorCode::FileAlreadyOpen));
}

TEST_F(DosFilesTest, AWrittenFileReplacesTheOldOneOnlyWhenClosed) {
  const fs::path target = work / "CONFIG.ZMB";
  platform::OpenFile("config.zmb", FileMode::Output);
  platform::WriteLine("neu");
  platform::WriteLine("");
  EXPECT_EQ(platform::FileSize(), 7);
  EXPECT_EQ(ReadFile(target), "x\r\n");  // the old file is still whole meanwhile
  platform::CloseFile();
  EXPECT_EQ(ReadFile(target), "neu\r\n\r\n");
  EXPECT_TRUE(Others(work, {"CONFIG.ZMB", "a"}).empty());  // one file, same name, no left-overs

  // An abandoned write leaves the old file as it was.
  platform::OpenFile("CONFIG.ZMB", FileMode::Output);
  platform::WriteLine("halb");
  platform::CloseAllFiles();
  EXPECT_EQ(ReadFile(target), "neu\r\n\r\n");
  EXPECT_TRUE(Others(work, {"CONFIG.ZMB", "a"}).empty());

  // A new file appears only when closed, under the name given.
  platform::OpenFile("a:\\bilder\\Bild.DIR", FileMode::Output);
  EXPECT_FALSE(fs::exists(work / "a" / "Bilder" / "Bild.DIR"));
  platform::CloseFile();
  EXPECT_EQ(ReadFile(work / "a" / "Bilder" / "Bild.DIR"), "");
}

TEST_F(DosFilesTest, AWrittenFileKeepsThePermissionsOfTheFileItReplaces) {
  const fs::path target = work / "CONFIG.ZMB";
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  platform::OpenFile("config.zmb", FileMode::Output);
  platform::CloseFile();
  EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  const mode_t mask = ::umask(022);
  platform::OpenFile("neu.txt", FileMode::Output);
  platform::CloseFile();
  ::umask(mask);
  EXPECT_EQ(fs::status(work / "neu.txt").permissions(), fs::perms(0644));
}

TEST_F(DosFilesTest, AReadOnlyFileIsNotReplaced) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  const fs::path target = work / "CONFIG.ZMB";
  fs::permissions(target, fs::perms::owner_read);
  EXPECT_EQ(CodeRaisedBy([] { platform::OpenFile("config.zmb", FileMode::Output); }), ErrorCode::AccessDenied);
  fs::permissions(target, fs::perms::owner_all);
  EXPECT_EQ(ReadFile(target), "x\r\n");
}

TEST_F(DosFilesTest, ByteAccessStoresWhatIsThereBeforeFailingAtTheEnd) {
  platform::OpenFile("a:\\bilder\\bild1.shp", FileMode::Binary);
  EXPECT_EQ(platform::FileSize(), 10);
  std::vector<std::uint8_t> dest(8, '-');
  EXPECT_EQ(CodeRaisedBy([&] { platform::ReadBytesAt(2, dest); }), ErrorCode::None);
  EXPECT_EQ(std::string(dest.begin(), dest.end()), "23456789");
  dest.assign(8, '-');
  EXPECT_EQ(CodeRaisedBy([&] { platform::ReadBytesAt(6, dest); }), ErrorCode::PastEnd);
  EXPECT_EQ(std::string(dest.begin(), dest.end()), "6789----");
  EXPECT_EQ(CodeRaisedBy([&] { platform::ReadBytesAt(10, std::span(dest).first(0)); }), ErrorCode::None);
  EXPECT_EQ(CodeRaisedBy([&] { platform::ReadBytesAt(10, std::span(dest).first(1)); }), ErrorCode::PastEnd);
  // Byte access does not read items or write.
  EXPECT_EQ(CodeRaisedBy([] { platform::ReadItem(); }), ErrorCode::InvalidArgument);
  EXPECT_EQ(CodeRaisedBy([] { platform::WriteLine("x"); }), ErrorCode::InvalidArgument);
  EXPECT_EQ(ReadFile(work / "a" / "Bilder" / "BILD1.shp"), "0123456789");
}

TEST_F(DosFilesTest, TheEndOfATextFileIsItsLastByteOrCtrlZ) {
  WriteFile(work / "t.txt", "a\r\n\x1A" "b\r\n");
  platform::OpenFile("t.txt", FileMode::Input);
  EXPECT_FALSE(platform::AtEnd());
  EXPECT_EQ(platform::ReadItem(), "a");
  EXPECT_TRUE(platform::AtEnd());
  EXPECT_EQ(CodeRaisedBy([] { platform::ReadItem(); }), ErrorCode::PastEnd);
  platform::CloseFile();

  WriteFile(work / "u.txt", "a");
  platform::OpenFile("u.txt", FileMode::Input);
  EXPECT_EQ(platform::ReadItem(), "a");
  EXPECT_TRUE(platform::AtEnd());
  platform::CloseFile();

  WriteFile(work / "v.txt", "");
  platform::OpenFile("v.txt", FileMode::Input);
  EXPECT_TRUE(platform::AtEnd());
  EXPECT_EQ(CodeRaisedBy([] { platform::ReadItem(); }), ErrorCode::PastEnd);
}

TEST_F(DosFilesTest, FileExistsIgnoresLetterCaseAndFolders) {
  EXPECT_TRUE(platform::FileExists("A:\\BILDER\\bild1.SHP"));
  EXPECT_FALSE(platform::FileExists("a:\\bilder"));
  EXPECT_FALSE(platform::FileExists("a:\\bilder\\fehlt"));
  EXPECT_FALSE(platform::FileExists("c:\\x"));
  EXPECT_FALSE(platform::FileExists("a:\\fehlt\\x"));
}

TEST_F(DosFilesTest, AFolderWithoutWritePermissionRefusesTheWrite) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  fs::permissions(work, fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_EQ(CodeRaisedBy([] { platform::OpenFile("CONFIG.ZMB", FileMode::Output); }), ErrorCode::AccessDenied);
  fs::permissions(work, fs::perms::owner_all);
  EXPECT_EQ(ReadFile(work / "CONFIG.ZMB"), "x\r\n");
}

// A small tmpfs mounted over the disk folder. Mounting needs root with the
// right to mount; elsewhere these tests are skipped before they begin.
class MountedDiskTest : public DosFilesTest {
 protected:
  void SetUp() override {
    DosFilesTest::SetUp();
    if (::geteuid() != 0) GTEST_SKIP() << "mounting needs root";
    if (::mount("zimbelo-test", disk.c_str(), "tmpfs", 0, "size=64k") != 0) {
      GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    }
    mounted = true;
  }
  void TearDown() override {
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
              for (int i = 0; i < 16; ++i) platform::WriteBytes(chunk);
            }),
            ErrorCode::DiskFull);
  EXPECT_TRUE(screen::AsksToRepeat(ErrorCode::DiskFull));
  platform::CloseAllFiles();
  EXPECT_EQ(ReadFile(disk / "karte.eps"), "alt");
  EXPECT_TRUE(Others(disk, {"karte.eps"}).empty());
}

TEST_F(MountedDiskTest, AWriteProtectedDiskRefusesWritesButReads) {
  WriteFile(disk / "karte.eps", "alt");
  ASSERT_EQ(::mount("zimbelo-test", disk.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=64k"), 0);
  EXPECT_EQ(CodeRaisedBy([] { platform::OpenFile("d:\\karte.eps", FileMode::Output); }), ErrorCode::WriteProtected);
  EXPECT_EQ(platform::OpenFileCount(), 0);
  platform::OpenFile("d:\\karte.eps", FileMode::Input);
  EXPECT_EQ(platform::ReadItem(), "alt");
}

// The settings editor saving into a write-protected work folder, end to end.
TEST_F(MountedDiskTest, SavingOnAWriteProtectedWorkFolderAsksAndNoKeepsTheFile) {
  const std::string config = "\r\na:\\\r\n\r\na:\\\r\n\r\na:\\\r\n\r\na:\\\r\n\r\nLQ\r\n";
  WriteFile(disk / "config.zmb", config);
  ASSERT_EQ(::mount("zimbelo-test", disk.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=64k"), 0);
  const auto asking = testing_support::RunZimbelo(disk, "F9 \"c:\\neu\" CR CR CR CR 1");
  ASSERT_EQ(asking.status, 0) << asking.err;
  EXPECT_EQ(testing_support::DumpText(asking.page, 22, 48, 29), "     Fertig ? j/n            ");
  const auto back = testing_support::RunZimbelo(disk, "F9 \"c:\\neu\" CR CR CR CR 1 x n IDLE");
  ASSERT_EQ(back.status, 0) << back.err;
  EXPECT_EQ(testing_support::DumpText(back.page, 3, 50, 13), "F1   >   Rand");
  EXPECT_EQ(ReadFile(disk / "config.zmb"), config);
}

}  // namespace
