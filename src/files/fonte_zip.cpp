/*
 * Adapts this system's opened files to libzip's callback source interface. Each FonteZip answers
 * libzip's commands in one of two ways. It can work over a file the caller keeps open, read with
 * seeking or written. Or it is deferred: it opens its file at ZIP_SOURCE_OPEN, closes it at
 * ZIP_SOURCE_CLOSE and reads at most a fixed size. criar hands the object to libzip, which
 * destroys it only through ZIP_SOURCE_FREE, and file-layer failures go into the shared FalhasZip
 * for abrirZip to report.
 */
#include "files/fonte_zip.h"

#include <algorithm>
#include <span>
#include <tuple>
#include <utility>

namespace quorva {

namespace {

// One libzip source: a file kept open by the caller, or a deferred one opened for its read.
class FonteZip {
 public:
  FonteZip(ArquivoAberto& arquivo, bool escrita, std::shared_ptr<FalhasZip> falhas)
      : arquivo_(&arquivo), escrita_(escrita), falhas_(std::move(falhas)) {
    zip_error_init(&erro_);
  }
  FonteZip(AbrirParaZip abrir, std::int64_t tamanho, std::shared_ptr<FalhasZip> falhas)
      : abrir_(std::move(abrir)), limite_(tamanho), falhas_(std::move(falhas)) {
    zip_error_init(&erro_);
  }
  ~FonteZip() { zip_error_fini(&erro_); }
  FonteZip(const FonteZip&) = delete;
  FonteZip& operator=(const FonteZip&) = delete;

  // libzip's entry point: ud is the FonteZip given in criar, and ZIP_SOURCE_FREE is where it is
  // deleted, after which libzip sends nothing more.
  static zip_int64_t chamada(void* ud, void* dados, zip_uint64_t n, zip_source_cmd_t cmd) {
    auto* fonte = static_cast<FonteZip*>(ud);
    if (cmd == ZIP_SOURCE_FREE) {
      delete fonte;
      return 0;
    }
    return fonte->tratar(dados, n, cmd);
  }

 private:
  bool adiada() const { return static_cast<bool>(abrir_); }

  // Records the first file-layer failure in the shared FalhasZip and sets the libzip code that
  // ZIP_SOURCE_ERROR will report; -1 tells libzip the command failed.
  zip_int64_t falhar(const Falha& f, int codigo) {
    falhas_->anotar(f);
    zip_error_set(&erro_, codigo, 0);
    return -1;
  }

  // Moves the file to `pos` unless it is there already; reads and writes share one position.
  bool irPara(std::int64_t pos, int codigo) {
    if (pos == posArquivo_) return true;
    if (auto e = arquivo_->posicionar(pos)) {
      falhar(*e, codigo);
      return false;
    }
    posArquivo_ = pos;
    return true;
  }

  zip_int64_t tratar(void* dados, zip_uint64_t n, zip_source_cmd_t cmd) {
    switch (cmd) {
      case ZIP_SOURCE_SUPPORTS:
        if (adiada()) return ZIP_SOURCE_SUPPORTS_READABLE;
        return escrita_ ? ZIP_SOURCE_SUPPORTS_WRITABLE : ZIP_SOURCE_SUPPORTS_SEEKABLE;
      case ZIP_SOURCE_OPEN:
        if (adiada()) {
          // The fresh handle starts at offset 0, so the cached position is known again; a failed
          // open surfaces as ZIP_ER_OPEN.
          auto aberto = abrir_();
          if (!aberto) return falhar(aberto.falha(), ZIP_ER_OPEN);
          proprio_ = std::move(*aberto);
          arquivo_ = proprio_.get();
          posArquivo_ = 0;
        }
        posLeitura_ = 0;
        return 0;
      case ZIP_SOURCE_READ: return ler(dados, n);
      case ZIP_SOURCE_CLOSE:
        if (adiada()) {
          // Closing at once keeps at most one packed file open while a large folder is copied; a
          // close failure is ignored.
          std::ignore = proprio_->fechar();
          proprio_.reset();
          arquivo_ = nullptr;
        }
        return 0;
      case ZIP_SOURCE_STAT: return stat(dados, n);
      case ZIP_SOURCE_ERROR: return zip_error_to_data(&erro_, dados, n);
      case ZIP_SOURCE_SEEK: {
        auto tam = arquivo_->tamanho();
        if (!tam) return falhar(tam.falha(), ZIP_ER_SEEK);
        // The helper turns libzip's whence and offset into an absolute position against the
        // current size, setting erro_ when out of range; the handle moves only at the next read.
        zip_int64_t pos = zip_source_seek_compute_offset(posLeitura_, *tam, dados, n, &erro_);
        if (pos < 0) return -1;
        posLeitura_ = pos;
        return 0;
      }
      case ZIP_SOURCE_TELL: return posLeitura_;
      case ZIP_SOURCE_BEGIN_WRITE:
        // The archive is written anew from offset 0; fimEscrito_ then tracks the highest byte
        // written.
        posEscrita_ = 0;
        fimEscrito_ = 0;
        return 0;
      case ZIP_SOURCE_WRITE: return escrever(dados, n);
      case ZIP_SOURCE_SEEK_WRITE: {
        // Seeks from the end are measured from fimEscrito_, the archive's end so far, not from the
        // file's size.
        zip_int64_t pos = zip_source_seek_compute_offset(posEscrita_, fimEscrito_, dados, n, &erro_);
        if (pos < 0) return -1;
        posEscrita_ = pos;
        return 0;
      }
      case ZIP_SOURCE_TELL_WRITE: return posEscrita_;
      case ZIP_SOURCE_COMMIT_WRITE:
        // The file may have held more than the archive before (created, then cut by the caller).
        if (auto e = arquivo_->definirTamanho(fimEscrito_)) return falhar(*e, ZIP_ER_WRITE);
        return 0;
      case ZIP_SOURCE_ROLLBACK_WRITE:
      case ZIP_SOURCE_REMOVE:
        // The caller deletes a package that was not finished.
        return 0;
      default: zip_error_set(&erro_, ZIP_ER_OPNOTSUPP, 0); return -1;
    }
  }

  zip_int64_t ler(void* dados, zip_uint64_t n) {
    // A deferred source stops at its size: with limite_ 100 and posLeitura_ 90, a 4096-byte
    // request reads 10, and from 100 on it reads 0, which libzip takes as the end; limite_ -1
    // means no cap.
    if (limite_ >= 0) n = std::min<zip_uint64_t>(n, static_cast<zip_uint64_t>(std::max<std::int64_t>(limite_ - posLeitura_, 0)));
    if (n == 0) return 0;
    if (!irPara(posLeitura_, ZIP_ER_READ)) return -1;
    auto lido = arquivo_->ler(std::span(static_cast<std::uint8_t*>(dados), n));
    if (!lido) {
      // After a failed read the handle's position is unknown, so the next access positions it
      // again.
      posArquivo_ = -1;
      return falhar(lido.falha(), ZIP_ER_READ);
    }
    posLeitura_ += static_cast<std::int64_t>(*lido);
    posArquivo_ = posLeitura_;
    return static_cast<zip_int64_t>(*lido);
  }

  zip_int64_t escrever(void* dados, zip_uint64_t n) {
    if (!irPara(posEscrita_, ZIP_ER_WRITE)) return -1;
    if (auto e = arquivo_->escrever(std::span(static_cast<const std::uint8_t*>(dados), n))) {
      posArquivo_ = -1;
      return falhar(*e, ZIP_ER_WRITE);
    }
    posEscrita_ += static_cast<std::int64_t>(n);
    posArquivo_ = posEscrita_;
    // Writing back over an earlier part never lowers fimEscrito_, the size COMMIT_WRITE cuts the
    // file to.
    fimEscrito_ = std::max(fimEscrito_, posEscrita_);
    return static_cast<zip_int64_t>(n);
  }

  zip_int64_t stat(void* dados, zip_uint64_t n) {
    auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, dados, n, &erro_);
    if (st == nullptr) return -1;
    zip_stat_init(st);
    if (adiada()) {
      // The deferred size is known without opening the file, so libzip can stat it before reading.
      st->size = static_cast<zip_uint64_t>(limite_);
    } else {
      auto tam = arquivo_->tamanho();
      if (!tam) return falhar(tam.falha(), ZIP_ER_READ);
      st->size = static_cast<zip_uint64_t>(*tam);
    }
    st->valid |= ZIP_STAT_SIZE;
    return sizeof(zip_stat_t);
  }

  ArquivoAberto* arquivo_ = nullptr;
  std::unique_ptr<ArquivoAberto> proprio_;
  AbrirParaZip abrir_;
  bool escrita_ = false;
  std::int64_t limite_ = -1;  // bytes a deferred source reads at most
  std::int64_t posLeitura_ = 0;
  std::int64_t posEscrita_ = 0;
  std::int64_t fimEscrito_ = 0;
  std::int64_t posArquivo_ = -1;  // where the file's position is, -1 when unknown
  zip_error_t erro_;
  std::shared_ptr<FalhasZip> falhas_;
};

Resultado<PosseFonteZip> criar(std::unique_ptr<FonteZip> fonte) {
  zip_error_t erro;
  zip_error_init(&erro);
  PosseFonteZip z(zip_source_function_create(&FonteZip::chamada, fonte.get(), &erro));
  // On failure the unique_ptr still owns the object and deletes it on return.
  if (!z) {
    std::string texto = textoErroZip(erro);
    zip_error_fini(&erro);
    return Falha{std::move(texto)};
  }
  // From here libzip frees the source through ZIP_SOURCE_FREE.
  std::ignore = fonte.release();
  zip_error_fini(&erro);
  return z;
}

}  // namespace

Resultado<PosseFonteZip> fonteAdiada(AbrirParaZip abrir, std::int64_t tamanho, std::shared_ptr<FalhasZip> falhas) {
  return criar(std::make_unique<FonteZip>(std::move(abrir), tamanho, std::move(falhas)));
}

Resultado<PosseZip> abrirZip(ArquivoAberto& arquivo, bool escrita, const std::shared_ptr<FalhasZip>& falhas) {
  auto fonte = criar(std::make_unique<FonteZip>(arquivo, escrita, falhas));
  if (!fonte) return fonte.falha();
  zip_error_t erro;
  zip_error_init(&erro);
  PosseZip zip(zip_open_from_source(fonte->get(), escrita ? ZIP_CREATE | ZIP_TRUNCATE : ZIP_RDONLY, &erro));
  // The first failure a source recorded is more precise than libzip's generic code.
  std::string texto = zip ? "" : falhas->primeira ? falhas->primeira->texto : textoErroZip(erro);
  zip_error_fini(&erro);
  if (!zip) return Falha{std::move(texto)};
  std::ignore = fonte->release();  // the archive owns it now
  return zip;
}

std::string textoErroZip(zip_error_t& erro) { return zip_error_strerror(&erro); }

std::string textoErroZip(zip_t* zip) { return zip_error_strerror(zip_get_error(zip)); }

}  // namespace quorva
