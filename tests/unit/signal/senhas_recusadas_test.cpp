#include "signal/senhas_recusadas.h"

#include <gtest/gtest.h>

#include <string>

namespace quorva {
namespace {

using namespace std::chrono_literals;
using Instante = std::chrono::steady_clock::time_point;

const std::string kHashA(64, 'a');
const std::string kHashB(64, 'b');

TEST(SenhasRecusadas, LembraPorDezSegundosSoAMesmaSenhaEOMesmoHash) {
  Instante agora{};
  SenhasRecusadas r([&agora] { return agora; });
  EXPECT_FALSE(r.recusadaHaPouco(kHashA, "errada"));
  r.registrar(kHashA, "errada");
  EXPECT_TRUE(r.recusadaHaPouco(kHashA, "errada"));
  EXPECT_FALSE(r.recusadaHaPouco(kHashA, "Errada"));
  EXPECT_FALSE(r.recusadaHaPouco(kHashA, "errada "));
  agora += kValidadeSenhaRecusada - 1ms;
  EXPECT_TRUE(r.recusadaHaPouco(kHashA, "errada"));
  agora += 1ms;
  EXPECT_FALSE(r.recusadaHaPouco(kHashA, "errada"));
}

TEST(SenhasRecusadas, OutroHashEmVigorEsqueceTudo) {
  SenhasRecusadas r;
  r.registrar(kHashA, "nova-senha");
  // The password changed to "nova-senha": it must not count as refused under the new hash, nor
  // again under the old one, whose entries are gone.
  EXPECT_FALSE(r.recusadaHaPouco(kHashB, "nova-senha"));
  EXPECT_FALSE(r.recusadaHaPouco(kHashA, "nova-senha"));
}

TEST(SenhasRecusadas, CapacidadeDescartaAMaisAntiga) {
  SenhasRecusadas r(&std::chrono::steady_clock::now, 3);
  for (const char* s : {"s1", "s2", "s3", "s4"}) r.registrar(kHashA, s);
  EXPECT_FALSE(r.recusadaHaPouco(kHashA, "s1"));
  for (const char* s : {"s2", "s3", "s4"}) EXPECT_TRUE(r.recusadaHaPouco(kHashA, s)) << s;
}

}  // namespace
}  // namespace quorva
