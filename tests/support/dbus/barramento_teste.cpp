/*
 * Starts a private dbus-daemon for tests. It writes a configuration with the socket path into a
 * fresh temporary folder and spawns the daemon with its stdout on a pipe. It reads the printed
 * address up to the first line feed and exports it as DBUS_SYSTEM_BUS_ADDRESS. The destructor
 * undoes each step: it unsets the variable, terminates and reaps the daemon, and removes the
 * folder.
 */
#include "support/dbus/barramento_teste.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <vector>

extern char** environ;

namespace quorva::teste {
namespace {

constexpr const char* kConfiguracao = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=@SOCKET@</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_type="method_call"/>
    <allow send_type="signal"/>
    <allow send_type="method_return"/>
    <allow send_type="error"/>
    <allow receive_type="method_call"/>
    <allow receive_type="signal"/>
    <allow receive_type="method_return"/>
    <allow receive_type="error"/>
  </policy>
</busconfig>
)";

}  // namespace

BarramentoTeste::BarramentoTeste() {
  char modelo[] = "/tmp/quorva-dbus-XXXXXX";
  if (!::mkdtemp(modelo)) throw std::runtime_error("mkdtemp");
  pasta_ = modelo;
  std::string cfg = kConfiguracao;
  // 8 is the length of "@SOCKET@", so the placeholder is replaced whole by the socket path.
  cfg.replace(cfg.find("@SOCKET@"), 8, (pasta_ / "bus").string());
  std::ofstream(pasta_ / "bus.conf") << cfg;

  int cano[2];
  // The child receives the write end only through the dup2 onto its stdout. Once the parent closes
  // its own copy, the read loop ends at end of file if the daemon exits.
  if (::pipe2(cano, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  posix_spawn_file_actions_t acoes;
  posix_spawn_file_actions_init(&acoes);
  posix_spawn_file_actions_adddup2(&acoes, cano[1], STDOUT_FILENO);
  const std::string arg = "--config-file=" + (pasta_ / "bus.conf").string();
  std::vector<char*> argv{const_cast<char*>("dbus-daemon"), const_cast<char*>(arg.c_str()),
                          const_cast<char*>("--nofork"), const_cast<char*>("--nosyslog"),
                          const_cast<char*>("--print-address=1"), nullptr};
  // posix_spawnp searches PATH; "--print-address=1" sends the address to descriptor 1, which is
  // the pipe.
  const int r = ::posix_spawnp(&pid_, "dbus-daemon", &acoes, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&acoes);
  ::close(cano[1]);
  if (r != 0) {
    ::close(cano[0]);
    throw std::runtime_error("dbus-daemon não iniciou");
  }
  // The address is printed once the socket listens.
  char c;
  while (::read(cano[0], &c, 1) == 1 && c != '\n') endereco_ += c;
  ::close(cano[0]);
  // Empty when the daemon ended before printing, since read then returns 0 at once.
  if (endereco_.empty()) throw std::runtime_error("dbus-daemon não deu o endereço");
  ::setenv("DBUS_SYSTEM_BUS_ADDRESS", endereco_.c_str(), 1);
}

BarramentoTeste::~BarramentoTeste() {
  ::unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  std::error_code ec;
  std::filesystem::remove_all(pasta_, ec);
}

}  // namespace quorva::teste
