// Child processes of the tests (servers, command-line tools), started without a shell.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quorva::teste {

class ProcessoTeste {
 public:
  // Starts argv[0] (looked up in PATH) with standard input from /dev/null and standard output
  // and error appended to saida. Throws when it cannot be started.
  ProcessoTeste(const std::vector<std::string>& argv, const std::filesystem::path& saida);
  // Ends the child (SIGTERM) when it still runs, and reaps it.
  ~ProcessoTeste();
  ProcessoTeste(const ProcessoTeste&) = delete;
  ProcessoTeste& operator=(const ProcessoTeste&) = delete;

  // The exit status once the child has ended (128 + signal when a signal ended it); never waits.
  std::optional<int> terminou();
  // Waits for the child to end.
  int aguardar();
  // SIGTERM, then waits.
  int terminar();
  // Sends the signal and returns at once.
  void sinalizar(int sinal);
  // Waits at most limite for the child to end; its exit status, or nothing when it still runs.
  std::optional<int> aguardarAte(std::chrono::milliseconds limite);
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

// Runs the program to its end; its output goes to saida. Returns the exit status.
int executarAteOFim(const std::vector<std::string>& argv, const std::filesystem::path& saida);

}  // namespace quorva::teste
