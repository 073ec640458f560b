#pragma once
// Runs an outside tool (ImageMagick, libtiff's tools, poppler, cmp) from a
// test. It is spawned rather than started through QProcess, which forks the
// whole many-threaded test process: the thread sanitizer cannot follow that
// fork, and loses the order of what the test's threads did before it.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace testutil {

// The tool's exit code, -1 when it could not be started or did not exit by
// itself; its standard output and error in *out and *err. Its standard input
// is empty.
inline int RunTool(const QString& program, const QStringList& args, QByteArray* out = nullptr,
                   QByteArray* err = nullptr) {
  std::vector<std::string> words{program.toStdString()};
  for (const QString& a : args) words.push_back(a.toStdString());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  int o[2], e[2];
  if (pipe2(o, O_CLOEXEC) != 0) return -1;
  if (pipe2(e, O_CLOEXEC) != 0) {
    close(o[0]);
    close(o[1]);
    return -1;
  }
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&fa, o[1], 1);
  posix_spawn_file_actions_adddup2(&fa, e[1], 2);
  pid_t pid = -1;
  const int started = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  close(o[1]);
  close(e[1]);
  if (started != 0) {
    close(o[0]);
    close(e[0]);
    return -1;
  }
  // Both pipes are drained together, so a tool that writes much to either
  // never stalls.
  QByteArray got[2];
  pollfd p[2] = {{o[0], POLLIN, 0}, {e[0], POLLIN, 0}};
  int open = 2;
  while (open > 0) {
    if (poll(p, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (p[i].fd < 0 || p[i].revents == 0) continue;
      char buf[65536];
      const ssize_t n = read(p[i].fd, buf, sizeof buf);
      if (n > 0) {
        got[i].append(buf, qsizetype(n));
      } else if (n == 0 || errno != EINTR) {
        close(p[i].fd);
        p[i].fd = -1;
        --open;
      }
    }
  }
  for (const pollfd& q : p)
    if (q.fd >= 0) close(q.fd);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  if (out) *out = got[0];
  if (err) *err = got[1];
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A tool's standard output as text; a test failure when it cannot run or
// does not succeed.
inline QString ToolText(const QString& tool, const QStringList& args) {
  QByteArray out, err;
  const int code = RunTool(tool, args, &out, &err);
  if (code != 0)
    ADD_FAILURE() << tool.toStdString() << " gave " << code << " (scripts/deps.sh installs the tools): "
                  << err.toStdString();
  return QString::fromUtf8(out);
}

}  // namespace testutil
