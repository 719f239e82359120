/*
 * Starts a program with fork and execve, reads /proc for its figures while it runs, and reaps it
 * with wait4 for its exit code, CPU time and peak memory. The constructor stamps start_ just
 * before the fork, and wait() measures both the first present and the end from it. Once wait() has
 * filled result_, terminate() and the destructor leave the pid alone, since the system may have
 * given it to another process.
 */
#include "ChildRun.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/Error.h"

extern char** environ;

namespace gb::bench {
namespace {
double nowSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
}  // namespace

Child::Child(const std::vector<std::string>& argv, const std::vector<std::string>& env, bool markFirstPresent) {
  if (argv.empty()) throw Error("no program to run");
  std::vector<std::string> envText;
  for (char** e = environ; *e; ++e) envText.emplace_back(*e);
  envText.insert(envText.end(), env.begin(), env.end());
  int pipeFds[2] = {-1, -1};
  if (markFirstPresent) {
    // Only the write end reaches the child; the probe reads the other.
    if (pipe2(pipeFds, O_CLOEXEC) != 0) throw Error(std::string("cannot make a pipe: ") + std::strerror(errno));
    marker_ = pipeFds[0];
    envText.push_back("LD_PRELOAD=" GB_PRESENT_MARKER);
    envText.push_back("GB_PRESENT_MARKER_FD=" + std::to_string(pipeFds[1]));
  }
  // These pointers borrow from argv and envText, so envText must be complete by now: a later
  // push_back could move its strings. Building the arrays before the fork leaves the child little
  // but system calls to make.
  std::vector<char*> args, envp;
  for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (auto& e : envText) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  start_ = nowSeconds();
  pid_ = fork();
  if (pid_ < 0) throw Error(std::string("cannot start a child: ") + std::strerror(errno));
  // Both ends are close-on-exec. The child clears that flag on its write end alone, so the
  // descriptor survives execve under the number given in GB_PRESENT_MARKER_FD.
  if (pipeFds[1] >= 0) {
    if (pid_ == 0) fcntl(pipeFds[1], F_SETFD, 0);
    else close(pipeFds[1]);  // else the read would not see the child's end
  }
  if (pid_ == 0) {
    // Quiet: the figures are the output; a failing child shows in its exit code.
    int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, 1);
      dup2(null, 2);
    }
    // execve returns only on failure. _exit then skips the exit handlers and stdio buffers copied
    // from the parent, and wait() reports 127.
    execve(args[0], args.data(), envp.data());
    _exit(127);
  }
}

Child::~Child() {
  if (marker_ >= 0) close(marker_);
  if (result_ || pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
}

long Child::residentKiB() const {
  std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  throw Error("the child's /proc entry cannot be read");
}

double Child::cpuSecondsSoFar() const {
  std::ifstream in("/proc/" + std::to_string(pid_) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Fields after the command name, which is in parentheses and may hold spaces.
  size_t close = text.rfind(')');
  if (close == std::string::npos) throw Error("the child's /proc entry cannot be read");
  std::istringstream fields(text.substr(close + 2));
  std::string f;
  long long utime = 0, stime = 0;
  // The text now starts at field 3, and fields 14 and 15 are user and system time in clock ticks:
  // at 100 ticks a second, 150 and 50 give 2.0 s.
  for (int i = 3; i <= 15 && fields >> f; ++i) {
    if (i == 14) utime = std::stoll(f);
    if (i == 15) stime = std::stoll(f);
  }
  return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

void Child::terminate() {
  if (!result_) kill(pid_, SIGTERM);
}

ChildResult Child::wait() {
  if (result_) return *result_;
  double firstPresent = -1;
  if (marker_ >= 0) {
    char byte = 0;
    ssize_t n;
    // Blocks until the marker's byte comes or the last write end closes, which reads as 0. The
    // clock is taken when read returns, so a late call to wait() gives a late figure.
    while ((n = read(marker_, &byte, 1)) < 0 && errno == EINTR) {
    }
    if (n == 1) firstPresent = nowSeconds() - start_;  // else it ended without presenting
    close(marker_);
    marker_ = -1;
  }
  int status = 0;
  rusage usage{};
  while (wait4(pid_, &status, 0, &usage) < 0)
    if (errno != EINTR) throw Error(std::string("cannot wait for the child: ") + std::strerror(errno));
  ChildResult r;
  r.wallSeconds = nowSeconds() - start_;
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                 double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  r.peakKiB = usage.ru_maxrss;
  r.firstPresentSeconds = firstPresent;
  result_ = r;
  return r;
}

ChildResult runChild(const std::vector<std::string>& argv, const std::vector<std::string>& env, bool markFirstPresent) {
  Child c(argv, env, markFirstPresent);
  return c.wait();
}

}  // namespace gb::bench
