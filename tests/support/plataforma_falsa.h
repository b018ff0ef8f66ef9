// Test doubles of the platform facilities: recorded calls and scripted answers.
#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <map>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/area_transferencia.h"
#include "platform/captura.h"
#include "platform/injecao.h"
#include "platform/plataforma.h"

namespace quorva::teste {

struct SistemaFalso : Sistema {
  VersaoSO v{VersaoSO::Familia::linux, 6, 1, 0};
  bool admin = true;
  std::string host = "PC-TESTE";
  std::filesystem::path exe = "/opt/RadiruZizoAccess/quorva-agent";
  std::filesystem::path temp = "/tmp";
  std::map<std::string, std::string> env;

  VersaoSO versao() override { return v; }
  bool elevado() override { return admin; }
  std::string nomeHost() override { return host; }
  std::filesystem::path caminhoExecutavel() override { return exe; }
  std::filesystem::path pastaTemporaria() override { return temp; }
  std::optional<std::string> ambiente(const std::string& nome) override;
};

struct ProcessosFalsos : Processos {
  std::mutex mu;
  std::vector<PedidoProcesso> chamadas;
  SaidaProcesso resposta{0, "", false};
  Resultado<SaidaProcesso> executar(const PedidoProcesso& p) override;
  // Children asked to run as the session's user; each gets what comoUsuario answers (by default
  // "sem usuário na sessão").
  std::vector<PedidoProcesso> chamadasComoUsuario;
  std::function<Resultado<SaidaProcesso>(const PedidoProcesso&)> comoUsuario;
  Resultado<SaidaProcesso> executarComoUsuario(const PedidoProcesso& p) override;
  // Long-lived children asked for; each gets what iniciarFilho answers (by default a failure).
  std::vector<PedidoFilho> filhosPedidos;
  std::function<Resultado<std::unique_ptr<Filho>>(const PedidoFilho&)> iniciarFilho;
  Resultado<std::unique_ptr<Filho>> iniciar(const PedidoFilho& p) override;
};

struct ProtecaoFalsa : Protecao {
  std::vector<std::filesystem::path> protegidos;
  Erro protegerSegredo(const std::filesystem::path& arquivo) override {
    protegidos.push_back(arquivo);
    return {};
  }
};

struct ServicoFalso : ControleServico {
  std::vector<std::string> passos;  // "parar", "iniciar", in order
  Erro parar() override {
    passos.emplace_back("parar");
    return {};
  }
  Erro iniciar() override {
    passos.emplace_back("iniciar");
    return {};
  }
};

struct ElevacaoFalsa : Elevacao {
  struct Pedido {
    std::vector<std::string> argumentos;
    std::optional<std::string> entrada;
    bool operator==(const Pedido&) const = default;
    friend std::ostream& operator<<(std::ostream& os, const Pedido& p);
  };
  std::vector<Pedido> pedidos;
  Erro falha;
  Erro relancarComoAdmin(const std::vector<std::string>& argumentos,
                         const std::optional<std::string>& entrada) override {
    pedidos.push_back({argumentos, entrada});
    return falha;
  }
};

struct PastaCompartilhadaFalsa : PastaCompartilhada {
  std::vector<std::filesystem::path> pedidas;
  Erro resposta;
  Erro abrirAosUsuarios(const std::filesystem::path& pasta) override {
    pedidas.push_back(pasta);
    return resposta;
  }
};

struct CargaFalsa : Carga {
  // Set before use.
  std::vector<Resultado<TemposCpu>> tempos{TemposCpu{}};  // one per reading; the last one repeats
  Resultado<int> memoria = 0;

  Resultado<TemposCpu> temposCpu() override;
  Resultado<int> cargaMemoria() override { return memoria; }
  // Waits until temposCpu has been called at least n times.
  bool esperarLeituras(std::size_t n, std::chrono::milliseconds limite);

 private:
  std::mutex mu_;
  std::condition_variable lida_;
  std::size_t leituras_ = 0;
};

struct TelasFalsas : Telas {
  std::vector<Retangulo> lista;
  std::vector<Retangulo> monitores() override { return lista; }
};

struct CaixaFalsa : CaixaMensagem {
  std::mutex mu;
  std::vector<std::pair<std::string, std::string>> mostradas;  // title, text
  // A box that is never confirmed: mostrar then blocks for this long.
  std::chrono::milliseconds bloqueio{0};
  // What comandoDesacoplado gives; the title and text are appended as two more arguments.
  std::vector<std::string> comando;
  void mostrar(const std::string& titulo, const std::string& texto) override;
  std::vector<std::string> comandoDesacoplado(const std::string& titulo, const std::string& texto) override;
};

// No stop requests ever come; tests stop the agent through its stop token.
struct PedidosParadaFalsos : PedidosParada {
  void atender(AoPedido) override {}
};

struct EstadoMesaFalso : EstadoMesa {
  int anexacoes = 0;  // attach() calls
  void attach() override { ++anexacoes; }
};

// Hands out what the test put in its factories; nothing while a factory is unset.
struct MesaFalsa : Mesa {
  std::function<std::unique_ptr<Captura>()> fabricaCaptura;
  std::function<std::unique_ptr<Injetor>()> fabricaInjetor;
  std::function<std::unique_ptr<AreaTransferencia>()> fabricaArea;
  std::unique_ptr<EstadoMesa> novoEstado() override { return std::make_unique<EstadoMesaFalso>(); }
  std::unique_ptr<Captura> criarCaptura(EstadoMesa&) override { return fabricaCaptura ? fabricaCaptura() : nullptr; }
  std::unique_ptr<Injetor> criarInjetor(EstadoMesa&) override { return fabricaInjetor ? fabricaInjetor() : nullptr; }
  std::unique_ptr<AreaTransferencia> criarAreaTransferencia(EstadoMesa&) override {
    return fabricaArea ? fabricaArea() : nullptr;
  }
  bool deixado = false;  // what bloqueioDeixado answers
  bool bloqueioDeixado() override { return deixado; }
};

// Hands every call to the Disco the test put in `real` (the Linux backend over temporary folders,
// say); without one there is no disk: nothing exists, nothing opens, no folders are named.
struct DiscoFalso : Disco {
  Disco* real = nullptr;

  EstiloCaminho estilo() const override { return real ? real->estilo() : EstiloCaminho::posix; }
  bool existe(const std::string& caminho) override { return real && real->existe(caminho); }
  Resultado<std::string> caminhoFinal(const std::string& caminho) override;
  Resultado<std::unique_ptr<PastaAberta>> abrirPasta(const std::string& caminho) override;
  Resultado<std::unique_ptr<ArquivoAberto>> abrirArquivo(const std::string& caminho) override;
  std::vector<std::string> unidades() override { return real ? real->unidades() : std::vector<std::string>{}; }
  std::string pastaRecebidos() override { return real ? real->pastaRecebidos() : std::string(); }
  std::string areaPassagem() override { return real ? real->areaPassagem() : std::string(); }
  std::optional<std::string> entradaDeOutraConta(const std::string& caminho) override {
    return real ? real->entradaDeOutraConta(caminho) : std::nullopt;
  }
  std::vector<std::string> protegidosDoSistema() override {
    return real ? real->protegidosDoSistema() : std::vector<std::string>{};
  }
};

// Scripted tables and action outcomes; every call is recorded, and so is the end of each console
// or tool opened ("fim console 0 título", "fim ferramenta 2").
struct FerramentasFalsas : FerramentasSistema {
  std::mutex mu;
  std::map<TabelaSistema, Resultado<std::vector<LinhaTabela>>> tabelas;  // absent: an empty table
  RespostaAcao resposta{true, ""};  // of encerrarProcesso and acaoServico
  bool desligou = true;
  Erro falhaAbrir;  // of abrirConsole and abrirFerramenta
  std::vector<std::string> chamadas;  // "kill 42", "svc nome 0", "power 1 comentário", "console 0 título", "ferramenta 2"

  Resultado<std::vector<LinhaTabela>> tabela(TabelaSistema t) override;
  RespostaAcao encerrarProcesso(std::int64_t pid) override;
  RespostaAcao acaoServico(const std::string& nome, AcaoServico acao) override;
  bool desligar(Desligamento tipo, const std::string& comentario) override;
  Resultado<std::unique_ptr<FerramentaAberta>> abrirConsole(ConsoleAdmin console, const std::string& titulo) override;
  Resultado<std::unique_ptr<FerramentaAberta>> abrirFerramenta(FerramentaSistema ferramenta) override;

 private:
  // The call recorded as `chamada`, and what opening gives: falhaAbrir, or a program whose end is
  // recorded too. Under mu.
  Resultado<std::unique_ptr<FerramentaAberta>> abrir(const std::string& chamada);
};

// Windows are never made: each abrir() is recorded with its controller, and its thread's handle
// keeps what is posted to it, for the test to run or drop.
struct FioJanelaFalso : FioJanela {
  std::mutex mu;
  std::condition_variable mudou;
  std::vector<std::function<void(ControleJanela&, JanelaAberta&)>> postadas;
  bool fechada = false;

  void postar(std::function<void(ControleJanela&, JanelaAberta&)> f) override {
    const std::lock_guard<std::mutex> l(mu);
    if (!fechada) postadas.push_back(std::move(f));
  }
  void fechar() override {
    const std::lock_guard<std::mutex> l(mu);
    fechada = true;
    mudou.notify_all();
  }
  // Whether the window was asked to close within `limite`.
  bool esperarFechada(std::chrono::milliseconds limite) {
    std::unique_lock<std::mutex> l(mu);
    return mudou.wait_for(l, limite, [this] { return fechada; });
  }
};

struct UiFalsa : Ui {
  struct Aberta {
    OpcoesJanela opcoes;
    std::unique_ptr<ControleJanela> controle;
    std::function<void()> aoSair;
    std::shared_ptr<FioJanelaFalso> fio;
  };
  std::mutex mu;
  std::vector<Aberta> abertas;

  // The windows opened so far, as (title, kind) and their handles.
  std::vector<std::pair<OpcoesJanela, std::shared_ptr<FioJanelaFalso>>> janelas() {
    const std::lock_guard<std::mutex> l(mu);
    std::vector<std::pair<OpcoesJanela, std::shared_ptr<FioJanelaFalso>>> v;
    for (const auto& a : abertas) v.emplace_back(a.opcoes, a.fio);
    return v;
  }

  std::shared_ptr<FioJanela> abrir(const OpcoesJanela& opcoes, std::unique_ptr<ControleJanela> controle,
                                   std::function<void()> aoSair) override {
    auto fio = std::make_shared<FioJanelaFalso>();
    const std::lock_guard<std::mutex> l(mu);
    abertas.push_back(Aberta{opcoes, std::move(controle), std::move(aoSair), fio});
    return fio;
  }
  // Its windows run nothing by themselves: there is no thread to wait for.
  void fecharTodas() override {}
};

// A complete fake platform whose installer-log folders are inside pasta.
struct PlataformaFalsa {
  explicit PlataformaFalsa(const std::filesystem::path& pasta);

  SistemaFalso sistema;
  ProcessosFalsos processos;
  ProtecaoFalsa protecao;
  ServicoFalso servico;
  ElevacaoFalsa elevacao;
  CaixaFalsa caixa;
  PastaCompartilhadaFalsa pastaCompartilhada;
  CargaFalsa carga;
  TelasFalsas telas;
  PedidosParadaFalsos parada;
  MesaFalsa mesa;
  DiscoFalso disco;
  FerramentasFalsas ferramentas;
  UiFalsa ui;
  Plataforma plataforma{sistema,           processos, protecao, servico, elevacao, caixa,
                        pastaCompartilhada, carga,     telas,    parada,   mesa,  disco,
                        ferramentas,        ui};
};

}  // namespace quorva::teste
