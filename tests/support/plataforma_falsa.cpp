/*
 * Holds the fakes' out-of-line members. Each records its call, under the fake's mutex where it has
 * one, and returns the answer the test scripted. DiscoFalso instead forwards to real when that is
 * set, and otherwise fails with one shared message.
 */
#include "support/plataforma_falsa.h"

#include <algorithm>
#include <thread>

namespace quorva::teste {

std::optional<std::string> SistemaFalso::ambiente(const std::string& nome) {
  auto it = env.find(nome);
  if (it == env.end()) return std::nullopt;
  return it->second;
}

Resultado<SaidaProcesso> ProcessosFalsos::executar(const PedidoProcesso& p) {
  std::lock_guard lk(mu);
  chamadas.push_back(p);
  return resposta;
}

Resultado<SaidaProcesso> ProcessosFalsos::executarComoUsuario(const PedidoProcesso& p) {
  // comoUsuario is copied under the lock and called after releasing it, so the script may lock mu
  // itself without deadlocking.
  std::function<Resultado<SaidaProcesso>(const PedidoProcesso&)> f;
  {
    std::lock_guard lk(mu);
    chamadasComoUsuario.push_back(p);
    f = comoUsuario;
  }
  if (f) return f(p);
  return Falha{"sem usuário na sessão"};
}

Resultado<std::unique_ptr<Filho>> ProcessosFalsos::iniciar(const PedidoFilho& p) {
  std::lock_guard lk(mu);
  filhosPedidos.push_back(p);
  // Unlike comoUsuario, iniciarFilho runs with mu still held.
  if (iniciarFilho) return iniciarFilho(p);
  return Falha{"nenhum processo filho neste teste"};
}

namespace {

const Falha semDisco{"nenhum disco neste teste"};

}  // namespace

Resultado<std::string> DiscoFalso::caminhoFinal(const std::string& caminho) {
  if (!real) return semDisco;
  return real->caminhoFinal(caminho);
}

Resultado<std::unique_ptr<PastaAberta>> DiscoFalso::abrirPasta(const std::string& caminho) {
  if (!real) return semDisco;
  return real->abrirPasta(caminho);
}

Resultado<std::unique_ptr<ArquivoAberto>> DiscoFalso::abrirArquivo(const std::string& caminho) {
  if (!real) return semDisco;
  return real->abrirArquivo(caminho);
}

std::ostream& operator<<(std::ostream& os, const ElevacaoFalsa::Pedido& p) {
  os << "{argumentos:";
  for (const auto& a : p.argumentos) os << " [" << a << "]";
  return os << ", entrada: " << (p.entrada ? "[" + *p.entrada + "]" : std::string("nenhuma")) << "}";
}

Resultado<TemposCpu> CargaFalsa::temposCpu() {
  std::lock_guard lk(mu_);
  // The index stops at the last entry: with three readings scripted, the fourth and every later
  // call get tempos[2].
  const auto r = tempos.at(std::min(leituras_, tempos.size() - 1));
  ++leituras_;
  // Wakes esperarLeituras, which waits for leituras_ to reach its n.
  lida_.notify_all();
  return r;
}

bool CargaFalsa::esperarLeituras(std::size_t n, std::chrono::milliseconds limite) {
  std::unique_lock lk(mu_);
  return lida_.wait_for(lk, limite, [&] { return leituras_ >= n; });
}

void CaixaFalsa::mostrar(const std::string& titulo, const std::string& texto) {
  {
    std::lock_guard lk(mu);
    mostradas.emplace_back(titulo, texto);
  }
  // Sleeps outside the lock, so other threads can read mostradas while a box is blocking.
  std::this_thread::sleep_for(bloqueio);
}

std::vector<std::string> CaixaFalsa::comandoDesacoplado(const std::string& titulo, const std::string& texto) {
  // An empty comando yields an empty argv rather than one holding only the title and text.
  if (comando.empty()) return {};
  auto argv = comando;
  argv.push_back(titulo);
  argv.push_back(texto);
  return argv;
}

// The executable, the temporary folder and ProgramData all point inside pasta, and their folders
// are created, so files the tests write stay under pasta.
PlataformaFalsa::PlataformaFalsa(const std::filesystem::path& pasta) {
  sistema.exe = pasta / "programa" / "quorva-agent";
  sistema.temp = pasta / "tmp";
  sistema.env["ProgramData"] = (pasta / "ProgramData").string();
  std::filesystem::create_directories(sistema.exe.parent_path());
  std::filesystem::create_directories(sistema.temp);
}

}  // namespace quorva::teste
