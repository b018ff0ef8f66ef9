// The page's own SHA-256, fed in pieces, against published vectors and node's digest.
import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import { test } from 'node:test';

import { Sha256 } from '../../console/nucleo/sha256.js';

const texto = (s) => new TextEncoder().encode(s);

test('vetores publicados', () => {
  const casos = [
    ['', 'e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855'],
    ['abc', 'ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad'],
    ['abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq', '248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1'],
    ['abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu',
      'cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1'],
  ];
  for (const [entrada, esperado] of casos) assert.equal(new Sha256().atualizar(texto(entrada)).hex(), esperado, entrada);
});

test('um milhão de "a" em pedaços de 1000', () => {
  const h = new Sha256();
  const mil = texto('a'.repeat(1000));
  for (let i = 0; i < 1000; i++) h.atualizar(mil);
  assert.equal(h.hex(), 'cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0');
});

test('qualquer corte dos bytes dá o mesmo resumo, em toda borda de bloco', () => {
  for (const tamanho of [55, 56, 63, 64, 65, 119, 120, 127, 128, 129, 15000, 70001]) {
    const bytes = crypto.randomBytes(tamanho);
    const esperado = crypto.createHash('sha256').update(bytes).digest('hex');
    for (const passo of [1, 7, 63, 64, 65, 4096]) {
      const h = new Sha256();
      for (let i = 0; i < tamanho; i += passo) h.atualizar(bytes.subarray(i, i + passo));
      assert.equal(h.hex(), esperado, `${tamanho} bytes em pedaços de ${passo}`);
    }
  }
});

test('depois do resumo não aceita mais bytes e repete o mesmo resumo', () => {
  const h = new Sha256().atualizar(texto('abc'));
  const primeiro = h.hex();
  assert.equal(h.hex(), primeiro);
  assert.throws(() => h.atualizar(texto('d')));
});
