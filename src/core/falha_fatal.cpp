#include "core/falha_fatal.h"

#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cxxabi.h>

#include <atomic>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <typeinfo>

#include "base/formato.h"
#include "core/log_instalador.h"
#include "core/mensagem.h"
#include "core/pilha.h"

namespace quorva {
namespace {

std::atomic<Plataforma*> g_plataforma{nullptr};
std::atomic<pid_t> g_tratando{0};  // thread reporting a fault, 0 when none

constexpr int kSinaisFatais[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr std::size_t kTamanhoPilhaAlternativa = 256 * 1024;
alignas(16) char g_pilhaAlternativa[kTamanhoPilhaAlternativa];

pid_t idThread() { return static_cast<pid_t>(::syscall(SYS_gettid)); }

// Only one thread reports; the same thread faulting again gives up at once.
void reservarRelato() {
  pid_t livre = 0;
  const pid_t eu = idThread();
  if (g_tratando.compare_exchange_strong(livre, eu)) return;
  if (livre == eu) ::_exit(1);
  for (;;) ::pause();
}

std::string valorDaExcecao(std::exception_ptr e) {
  if (!e) return "std::terminate sem exceção ativa";
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& ex) {
    return ex.what();
  } catch (...) {
    const std::type_info* tipo = abi::__cxa_current_exception_type();
    return std::string("exceção de tipo ") + (tipo ? tipo->name() : "desconhecido");
  }
}

[[noreturn]] void aoTerminar() {
  reservarRelato();
  const std::string pilha = pilhaAtual();
  tratarFalhaFatal(valorDaExcecao(std::current_exception()), pilha);
}

std::string valorDoSinal(int sinal, const siginfo_t* info) {
  std::string s = "sinal SIG";
  const char* nome = ::sigabbrev_np(sinal);
  s += nome ? nome : std::to_string(sinal);
  // Faults raised by the processor carry the address; a signal sent by someone does not.
  if (info && info->si_code > 0 && sinal != SIGABRT) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%" PRIxPTR, reinterpret_cast<std::uintptr_t>(info->si_addr));
    s += " no endereço ";
    s += buf;
  }
  return s;
}

void aoSinal(int sinal, siginfo_t* info, void*) {
  reservarRelato();
  const std::string pilha = pilhaAtual();
  tratarFalhaFatal(valorDoSinal(sinal, info), pilha);
}

}  // namespace

void instalarTratarFalhaFatal(Plataforma& plataforma) {
  g_plataforma.store(&plataforma);
  prepararPilha();
  std::set_terminate(aoTerminar);

  stack_t pilha{};
  pilha.ss_sp = g_pilhaAlternativa;
  pilha.ss_size = sizeof g_pilhaAlternativa;
  ::sigaltstack(&pilha, nullptr);

  struct sigaction acao {};
  acao.sa_sigaction = aoSinal;
  // SA_NODEFER: a fault inside the report reaches reservarRelato, which ends the process.
  acao.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
  sigemptyset(&acao.sa_mask);
  for (int s : kSinaisFatais) ::sigaction(s, &acao, nullptr);
}

void tratarFalhaFatal(std::string_view valor, std::string_view pilha) {
  Plataforma* p = g_plataforma.load();
  if (p) {
    logInstalador(p->sistema, formatar("FALHA FATAL: %v\n%s", valor, pilha));
    msgBox(*p, kTituloPrograma,
           formatar("O programa encontrou um erro e precisou parar.\n\nDetalhes gravados em:\n%s\n\n"
                    "Envie esse arquivo ao suporte Quorva.",
                    caminhosLogInstalador(p->sistema)[0].string()));
  }
  ::_exit(1);
}

}  // namespace quorva
