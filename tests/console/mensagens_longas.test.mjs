// Control texts longer than one data channel message: cut into pieces on sending, joined back on
// receiving.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { cortarTexto, PEDACO_MAXIMO, PEDACO_MINIMO, Remontagem } from '../../console/nucleo/mensagens_longas.js';

const bytes = (s) => Buffer.byteLength(s, 'utf8');

// A clipboard reply of about 1 MiB whose text mixes 1- to 4-byte characters, so that the cuts fall
// inside characters of every length.
function textoGrande() {
  const partes = [];
  for (let i = 0, n = 0; n < 1048576; i++) {
    partes.push(['a', 'ç', '€', '😀'][i % 4].repeat(1 + (i % 7)));
    n += bytes(partes[i]);
  }
  return JSON.stringify({ t: 'cbt', text: partes.join('') });
}

test('corte: pedaços de no máximo 64 KiB entre code points, que juntos dão o texto', () => {
  const texto = textoGrande();
  const pedacos = cortarTexto(texto);
  assert.ok(pedacos.length >= 16, `${pedacos.length} pedaços`);
  assert.equal(pedacos.join(''), texto);
  pedacos.forEach((p, i) => {
    assert.ok(bytes(p) <= PEDACO_MAXIMO, `pedaço ${i}: ${bytes(p)} bytes`);
    if (i < pedacos.length - 1) assert.ok(bytes(p) >= PEDACO_MINIMO, `pedaço ${i}: ${bytes(p)} bytes`);
    assert.ok(!p.includes('\ufffd'), `pedaço ${i} partiu um caractere`);
  });
  assert.deepEqual(cortarTexto('{"t":"hello"}'), ['{"t":"hello"}']);
  const limite = 'é'.repeat(PEDACO_MAXIMO / 2);
  assert.deepEqual(cortarTexto(limite), [limite]);
});

test('remontagem: pedaços viram uma mensagem, entre mensagens comuns, na ordem', () => {
  const ilegiveis = [];
  const r = new Remontagem({ ilegivel: (m) => ilegiveis.push(m) });
  const grande = textoGrande();
  const recebidas = [];
  const mensagens = [
    '{"t":"info","r":1}',
    ...cortarTexto(grande),
    '{"t":"ls","r":2}',
    ...cortarTexto(grande.replace('cbt', 'clipt')),
    ...cortarTexto(grande),
  ];
  for (const m of mensagens) {
    const v = r.receber(m);
    if (v !== undefined) recebidas.push(v);
  }
  assert.deepEqual(recebidas.map((v) => v.t), ['info', 'cbt', 'ls', 'clipt', 'cbt']);
  assert.equal(JSON.stringify(recebidas[1]), grande);
  assert.deepEqual(ilegiveis, []);
});

test('remontagem: mensagem ilegível curta não prende as seguintes; texto longo demais é descartado', () => {
  const ilegiveis = [];
  const r = new Remontagem({ ilegivel: (m) => ilegiveis.push(m), maximo: 3 * PEDACO_MAXIMO });
  assert.equal(r.receber('não é json'), undefined);
  assert.deepEqual(r.receber('{"t":"ack"}'), { t: 'ack' });
  // Four full pieces and a short last one: dropped, and the message after it goes through.
  const longo = cortarTexto(JSON.stringify({ t: 'cbt', text: 'x'.repeat(4 * PEDACO_MAXIMO) }));
  assert.equal(longo.length, 5);
  for (const p of longo) assert.equal(r.receber(p), undefined);
  assert.deepEqual(r.receber('{"t":"ack"}'), { t: 'ack' });
  assert.equal(ilegiveis.length, 2, ilegiveis.join(' | '));
  assert.match(ilegiveis[1], /descartado/);
});
