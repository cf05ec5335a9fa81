/*
 * Builds a throwaway certificate authority by running the openssl command as a child process, one
 * step at a time. The authority's self-signed certificate and key are written first, because
 * signing each server certificate reads both files from the same folder. Any step that fails
 * throws, so a returned result means that every command exited with 0.
 */
#include "test_authority.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>
#include <vector>

extern char** environ;

namespace morvel::history::testing {
namespace {

// Runs openssl with `arguments`, its output thrown away.
void OpenSsl(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "openssl");
  std::vector<char*> argv;
  // These pointers lead into the strings of `arguments`, which must stay unchanged until the spawn
  // has returned.
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, "openssl", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  // The order matters: after a failed spawn `pid` names no child, so waitpid must not be reached.
  if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    std::string command;
    for (const std::string& argument : arguments) command += " " + argument;
    throw std::runtime_error("test authority: openssl failed:" + command);
  }
}

// A key and a certificate for `subjectAltName`, signed by the authority.
TlsIdentity Sign(const std::string& folder, const std::string& name,
                 const std::string& subjectAltName, const std::string& serial) {
  const std::string base = folder + "/" + name;
  // The stream is a temporary, closed at the end of this statement, so the file is complete before
  // openssl reads it.
  std::ofstream(base + ".ext") << "subjectAltName=" << subjectAltName << "\n"
                               << "basicConstraints=CA:FALSE\n"
                               << "keyUsage=critical,digitalSignature\n"
                               << "extendedKeyUsage=serverAuth\n";
  // -nodes leaves the key unencrypted; otherwise openssl would ask for a passphrase.
  OpenSsl({"req", "-new", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
           "-keyout", base + ".key", "-out", base + ".csr", "-subj", "/CN=" + name});
  OpenSsl({"x509", "-req", "-in", base + ".csr", "-CA", folder + "/authority.pem", "-CAkey",
           folder + "/authority.key", "-set_serial", serial, "-days", "2", "-extfile",
           base + ".ext", "-out", base + ".pem"});
  return {base + ".pem", base + ".key"};
}

}  // namespace

TestAuthority MakeTestAuthority(const std::string& folder) {
  TestAuthority authority;
  authority.certificate = folder + "/authority.pem";
  OpenSsl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
           "-keyout", folder + "/authority.key", "-out", authority.certificate, "-days", "2",
           "-subj", "/CN=morvel-history test authority", "-addext",
           "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign"});
  authority.loopback = Sign(folder, "loopback", "IP:127.0.0.1", "2");
  // It differs from the loopback certificate in name, key and serial but shares its issuer and
  // extensions, so a refusal points to the name. Serials must not repeat under one issuer.
  authority.elsewhere = Sign(folder, "elsewhere", "DNS:elsewhere.invalid", "3");
  return authority;
}

}  // namespace morvel::history::testing
