// Broken scene files, assets, stores, data folders, command lines and scripts: the program says
// what is wrong in one line and exits with its code, or goes on and keeps what it can.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "helpers/ScratchFolder.h"
#include "reliability/ChildProcess.h"

namespace gb::test {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps every byte as it lies on disk, which the byte-for-byte comparisons below
// depend on. A file that cannot be opened reads as an empty string.
std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Replaces the whole content. The stream is a temporary, so it is flushed and closed by the end of
// the statement, and a child started next reads the finished file.
void writeAll(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// Replaces the first `from` in the file; the test fails when the file no longer holds it.
void edit(const fs::path& file, const std::string& from, const std::string& to) {
  std::string text = readAll(file);
  auto at = text.find(from);
  // A failed ASSERT returns from edit alone: the file stays unchanged and the caller goes on with
  // the failure already recorded.
  ASSERT_NE(at, std::string::npos) << file << " no longer holds " << from;
  text.replace(at, from.size(), to);
  writeAll(file, text);
}

// A copy of the built assets and scene, for damaging one file of it.
fs::path copyOfData(const ScratchFolder& s) {
  // Each caller gets its own tree, so damage done for one case cannot reach the next case or the
  // build's own assets.
  fs::copy(builtData(), s / "data", fs::copy_options::recursive);
  return s / "data";
}

// The program copied where no assets lie beside it, so that an asset missing from --assets is
// missing for good.
std::string lonelyProgram(const ScratchFolder& s) {
  // copy_file does not create missing folders, so bin has to exist first. It also throws when the
  // target is already there, so this can be called once per scratch folder.
  fs::create_directories(s / "bin");
  fs::copy_file(GB_BINARY_DIR "/glimmerbox", s / "bin/glimmerbox");
  return (s / "bin/glimmerbox").string();
}

// Line ends are dropped, a last line without one still counts, and empty text gives no lines.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// Exactly one "glimmerbox: ..." line holding `text`, the exit code, and no crash.
void expectOneMessage(const ChildResult& r, int code, const std::string& text) {
  EXPECT_EQ(r.signal, 0) << r.err;
  EXPECT_EQ(r.exitCode, code) << r.all();
  int messages = 0;
  // Other lines on stderr are let through. Searching backwards from position 0 can match only at
  // the start, so a line that merely mentions the program's name further in is not counted.
  for (auto& l : lines(r.err))
    if (l.rfind("glimmerbox: ", 0) == 0) {
      ++messages;
      EXPECT_NE(l.find(text), std::string::npos) << l;
    }
  EXPECT_EQ(messages, 1) << r.err;
  // Sanitizer reports name their tool, as in "AddressSanitizer", so this catches one even when the
  // exit code and the message are as expected.
  EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << r.err;
}

TEST(BadInputTest, BrokenSceneStopsBeforeTheFirstFrame) {
  struct Case {
    const char* name;
    const char* file;  // in the scene folder
    const char* from;
    // A std::string because the nesting case joins its replacement at run time: 100,000 opening
    // and 100,000 closing brackets around nothing.
    std::string to;
    const char* message;
  };
  // Each row breaks one thing in an otherwise whole scene, so the message can be pinned to that
  // spot. In the last row the Policy template gains a PolicyAccept whose policyPrefab is Policy
  // again, which closes a cycle of one template.
  const Case cases[] = {
      {"truncated", "glimmerbox.json", "\"nodes\"", "", "glimmerbox.json: invalid JSON"},
      {"ill-typed", "glimmerbox.json", "\"choose\": 0", "\"choose\": \"zero\"", "/Game: Game.choose: expected a number"},
      {"unknown component", "glimmerbox.json", "{\"type\": \"Share\"}", "{\"type\": \"Sharre\"}",
       "unknown component type \"Sharre\""},
      {"unknown field", "glimmerbox.json", "\"urlPolicy\"", "\"urlPolicyX\"", "Game.urlPolicyX: unknown field"},
      {"dangling reference", "glimmerbox.json", "\"menuCanvasGroup\": \"/Canvas/Menu\"",
       "\"menuCanvasGroup\": \"/Canvas/Menux\"", "no node at path \"/Canvas/Menux\""},
      {"missing template file", "glimmerbox.json", "templates/policy.json", "templates/nope.json",
       "templates/nope.json"},
      {"missing template", "policy_prompt.json", "\"policyPrefab\": \"Policy\"", "\"policyPrefab\": \"Nope\"",
       "no template named \"Nope\""},
      {"missing include", "glimmerbox.json", "\"menu.json\"", "\"nomenu.json\"", "nomenu.json"},
      // Deep enough to overflow the stack of whatever recurses over it.
      {"nested 100,000 deep", "glimmerbox.json", "\"nodes\"",
       "\"deep\": " + std::string(100000, '[') + std::string(100000, ']') + ", \"nodes\"", "nest more than 200 deep"},
      {"include above the scene folder", "glimmerbox.json", "\"menu.json\"", "\"../scene/menu.json\"",
       "\"../scene/menu.json\" is not a file name inside the scene folder"},
      {"template that copies itself", "templates/policy.json", "{\"type\": \"Image\", \"color\": \"#12062bd9\"}",
       "{\"type\": \"Image\", \"color\": \"#12062bd9\"}, {\"type\": \"PolicyAccept\", \"policyPrefab\": \"Policy\"}",
       "template:Policy: the template makes copies of itself"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder s;
    fs::copy(builtData() / "scene", s / "scene", fs::copy_options::recursive);
    fs::path file = s / "scene" / c.file;
    // This case is picked by its name, and its from and to go unused: the file is cut to half its
    // length instead. Under another name it would fall through to edit and only lose the word
    // "nodes".
    if (std::string(c.name) == "truncated") {
      std::string text = readAll(file);
      writeAll(file, text.substr(0, text.size() / 2));
    } else {
      edit(file, c.from, c.to);
    }
    // --scene points at the damaged copy, while the data folder lies beside it in the same scratch
    // folder, so nothing carries over to the next case.
    ChildResult r = runChild(glimmerbox(s / "d", {"--scene", (s / "scene/glimmerbox.json").string()}), headlessEnv(s.path()));
    expectOneMessage(r, 2, c.message);
  }
}

TEST(BadInputTest, BrokenPictureOfTheSceneStopsIt) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& picture)> damage;
    const char* message;
  };
  // The truncated picture keeps 60 bytes. The PNG signature and header chunk take 8 + 25 = 33 of
  // them, so the size can still be read and it is the image data that breaks off.
  const Case cases[] = {
      {"corrupt", [](const fs::path& p) { writeAll(p, "\x89PNG\r\n\x1a\n not really"); },
       "\"pictures/play\" cannot be decoded"},
      {"truncated", [](const fs::path& p) { writeAll(p, readAll(p).substr(0, 60)); }, "\"pictures/play\" cannot be decoded"},
      {"missing", [](const fs::path& p) { fs::remove(p); }, "no picture \"pictures/play\""},
      // Decoding would take 40 GB before any size check after it.
      {"a header claiming 100,000 × 100,000 pixels",
       [](const fs::path& p) {
         // A PNG opens with an 8-byte signature, then the header chunk's 4-byte length and 4-byte
         // type, so the width starts at 8 + 4 + 4 = 16 and the height at 20. 100,000 is
         // 0x000186A0, hence the bytes 0, 1, 0x86, 0xa0. At 4 bytes a pixel the claim comes to
         // 100,000 × 100,000 × 4 = 40 GB.
         std::string png = readAll(p);
         const char side[4] = {0, 1, char(0x86), char(0xa0)};  // 100000, big-endian
         png.replace(16, 4, side, 4);
         png.replace(20, 4, side, 4);
         writeAll(p, png);
       },
       "\"pictures/play\" claims 100000 × 100000 pixels"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder s;
    fs::path data = copyOfData(s);
    // The damage is done before the program starts, so the picture is already broken when the
    // scene first asks for it.
    c.damage(data / "pictures/play.png");
    ChildResult r = runChild({lonelyProgram(s), "--headless", "--data-dir", (s / "d").string(), "--assets", data.string()}, headlessEnv(s.path()));
    expectOneMessage(r, 2, c.message);
  }
}

// The sound switch's "off" picture is loaded only when the switch is pressed: broken, it is
// logged there, and the switch still switches.
TEST(BadInputTest, BrokenPictureLoadedLaterIsLogged) {
  ScratchFolder s;
  fs::path data = copyOfData(s);
  writeAll(data / "pictures/sound_off.png", "junk");
  // The first tap needs the broken picture and must still store 0; the second goes back and must
  // store 1, which shows the switch did not get stuck. These checks run inside the child and reach
  // the test as its exit code.
  fs::path file = s.write("switch.gbs",
                          "wait 0.3\ntap /Canvas/Menu/Sound\nexpect-store SoundEnabled 0\n"
                          "expect-log the picture \"pictures/sound_off\" cannot be decoded\n"
                          "wait 0.3\ntap /Canvas/Menu/Sound\nexpect-store SoundEnabled 1\n");
  ChildResult r = runChild({lonelyProgram(s), "--headless", "--data-dir", (s / "d").string(), "--assets", data.string(),
                            "--store", "policy_accept=1", "--ads", "nofill", "--script", file.string()},
                           headlessEnv(s.path()));
  EXPECT_EQ(r.signal, 0) << r.err;
  EXPECT_EQ(r.exitCode, 0) << r.all();
}

// The tap sound is played first by every button; broken, it is logged, nothing plays, and the
// press does what it is for.
TEST(BadInputTest, BrokenTapSoundIsLoggedAndThePressGoesOn) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& clip)> damage;
    // Goes into the script as the argument of expect-log, so it has to stay on one line.
    const char* log;
  };
  const Case cases[] = {
      {"missing", [](const fs::path& p) { fs::remove(p); }, "no sound clip at \"sound/click\""},
      {"truncated", [](const fs::path& p) { writeAll(p, readAll(p).substr(0, 100)); }, "clip \"click\": bad WAV file: truncated"},
      {"not a WAV", [](const fs::path& p) { writeAll(p, "RIFF\x04\0\0\0JUNK"); }, "clip \"click\": bad WAV file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder s;
    fs::path data = copyOfData(s);
    c.damage(data / "sound/click.wav");
    // The first tap turns sound off and the second turns it on again before Play is pressed. The
    // last "expect-playing click no" is therefore checked with sound enabled, where silence comes
    // from the broken clip and not from the switch.
    std::string script = "wait 0.2\ntap /Canvas/Menu/Sound\nexpect-log " + std::string(c.log) +
                         "\nexpect-playing click no\nexpect-store SoundEnabled 0\ntap /Canvas/Menu/Sound\n"
                         "tap /Canvas/Menu/Play\nwait 0.5\nexpect /Canvas/Choose shown true\nexpect-playing click no\n";
    fs::path file = s.write("tap.gbs", script);
    ChildResult r = runChild({lonelyProgram(s), "--headless", "--data-dir", (s / "d").string(), "--assets", data.string(),
                              "--store", "policy_accept=1", "--ads", "nofill", "--script", file.string()},
                             headlessEnv(s.path()));
    EXPECT_EQ(r.signal, 0) << r.err;
    EXPECT_EQ(r.exitCode, 0) << r.all();
  }
}

TEST(BadInputTest, DamagedStoreIsSetAsideAndANewOneKeepsWrites) {
  struct Case {
    const char* name;
    // Leaves a bad settings.db at the given path, either written from nothing or made from a real
    // store; the folder around it already exists.
    std::function<void(const fs::path& db)> damage;
    const char* log;
  };
  const Case cases[] = {
      {"random bytes", [](const fs::path& p) { writeAll(p, std::string(5000, '\x5a')); }, "file is not a database"},
      {"foreign database", [](const fs::path& p) {
         // Makes a valid SQLite file with a table of its own, so it opens as a database and has to
         // be turned down for what it holds. The sqlite3 command-line tool must be installed.
         std::string cmd = "sqlite3 '" + p.string() + "' 'create table t(x); insert into t values(1);'";
         ASSERT_EQ(std::system(cmd.c_str()), 0);
       },
       "not a Glimmerbox settings database"},
      {"damaged page", [](const fs::path& p) {
         // A real store, its log folded in, then its table's page garbled.
         ChildResult made = runChild(glimmerbox(p.parent_path(), {"--store", "a=1"}), headlessEnv(p.parent_path()));
         ASSERT_EQ(made.exitCode, 0) << made.all();
         // Recent writes may still sit in the write-ahead log. Folding them in and emptying the
         // log puts the whole store into the one file garbled below, with no log left to supply
         // good pages over it.
         ASSERT_EQ(std::system(("sqlite3 '" + p.string() + "' 'pragma wal_checkpoint(TRUNCATE);' >/dev/null").c_str()), 0);
         std::string bytes = readAll(p);
         // The loop below writes up to offset 8191, so a shorter file must end the case here.
         ASSERT_GE(bytes.size(), 8192u);
         // With 4096-byte pages this is the second page. Page one, with the file header, stays
         // whole, so the file still opens as a database. Starting 8 bytes in and flipping bits in
         // every third byte, at 4104, 4107 and so on, changes 1,363 bytes.
         for (size_t i = 4096 + 8; i < 8192; i += 3) bytes[i] = char(bytes[i] ^ 0x5a);
         writeAll(p, bytes);
       },
       "damaged"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder s;
    fs::create_directories(s / "d");
    fs::path db = s / "d/settings.db";
    c.damage(db);
    // Taken after the damage and before the program runs, as the reference for the file that is
    // set aside.
    std::string before = readAll(db);
    fs::path accept = s.write("accept.gbs", "wait 0.2\nexpect-log " + std::string(c.log) + "\nexpect-store policy_accept 1\n");
    ChildResult r = runChild(glimmerbox(s / "d", {"--store", "policy_accept=1", "--script", accept.string()}), headlessEnv(s.path()));
    EXPECT_EQ(r.exitCode, 0) << r.all();

    // Nothing lost: the damaged file lies beside the new store, byte for byte.
    int setAside = 0;
    // The name is matched by its prefix only, since what follows "broken-" is up to the program.
    for (auto& e : fs::directory_iterator(s / "d"))
      if (e.path().filename().string().rfind("settings.db.broken-", 0) == 0) {
        ++setAside;
        EXPECT_EQ(readAll(e.path()), before);
      }
    // None would mean the damaged file was lost or overwritten, two that it was set aside more
    // than once.
    EXPECT_EQ(setAside, 1);
    // The second run gets no --store, so the value can come only from what the first run wrote to
    // disk. It would be missing had that run merely kept its settings in memory.
    fs::path check = s.write("check.gbs", "wait 0.2\nexpect-store policy_accept 1\n");
    ChildResult next = runChild(glimmerbox(s / "d", {"--script", check.string()}), headlessEnv(s.path()));
    EXPECT_EQ(next.exitCode, 0) << next.all();
  }
}

TEST(BadInputTest, UnwritableDataFolder) {
  ScratchFolder s;
  // A store that cannot be opened: the run goes on with settings kept in memory.
  fs::create_directories(s / "d/settings.db");
  fs::path script = s.write("run.gbs", "wait 0.2\nexpect-log settings will not be kept after this run\n");
  ChildResult r = runChild(glimmerbox(s / "d", {"--script", script.string()}), headlessEnv(s.path()));
  EXPECT_EQ(r.exitCode, 0) << r.all();
  // Unlike a damaged store, a folder in the store's place stays where it is and is not renamed.
  EXPECT_TRUE(fs::is_directory(s / "d/settings.db"));

  // A file where the folder should be: the program stops and says so; the file stays as it was.
  s.write("taken", "mine");
  ChildResult taken = runChild(glimmerbox(s / "taken"), headlessEnv(s.path()));
  EXPECT_EQ(taken.exitCode, 2) << taken.all();
  // The message has to name the full path, so that the user can tell which folder was meant.
  EXPECT_NE(taken.err.find("glimmerbox: " + (s / "taken").string() + ": exists but is not a folder"), std::string::npos)
      << taken.err;
  EXPECT_EQ(readAll(s / "taken"), "mine");
}

TEST(BadInputTest, BadCommandLine) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  // A message may be just the start of what is printed, since it is searched for within the line.
  // The no-such files are relative names and must not exist in the working folder. In the last row
  // x.gbs need not exist either: the clash of options has to be the one thing reported.
  const Case cases[] = {
      {{"--bogus"}, "unknown option \"--bogus\""},
      {{"--size", "10x10"}, "--size needs WxH between 16 and 8192"},
      {{"--size", "wide"}, "--size needs WxH"},
      {{"--fps", "0"}, "--fps needs a number from 1 to 1000"},
      {{"--seed", "-1"}, "--seed needs a whole number"},
      {{"--monkey", "many"}, "--monkey needs a count of events"},
      {{"--mic", "loud"}, "--mic needs silence, tone:AMPLITUDE"},
      {{"--mic", "tone:2"}, "--mic needs silence, tone:AMPLITUDE"},
      {{"--store", "=1"}, "--store needs KEY=VALUE"},
      {{"--ads", "maybe"}, "--ads needs fill, nofill or second-only"},
      {{"--permission", "perhaps"}, "--permission needs granted, denied"},
      {{"--script"}, "--script needs a value"},
      {{"--headless", "--script", "no-such.gbs"}, "cannot read no-such.gbs"},
      {{"--headless", "--mic", "no-such.wav"}, "cannot read the microphone file no-such.wav"},
      {{"--headless", "--monkey", "5", "--script", "x.gbs"}, "--monkey and --script cannot run together"},
  };
  for (const Case& c : cases) {
    // Names the case by its first two arguments, such as "--size 10x10", or by one when it has no
    // second.
    SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
    ScratchFolder s;
    // Built by hand because glimmerbox() would add --headless; the rows that need the flag bring
    // it themselves.
    std::vector<std::string> args{GB_BINARY_DIR "/glimmerbox", "--data-dir", (s / "d").string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    expectOneMessage(runChild(args, headlessEnv(s.path())), 2, c.message);
  }

  // A folder where the microphone's file should be: named with the reason, not a decoder's error.
  ScratchFolder s;
  fs::create_directories(s / "folder.wav");
  expectOneMessage(runChild(glimmerbox(s / "d", {"--mic", (s / "folder.wav").string()}), headlessEnv(s.path())), 2,
                   "cannot read the microphone file " + (s / "folder.wav").string() + ": not a file");
}

TEST(BadInputTest, BadScript) {
  struct Case {
    const char* name;
    // A std::string with a given length, so that the binary case keeps its zero bytes. Its literal
    // is split after \x7f because the E that follows would otherwise be read as another hex digit.
    std::string text;
    // 2 for a line that is wrong as written, 1 for a well-formed command that fails when it is
    // carried out.
    int code;
    const char* message;
  };
  const Case cases[] = {
      {"unknown command", "wait 0.1\nflap /Canvas\n", 2, "bad.gbs:2: unknown command \"flap\""},
      {"missing argument", "hold /Canvas/Menu/Play\n", 2, "bad.gbs:1: usage: hold SELECTOR SECONDS"},
      {"not a number", "wait soon\n", 2, "bad.gbs:1: \"soon\" is not a number"},
      {"negative time", "wait -1\n", 2, "bad.gbs:1: a time from 0 to 1000000 seconds"},
      {"endless time", "wait inf\n", 2, "bad.gbs:1: \"inf\" is not a number"},
      {"binary junk", std::string("\x7f" "ELF\x02\x01\x01\0\0\0", 10), 2, "bad.gbs:1: unknown command"},
      {"nothing there", "wait 0.1\ntap /Canvas/Nowhere\n", 1, "bad.gbs:2: selector /Canvas/Nowhere: no child \"Nowhere\""},
      {"bad microphone file", "mic file no-such.wav\n", 1, "bad.gbs:1: cannot read the microphone file no-such.wav"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder s;
    // The messages begin with this file name and a line number counted from 1, so renaming the
    // file breaks the table.
    fs::path file = s.write("bad.gbs", c.text);
    ChildResult r = runChild(glimmerbox(s / "d", {"--script", file.string()}), headlessEnv(s.path()));
    EXPECT_EQ(r.signal, 0) << r.err;
    EXPECT_EQ(r.exitCode, c.code) << r.all();
    // Looks for the text anywhere in stderr, without asking for a single message as
    // expectOneMessage does.
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace gb::test
