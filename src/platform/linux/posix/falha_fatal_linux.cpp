#include "platform/falha_fatal.h"

#include <cxxabi.h>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <exception>
#include <string>
#include <typeinfo>

#include "platform/pilha.h"

namespace quorva {
namespace {

// Everything a report needs is prepared at installation, so that reporting from a signal handler
// touches only this memory and async-signal-safe calls.
struct Preparado {
  std::vector<std::string> logs;
  std::string linhaAviso;
  std::string programaAviso;  // absolute path: execve does no PATH search
  std::vector<std::string> argumentosAviso;
  std::vector<char*> argvAviso;
  std::vector<std::string> ambienteAviso;
  std::vector<char*> envpAviso;
  long desvioUtc = 0;  // seconds east of UTC when installed
};

Preparado* g_preparado = nullptr;  // set once, before any handler can run
std::atomic<pid_t> g_tratando{0};   // thread reporting a fault, 0 when none

constexpr int kSinaisFatais[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kMaxQuadros = 128;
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

// ---- async-signal-safe text ----

// A fixed buffer that text is appended to; what does not fit is cut.
class Linha {
 public:
  void texto(const char* s) { texto(s, std::strlen(s)); }
  void texto(const char* s, std::size_t n) {
    for (std::size_t i = 0; i < n && tam_ + 1 < sizeof buf_; ++i) buf_[tam_++] = s[i];
  }
  void numero(std::uint64_t v, int digitos = 1, unsigned base = 10) {
    char d[24];
    int n = 0;
    do {
      d[n++] = "0123456789abcdef"[v % base];
      v /= base;
    } while (v != 0 && n < 24);
    while (n < digitos && n < 24) d[n++] = '0';
    while (n > 0) texto(&d[--n], 1);
  }
  const char* dados() const { return buf_; }
  std::size_t tamanho() const { return tam_; }
  // The text so far, NUL-terminated (one byte is always kept for it).
  const char* c() {
    buf_[tam_] = '\0';
    return buf_;
  }

 private:
  char buf_[512];
  std::size_t tam_ = 0;
};

// Civil date of a day count since 1970-01-01 (H. Hinnant's algorithm): no library call, no lock.
void dataCivil(std::int64_t dias, std::int64_t& ano, unsigned& mes, unsigned& dia) {
  dias += 719468;
  const std::int64_t era = (dias >= 0 ? dias : dias - 146096) / 146097;
  const auto doe = static_cast<unsigned>(dias - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  dia = doy - (153 * mp + 2) / 5 + 1;
  mes = mp < 10 ? mp + 3 : mp - 9;
  ano = static_cast<std::int64_t>(yoe) + era * 400 + (mes <= 2 ? 1 : 0);
}

// "YYYY-MM-DD HH:MM:SS " in the local time of installation.
void carimbo(Linha& l) {
  timespec agora{};
  ::clock_gettime(CLOCK_REALTIME, &agora);
  const std::int64_t t = static_cast<std::int64_t>(agora.tv_sec) + g_preparado->desvioUtc;
  const std::int64_t dias = (t >= 0 ? t : t - 86399) / 86400;
  const auto segundos = static_cast<std::uint64_t>(t - dias * 86400);
  std::int64_t ano = 0;
  unsigned mes = 0, dia = 0;
  dataCivil(dias, ano, mes, dia);
  l.numero(static_cast<std::uint64_t>(ano), 4);
  l.texto("-");
  l.numero(mes, 2);
  l.texto("-");
  l.numero(dia, 2);
  l.texto(" ");
  l.numero(segundos / 3600, 2);
  l.texto(":");
  l.numero(segundos / 60 % 60, 2);
  l.texto(":");
  l.numero(segundos % 60, 2);
  l.texto(" ");
}

void escrever(int fd, const char* dados, std::size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, dados, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;
    dados += w;
    n -= static_cast<std::size_t>(w);
  }
}

// The same rules as every log: no link followed, no FIFO waited on, only our own regular file.
int abrirLog(const char* caminho) {
  const int fd = ::open(caminho, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0644);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || st.st_nlink != 1) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// The stack as backtrace_symbols_fd prints it, one numbered frame per line.
void escreverQuadros(int fd, void* const* quadros, int n) {
  for (int i = 0; i < n; ++i) {
    Linha l;
    l.texto("#");
    l.numero(static_cast<std::uint64_t>(i));
    l.texto(" ");
    escrever(fd, l.dados(), l.tamanho());
    ::backtrace_symbols_fd(&quadros[i], 1, fd);
  }
}

// Starts the box in a child of its own and does not wait for it: the child outlives this process.
void mostrarAvisoDesacoplado() {
  const Preparado& p = *g_preparado;
  if (p.programaAviso.empty()) return;
  const pid_t filho = ::_Fork();
  if (filho != 0) return;
  // Nothing of this process's descriptors is the box's business; a pipe held open by it could keep
  // whoever reads this process's output waiting.
  const int nulo = ::open("/dev/null", O_RDWR);
  if (nulo >= 0) {
    for (int fd = 0; fd <= 2; ++fd) ::dup2(nulo, fd);
  }
  ::close_range(3, ~0U, 0);
  ::setsid();
  ::execve(p.programaAviso.c_str(), p.argvAviso.data(), p.envpAviso.data());
  ::_exit(127);
}

// Writes the report to every log, shows the box and ends the process. pilha is a ready text (from
// outside a signal handler) or null, when the frames are written as they are.
[[noreturn]] void relatarEEncerrar(const char* valor, const char* pilha, void* const* quadros, int n) {
  for (const std::string& caminho : g_preparado->logs) {
    const int fd = abrirLog(caminho.c_str());
    if (fd < 0) continue;
    Linha cabeca;
    carimbo(cabeca);
    cabeca.texto("FALHA FATAL: ");
    cabeca.texto(valor);
    cabeca.texto("\n");
    escrever(fd, cabeca.dados(), cabeca.tamanho());
    if (pilha != nullptr) {
      escrever(fd, pilha, std::strlen(pilha));
      escrever(fd, "\n", 1);
    } else {
      escreverQuadros(fd, quadros, n);
    }
    Linha aviso;
    carimbo(aviso);
    escrever(fd, aviso.dados(), aviso.tamanho());
    escrever(fd, g_preparado->linhaAviso.data(), g_preparado->linhaAviso.size());
    escrever(fd, "\n", 1);
    ::close(fd);
  }
  mostrarAvisoDesacoplado();
  ::_exit(1);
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

// Not a signal handler: allocating is allowed, and the stack can be shown with readable names.
[[noreturn]] void aoTerminar() {
  reservarRelato();
  const std::string pilha = pilhaAtual();
  const std::string valor = valorDaExcecao(std::current_exception());
  relatarEEncerrar(valor.c_str(), pilha.c_str(), nullptr, 0);
}

void aoSinal(int sinal, siginfo_t* info, void*) {
  reservarRelato();
  Linha valor;
  valor.texto("sinal SIG");
  const char* nome = ::sigabbrev_np(sinal);
  if (nome != nullptr) {
    valor.texto(nome);
  } else {
    valor.numero(static_cast<std::uint64_t>(sinal));
  }
  // Faults raised by the processor carry the address; a signal sent by someone does not.
  if (info != nullptr && info->si_code > 0 && sinal != SIGABRT) {
    valor.texto(" no endereço 0x");
    valor.numero(reinterpret_cast<std::uintptr_t>(info->si_addr), 1, 16);
  }
  void* quadros[kMaxQuadros];
  const int q = ::backtrace(quadros, kMaxQuadros);
  // Frame 0 is this handler; the faulting code starts after the signal trampoline.
  relatarEEncerrar(valor.c(), nullptr, quadros + 1, q > 1 ? q - 1 : 0);
}

std::string programaNoPath(const std::string& nome) {
  if (nome.find('/') != std::string::npos) return nome;
  for (const char* pasta : {"/usr/local/bin", "/usr/bin", "/bin"}) {
    std::string caminho = std::string(pasta) + "/" + nome;
    if (::access(caminho.c_str(), X_OK) == 0) return caminho;
  }
  return {};
}

}  // namespace

void instalarCapturaDeFalhas(RelatoFalha relato) {
  auto* p = new Preparado;  // lives until the process ends
  for (const auto& l : relato.logs) p->logs.push_back(l.string());
  p->linhaAviso = std::move(relato.linhaAviso);
  if (!relato.comandoAviso.empty()) {
    p->programaAviso = programaNoPath(relato.comandoAviso.front());
    p->argumentosAviso = std::move(relato.comandoAviso);
    for (auto& a : p->argumentosAviso) p->argvAviso.push_back(a.data());
    p->argvAviso.push_back(nullptr);
    p->ambienteAviso.push_back("PATH=/usr/local/bin:/usr/bin:/bin");
    for (const char* nome : {"DISPLAY", "XAUTHORITY", "HOME", "LANG", "LC_ALL"}) {
      if (const char* v = std::getenv(nome)) p->ambienteAviso.push_back(std::string(nome) + "=" + v);
    }
    for (auto& e : p->ambienteAviso) p->envpAviso.push_back(e.data());
    p->envpAviso.push_back(nullptr);
  }
  const std::time_t agora = std::time(nullptr);
  std::tm local{};
  if (::localtime_r(&agora, &local) != nullptr) p->desvioUtc = local.tm_gmtoff;
  g_preparado = p;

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

}  // namespace quorva
