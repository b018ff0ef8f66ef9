/*
 * Parses the capture's screen chunks and reassembles them into frames, then decodes a frame with
 * libjpeg-turbo. lerPedaco splits off the 8-byte header, and remontar uses it for each message.
 * remontar tracks for each frame number the next expected index and the total announced by its
 * first chunk. decodificarJpeg returns BGRX pixels and whether the JPEG is progressive.
 */
#include "support/quadros_teste.h"

#include <turbojpeg.h>

#include <map>
#include <memory>

namespace quorva::teste {

std::optional<Pedaco> lerPedaco(const std::vector<std::uint8_t>& m) {
  if (m.size() < 8) return std::nullopt;
  Pedaco p;
  // All header fields are big-endian: bytes 00 00 00 07 00 01 00 03 give frame 7, chunk index 1,
  // total 3.
  p.numero = static_cast<std::uint32_t>(m[0]) << 24 | static_cast<std::uint32_t>(m[1]) << 16 |
             static_cast<std::uint32_t>(m[2]) << 8 | m[3];
  p.indice = static_cast<std::uint16_t>(m[4] << 8 | m[5]);
  p.total = static_cast<std::uint16_t>(m[6] << 8 | m[7]);
  p.dados.assign(m.begin() + 8, m.end());
  return p;
}

std::vector<QuadroRemontado> remontar(const std::vector<std::vector<std::uint8_t>>& mensagens, std::string& erro) {
  std::vector<QuadroRemontado> quadros;
  std::map<std::uint32_t, std::pair<std::uint16_t, std::uint16_t>> emCurso;  // number → next index, total
  std::map<std::uint32_t, std::size_t> posicao;
  for (const auto& m : mensagens) {
    auto p = lerPedaco(m);
    if (!p) {
      if (erro.empty()) erro = "pedaço curto";
      continue;
    }
    // try_emplace keeps the total from the first chunk seen for a number, and a new frame expects
    // index 0 next.
    auto [it, novo] = emCurso.try_emplace(p->numero, std::uint16_t{0}, p->total);
    if (novo) {
      // posicao remembers each frame's slot in quadros, so frames stay in order of first arrival.
      posicao[p->numero] = quadros.size();
      quadros.push_back({p->numero, {}});
    }
    // A rejected chunk does not advance the expected index. For chunks 0, 2, 1 of 3, chunk 2 is
    // rejected and chunk 1 is accepted, but the frame ends at 2 of 3 and is dropped.
    if (p->indice != it->second.first || p->total != it->second.second) {
      if (erro.empty()) erro = "pedaço fora de ordem no quadro " + std::to_string(p->numero);
      continue;
    }
    ++it->second.first;
    auto& jpeg = quadros[posicao[p->numero]].jpeg;
    jpeg.insert(jpeg.end(), p->dados.begin(), p->dados.end());
  }
  std::vector<QuadroRemontado> completos;
  for (auto& q : quadros) {
    const auto& [proximo, total] = emCurso[q.numero];
    // A frame counts only when its accepted chunks reached exactly the total.
    if (proximo == total) completos.push_back(std::move(q));
  }
  return completos;
}

std::optional<ImagemDecodificada> decodificarJpeg(const std::vector<std::uint8_t>& jpeg) {
  // The handle is freed by tjDestroy on every return path.
  std::unique_ptr<void, int (*)(tjhandle)> d(tjInitDecompress(), tjDestroy);
  if (!d) return std::nullopt;
  int w = 0;
  int h = 0;
  int sub = 0;
  int cores = 0;
  if (tjDecompressHeader3(d.get(), jpeg.data(), jpeg.size(), &w, &h, &sub, &cores) != 0) return std::nullopt;
  // Four bytes per pixel, with the product computed in size_t; the pitch passed below is w * 4 to
  // match.
  ImagemDecodificada im{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4)};
  if (tjDecompress2(d.get(), jpeg.data(), jpeg.size(), im.bgrx.data(), w, w * 4, h, TJPF_BGRX, 0) != 0) {
    return std::nullopt;
  }
  // Walk the header segments to the frame marker: SOF0 for baseline, SOF2 for progressive.
  for (std::size_t i = 2; i + 4 <= jpeg.size() && jpeg[i] == 0xFF;) {
    const std::uint8_t marcador = jpeg[i + 1];
    if (marcador == 0xC2) im.progressivo = true;
    // C0 to C3 are the frame markers checked here. C2 sets the flag before the loop stops, so only
    // the first frame marker decides.
    if (marcador >= 0xC0 && marcador <= 0xC3) break;
    // The big-endian segment length counts its own two bytes but not the marker: a length of 16 at
    // i moves i on by 18.
    i += 2 + static_cast<std::size_t>(jpeg[i + 2] << 8 | jpeg[i + 3]);
  }
  return im;
}

}  // namespace quorva::teste
