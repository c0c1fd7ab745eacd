// SPDX-License-Identifier: GPL-3.0-or-later
// Every program writes its files through the one safe writer: whatever
// stands at an output path is looked at first. A regular file is replaced
// whole, a link is written through to its file (the link stays), and a
// folder, a named pipe, a socket or a device is refused with its reason
// and left as it is, as is a path whose folder is missing.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/platform.hpp"
#include "platform/printable.hpp"
#include "support/run_zimbelo.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

std::string Quote(const std::string& s) {
  std::string q = "'";
  for (const char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::string Line(const std::vector<std::string>& words) {
  std::string line = "timeout 60";
  for (const std::string& w : words) line += " " + Quote(w);
  return line;
}

// A workspace with a stored card, a postcard, a frame, a print run and an
// address book: what the programs need to write something.
struct Inputs {
  TempDir dir;
  fs::path ws = dir.path / "ws";
  fs::path postcard, card, frame, prn, book, sender;
  Inputs() {
    testing_support::MakeWorkspace(ws);
    for (const auto& e : fs::directory_iterator(ws / "a" / "karten")) {
      const std::string name = e.path().filename().string();
      if (name.ends_with(".eps")) (name.starts_with("p-") ? postcard : card) = e.path();
    }
    for (const auto& e : fs::directory_iterator(ws / "a" / "rand")) {
      if (e.path().extension() == ".rnd") frame = e.path();
    }
    prn = dir.path / "run.prn";
    WriteFile(prn, std::string("\x1b@\x1bK\x04\x00\xff\xff\xff\xff\r\n\x0c", 13));
    book = dir.path / "book.csv";
    WriteFile(book, "Name;Straße;PLZ;Ort\nErika Muster;Heideweg 1;12345;Köln\n");
    sender = fs::path(ZIMBELO_SOURCE_DIR) / "tests/data/books/sender.txt";
  }
};

struct Writer {
  const char* program;
  std::function<std::string(const Inputs&, const fs::path&)> command;
  const char* extension;
  bool refusal_fails = true;  // the designer's print shows the printer message and goes on
};

const Writer kWriters[] = {
    {"zimbelo --printer pdf:",
     [](const Inputs& in, const fs::path& out) {
       WriteFile(in.dir.path / "keys", "F4 CR F7 F1 CR");
       return Line({ZIMBELO_BINARY, "--headless", "--workdir", in.ws.string(), "--keys",
                    (in.dir.path / "keys").string(), "--printer", "pdf:" + out.string()});
     },
     ".pdf", false},
    {"zimbelo --dump",
     [](const Inputs& in, const fs::path& out) {
       WriteFile(in.dir.path / "keys", "IDLE");
       return Line({ZIMBELO_BINARY, "--headless", "--workdir", in.ws.string(), "--keys",
                    (in.dir.path / "keys").string(), "--dump", out.string()});
     },
     ".png"},
    {"zimbelo-banner --printer pdf:",
     [](const Inputs& in, const fs::path& out) {
       return Line({ZIMBELO_BANNER_BINARY, "Hi", "--workdir", in.ws.string(), "--printer", "pdf:" + out.string()});
     },
     ".pdf"},
    {"zimbelo-print --printer pdf:",
     [](const Inputs& in, const fs::path& out) {
       return Line({ZIMBELO_PRINT_BINARY, "klappkarte", in.card.string(), in.postcard.string(), "--workdir",
                    in.ws.string(), "--printer", "pdf:" + out.string()});
     },
     ".pdf"},
    {"zimbelo-serie --printer pdf:",
     [](const Inputs& in, const fs::path& out) {
       return Line({ZIMBELO_SERIE_BINARY, in.postcard.string(), "--addresses", in.book.string(), "--sender",
                    in.sender.string(), "--workdir", in.ws.string(), "--printer", "pdf:" + out.string()});
     },
     ".pdf"},
    {"zimbelo-convert card-export",
     [](const Inputs& in, const fs::path& out) {
       return Line({ZIMBELO_CONVERT_BINARY, "card-export", in.card.string(), out.string()});
     },
     ".png"},
    {"zimbelo-frame export",
     [](const Inputs& in, const fs::path& out) {
       return Line({ZIMBELO_FRAME_BINARY, "export", in.frame.string(), out.string()});
     },
     ".png"},
    {"zimbelo-preview --out",
     [](const Inputs& in, const fs::path& out) {
       fs::path prefix = out;
       prefix.replace_extension();
       return Line({ZIMBELO_PREVIEW_BINARY, in.prn.string(), "--no-png", "--out", prefix.string()});
     },
     ".pdf"},
};

enum class Kind { Regular, LinkToFile, Folder, Fifo, Socket, Device, MissingFolder };

struct PathKind {
  Kind kind;
  const char* name;
  const char* reason;  // on standard error when refused
};

const PathKind kKinds[] = {
    {Kind::Regular, "a regular file", nullptr},
    {Kind::LinkToFile, "a link to a regular file", nullptr},
    {Kind::Folder, "a folder", "is a folder"},
    {Kind::Fifo, "a named pipe", "is a named pipe, not a regular file"},
    {Kind::Socket, "a socket", "is a socket, not a regular file"},
    {Kind::Device, "a link to /dev/null", "/dev/null is a device, not a regular file"},
    {Kind::MissingFolder, "a file in a missing folder", "does not exist"},
};

bool MakeSocket(const fs::path& at) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (fd < 0 || at.string().size() >= sizeof address.sun_path) return false;
  std::strcpy(address.sun_path, at.c_str());
  const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return bound;
}

mode_t TypeOf(const fs::path& p, bool follow) {
  struct stat st {};
  if ((follow ? ::stat(p.c_str(), &st) : ::lstat(p.c_str(), &st)) != 0) return 0;
  return st.st_mode & S_IFMT;
}

TEST(OutputPaths, EveryProgramReplacesOnlyRegularFilesAndSaysWhyItRefusesTheRest) {
  const Inputs in;
  ASSERT_FALSE(in.postcard.empty() || in.card.empty() || in.frame.empty());
  struct stat null_before {};
  ASSERT_EQ(::stat("/dev/null", &null_before), 0);
  for (const Writer& writer : kWriters) {
    for (const PathKind& kind : kKinds) {
      SCOPED_TRACE(std::string(writer.program) + " on " + kind.name);
      TempDir place;
      const fs::path out = place.path / (std::string("out") + writer.extension);
      const fs::path linked = place.path / (std::string("linked") + writer.extension);
      fs::path checked = out;  // where the new file must appear
      switch (kind.kind) {
        case Kind::Regular: WriteFile(out, "old"); break;
        case Kind::LinkToFile:
          WriteFile(linked, "old");
          fs::create_symlink(linked, out);
          checked = linked;
          break;
        case Kind::Folder: fs::create_directory(out); break;
        case Kind::Fifo: ASSERT_EQ(::mkfifo(out.c_str(), 0644), 0); break;
        case Kind::Socket: ASSERT_TRUE(MakeSocket(out)); break;
        case Kind::Device: fs::create_symlink("/dev/null", out); break;
        case Kind::MissingFolder: checked = place.path / "none" / out.filename(); break;
      }
      const fs::path given = kind.kind == Kind::MissingFolder ? checked : out;
      const mode_t type_before = TypeOf(given, false);
      const auto run = testing_support::RunCommandLine(writer.command(in, given));
      ASSERT_NE(run.status, 124) << "hung on " << given;
      if (kind.reason == nullptr) {
        EXPECT_EQ(run.status, 0) << run.err;
        const std::string now = ReadFile(checked);
        EXPECT_GT(now.size(), 8u);
        EXPECT_TRUE(now.starts_with(writer.extension == std::string(".pdf") ? "%PDF" : "\x89PNG")) << now.substr(0, 8);
        EXPECT_EQ(TypeOf(out, false), kind.kind == Kind::LinkToFile ? S_IFLNK : S_IFREG) << "the link stays";
      } else {
        if (writer.refusal_fails) {
          EXPECT_NE(run.status, 0) << run.err;
        }
        EXPECT_NE(run.err.find(kind.reason), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("input/output error"), std::string::npos) << run.err;
        EXPECT_EQ(TypeOf(given, false), type_before) << "the path was changed";
        EXPECT_FALSE(fs::exists(place.path / "none"));
      }
      // Nothing else is left in the folder: no temporary file.
      int entries = 0;
      for ([[maybe_unused]] const auto& e : fs::directory_iterator(place.path)) ++entries;
      EXPECT_EQ(entries, kind.kind == Kind::LinkToFile ? 2 : kind.kind == Kind::MissingFolder ? 0 : 1);
    }
  }
  struct stat null_after {};
  ASSERT_EQ(::stat("/dev/null", &null_after), 0);
  EXPECT_TRUE(S_ISCHR(null_after.st_mode));
  EXPECT_EQ(null_after.st_ino, null_before.st_ino);
}

}  // namespace

namespace {

// pdf:FILE in the designer: a run without ink still replaces the last
// run's PDF (one blank sheet), and a write that fails says why.
TEST(OutputPaths, PdfTargetIsReplacedEachRunAndAFailureGivesTheHostsReason) {
  const Inputs in;
  const fs::path pdf = in.dir.path / "karte.pdf";
  const auto print = [&](const std::string& keys, const std::string& before = "") {
    WriteFile(in.dir.path / "keys", keys);
    return testing_support::RunCommandLine(
        before + Line({ZIMBELO_BINARY, "--headless", "--workdir", in.ws.string(), "--keys",
                       (in.dir.path / "keys").string(), "--printer", "pdf:" + pdf.string()}));
  };
  auto run = print("F4 CR F7 F1 CR");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string inked = ReadFile(pdf);
  ASSERT_TRUE(inked.starts_with("%PDF"));

  // The card erased, then printed: no ink, one blank sheet.
  run = print("F6 j F7 F1 CR");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string blank = ReadFile(pdf);
  EXPECT_TRUE(blank.starts_with("%PDF"));
  EXPECT_NE(blank, inked);
  EXPECT_NE(blank.find("/Count 1"), std::string::npos);

  // A full disk (every file limited to 4 KB): the host's reason, the
  // last PDF as it was.
  run = print("F4 CR F7 F1 CR n", "trap '' XFSZ; ulimit -f 4; ");
  EXPECT_NE(run.err.find("File too large"), std::string::npos) << run.err;
  EXPECT_EQ(ReadFile(pdf), blank);

  if (::geteuid() != 0) {  // root may write anywhere
    fs::permissions(in.dir.path, fs::perms::owner_write, fs::perm_options::remove);
    run = print("F4 CR F7 F1 CR n");
    fs::permissions(in.dir.path, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_NE(run.err.find("Permission denied"), std::string::npos) << run.err;
    EXPECT_EQ(ReadFile(pdf), blank);
  }
}

}  // namespace

namespace {

// zimbelo.log as a named pipe without a reader, or as a link: the failure
// line still reaches standard error, the log gets nothing, nothing hangs.
TEST(OutputPaths, ALogThatIsNoRegularFileIsLeftOutWithoutWaiting) {
  const Inputs in;
  const fs::path log = in.ws / "zimbelo.log";
  WriteFile(in.dir.path / "keys", "F4 CR F7 F1 CR n");
  const std::string command = Line({ZIMBELO_BINARY, "--headless", "--workdir", in.ws.string(), "--keys",
                                     (in.dir.path / "keys").string(), "--printer", "pdf:" + in.dir.path.string()});
  ASSERT_EQ(::mkfifo(log.c_str(), 0644), 0);
  auto run = testing_support::RunCommandLine(command);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("is a folder"), std::string::npos) << run.err;
  EXPECT_EQ(TypeOf(log, false), mode_t(S_IFIFO));

  fs::remove(log);
  fs::create_symlink("/dev/null", log);
  run = testing_support::RunCommandLine(command);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(TypeOf(log, false), mode_t(S_IFLNK));
}

TEST(OutputPaths, ABannerTextLongerThanTwoThousandCharactersIsRefused) {
  const Inputs in;
  const auto run = testing_support::RunCommandLine(
      Line({ZIMBELO_BANNER_BINARY, std::string(2001, 'A'), "--workdir", in.ws.string(), "--printer",
            "file:" + (in.dir.path / "banner.prn").string()}));
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("2001 characters; a banner takes at most 2000"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(in.dir.path / "banner.prn"));
}

}  // namespace

namespace {

// Names and tokens from outside reach the terminal without their control
// characters: a file name holding ESC[2J and a line end cannot clear the
// screen or fake a line.
TEST(TerminalText, FileNamesAndTokensAreShownWithoutControlCharacters) {
  const Inputs in;
  const std::string evil = (in.dir.path / "a\x1b[2J\nprinted OK").string();
  // A file where the workspace should be (a missing folder would become one).
  const std::string evil_file = (in.dir.path / "b\x1b[2J\nprinted OK").string();
  WriteFile(evil_file, "");
  WriteFile(in.dir.path / "keys", "F1 \"\x1b[2J\" ALT+\x1b[31m");
  const std::vector<std::vector<std::string>> runs = {
      {ZIMBELO_BINARY, "--headless", "--workdir", in.ws.string(), "--keys", evil},
      {ZIMBELO_BINARY, "--headless", "--workdir", in.ws.string(), "--keys", (in.dir.path / "keys").string()},
      {ZIMBELO_BINARY, "--headless", "--workdir", evil_file},
      {ZIMBELO_BANNER_BINARY, "Hi", "--workdir", in.ws.string(), "--font", evil},
      {ZIMBELO_PRINT_BINARY, "klappkarte", evil, evil, "--workdir", in.ws.string()},
      {ZIMBELO_SERIE_BINARY, evil, "--addresses", evil, "--sender-from-card", "--workdir", in.ws.string()},
      {ZIMBELO_SERIE_BINARY, in.postcard.string(), "--addresses", in.book.string(), "--sender", evil, "--workdir",
       in.ws.string()},
      {ZIMBELO_CONVERT_BINARY, "card-export", evil, evil},
      {ZIMBELO_FRAME_BINARY, "export", evil, evil},
      {ZIMBELO_PREVIEW_BINARY, evil},
  };
  for (const auto& words : runs) {
    const auto run = testing_support::RunCommandLine(Line(words));
    SCOPED_TRACE(words[0] + " " + words[1] + "\n" + run.err);
    EXPECT_NE(run.status, 0);
    EXPECT_FALSE(run.err.empty());
    EXPECT_EQ(run.err.find('\x1b'), std::string::npos);
    EXPECT_EQ(run.out.find('\x1b'), std::string::npos);
    EXPECT_EQ(run.err.find("\nprinted OK"), std::string::npos);
  }
}

// A key script from a named pipe nobody writes to: the reason within ten
// seconds and status 2, never a hang in open().
TEST(TerminalText, AKeyScriptPipeWithoutWriterEndsWithItsReason) {
  const Inputs in;
  const fs::path fifo = in.dir.path / "keys.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const auto run = testing_support::RunCommandLine(
      Line({ZIMBELO_BINARY, "--headless", "--workdir", in.ws.string(), "--keys", fifo.string()}));
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("nobody wrote to the named pipe within 10 seconds"), std::string::npos) << run.err;
  // A writer that comes in time is read as before.
  const auto fed = testing_support::RunCommandLine(
      "(sleep 1; printf 'F8 ESC F10 j' > '" + fifo.string() + "') & " +
      Line({ZIMBELO_BINARY, "--headless", "--workdir", in.ws.string(), "--keys", fifo.string()}));
  EXPECT_EQ(fed.status, 0) << fed.err;
}

}  // namespace

namespace {

TEST(TerminalText, ControlCharactersAreShownAndHostTextIsDrawnInCodePage437) {
  const struct {
    std::string_view text;
    const char* shown;  // PrintableText
    const char* page;   // HostTextForPage
  } cases[] = {
      {"/home/grün", "/home/grün", "/home/gr\x81n"},
      {"a\x1b[2J\nb", "a\\x1b[2J\\x0ab", "a?[2J?b"},
      {"\xC2\x9b" "31m", "\\x9b31m", "?31m"},              // a C1 control
      {"K\xF6ln", "K\\xf6ln", "K?ln"},                      // not UTF-8
      {"\xE0\x80\x80", "\\xe0\\x80\\x80", "???"},       // an overlong form
      {"5 €", "5 €", "5 ?"},                                 // no code page 437 code
      {std::string_view("a\0b", 3), "a\\x00b", "a?b"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::PrintableText(c.text), c.shown) << c.text;
    EXPECT_EQ(platform::HostTextForPage(c.text), c.page) << c.text;
  }
  EXPECT_EQ(platform::PrintableText("äöüäöü", 3), "äöü…");
}

}  // namespace

namespace {

// The lines that say what was written name the files as the error lines
// do: a folder named with ESC[2J and a line end neither clears the
// terminal nor fakes a line.
TEST(TerminalText, SuccessLinesShowFileNamesWithoutControlCharacters) {
  const Inputs in;
  const fs::path evil = in.dir.path / "o\x1b[2J\nprinted OK";
  fs::create_directory(evil);
  const fs::path png = in.dir.path / "card.png";
  ASSERT_EQ(testing_support::RunCommandLine(Line({ZIMBELO_CONVERT_BINARY, "card-export", in.card.string(),
                                                  png.string()})).status, 0);
  const std::string pdf = "pdf:" + (evil / "x.pdf").string();
  const std::vector<std::vector<std::string>> runs = {
      {ZIMBELO_CONVERT_BINARY, "card-import", png.string(), (evil / "karte.eps").string()},
      {ZIMBELO_PREVIEW_BINARY, in.prn.string(), "--out", (evil / "lauf").string()},
      {ZIMBELO_PRINT_BINARY, "bogen", in.postcard.string(), "--workdir", in.ws.string(), "--printer", pdf},
      {ZIMBELO_BANNER_BINARY, "Hi", "--workdir", in.ws.string(), "--printer", pdf},
      {ZIMBELO_SERIE_BINARY, in.postcard.string(), "--addresses", in.book.string(), "--sender", in.sender.string(),
       "--workdir", in.ws.string(), "--printer", pdf},
  };
  for (const auto& words : runs) {
    const auto run = testing_support::RunCommandLine(Line(words));
    const std::string said = run.out + run.err;
    SCOPED_TRACE(words[0] + " " + words[1] + "\n" + said);
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(said.find("\\x1b[2J\\x0aprinted OK"), std::string::npos);
    EXPECT_EQ(said.find('\x1b'), std::string::npos);
    EXPECT_EQ(said.find("\nprinted OK"), std::string::npos);
  }
}

// zimbelo-preview never writes its pictures over the print run it reads,
// by the same name or by another (a link).
TEST(OutputPaths, ThePreviewRefusesToWriteOverTheFileItReads) {
  const Inputs in;
  const fs::path run_pdf = in.dir.path / "lauf.pdf";
  fs::copy_file(in.prn, run_pdf);
  fs::create_symlink(in.prn, in.dir.path / "bild-1.png");
  for (const auto& words : std::vector<std::vector<std::string>>{
           {ZIMBELO_PREVIEW_BINARY, run_pdf.string()},
           {ZIMBELO_PREVIEW_BINARY, in.prn.string(), "--out", (in.dir.path / "bild").string()}}) {
    const auto run = testing_support::RunCommandLine(Line(words));
    SCOPED_TRACE(words[1] + "\n" + run.err);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("is the file read; nothing was written"), std::string::npos);
  }
  EXPECT_EQ(ReadFile(run_pdf), ReadFile(in.prn));
  EXPECT_FALSE(fs::exists(in.dir.path / "lauf-1.png"));
  EXPECT_FALSE(fs::exists(in.dir.path / "bild.pdf"));
}

}  // namespace
