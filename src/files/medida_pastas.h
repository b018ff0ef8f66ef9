// Measuring copied folders: how many files lie under each and their total size, within limits of
// work for each folder and for the whole list a folder came in.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "platform/disco.h"

namespace quorva {

struct MedidaPasta {
  std::int64_t arquivos = 0;
  std::int64_t bytes = 0;
  bool operator==(const MedidaPasta&) const = default;
};

// The work one list of copied paths may cost. Each folder: files counted and time, as a folder has
// always been measured. The whole list: entries looked at (of any kind, so a tree of empty folders
// costs too) and time, two folders' worth, so that a list of many big folders is answered about as
// soon as two of them would be (200 of them took more than a minute).
struct LimitesMedida {
  std::int64_t arquivosPorPasta = 50000;
  std::chrono::milliseconds tempoPorPasta{4000};
  std::int64_t entradasPorLista = 100000;
  std::chrono::milliseconds tempoPorLista{8000};
};

// Measures the folders of one list, one after another, from one budget. A folder walks without
// following links, counting each entry that is neither a folder nor a link and adding its size;
// unreadable entries are passed over; it stops at its own limits. A folder named again is not walked
// again: it gets its first figures. Once the list's budget is spent (logged once), the folder under
// way keeps what it counted and each later one counts nothing: sizes are what was measured so far.
// The list's time starts with its first folder.
// Thread rules: one thread at a time.
class MedidaLista {
 public:
  using Instante = std::chrono::steady_clock::time_point;
  using Relogio = std::function<Instante()>;

  explicit MedidaLista(Disco& disco, LimitesMedida limites = {}, Relogio relogio = &std::chrono::steady_clock::now);

  // The files under pasta (a final path) and their total size; nothing counted when it cannot be
  // opened.
  MedidaPasta medir(const std::string& pasta);

 private:
  // Adds the files under pasta to m; false once a limit stopped the walk.
  bool percorrer(PastaAberta& pasta, MedidaPasta& m, Instante prazoPasta);
  // Takes one entry from the budgets; false when the folder's time or the list's budget is spent.
  bool gastarEntrada(Instante prazoPasta);

  Disco& disco_;
  const LimitesMedida limites_;
  const Relogio relogio_;
  std::optional<Instante> prazoLista_;
  std::int64_t entradas_ = 0;
  bool esgotada_ = false;
  std::map<std::string, MedidaPasta> medidas_;
};

}  // namespace quorva
