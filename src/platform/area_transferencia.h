// The user's clipboard on the desktop a thread is attached to (see platform/mesa.h).
//   Windows: the clipboard of the input desktop (OpenClipboard with no owner window, tried up to 80
//   times 50 ms apart; CF_UNICODETEXT; CF_HDROP; OLE as the second way to a file list).
//   Linux: the X CLIPBOARD selection of the attached display. Text travels as UTF8_STRING, large
//   texts by INCR both ways; file lists as text/uri-list and x-special/gnome-copied-files. What the
//   agent puts on the clipboard is served by the backend's own event loop for as long as the agent
//   owns the selection; the sequence number counts XFixes selection-owner notifications.
//
// Lifecycle: made by Mesa::criarAreaTransferencia for one EstadoMesa; it follows that EstadoMesa's
// attachments (another display after a user switch) and is destroyed before it.
//
// Threads: belongs to the thread of its EstadoMesa (the desktop task); every method is called from
// that thread only. The backend's own event loop, if any, is its private business.
//
// Contents are the user's: no method logs them, and no error text quotes them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/resultado.h"

namespace quorva {

// A clipboard text is read up to this many bytes of UTF-8 and the rest dropped: a text that long is
// never announced, so reading further would be wasted.
inline constexpr std::size_t kLeituraMaximaTexto = 1048577;

// At most this many paths are taken from one file list.
inline constexpr std::size_t kMaximoArquivosLista = 200;

class AreaTransferencia {
 public:
  virtual ~AreaTransferencia() = default;

  // sequenciaAreaTransf: a number that changes whenever the clipboard's content may have changed.
  virtual std::uint32_t sequencia() = 0;

  // The text on the clipboard as UTF-8 (cut at kLeituraMaximaTexto bytes); empty and no error when
  // it holds none. Error: the clipboard cannot be opened, or its owner does not deliver.
  virtual Resultado<std::string> lerTexto() = 0;

  // One attempt to put the text on the clipboard as the only content; the caller retries.
  virtual Erro gravarTexto(std::string_view texto) = 0;

  // One attempt to put the files (full paths) on the clipboard as a file list, the only content.
  virtual Erro gravarArquivos(const std::vector<std::string>& caminhos) = 0;

  // The first way to the copied files: the clipboard's plain file list (CF_HDROP; text/uri-list),
  // at most kMaximoArquivosLista paths in clipboard order. Nothing when the clipboard holds no such
  // format. Error: the clipboard cannot be opened.
  virtual Resultado<std::optional<std::vector<std::string>>> arquivosDiretos() = 0;

  // The second way: the list as its owning application offers it (OLE's data object; the file
  // manager's own target, x-special/gnome-copied-files). Error with the reason otherwise, in the
  // form "sem lista de arquivos no objeto (...); oferece: %s; dono: %s".
  virtual Resultado<std::vector<std::string>> arquivosDoDono() = 0;

  // The formats present, as the log names them (Windows: the format numbers in decimal; Linux: the
  // target names), at most 40; empty when none or the clipboard cannot be opened.
  virtual std::vector<std::string> formatos() = 0;
};

}  // namespace quorva
