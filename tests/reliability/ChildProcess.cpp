/*
 * Runs a program as a child process and collects its output, error text and way of ending.
 * runChild prepares arguments and environment, forks, reads both pipes until they close or time
 * runs out, and then reaps the child. The helpers after it supply the command line and environment
 * that tests pass in.
 */
#include "reliability/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>

extern char** environ;

namespace gb::test {
namespace {

// On end of file or a real error the descriptor is closed and set to -1, which ends the caller's
// loop once both are; an interrupted read leaves it open for another try.
void readSome(int& fd, std::string& into) {
  char buf[4096];
  ssize_t n = ::read(fd, buf, sizeof buf);
  if (n > 0) into.append(buf, size_t(n));
  else if (n == 0 || errno != EINTR) {
    ::close(fd);
    fd = -1;
  }
}

}  // namespace

ChildResult runChild(const std::vector<std::string>& args, const std::vector<std::pair<std::string, std::string>>& env,
                     double timeoutSeconds, const std::function<void()>& inChild) {
  std::vector<std::string> envText;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    bool replaced = false;
    // The "=" keeps LANG from also matching LANGUAGE=...
    for (auto& [k, v] : env) replaced = replaced || entry.rfind(k + "=", 0) == 0;
    if (!replaced) envText.push_back(entry);
  }
  for (auto& [k, v] : env) envText.push_back(k + "=" + v);
  std::vector<char*> argv, envp;
  // The pointers reach into args and envText, so neither may change from here until execve.
  for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  for (auto& e : envText) envp.push_back(const_cast<char*>(e.c_str()));
  argv.push_back(nullptr);
  envp.push_back(nullptr);

  int out[2], err[2];
  if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    if (inChild) inChild();
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);

  ChildResult r;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
  int fds[2] = {out[0], err[0]};
  // Both pipes are read in turn, since a child blocked on a full one would never finish the other.
  while (fds[0] >= 0 || fds[1] >= 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      r.timedOut = true;
      ::kill(pid, SIGKILL);
      break;
    }
    // poll skips negative descriptors, so a closed pipe can stay in its slot.
    pollfd p[2] = {{fds[0], POLLIN, 0}, {fds[1], POLLIN, 0}};
    if (::poll(p, 2, int(left.count())) < 0 && errno != EINTR) break;
    if (p[0].revents) readSome(fds[0], r.out);
    if (p[1].revents) readSome(fds[1], r.err);
  }
  for (int fd : fds)
    if (fd >= 0) ::close(fd);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
  return r;
}

std::vector<std::string> glimmerbox(const std::filesystem::path& dataDir, std::vector<std::string> more) {
  std::vector<std::string> args{GB_BINARY_DIR "/glimmerbox", "--headless", "--data-dir", dataDir.string()};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// LC_ALL outranks LANG, so the user's own value is replaced with an empty one, which counts as
// unset.
std::vector<std::pair<std::string, std::string>> headlessEnv(const std::filesystem::path& dataDir) {
  return {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}, {"LANG", "en_US.UTF-8"},
          {"LC_ALL", ""},              {"LANGUAGE", ""},          {"XDG_PICTURES_DIR", (dataDir / "Pictures").string()}};
}

std::filesystem::path builtData() { return GB_BINARY_DIR "/data"; }

}  // namespace gb::test
