// Download and upload of the file panel outside the browser: message framing, the download kept as
// Blob parts with its acknowledgements and digest check, the upload paced by the channel's queue.
import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import { test } from 'node:test';

import {
  CABECALHO, Envio, FILA_BAIXA, FILA_MAXIMA, Interrompida, lerDados, mensagemEnvio, offsetRetomada, PEDACO_ENVIO,
  Recepcao, Vagas,
} from '../../console/nucleo/transferencias.js';

const sha = (b) => crypto.createHash('sha256').update(b).digest('hex');

// A download data message as the computer sends it.
function dadosDownload(r, bytes, tag = 1) {
  const b = new ArrayBuffer(CABECALHO + bytes.length);
  const v = new DataView(b);
  v.setUint8(0, tag);
  v.setUint32(1, r);
  new Uint8Array(b, CABECALHO).set(bytes);
  return b;
}

test('mensagens binárias: número big-endian, etiqueta 1 lida e 2 escrita', () => {
  for (const r of [1, 0x01020304, 0xfffffffe]) {
    const lido = lerDados(dadosDownload(r, Uint8Array.of(9, 8, 7)));
    assert.equal(lido.r, r);
    assert.deepEqual([...lido.dados], [9, 8, 7]);
    const m = mensagemEnvio(r, Uint8Array.of(5, 6));
    assert.deepEqual([...m.subarray(0, CABECALHO)], [2, r >>> 24, (r >>> 16) & 0xff, (r >>> 8) & 0xff, r & 0xff]);
    assert.deepEqual([...m.subarray(CABECALHO)], [5, 6]);
  }
  assert.equal(lerDados(dadosDownload(7, Uint8Array.of(1), 2)), null, 'etiqueta de envio');
  assert.equal(lerDados(dadosDownload(7, new Uint8Array(0))), null, 'só o cabeçalho');
  assert.equal(lerDados('texto'), null);
});

test('retomada: o tamanho do pq quando cabe no arquivo, senão do começo', () => {
  const casos = [[-1, 100, 0], [0, 100, 0], [40, 100, 40], [100, 100, 100], [101, 100, 0], [undefined, 100, 0], [2.5, 100, 0]];
  for (const [remoto, local, esperado] of casos) assert.equal(offsetRetomada(remoto, local), esperado, `${remoto}/${local}`);
});

// The computer's side of one download: gh, the file in 15,000-byte messages, ge.
function receber(rec, bytes, { shaFinal = sha(bytes) } = {}) {
  assert.equal(rec.inicio({ t: 'gh', r: 3, size: bytes.length, off: 0 }), true);
  for (let i = 0; i < bytes.length; i += 15000) {
    assert.equal(rec.dados(lerDados(dadosDownload(3, bytes.subarray(i, i + 15000))).dados), true);
  }
  return rec.concluir({ t: 'ge', r: 3, sha: shaFinal });
}

test('download: confirma a cada MiB guardado e monta o arquivo inteiro em partes', async () => {
  const bytes = crypto.randomBytes(5 * 1048576 + 12345);
  const confirmados = [];
  const rec = new Recepcao((off) => confirmados.push(off));
  const fim = receber(rec, bytes);
  assert.equal(fim.erro, undefined);
  assert.equal(fim.sha, sha(bytes));
  assert.ok(Buffer.from(await fim.blob.arrayBuffer()).equals(bytes));
  assert.ok(rec.partes.length >= 5, 'guardado em várias partes');
  assert.equal(confirmados.length, 5);
  for (const [i, off] of confirmados.entries()) {
    assert.ok(off >= (i + 1) * 1048576 && off < (i + 1) * 1048576 + 15000, `confirmação ${i}: ${off}`);
  }
});

test('download: arquivo vazio, resumo diferente e arquivo curto', () => {
  assert.equal(receber(new Recepcao(() => {}), new Uint8Array(0)).sha, sha(''));
  assert.match(receber(new Recepcao(() => {}), crypto.randomBytes(40000), { shaFinal: sha('x') }).erro, /não confere/);
  const curto = new Recepcao(() => {});
  curto.inicio({ size: 40000, off: 0 });
  curto.dados(new Uint8Array(30000));
  assert.match(curto.concluir({ sha: sha(new Uint8Array(40000)) }).erro, /chegaram 30000 de 40000 bytes/);
});

test('download: dados antes do gh ou além do tamanho, e gh fora do pedido, não entram', () => {
  const rec = new Recepcao(() => {});
  assert.equal(rec.dados(new Uint8Array(10)), false);
  assert.equal(rec.inicio({ size: 10, off: 5 }), false);
  assert.equal(rec.inicio({ size: 10, off: 0 }), true);
  assert.equal(rec.inicio({ size: 10, off: 0 }), false, 'segundo gh');
  assert.equal(rec.dados(new Uint8Array(8)), true);
  assert.equal(rec.dados(new Uint8Array(3)), false);
  assert.equal(rec.recebidos, 8);
});

// A data channel whose queue the test drains by hand.
class CanalFalso extends EventTarget {
  constructor() {
    super();
    this.readyState = 'open';
    this.bufferedAmount = 0;
    this.bufferedAmountLowThreshold = 0;
    this.mensagens = [];
    this.maiorFila = 0;
  }

  send(m) {
    if (this.readyState !== 'open') throw new Error('fechado');
    this.mensagens.push(Uint8Array.from(m));
    this.bufferedAmount += m.length;
    this.maiorFila = Math.max(this.maiorFila, this.bufferedAmount);
  }

  drenar() {
    const antes = this.bufferedAmount;
    this.bufferedAmount = 0;
    if (antes > this.bufferedAmountLowThreshold) this.dispatchEvent(new Event('bufferedamountlow'));
  }

  fechar() {
    this.readyState = 'closed';
    this.dispatchEvent(new Event('close'));
  }
}

// Drains the channel each time the sender waits, until parar().
function drenarSempre(canal) {
  let ativo = true;
  let esperas = 0;
  (async () => {
    while (ativo) {
      await new Promise((r) => setImmediate(r));
      if (canal.bufferedAmount > FILA_MAXIMA) {
        esperas++;
        canal.drenar();
      }
    }
  })();
  return { parar: () => { ativo = false; }, esperas: () => esperas };
}

test('envio: do offset ao fim em pedaços de 16 KiB, sem passar da fila, com o resumo do arquivo todo', async () => {
  const bytes = crypto.randomBytes(12 * 1048576 + 777);
  for (const off of [0, 3 * 1048576 + 5]) {
    const canal = new CanalFalso();
    const progresso = [];
    const dreno = drenarSempre(canal);
    const digest = await new Envio(0x0a0b0c0d, new Blob([bytes]), off, canal, (n) => progresso.push(n)).enviar();
    dreno.parar();
    assert.equal(digest, sha(bytes), `off ${off}`);
    assert.equal(canal.bufferedAmountLowThreshold, FILA_BAIXA);
    assert.ok(dreno.esperas() > 0, 'esperou a fila esvaziar');
    assert.ok(canal.maiorFila <= FILA_MAXIMA + PEDACO_ENVIO + CABECALHO, `fila chegou a ${canal.maiorFila}`);
    const partes = canal.mensagens.map((m) => {
      assert.deepEqual([...m.subarray(0, CABECALHO)], [2, 0x0a, 0x0b, 0x0c, 0x0d]);
      assert.ok(m.length - CABECALHO <= PEDACO_ENVIO && m.length > CABECALHO);
      return m.subarray(CABECALHO);
    });
    assert.ok(Buffer.concat(partes).equals(bytes.subarray(off)));
    assert.equal(progresso.at(-1), bytes.length);
  }
});

test('envio: parar durante a espera da fila, ou o canal fechar, interrompe sem mandar mais nada', async () => {
  const bytes = crypto.randomBytes(8 * 1048576);
  for (const interromper of [(e) => e.parar(), (_, canal) => canal.fechar()]) {
    const canal = new CanalFalso();
    const envio = new Envio(5, new Blob([bytes]), 0, canal);
    const fim = envio.enviar();
    // The queue is never drained: the sender stops at the ceiling and waits.
    while (canal.bufferedAmount <= FILA_MAXIMA) await new Promise((r) => setImmediate(r));
    const enviadas = canal.mensagens.length;
    interromper(envio, canal);
    await assert.rejects(fim, Interrompida);
    assert.equal(canal.mensagens.length, enviadas);
  }
});

test('vagas: no máximo n ao mesmo tempo, os demais entram na ordem em que pediram', async () => {
  const vagas = new Vagas(2);
  const entraram = [];
  const pedidos = [1, 2, 3, 4].map((i) => vagas.entrar().then(() => entraram.push(i)));
  await new Promise((r) => setImmediate(r));
  assert.deepEqual(entraram, [1, 2]);
  vagas.sair();
  await new Promise((r) => setImmediate(r));
  assert.deepEqual(entraram, [1, 2, 3]);
  vagas.sair();
  vagas.sair();
  vagas.sair();
  await Promise.all(pedidos);
  assert.deepEqual(entraram, [1, 2, 3, 4]);
  assert.equal(vagas.livres, 2);
});
