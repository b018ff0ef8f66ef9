/*
 * Runs a mosquitto broker as a child process on two loopback ports found by binding port 0. Its
 * config file and output log go into a private temporary folder. Certificates come from a lazily
 * built static Certificados, which runs openssl once per program to make a CA and two leaf keys.
 * iniciar retries tentarIniciar on fresh ports until the broker has started once. After that the
 * ports stay fixed, so clients can reconnect to a restarted broker. saida, contarSaida and
 * esperarSaida read the log file anew on every call.
 */
#include "support/mosquitto_teste.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "platform/linux/posix/descritor.h"
#include "support/arquivos.h"

namespace quorva::teste {
namespace {

using namespace std::chrono_literals;

// kPrazoInicio bounds each start attempt, and kTentativasPortas bounds the attempts iniciar makes.
constexpr auto kPrazoInicio = 10s;
constexpr int kTentativasPortas = 5;

sockaddr_in enderecoLocal(int porta) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(porta));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

// A port the system has just handed out as free; another process may still take it before the
// broker binds it, which tentarIniciar notices.
int portaLivre() {
  // Binding to port 0 lets the kernel choose, and getsockname reads which port it chose; the
  // socket closes on return, releasing the port.
  const Descritor s(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in a = enderecoLocal(0);
  socklen_t n = sizeof a;
  if (!s || ::bind(s.get(), reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::getsockname(s.get(), reinterpret_cast<sockaddr*>(&a), &n) != 0)
    throw std::runtime_error("sem porta livre");
  return ntohs(a.sin_port);
}

bool aceitaConexao(int porta) {
  const Descritor s(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  const sockaddr_in a = enderecoLocal(porta);
  // A completed TCP connect only shows that a listener is up; no TLS handshake is tried.
  return s && ::connect(s.get(), reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
}

struct ParDeChaves {
  std::filesystem::path certificado;
  std::filesystem::path chave;
};

struct Certificados {
  PastaTemporaria pasta;
  // Declared after pasta, so pasta already exists when this path is built.
  std::filesystem::path ca = pasta / "ca.crt";
  ParDeChaves localhost;
  ParDeChaves outroNome;

  Certificados() {
    // A self-signed P-256 CA valid for two days, whose key has no passphrase (-nodes) so later
    // signing needs no input.
    executar({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
              "-keyout", (pasta / "ca.key").string(), "-out", ca.string(), "-days", "2", "-subj", "/CN=Quorva Teste CA"});
    localhost = emitir("localhost", "DNS:localhost,IP:127.0.0.1");
    // This certificate names only outro.exemplo, so a client that checks the name against
    // localhost rejects it.
    outroNome = emitir("outro.exemplo", "DNS:outro.exemplo");
  }

  ParDeChaves emitir(const std::string& nome, const std::string& nomesAlternativos) {
    ParDeChaves p{pasta / (nome + ".crt"), pasta / (nome + ".key")};
    const auto pedido = (pasta / (nome + ".csr")).string();
    executar({"openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
              p.chave.string(), "-out", pedido, "-subj", "/CN=" + nome, "-addext",
              "subjectAltName=" + nomesAlternativos});
    executar({"openssl", "x509", "-req", "-in", pedido, "-CA", ca.string(), "-CAkey", (pasta / "ca.key").string(),
              "-CAcreateserial", "-out", p.certificado.string(), "-days", "2", "-copy_extensions", "copy"});
    return p;
  }

  void executar(const std::vector<std::string>& argv) {
    const auto saida = pasta / "openssl.log";
    // The openssl log goes into the exception text, so a failed run shows its reason.
    if (executarAteOFim(argv, saida) != 0) throw std::runtime_error("openssl falhou: " + lerArquivo(saida));
  }
};

const Certificados& certificados() {
  // A function-local static, built on first use and shared by every broker in the program.
  static const Certificados c;
  return c;
}

}  // namespace

MosquittoTeste::MosquittoTeste(Partida partida, Certificado certificado) : certificado_(certificado) {
  escolherPortas();
  if (partida == Partida::agora) iniciar();
}

MosquittoTeste::~MosquittoTeste() { parar(); }

const std::filesystem::path& MosquittoTeste::arquivoCA() { return certificados().ca; }

std::string MosquittoTeste::url() const { return "ssl://localhost:" + std::to_string(portaTls_); }

std::string MosquittoTeste::saida() const {
  const auto log = pasta_ / "mosquitto.log";
  // Before the first start there is no output yet.
  return std::filesystem::exists(log) ? lerArquivo(log) : std::string();
}

int MosquittoTeste::contarSaida(std::string_view trecho) const {
  const std::string s = saida();
  int n = 0;
  // Matches are counted without overlap: searching "aa" in "aaa" finds one, because the next
  // search starts after the match.
  for (auto i = s.find(trecho); i != std::string::npos; i = s.find(trecho, i + trecho.size())) ++n;
  return n;
}

bool MosquittoTeste::esperarSaida(std::string_view trecho, int vezes, std::chrono::milliseconds limite) const {
  const auto prazo = std::chrono::steady_clock::now() + limite;
  for (;;) {
    if (contarSaida(trecho) >= vezes) return true;
    if (std::chrono::steady_clock::now() >= prazo) return false;
    std::this_thread::sleep_for(20ms);
  }
}

void MosquittoTeste::escolherPortas() {
  portaTls_ = portaLivre();
  // portaLivre can hand back the port just released, so the loop repeats until the two differ.
  do portaWs_ = portaLivre();
  while (portaWs_ == portaTls_);
}

void MosquittoTeste::iniciar() {
  // Returns at once when a broker is already running.
  if (processo_) return;
  for (int i = 0; i < kTentativasPortas; ++i) {
    if (tentarIniciar()) {
      portasFixas_ = true;
      return;
    }
    // Someone took a port between the choice and the bind: choose again, unless clients already
    // know these ports.
    if (!portasFixas_) escolherPortas();
  }
  // After kTentativasPortas failed attempts, the broker's log goes into the exception.
  throw std::runtime_error("mosquitto não iniciou:\n" + saida());
}

bool MosquittoTeste::tentarIniciar() {
  // Both variants come from the same CA, so arquivoCA is trusted for either.
  const ParDeChaves& c =
      certificado_ == Certificado::localhost ? certificados().localhost : certificados().outroNome;
  const auto conf = pasta_ / "mosquitto.conf";
  {
    std::ofstream f(conf, std::ios::trunc);
    // As root, mosquitto would switch to its own user, which cannot read the test's folders.
    if (::geteuid() == 0) f << "user root\n";
    f << "allow_anonymous true\n"
      << "persistence false\n"
      << "log_dest stderr\n"
      // Default kinds plus subscriptions, so tests can wait until a client has subscribed.
      << "log_type error\nlog_type warning\nlog_type notice\nlog_type information\nlog_type subscribe\n"
      << "listener " << portaTls_ << " 127.0.0.1\n"
      << "certfile " << c.certificado.string() << "\n"
      << "keyfile " << c.chave.string() << "\n"
      << "listener " << portaWs_ << " 127.0.0.1\n"
      << "protocol websockets\n";
  }
  // The config file was closed at the end of the block above, so mosquitto reads it complete.
  processo_ = std::make_unique<ProcessoTeste>(std::vector<std::string>{"mosquitto", "-c", conf.string()},
                                              pasta_ / "mosquitto.log");
  const auto prazo = std::chrono::steady_clock::now() + kPrazoInicio;
  while (std::chrono::steady_clock::now() < prazo) {
    // A broker that has already exited ends the attempt early instead of waiting out kPrazoInicio.
    if (processo_->terminou()) break;
    // The two listeners start separately, so both must accept before the broker counts as up.
    if (aceitaConexao(portaTls_) && aceitaConexao(portaWs_)) return true;
    std::this_thread::sleep_for(10ms);
  }
  // Clearing processo_ makes the next attempt, and iniciar's guard, see no broker.
  processo_.reset();
  return false;
}

void MosquittoTeste::parar() {
  // Returns when no broker runs, so the destructor may call it after an explicit parar.
  if (!processo_) return;
  processo_->terminar();
  processo_.reset();
}

}  // namespace quorva::teste
