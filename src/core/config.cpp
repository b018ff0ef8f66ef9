#include "core/config.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "base/erro_sistema.h"
#include "core/erro_json.h"
#include "platform/arquivos.h"

namespace quorva {
namespace {

Erro lerCampo(const nlohmann::json& obj, const char* chave, std::string& destino) {
  const auto it = obj.find(chave);
  if (it == obj.end() || it->is_null()) return {};
  if (!it->is_string()) return falhou(std::string("config.json: \"") + chave + "\" deve ser um texto");
  destino = it->get<std::string>();
  return {};
}

}  // namespace

std::ostream& operator<<(std::ostream& os, const Config& c) {
  return os << "Config{ID=" << c.ID << ", Key=" << (c.Key.empty() ? "(vazia)" : "(omitida)") << ", Name=" << c.Name
            << ", PW=" << c.PW << "}";
}

Resultado<Config> loadConfig(const std::filesystem::path& pasta) {
  const auto caminho = pasta / kArquivoConfig;
  std::error_code ec;
  if (std::filesystem::is_directory(caminho, ec)) return Falha{"não foi possível ler " + caminho.string() + ": é uma pasta"};
  std::ifstream f(caminho, std::ios::binary);
  if (!f) return falhaErrno("não foi possível ler " + caminho.string(), errno);
  std::string texto((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (f.bad()) return Falha{"não foi possível ler " + caminho.string()};

  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(texto);
  } catch (const nlohmann::json::exception& e) {
    return Falha{"config.json inválido: " + descreverErroJson(e)};
  }
  if (!doc.is_object()) return Falha{"config.json inválido: o conteúdo não é um objeto JSON"};

  Config c;
  const std::pair<const char*, std::string*> campos[] = {{"id", &c.ID}, {"key", &c.Key}, {"name", &c.Name}, {"pw", &c.PW}};
  for (const auto& [chave, campo] : campos) {
    if (Erro e = lerCampo(doc, chave, *campo)) return *e;
  }
  return c;
}

std::string serializarConfig(const Config& c) {
  nlohmann::ordered_json j;
  j["id"] = c.ID;
  j["key"] = c.Key;
  j["name"] = c.Name;
  if (!c.PW.empty()) j["pw"] = c.PW;
  return j.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

Erro gravarConfig(const std::filesystem::path& pasta, const Config& c, Protecao& protecao) {
  const auto caminho = pasta / kArquivoConfig;
  if (Erro e = gravarArquivoAtomico(caminho, serializarConfig(c))) return e;
  // A failed restriction leaves the platform's default permissions; not worth failing the write.
  (void)protecao.protegerSegredo(caminho);
  return {};
}

}  // namespace quorva
