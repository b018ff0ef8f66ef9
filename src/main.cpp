#include <cstdio>

int main() {
  std::fputs("quorva-agent: nenhum papel disponível nesta versão\n", stderr);
  return 2;
}
