// Frame chunks of the screen channel joined into whole JPEGs, one frame at a time.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { maisNovo, PEDACO_MAX, Remontador } from '../../console/nucleo/quadros.js';

// The chunks of one frame as the computer cuts them.
function pedacos(numero, bytes) {
  const total = Math.max(1, Math.ceil(bytes.length / PEDACO_MAX));
  return Array.from({ length: total }, (_, i) => {
    const parte = bytes.subarray(i * PEDACO_MAX, (i + 1) * PEDACO_MAX);
    const b = new ArrayBuffer(8 + parte.length);
    const v = new DataView(b);
    v.setUint32(0, numero);
    v.setUint16(4, i);
    v.setUint16(6, total);
    new Uint8Array(b, 8).set(parte);
    return b;
  });
}

function imagem(tamanho, semente) {
  return Uint8Array.from({ length: tamanho }, (_, i) => (i * 7 + semente) & 0xff);
}

function entregar(r, lista) {
  return lista.map((p) => r.receber(p)).filter(Boolean);
}

test('quadros de um, dois e três pedaços saem inteiros e na ordem', () => {
  const r = new Remontador();
  const casos = [[1, imagem(16000, 1)], [2, imagem(16001, 2)], [3, imagem(40000, 3)], [4, imagem(9, 4)]];
  for (const [numero, bytes] of casos) {
    const prontos = entregar(r, pedacos(numero, bytes));
    assert.equal(prontos.length, 1, `quadro ${numero}`);
    assert.equal(prontos[0].numero, numero);
    assert.deepEqual(prontos[0].jpeg, bytes);
  }
});

test('um quadro mais novo abandona o incompleto; pedaços velhos, repetidos ou incoerentes não entram', () => {
  const r = new Remontador();
  const a = pedacos(10, imagem(35000, 1));
  const b = pedacos(11, imagem(20000, 2));
  assert.equal(r.receber(a[0]), null);
  assert.equal(r.receber(a[1]), null);
  assert.equal(r.receber(b[0]), null);
  // The rest of frame 10 must not complete it, nor land in frame 11.
  assert.equal(r.receber(a[2]), null);
  assert.equal(r.receber(b[0]), null);
  const contraditorio = b[1].slice(0);
  new DataView(contraditorio).setUint16(6, 3);
  assert.equal(r.receber(contraditorio), null);
  const [pronto] = entregar(r, [b[1]]);
  assert.deepEqual(pronto, { numero: 11, jpeg: imagem(20000, 2) });
  // Once complete, its chunks again and older frames are ignored.
  assert.deepEqual(entregar(r, [...b, ...pedacos(9, imagem(5, 5))]), []);
});

test('pedaços malformados são descartados', () => {
  const r = new Remontador();
  const curto = new ArrayBuffer(8);
  const grande = new ArrayBuffer(8 + PEDACO_MAX + 1);
  const indiceForaDoTotal = pedacos(1, imagem(10, 1))[0];
  new DataView(indiceForaDoTotal).setUint16(4, 1);
  assert.equal(r.receber(curto), null);
  assert.equal(r.receber(grande), null);
  assert.equal(r.receber(indiceForaDoTotal), null);
  // A short chunk before the last one would shift the picture: the frame is dropped.
  const [p0, p1] = pedacos(2, imagem(20000, 2));
  const meio = p0.slice(0, 8 + 100);
  assert.equal(r.receber(meio), null);
  assert.equal(r.receber(p1), null);
  assert.deepEqual(entregar(r, pedacos(3, imagem(20, 3))).map((q) => q.numero), [3]);
});

test('a numeração dá a volta em 2^32', () => {
  assert.ok(maisNovo(0, 0xffffffff));
  assert.ok(maisNovo(5, 0xfffffff0));
  assert.ok(!maisNovo(0xfffffff0, 5));
  assert.ok(!maisNovo(7, 7));
  const r = new Remontador();
  assert.equal(entregar(r, pedacos(0xffffffff, imagem(3, 1))).length, 1);
  assert.deepEqual(entregar(r, pedacos(0, imagem(3, 2))).map((q) => q.numero), [0]);
});
