#include "session/info.h"

#include "core/versao.h"
#include "session/monitores.h"
#include "session/servico_sessoes.h"

namespace quorva {

nlohmann::json mensagemInfo(ServicoSessoes& servico, const Session& s) {
  Plataforma& p = servico.ambiente().plataforma;
  return {
      {"t", "info"},
      {"os", servico.nomeSistema()},
      {"ver", kVersao},
      {"host", p.sistema.nomeHost()},
      {"mons", monitors(p.telas)},
      {"cur", servico.tela().monitorAtual.load()},
      {"blk", s.blk.load()},
      // A session keeps the track after video was switched off; the panel then stays on JPEG.
      {"video", s.hasTrack && servico.ambiente().video.disponivel()},
      {"pol", servico.ambiente().politica.politicaAtiva()},
  };
}

}  // namespace quorva
