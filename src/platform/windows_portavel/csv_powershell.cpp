/*
 * Turns the CSV text that PowerShell prints into rows keyed by header name. linhasPsCSV first
 * handles a run that failed or printed nothing, and otherwise hands the output to lerCsv. lerCsv
 * drops a leading byte-order mark and pulls records from LeitorCsv one at a time. LeitorCsv keeps
 * only a cursor into the caller's text, so that text must outlive it, and every parse failure ends
 * in the same message.
 */
#include "platform/windows_portavel/csv_powershell.h"

#include <optional>
#include <string>

#include "base/formato.h"

namespace quorva {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr std::string_view kSaidaInesperada = "saída inesperada";

// Reads records one at a time from the text.
class LeitorCsv {
 public:
  explicit LeitorCsv(std::string_view t) : t_(t) {}

  // The next record; nothing at the end. Sets erro_ on a quoted field that never ends.
  std::optional<std::vector<std::string>> proximo() {
    while (i_ < t_.size() && (t_[i_] == '\n' || t_[i_] == '\r')) ++i_;  // blank lines
    if (i_ >= t_.size()) return std::nullopt;
    std::vector<std::string> campos;
    for (;;) {
      std::string campo;
      bool fimRegistro = false;
      if (t_[i_] == '"') {
        // An unterminated quoted field sets erro_ and returns nullopt, so the caller sees the same
        // result as at the end of the text.
        if (!campoEntreAspas(campo, fimRegistro)) return std::nullopt;
      } else {
        while (i_ < t_.size() && t_[i_] != ',' && t_[i_] != '\n') campo += t_[i_++];
        // A carriage return is dropped only at the end of a record, so CRLF and LF lines read
        // alike, while a CR inside a line stays in the field.
        if (!campo.empty() && campo.back() == '\r' && (i_ >= t_.size() || t_[i_] == '\n')) campo.pop_back();
        fimRegistro = i_ >= t_.size() || t_[i_] == '\n';
        ++i_;  // the comma or the line feed
      }
      campos.push_back(std::move(campo));
      if (fimRegistro) return campos;
    }
  }

  bool erro() const { return erro_; }

 private:
  // After the closing quote only a separator counts as the field's end: what a lenient reader
  // would otherwise reject is kept as text.
  bool campoEntreAspas(std::string& campo, bool& fimRegistro) {
    ++i_;
    for (;;) {
      if (i_ >= t_.size()) {
        erro_ = true;
        return false;
      }
      const char c = t_[i_++];
      if (c != '"') {
        campo += c;
        continue;
      }
      if (i_ < t_.size() && t_[i_] == '"') {
        campo += '"';
        ++i_;
        continue;
      }
      const std::string_view resto = t_.substr(i_);
      if (resto.empty() || resto[0] == '\n' || resto.starts_with("\r\n")) {
        // Skips the line break after the closing quote: one byte for LF, two for CRLF, none at the
        // end of the text.
        i_ += resto.empty() ? 0 : resto[0] == '\n' ? 1 : 2;
        fimRegistro = true;
        return true;
      }
      if (resto[0] == ',') {
        ++i_;
        fimRegistro = false;
        return true;
      }
      // Any other byte after a quote keeps the quote, and reading stays inside the quotes: the
      // text "a"b",c yields the field a"b.
      campo += '"';
    }
  }

  std::string_view t_;
  std::size_t i_ = 0;
  bool erro_ = false;
};

}  // namespace

Resultado<std::vector<LinhaTabela>> lerCsv(std::string_view texto) {
  if (texto.starts_with(kBom)) texto.remove_prefix(kBom.size());
  LeitorCsv leitor(texto);
  const auto cabecalho = leitor.proximo();
  if (!cabecalho) return Falha{std::string(kSaidaInesperada)};
  std::vector<LinhaTabela> linhas;
  while (auto registro = leitor.proximo()) {
    if (registro->size() != cabecalho->size()) return Falha{std::string(kSaidaInesperada)};
    LinhaTabela linha;
    for (std::size_t i = 0; i < registro->size(); ++i) linha[(*cabecalho)[i]] = std::move((*registro)[i]);
    linhas.push_back(std::move(linha));
  }
  // Checked after the loop because proximo also reports an unterminated quote by returning
  // nullopt.
  if (leitor.erro()) return Falha{std::string(kSaidaInesperada)};
  return linhas;
}

Resultado<std::vector<LinhaTabela>> linhasPsCSV(const Resultado<SaidaProcesso>& execucao) {
  if (!execucao) return Falha{"PowerShell: " + execucao.falha().texto};
  // Only an empty output is judged by how the run ended, and a timeout is checked before the exit
  // code. A run with output is parsed even if it exited nonzero. Empty output from a clean exit
  // reaches lerCsv and fails for lack of a header.
  if (execucao->saida.empty()) {
    if (execucao->tempoEsgotado) {
      return Falha{formatar("PowerShell: não terminou em %d s", static_cast<int>(kLimiteFerramenta.count()))};
    }
    if (execucao->codigo != 0) return Falha{formatar("PowerShell: terminou com código %d", execucao->codigo)};
  }
  auto linhas = lerCsv(execucao->saida);
  if (!linhas) return Falha{"PowerShell: " + linhas.falha().texto};
  return linhas;
}

}  // namespace quorva
