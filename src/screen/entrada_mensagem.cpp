#include "screen/entrada_mensagem.h"

#include <string>

#include <nlohmann/json.hpp>

#include "base/campos_json.h"
#include "base/estrutura_json.h"
#include "base/registro.h"

namespace quorva {
namespace {

// An event is one flat object of a few members; a text with more structure than this is none, and is
// dropped before a parser spends memory on it (a message of nested brackets would cost megabytes).
constexpr LimitesJson kLimitesEvento{.profundidade = 4, .elementos = 64};

// Losing one of these leaves a key or button held on the computer, so they are worth a wait.
bool ehTeclaOuBotao(const std::string& t) { return t == "kd" || t == "ku" || t == "d" || t == "u"; }

}  // namespace

void onMessage(FilaEntrada& fila, bool texto, std::string_view bytes, RotaEnvioTela* rota) {
  // Binary messages are file data of the upload route.
  if (!texto) {
    if (rota) rota->dados(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    return;
  }
  if (!dentroDosLimites(bytes, kLimitesEvento)) return;
  const auto o = nlohmann::json::parse(bytes, nullptr, false);
  if (o.is_discarded() || !o.is_object()) return;
  // "name" is the upload route's file name; a message whose name is not a text is refused here, as
  // that route's reading would refuse it.
  std::string t;
  std::string nome;
  if (!lerCampo(o, "t", t) || !lerCampo(o, "name", nome)) return;
  if (t == "fb") {
    if (rota) rota->inicio(nome);
    return;
  }
  if (t == "fe") {
    if (rota) rota->fim();
    return;
  }
  auto evento = lerInputEvent(o);
  if (!evento) return;
  if (ehTeclaOuBotao(evento->T)) {
    if (!fila.oferecerAte(std::move(*evento), kEsperaTeclaOuBotao)) logar("fila de entrada cheia: evento de teclado/botão perdido");
    return;
  }
  fila.oferecer(std::move(*evento));
}

}  // namespace quorva
