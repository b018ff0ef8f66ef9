#include "platform/linux/systemd/servicos_systemd.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string_view>

#include "base/formato.h"
#include "platform/linux/systemd/barramento_sd.h"

namespace quorva {
namespace {

using Relogio = std::chrono::steady_clock;

constexpr const char* kDestino = "org.freedesktop.systemd1";
constexpr const char* kCaminho = "/org/freedesktop/systemd1";
constexpr const char* kGerente = "org.freedesktop.systemd1.Manager";
constexpr std::string_view kSufixo = ".service";
// Property reads in flight at once: a system bus refuses more than 128 pending replies per
// connection by default.
constexpr int kLeiturasEmVoo = 64;

struct Unidade {
  std::string nome;  // without ".service"
  std::string descricao;
  std::string ativo;
  std::string caminho;  // object path; empty for a unit never loaded
  std::string codigo = "0";
};

std::string semSufixo(std::string_view unidade) {
  if (unidade.ends_with(kSufixo)) unidade.remove_suffix(kSufixo.size());
  return std::string(unidade);
}

Falha falhaSystemd(std::string_view texto) { return Falha{"systemd: " + std::string(texto)}; }

// Runs the connection until `pronto` holds or the deadline passes; false on a timeout or a broken
// connection (the error in `falha`).
template <class P>
bool processarAte(sd_bus* bus, Relogio::time_point prazo, std::chrono::milliseconds limite, P pronto, std::string& falha) {
  while (!pronto()) {
    int r = sd_bus_process(bus, nullptr);
    if (r < 0) {
      falha = textoErrnoSd(r);
      return false;
    }
    if (r > 0) continue;
    const auto agora = Relogio::now();
    if (agora >= prazo) {
      falha = formatar("o systemd não concluiu em %d s",
                       static_cast<int>(std::chrono::ceil<std::chrono::seconds>(limite).count()));
      return false;
    }
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(prazo - agora).count();
    r = sd_bus_wait(bus, static_cast<std::uint64_t>(us));
    if (r < 0) {
      falha = textoErrnoSd(r);
      return false;
    }
  }
  return true;
}

Resultado<std::vector<Unidade>> unidadesCarregadas(sd_bus* bus) {
  ErroSd erro;
  sd_bus_message* bruta = nullptr;
  int r = sd_bus_call_method(bus, kDestino, kCaminho, kGerente, "ListUnitsByPatterns", erro.get(), &bruta, "asas", 0,
                             1, "*.service");
  const MensagemSd m(bruta);
  if (r < 0) return falhaSystemd(erro.texto(r));
  std::vector<Unidade> unidades;
  if ((r = sd_bus_message_enter_container(m.get(), 'a', "(ssssssouso)")) < 0) return falhaSystemd(textoErrnoSd(r));
  const char *nome, *descricao, *carga, *ativo, *sub, *seguindo, *caminho, *tipoTarefa, *caminhoTarefa;
  std::uint32_t tarefa = 0;
  while ((r = sd_bus_message_read(m.get(), "(ssssssouso)", &nome, &descricao, &carga, &ativo, &sub, &seguindo,
                                  &caminho, &tarefa, &tipoTarefa, &caminhoTarefa)) > 0) {
    // A unit that failed to load has no service object to read.
    unidades.push_back({semSufixo(nome), descricao, ativo, std::string_view(carga) == "loaded" ? caminho : ""});
  }
  if (r < 0) return falhaSystemd(textoErrnoSd(r));
  return unidades;
}

// Unit file name without ".service" → its state.
Resultado<std::map<std::string, std::string>> arquivosDeUnidade(sd_bus* bus) {
  ErroSd erro;
  sd_bus_message* bruta = nullptr;
  int r = sd_bus_call_method(bus, kDestino, kCaminho, kGerente, "ListUnitFilesByPatterns", erro.get(), &bruta, "asas",
                             0, 1, "*.service");
  const MensagemSd m(bruta);
  if (r < 0) return falhaSystemd(erro.texto(r));
  std::map<std::string, std::string> estados;
  if ((r = sd_bus_message_enter_container(m.get(), 'a', "(ss)")) < 0) return falhaSystemd(textoErrnoSd(r));
  const char *caminho, *estado;
  while ((r = sd_bus_message_read(m.get(), "(ss)", &caminho, &estado)) > 0) {
    std::string_view arquivo(caminho);
    arquivo = arquivo.substr(arquivo.rfind('/') + 1);
    // A template ("getty@.service") is kept as "getty@": its instances take its state.
    estados[semSufixo(arquivo)] = estado;
  }
  if (r < 0) return falhaSystemd(textoErrnoSd(r));
  return estados;
}

// The unit's own file state, else its template's for an instance.
std::string estadoDoArquivo(const std::map<std::string, std::string>& arquivos, const std::string& nome) {
  auto it = arquivos.find(nome);
  if (it == arquivos.end()) {
    const auto arroba = nome.find('@');
    if (arroba != std::string::npos) it = arquivos.find(nome.substr(0, arroba + 1));
  }
  return it == arquivos.end() ? std::string() : it->second;
}

struct Leitura {
  Unidade* unidade;
  int* pendentes;
};

int aoLerCodigo(sd_bus_message* m, void* dados, sd_bus_error*) {
  auto& leitura = dadosDeC<Leitura>(dados);
  --*leitura.pendentes;
  std::int32_t codigo = 0;
  if (!sd_bus_message_is_method_error(m, nullptr) && sd_bus_message_read(m, "v", "i", &codigo) > 0) {
    leitura.unidade->codigo = std::to_string(codigo);
  }
  return 0;
}

// ExecMainStatus of every loaded unit, read with the calls pipelined rather than one round trip
// each.
Erro lerCodigos(sd_bus* bus, std::vector<Unidade>& unidades) {
  std::vector<Leitura> leituras;
  leituras.reserve(unidades.size());
  std::vector<EncaixeSd> encaixes;
  int pendentes = 0;
  std::string falha;
  const auto prazo = Relogio::now() + kLimiteFerramenta;
  for (auto& u : unidades) {
    if (u.caminho.empty()) continue;
    if (!processarAte(bus, prazo, kLimiteFerramenta, [&] { return pendentes < kLeiturasEmVoo; }, falha)) return falhaSystemd(falha);
    leituras.push_back({&u, &pendentes});
    sd_bus_slot* encaixe = nullptr;
    const int r = sd_bus_call_method_async(bus, &encaixe, kDestino, u.caminho.c_str(), "org.freedesktop.DBus.Properties",
                                           "Get", aoLerCodigo, &leituras.back(), "ss", "org.freedesktop.systemd1.Service",
                                           "ExecMainStatus");
    if (r < 0) return falhaSystemd(textoErrnoSd(r));
    encaixes.emplace_back(encaixe);
    ++pendentes;
  }
  if (!processarAte(bus, prazo, kLimiteFerramenta, [&] { return pendentes == 0; }, falha)) return falhaSystemd(falha);
  return {};
}

struct FimDaTarefa {
  std::map<std::string, std::string> resultados;  // job path → result
};

int aoRemoverTarefa(sd_bus_message* m, void* dados, sd_bus_error*) {
  std::uint32_t id = 0;
  const char *tarefa, *unidade, *resultado;
  if (sd_bus_message_read(m, "uoss", &id, &tarefa, &unidade, &resultado) > 0) {
    dadosDeC<FimDaTarefa>(dados).resultados[tarefa] = resultado;
  }
  return 0;
}

}  // namespace

Resultado<std::vector<LinhaTabela>> linhasDosServicos() {
  auto bus = abrirBarramentoSistema();
  if (!bus) return falhaSystemd(bus.falha().texto);
  auto unidades = unidadesCarregadas(bus->get());
  if (!unidades) return unidades.falha();
  auto arquivos = arquivosDeUnidade(bus->get());
  if (!arquivos) return arquivos.falha();
  if (Erro e = lerCodigos(bus->get(), *unidades)) return *e;

  std::vector<LinhaTabela> linhas;
  std::map<std::string, bool> vistas;
  for (const auto& u : *unidades) {
    if (!vistas.emplace(u.nome, true).second) continue;
    linhas.push_back({{"Name", u.nome},
                      {"DisplayName", u.descricao},
                      {"State", u.ativo},
                      {"StartMode", estadoDoArquivo(*arquivos, u.nome)},
                      {"ExitCode", u.codigo}});
  }
  for (const auto& [nome, estado] : *arquivos) {
    if (vistas.contains(nome) || nome.ends_with('@')) continue;
    linhas.push_back({{"Name", nome}, {"DisplayName", ""}, {"State", "inactive"}, {"StartMode", estado}, {"ExitCode", "0"}});
  }
  std::sort(linhas.begin(), linhas.end(), [](const LinhaTabela& a, const LinhaTabela& b) {
    return a.at("Name") < b.at("Name");
  });
  return linhas;
}

RespostaAcao acaoServicoSystemd(const std::string& nome, AcaoServico acao, std::chrono::milliseconds limite) {
  const auto prazo = Relogio::now() + limite;
  auto bus = abrirBarramentoSistema();
  if (!bus) return {false, bus.falha().texto};
  FimDaTarefa fim;
  sd_bus_slot* bruto = nullptr;
  int r = sd_bus_match_signal(bus->get(), &bruto, kDestino, kCaminho, kGerente, "JobRemoved", aoRemoverTarefa, &fim);
  const EncaixeSd encaixe(bruto);
  if (r < 0) return {false, textoErrnoSd(r)};
  {
    // Without a subscriber systemd may keep its job signals to itself; a refusal is not fatal.
    ErroSd erro;
    std::ignore = sd_bus_call_method(bus->get(), kDestino, kCaminho, kGerente, "Subscribe", erro.get(), nullptr, "");
  }
  const std::string unidade = nome.ends_with(kSufixo) ? nome : nome + std::string(kSufixo);
  const char* metodo = acao == AcaoServico::iniciar ? "StartUnit" : acao == AcaoServico::parar ? "StopUnit" : "RestartUnit";
  ErroSd erro;
  sd_bus_message* bruta = nullptr;
  r = sd_bus_call_method(bus->get(), kDestino, kCaminho, kGerente, metodo, erro.get(), &bruta, "ss", unidade.c_str(),
                         "replace");
  const MensagemSd resposta(bruta);
  if (r < 0) return {false, erro.texto(r)};
  const char* caminhoTarefa = nullptr;
  if ((r = sd_bus_message_read(resposta.get(), "o", &caminhoTarefa)) < 0) return {false, textoErrnoSd(r)};
  const std::string tarefa = caminhoTarefa;
  std::string falha;
  if (!processarAte(bus->get(), prazo, limite, [&] { return fim.resultados.contains(tarefa); }, falha)) return {false, falha};
  const std::string& resultado = fim.resultados[tarefa];
  if (resultado == "done") return {true, ""};
  return {false, resultado};
}

}  // namespace quorva
