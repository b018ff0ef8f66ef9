// The Windows tables as PowerShell writes them (ConvertTo-Csv): the text of a child's run turned
// into rows. Portable, so it is tested on every platform; the Windows backend runs PowerShell.
// Thread rules: pure functions, callable from any thread.
#pragma once

#include <string_view>
#include <vector>

#include "base/resultado.h"
#include "platform/ferramentas_sistema.h"
#include "platform/processos.h"

namespace quorva {

// Comma-separated records after an optional UTF-8 byte-order mark. Lenient about quotes: a quote
// inside an unquoted field, or a lone one inside a quoted field, is taken literally. The first
// record is the header; each later one becomes a row. Blank lines are skipped. Fails with
// "saída inesperada" when a quoted field never ends, a record has a different number of fields
// than the header, or there is no record at all.
Resultado<std::vector<LinhaTabela>> lerCsv(std::string_view texto);

// The rows of a PowerShell run (comandoPsCSV): a run that failed without output gives its error,
// anything with output is parsed. Failures come as "PowerShell: " and the text.
Resultado<std::vector<LinhaTabela>> linhasPsCSV(const Resultado<SaidaProcesso>& execucao);

}  // namespace quorva
