/* A program for check-hardening to judge: a function with a local array,
   which -fstack-protector-strong guards, and calls that _FORTIFY_SOURCE
   turns into their checked variants because their sizes are not known
   when compiled. Built with and without each hardening flag. */

#include <stdio.h>
#include <unistd.h>

int main(int argc, char **argv) {
  char name[64];
  snprintf(name, sizeof name, "%s", argc > 0 ? argv[0] : "");
  char line[16];
  const ssize_t got = read(STDIN_FILENO, line, (size_t)argc * sizeof line / 2);
  return got < 0 || name[0] == '\0';
}
