// The extraction task: writes the FFmpeg the executable carries (gzip) beside the executable as
// ffmpeg.exe, unless the copy there is already that one, and writes its own agent-log lines.
//
// The safe form: the folder must be one only this account or the administrator can change; the
// temporary file is created new (a stale one is removed first; a link planted at its name is never
// followed); the program is writable by its owner only; the decompressed bytes must have the
// SHA-256 the build computed, which is also what each start checks (programa_codificador.h).
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "screen/programa_codificador.h"

namespace quorva {

inline constexpr std::string_view kNomeFfmpeg = "ffmpeg.exe";
inline constexpr std::string_view kNomeVersaoFfmpeg = "ffmpeg.ver";

// ffmpegPath(): the extracted program in the executable's folder.
std::filesystem::path caminhoFfmpeg(const std::filesystem::path& exeDir);

// Runs the task; true when the program is in place (video may be offered). `programa` is the
// extracted program's check (its path is caminhoFfmpeg(exeDir)): a copy that ffmpeg.ver and its
// size call current but that fails it is extracted again rather than kept, so that a damaged file
// does not switch video off at every start of the agent.
bool extrairFfmpeg(const std::filesystem::path& exeDir, std::span<const std::uint8_t> carregado,
                   ProgramaCodificador& programa);

}  // namespace quorva
