// Paths of the computer as the file panel walks them, in both of the computer's forms.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { juntarCaminho, pastaAcima, tamanhoLegivel, ultimoNome } from '../../console/nucleo/caminhos.js';

test('pasta acima até a lista de unidades', () => {
  const casos = [
    ['/', ''], ['/root', '/'], ['/home/ana/docs', '/home/ana'], ['/home/ana/', '/home'],
    ['C:\\', ''], ['C:\\Users', 'C:\\'], ['C:\\Users\\Public\\Desktop', 'C:\\Users\\Public'], ['', ''],
  ];
  for (const [caminho, esperado] of casos) assert.equal(pastaAcima(caminho), esperado, caminho);
});

test('juntar um nome ou um caminho relativo a uma pasta, e o último nome', () => {
  const casos = [
    ['/', 'etc', '/etc'], ['/home/ana', 'a b.txt', '/home/ana/a b.txt'], ['/home/ana', 'x/y.txt', '/home/ana/x/y.txt'],
    ['C:\\', 'Users', 'C:\\Users'], ['C:\\Users', 'Public\\x.txt', 'C:\\Users\\Public\\x.txt'],
  ];
  for (const [pasta, nome, esperado] of casos) assert.equal(juntarCaminho(pasta, nome), esperado);
  assert.equal(ultimoNome('/var/lib/area/saida/123-docs.zip'), '123-docs.zip');
  assert.equal(ultimoNome('C:\\Users\\Public\\x.txt'), 'x.txt');
  assert.equal(ultimoNome('/'), '/');
});

test('tamanhos para gente', () => {
  assert.equal(tamanhoLegivel(0), '0 bytes');
  assert.equal(tamanhoLegivel(1023), '1.023 bytes');
  assert.equal(tamanhoLegivel(1536), '1,5 KB');
  assert.equal(tamanhoLegivel(100 * 1048576), '100 MB');
});
