// The test helpers that need POSIX: scratch folders by mkdtemp, child
// processes, the environment.
#include "tests/support.h"

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace qv::test {

std::string make_scratch_dir() {
  // A writable array, because mkdtemp replaces the X's in place.
  char tmpl[] = "/tmp/qv-test-XXXXXX";
  if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp");
  return tmpl;
}

void set_env(const char* name, const char* value) {
  if (value)
    setenv(name, value, 1);
  else
    unsetenv(name);
}

std::string in_child(const std::function<std::string()>& body, int seconds) {
  int result[2];
  if (pipe(result) != 0) return "pipe";
  // Emptied before the fork so that the child does not inherit a copy of pending output.
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid < 0) return "fork";
  if (pid == 0) {
    close(result[0]);
    alarm(static_cast<unsigned>(seconds));
    const std::string r = body();
    ssize_t w = write(result[1], r.data(), r.size());
    (void)w;
    // Skips exit handlers and the rest of the test run, which belong to the parent.
    _exit(0);
  }
  // While the parent held this end open, read() would never see the end of the data.
  close(result[1]);
  std::string r;
  char buf[512];
  ssize_t n;
  while ((n = read(result[0], buf, sizeof buf)) > 0) r.append(buf, static_cast<std::size_t>(n));
  close(result[0]);
  int status = 0;
  // Waits only after reading everything: a child blocked on a full pipe could never end.
  waitpid(pid, &status, 0);
  if (WIFSIGNALED(status))
    return "the child ended by signal " + std::to_string(WTERMSIG(status)) +
           (WTERMSIG(status) == SIGALRM ? " (it blocked)" : "");
  return r;
}


}  // namespace qv::test
