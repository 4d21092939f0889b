// Linux implementation of the self-update's platform layer. This file is the
// one place that names the build target ("linux" and the processor name of
// the build) and the executables ("orvane-client", "orvane-client-updater";
// no file name extension on this system).
#include "platform.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace orvane::update::platform {

std::string_view osName() { return "linux"; }

std::string_view archName() {
#if defined(__x86_64__)
  return "amd64";
#elif defined(__aarch64__)
  return "arm64";
#elif defined(__i386__)
  return "386";
#elif defined(__arm__)
  return "arm";
#elif defined(__riscv) && __riscv_xlen == 64
  return "riscv64";
#else
#error "processor name of this build target is not known"
#endif
}

std::string_view clientExecutableName() { return "orvane-client"; }
std::string_view helperExecutableName() { return "orvane-client-updater"; }

std::string pathError(std::string_view op, std::string_view path, int err) {
  std::string out(op);
  out += ' ';
  out += path;
  out += ": ";
  out += strerror(err);
  return out;
}

std::string linkError(std::string_view op, std::string_view from, std::string_view to, int err) {
  std::string out(op);
  out += ' ';
  out += from;
  out += ' ';
  out += to;
  out += ": ";
  out += strerror(err);
  return out;
}

bool currentExecutablePath(std::string& out, std::string& error) {
  std::string buf(PATH_MAX, '\0');
  for (;;) {
    ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
    if (n < 0) {
      error = pathError("readlink", "/proc/self/exe", errno);
      return false;
    }
    if (static_cast<size_t>(n) < buf.size()) {
      buf.resize(static_cast<size_t>(n));
      out = std::move(buf);
      return true;
    }
    buf.resize(buf.size() * 2);
  }
}

long long currentProcessId() { return static_cast<long long>(getpid()); }

std::string temporaryDirectory() {
  const char* dir = getenv("TMPDIR");
  if (dir != nullptr && *dir != '\0') return dir;
  return "/tmp";
}

bool makeUniqueDirectory(const std::string& parent, std::string_view prefix, std::string& out, std::string& error) {
  std::string templ = parent;
  if (templ.empty() || templ.back() != '/') templ += '/';
  templ += prefix;
  templ += "XXXXXX";
  if (mkdtemp(templ.data()) == nullptr) {  // creates the folder with mode 0700
    error = pathError("mkdtemp", templ, errno);
    return false;
  }
  out = std::move(templ);
  return true;
}

std::string launchDetached(const std::vector<std::string>& args) {
  if (args.empty()) return "no program to start";
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  // The grandchild reports a failed exec through this pipe; a successful exec
  // closes it (close-on-exec) and the parent reads end-of-file.
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return pathError("fork/exec", args[0], errno);
  sigset_t noSignals;
  sigemptyset(&noSignals);

  pid_t child = fork();
  if (child < 0) {
    int err = errno;
    close(fds[0]);
    close(fds[1]);
    return pathError("fork/exec", args[0], err);
  }
  if (child == 0) {
    // Only async-signal-safe calls from here on: the parent may have threads.
    close(fds[0]);
    auto fail = [&](int err) {
      ssize_t ignored = write(fds[1], &err, sizeof err);
      (void)ignored;
      _exit(127);
    };
    if (setsid() < 0) fail(errno);
    pid_t grandchild = fork();
    if (grandchild < 0) fail(errno);
    if (grandchild > 0) _exit(0);
    // A fresh program: default signal handling, no blocked signals, and none
    // of the parent's other descriptors (standard streams stay).
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    for (int sig = 1; sig < NSIG; ++sig) sigaction(sig, &dfl, nullptr);
    sigprocmask(SIG_SETMASK, &noSignals, nullptr);
    close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
    execv(argv[0], argv.data());
    fail(errno);
  }
  close(fds[1]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  int err = 0;
  ssize_t n;
  do {
    n = read(fds[0], &err, sizeof err);
  } while (n < 0 && errno == EINTR);
  close(fds[0]);
  if (n == static_cast<ssize_t>(sizeof err)) return pathError("fork/exec", args[0], err);
  return {};
}

bool waitForProcessExit(long long pid, std::chrono::milliseconds limit) {
  if (pid <= 0 || pid > INT_MAX) return true;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // A process descriptor becomes readable when the process ends, whoever its
  // parent is; kernels without it are asked every 50 ms instead.
  int pidfd = static_cast<int>(syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
  if (pidfd < 0 && errno == ESRCH) return true;
  while (true) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (pidfd >= 0) {
      pollfd p{pidfd, POLLIN, 0};
      int rc = poll(&p, 1, left.count() > 0 ? static_cast<int>(left.count()) : 0);
      if (rc < 0 && errno == EINTR) continue;
      if (rc != 0) {
        close(pidfd);
        return true;
      }
    } else {
      if (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return true;
      if (left.count() > 0) usleep(50 * 1000);
    }
    if (std::chrono::steady_clock::now() >= deadline) break;
  }
  if (pidfd >= 0) close(pidfd);
  return false;
}

std::string parentDirectory(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  size_t end = slash;
  while (end > 0 && path[end - 1] == '/') --end;
  if (end == 0) return "/";
  return path.substr(0, end);
}

}  // namespace orvane::update::platform
