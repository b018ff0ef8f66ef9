// Search by name under a folder, bounded in hits, time and entries visited.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <stop_token>
#include <string>
#include <vector>

#include "files/contexto.h"

namespace quorva {

struct LimitesBusca {
  std::size_t resultados = 500;
  std::chrono::milliseconds tempo{15000};
  std::size_t visitas = 300000;
};

// One hit: path relative to the root, folder or not, size (0 for folders), time.
struct itemBusca {
  std::string n;
  bool d = false;
  std::int64_t s = 0;
  std::int64_t m = 0;
};

struct ResultadoBusca {
  std::vector<itemBusca> itens;
  std::string motivo;  // "", "encerrada", "tempo", "itens" or "resultados"
};

// Walks the tree under raiz (opened, judged) depth first in name order, links never followed nor
// matched, folders the policy refuses skipped whole.
ResultadoBusca buscarNomes(const PoliticaCaminhos& politica, PastaAberta& raiz, const std::string& caminhoRaiz,
                           const std::string& texto, const LimitesBusca& limites, std::stop_token fim);

// Request "find": {"t":"fd","r","p","items","cortado"}.
void buscar(const ContextoArquivos& c, std::uint32_t r, const std::string& p, const std::string& q,
            const LimitesBusca& limites = {});

}  // namespace quorva
