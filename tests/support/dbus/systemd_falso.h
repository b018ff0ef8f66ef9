// A stand-in of systemd's manager (org.freedesktop.systemd1) and logind's (org.freedesktop.login1)
// on the test bus: it answers from the units it was given, records every call it serves, and ends
// service jobs with the results the test chose. Serves on a thread of its own.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace quorva::teste {

struct UnidadeFalsa {
  std::string nome;  // "ssh.service"
  std::string descricao;
  std::string carga;  // "loaded", "not-found", "masked"...
  std::string ativo;  // "active", "inactive", "failed"...
  std::string sub;
  std::int32_t codigo = 0;  // ExecMainStatus
};

struct ArquivoFalso {
  std::string caminho;  // "/lib/systemd/system/ssh.service"
  std::string estado;   // "enabled", "disabled", "static"...
};

struct DadosSystemd {
  std::vector<UnidadeFalsa> unidades;
  std::vector<ArquivoFalso> arquivos;

  // {"units": [[name, description, load, active, sub, ExecMainStatus], ...],
  //  "files": [[path, state], ...]}: the shape in which a manager's answers are kept as fixtures.
  static DadosSystemd deJson(const nlohmann::json& dados);
};

class SystemdFalso {
 public:
  // Connects to the bus DBUS_SYSTEM_BUS_ADDRESS names and owns both names before returning.
  explicit SystemdFalso(DadosSystemd dados);
  ~SystemdFalso();
  SystemdFalso(const SystemdFalso&) = delete;
  SystemdFalso& operator=(const SystemdFalso&) = delete;

  // The result of every later job of this unit ("done" when never set); empty: its jobs never end.
  void definirResultado(const std::string& unidade, std::string resultado);
  // logind refuses ScheduleShutdown from now on.
  void recusarDesligamento();
  // The calls served so far, in order: "ListUnitsByPatterns [] [*.service]",
  // "StartUnit ssh.service replace", "SetWallMessage <text> 1", "ScheduleShutdown reboot <usec>"...
  std::vector<std::string> chamadas();

  struct Estado;

 private:
  std::unique_ptr<Estado> estado_;
  std::jthread fio_;
};

}  // namespace quorva::teste
