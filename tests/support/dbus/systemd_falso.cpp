/*
 * Fakes systemd and logind on the test bus with sd-bus. The constructor registers vtables whose
 * handlers all get the shared Estado, claims both names and starts a thread running servir until
 * an eventfd is written. Handlers record each call as text under mu and answer from the given
 * units and files. Job methods reply with a job path and then emit JobRemoved with the result the
 * test chose.
 */
#include "support/dbus/systemd_falso.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace quorva::teste {

// Only mu guards chamadas, resultados and recusar, which the test thread also touches; after
// construction the other fields are used only by the serving thread.
struct SystemdFalso::Estado {
  sd_bus* bus = nullptr;
  std::vector<sd_bus_slot*> encaixes;
  int parar = -1;
  std::vector<UnidadeFalsa> unidades;
  std::vector<ArquivoFalso> arquivos;
  std::mutex mu;
  std::vector<std::string> chamadas;             // mu
  std::map<std::string, std::string> resultados;  // mu
  bool recusar = false;                          // mu
  std::uint32_t proximaTarefa = 1;

  void anotar(std::string c) {
    std::lock_guard lk(mu);
    chamadas.push_back(std::move(c));
  }
  const UnidadeFalsa* unidade(const std::string& nome) const {
    for (const auto& u : unidades) {
      if (u.nome == nome) return &u;
    }
    return nullptr;
  }
  bool temArquivo(const std::string& nome) const {
    for (const auto& a : arquivos) {
      // Matching is on the final path component: "ssh.service" matches
      // "/lib/systemd/system/ssh.service" but not "/x/openssh.service".
      if (a.caminho.size() >= nome.size() && a.caminho.ends_with("/" + nome)) return true;
    }
    return false;
  }
};

namespace {

using Estado = SystemdFalso::Estado;

std::string lista(sd_bus_message* m) {
  char** strv = nullptr;
  // Each call reads the next string array argument and frees its elements; "?" when it cannot be
  // read.
  if (sd_bus_message_read_strv(m, &strv) < 0) return "?";
  std::string s = "[";
  for (char** p = strv; p && *p; ++p) {
    if (p != strv) s += ",";
    s += *p;
    std::free(*p);
  }
  std::free(strv);
  return s + "]";
}

std::string caminhoDe(const std::string& nome) {
  char* c = nullptr;
  // Encodes the name the way acharUnidade decodes it, so unit paths in ListUnits answers reach the
  // fallback vtable.
  sd_bus_path_encode("/org/freedesktop/systemd1/unit", nome.c_str(), &c);
  std::string s = c ? c : "";
  std::free(c);
  return s;
}

int listarUnidades(sd_bus_message* m, void* dados, sd_bus_error*) {
  auto& e = *static_cast<Estado*>(dados);
  // Read into a local first, since the two reads inside one expression could run in either order
  // and swap the arrays.
  const std::string estados = lista(m);
  e.anotar("ListUnitsByPatterns " + estados + " " + lista(m));
  sd_bus_message* r = nullptr;
  sd_bus_message_new_method_return(m, &r);
  sd_bus_message_open_container(r, 'a', "(ssssssouso)");
  for (const auto& u : e.unidades) {
    sd_bus_message_append(r, "(ssssssouso)", u.nome.c_str(), u.descricao.c_str(), u.carga.c_str(), u.ativo.c_str(),
                          u.sub.c_str(), "", caminhoDe(u.nome).c_str(), 0u, "", "/");
  }
  sd_bus_message_close_container(r);
  const int rc = sd_bus_send(nullptr, r, nullptr);
  sd_bus_message_unref(r);
  return rc;
}

int listarArquivos(sd_bus_message* m, void* dados, sd_bus_error*) {
  auto& e = *static_cast<Estado*>(dados);
  const std::string estados = lista(m);
  e.anotar("ListUnitFilesByPatterns " + estados + " " + lista(m));
  sd_bus_message* r = nullptr;
  sd_bus_message_new_method_return(m, &r);
  sd_bus_message_open_container(r, 'a', "(ss)");
  for (const auto& a : e.arquivos) sd_bus_message_append(r, "(ss)", a.caminho.c_str(), a.estado.c_str());
  sd_bus_message_close_container(r);
  const int rc = sd_bus_send(nullptr, r, nullptr);
  sd_bus_message_unref(r);
  return rc;
}

int assinar(sd_bus_message* m, void* dados, sd_bus_error*) {
  static_cast<Estado*>(dados)->anotar("Subscribe");
  return sd_bus_reply_method_return(m, "");
}

int tarefa(sd_bus_message* m, void* dados, sd_bus_error* erro) {
  auto& e = *static_cast<Estado*>(dados);
  const char *nome, *modo;
  if (sd_bus_message_read(m, "ss", &nome, &modo) < 0) return -EINVAL;
  const std::string metodo = sd_bus_message_get_member(m);
  e.anotar(metodo + " " + nome + " " + modo);
  const bool carregada = e.unidade(nome) != nullptr;
  // A unit is known when it is loaded or has a unit file. StopUnit also needs it loaded.
  if (!carregada && !e.temArquivo(nome)) {
    return sd_bus_error_setf(erro, "org.freedesktop.systemd1.NoSuchUnit", "Unit %s not found.", nome);
  }
  if (metodo == "StopUnit" && !carregada) {
    return sd_bus_error_setf(erro, "org.freedesktop.systemd1.NoSuchUnit", "Unit %s not loaded.", nome);
  }
  // Job ids start at 1 and only the serving thread increments them, so the first job's path ends
  // in "/job/1".
  const std::uint32_t id = e.proximaTarefa++;
  const std::string caminho = "/org/freedesktop/systemd1/job/" + std::to_string(id);
  std::string resultado = "done";
  {
    std::lock_guard lk(e.mu);
    if (auto it = e.resultados.find(nome); it != e.resultados.end()) resultado = it->second;
  }
  int r = sd_bus_reply_method_return(m, "o", caminho.c_str());
  // The reply goes out before JobRemoved. An empty result sends no signal, so the job never ends.
  if (r < 0 || resultado.empty()) return r;
  return sd_bus_emit_signal(e.bus, "/org/freedesktop/systemd1", "org.freedesktop.systemd1.Manager", "JobRemoved",
                            "uoss", id, caminho.c_str(), nome, resultado.c_str());
}

int codigoPrincipal(sd_bus*, const char*, const char*, const char*, sd_bus_message* resposta, void* dados,
                    sd_bus_error*) {
  return sd_bus_message_append(resposta, "i", static_cast<const UnidadeFalsa*>(dados)->codigo);
}

int acharUnidade(sd_bus*, const char* caminho, const char*, void* dados, void** achado, sd_bus_error*) {
  auto& e = *static_cast<Estado*>(dados);
  char* nome = nullptr;
  // Returning 0 means there is no object at this path, so property reads on unknown or unloaded
  // units fail. The unit found becomes the data codigoPrincipal reads.
  if (sd_bus_path_decode(caminho, "/org/freedesktop/systemd1/unit", &nome) <= 0) return 0;
  const UnidadeFalsa* u = e.unidade(nome);
  std::free(nome);
  if (!u || u->carga != "loaded") return 0;
  *achado = const_cast<UnidadeFalsa*>(u);
  return 1;
}

int mensagemMural(sd_bus_message* m, void* dados, sd_bus_error*) {
  const char* texto;
  int ativa = 0;
  if (sd_bus_message_read(m, "sb", &texto, &ativa) < 0) return -EINVAL;
  static_cast<Estado*>(dados)->anotar(std::string("SetWallMessage ") + texto + " " + std::to_string(ativa));
  return sd_bus_reply_method_return(m, "");
}

int agendar(sd_bus_message* m, void* dados, sd_bus_error* erro) {
  auto& e = *static_cast<Estado*>(dados);
  const char* tipo;
  std::uint64_t quando = 0;
  if (sd_bus_message_read(m, "st", &tipo, &quando) < 0) return -EINVAL;
  e.anotar(std::string("ScheduleShutdown ") + tipo + " " + std::to_string(quando));
  std::lock_guard lk(e.mu);
  // The call is recorded before the check, so refused calls still appear in chamadas.
  if (e.recusar) return sd_bus_error_set(erro, SD_BUS_ERROR_ACCESS_DENIED, "Permission denied");
  return sd_bus_reply_method_return(m, "");
}

const sd_bus_vtable kGerente[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("ListUnitsByPatterns", "asas", "a(ssssssouso)", listarUnidades, 0),
    SD_BUS_METHOD("ListUnitFilesByPatterns", "asas", "a(ss)", listarArquivos, 0),
    SD_BUS_METHOD("Subscribe", "", "", assinar, 0),
    SD_BUS_METHOD("StartUnit", "ss", "o", tarefa, 0),
    SD_BUS_METHOD("StopUnit", "ss", "o", tarefa, 0),
    SD_BUS_METHOD("RestartUnit", "ss", "o", tarefa, 0),
    SD_BUS_SIGNAL("JobRemoved", "uoss", 0),
    SD_BUS_VTABLE_END};

const sd_bus_vtable kServico[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("ExecMainStatus", "i", codigoPrincipal, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_VTABLE_END};

const sd_bus_vtable kLogin[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("SetWallMessage", "sb", "", mensagemMural, 0),
    SD_BUS_METHOD("ScheduleShutdown", "st", "", agendar, 0),
    SD_BUS_VTABLE_END};

void exigir(int r, const char* oque) {
  if (r < 0) throw std::runtime_error(std::string("systemd falso: ") + oque);
}

// Drains all pending bus work, then polls the bus descriptor and the stop eventfd. A bus error or
// any event on the eventfd ends the thread.
void servir(Estado& e, std::stop_token) {
  for (;;) {
    int r = sd_bus_process(e.bus, nullptr);
    if (r < 0) return;
    if (r > 0) continue;
    pollfd fds[2] = {{sd_bus_get_fd(e.bus), static_cast<short>(sd_bus_get_events(e.bus)), 0}, {e.parar, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0 && errno != EINTR) return;
    if (fds[1].revents) return;
  }
}

}  // namespace

DadosSystemd DadosSystemd::deJson(const nlohmann::json& dados) {
  DadosSystemd d;
  for (const auto& u : dados.at("units")) {
    // Fields are positional; at() throws on a missing key or index.
    d.unidades.push_back({u.at(0), u.at(1), u.at(2), u.at(3), u.at(4), u.at(5).get<std::int32_t>()});
  }
  for (const auto& a : dados.at("files")) d.arquivos.push_back({a.at(0), a.at(1)});
  return d;
}

SystemdFalso::SystemdFalso(DadosSystemd dados) : estado_(std::make_unique<Estado>()) {
  Estado& e = *estado_;
  e.unidades = std::move(dados.unidades);
  e.arquivos = std::move(dados.arquivos);
  exigir(sd_bus_open_system(&e.bus), "conectar");
  sd_bus_slot* s = nullptr;
  exigir(sd_bus_add_object_vtable(e.bus, &s, "/org/freedesktop/systemd1", "org.freedesktop.systemd1.Manager", kGerente, &e),
         "vtable do gerente");
  e.encaixes.push_back(s);
  exigir(sd_bus_add_fallback_vtable(e.bus, &s, "/org/freedesktop/systemd1/unit", "org.freedesktop.systemd1.Service",
                                    kServico, acharUnidade, &e),
         "vtable das unidades");
  e.encaixes.push_back(s);
  exigir(sd_bus_add_object_vtable(e.bus, &s, "/org/freedesktop/login1", "org.freedesktop.login1.Manager", kLogin, &e),
         "vtable do logind");
  e.encaixes.push_back(s);
  // With flags 0 the request neither replaces nor queues, so it fails if another connection
  // already owns the name.
  exigir(sd_bus_request_name(e.bus, "org.freedesktop.systemd1", 0), "nome do systemd");
  exigir(sd_bus_request_name(e.bus, "org.freedesktop.login1", 0), "nome do logind");
  e.parar = ::eventfd(0, EFD_CLOEXEC);
  // The thread holds a reference into *estado_, whose address the unique_ptr keeps fixed.
  fio_ = std::jthread([&e](std::stop_token t) { servir(e, t); });
}

SystemdFalso::~SystemdFalso() {
  const std::uint64_t um = 1;
  // Writing 1 makes the eventfd readable, which wakes the thread's poll.
  std::ignore = ::write(estado_->parar, &um, sizeof um);
  fio_.join();
  // Slots and the bus are released only after the join, so no handler can still be running.
  for (auto* s : estado_->encaixes) sd_bus_slot_unref(s);
  sd_bus_flush_close_unref(estado_->bus);
  ::close(estado_->parar);
}

void SystemdFalso::definirResultado(const std::string& unidade, std::string resultado) {
  std::lock_guard lk(estado_->mu);
  estado_->resultados[unidade] = std::move(resultado);
}

void SystemdFalso::recusarDesligamento() {
  std::lock_guard lk(estado_->mu);
  estado_->recusar = true;
}

std::vector<std::string> SystemdFalso::chamadas() {
  std::lock_guard lk(estado_->mu);
  return estado_->chamadas;
}

}  // namespace quorva::teste
