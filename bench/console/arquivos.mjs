// Transfer figures of the file panel through Chromium: one file downloaded and uploaded through the
// agent with the console page, in MB/s (MB = 2^20 bytes), beside the ceiling measured in the same
// run, and the agent's CPU time per MB (utime + stime from /proc/<pid>/stat).
//
// The ceiling is the browser's own data channel with no agent in the way: two RTCPeerConnections
// in the same console page, joined over loopback, carry the same number of bytes three ways:
//   "canal puro"      15,000-byte payloads as the agent sends them, the receiver only counts;
//   "recepção"        the same, the receiver doing the panel's download work (Recepcao: SHA-256
//                     and Blob parts);
//   "envio"           the panel's upload sender (Envio: reads a Blob, SHA-256, 16 KiB messages
//                     paced by the queue), the receiver only counts.
// Both ends of the ceiling run in one browser, sharing its network thread for their two SCTP
// stacks: it is the browser's own data channel on this machine with nothing else in the way, not a
// strict bound (with the agent on the other end, the browser carries one stack only, and a download
// can come out above it).
//
//   QUORVA_AGENT_EXE=build/normal/quorva-agent node bench/console/arquivos.mjs [MB]
//
// Needs what the end-to-end run needs (scripts/install-deps).
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

import { arquivoAleatorio, MiB, PainelArquivos } from '../../tests/e2e/arquivos.mjs';
import { medirAgente } from './figuras.mjs';

const MB = Number(process.argv[2] ?? 100);
const BYTES = MB * MiB;
const PRAZO_MS = 600000;
const TICKS = Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }));

// CPU seconds (user + system) the process has used.
function cpu(pid) {
  const campos = fs.readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
  // After the name: state is field 3 of the line, utime 14 and stime 15.
  return (Number(campos[11]) + Number(campos[12])) / TICKS;
}

function mbs(bytes, ms) {
  return (bytes / MiB / (ms / 1000)).toFixed(1);
}

// The three ceilings, in ms each, measured inside the page.
function teto(page, bytes) {
  return page.evaluate(async (n) => {
    const t = await import(new URL('nucleo/transferencias.js', location.href).href);
    const a = new RTCPeerConnection();
    const b = new RTCPeerConnection();
    a.onicecandidate = (e) => e.candidate && b.addIceCandidate(e.candidate);
    b.onicecandidate = (e) => e.candidate && a.addIceCandidate(e.candidate);
    const saida = a.createDataChannel('teto');
    const entrada = new Promise((resolve) => { b.ondatachannel = (e) => resolve(e.channel); });
    await a.setLocalDescription(await a.createOffer());
    await b.setRemoteDescription(a.localDescription);
    await b.setLocalDescription(await b.createAnswer());
    await a.setRemoteDescription(b.localDescription);
    const chegada = await entrada;
    chegada.binaryType = 'arraybuffer';
    if (saida.readyState !== 'open') await new Promise((r) => { saida.onopen = r; });
    saida.bufferedAmountLowThreshold = t.FILA_BAIXA;

    // One MiB of random bytes, cut as the agent cuts a download; sent over and over.
    const mib = new Uint8Array(1048576);
    for (let i = 0; i < mib.length; i += 65536) crypto.getRandomValues(mib.subarray(i, i + 65536));
    const mensagens = [];
    for (let i = 0; i < mib.length; i += 15000) {
      const parte = mib.subarray(i, i + 15000);
      const m = new Uint8Array(t.CABECALHO + parte.length);
      m[0] = t.TAG_DOWNLOAD;
      m.set(parte, t.CABECALHO);
      mensagens.push(m);
    }
    const vez = () => (saida.bufferedAmount <= t.FILA_MAXIMA ? null
      : new Promise((r) => saida.addEventListener('bufferedamountlow', r, { once: true })));

    // The ms from the first send to the last of total bytes received; receber(ArrayBuffer).
    async function medir(total, receber, enviar) {
      let recebidos = 0;
      let fim;
      const tudo = new Promise((r) => { fim = r; });
      chegada.onmessage = (e) => {
        receber(e.data);
        recebidos += e.data.byteLength;
        if (recebidos >= total) fim();
      };
      const inicio = performance.now();
      await enviar();
      await tudo;
      return performance.now() - inicio;
    }
    const enviarComoAgente = async () => {
      for (let enviados = 0, i = 0; enviados < n; i = (i + 1) % mensagens.length) {
        const m = mensagens[i].subarray(0, Math.min(mensagens[i].length, t.CABECALHO + n - enviados));
        const espera = vez();
        if (espera) await espera;
        saida.send(m);
        enviados += m.length - t.CABECALHO;
      }
    };
    // The receiver counts whole messages, headers included.
    const comoAgente = n + Math.ceil(n / 15000) * t.CABECALHO;
    const puro = await medir(comoAgente, () => {}, enviarComoAgente);
    const rec = new t.Recepcao(() => {});
    rec.inicio({ size: n, off: 0 });
    const recepcao = await medir(comoAgente, (d) => rec.dados(new Uint8Array(d, t.CABECALHO)), enviarComoAgente);
    const arquivo = new Blob(Array.from({ length: Math.ceil(n / mib.length) }, () => mib)).slice(0, n);
    const envio = await medir(n + Math.ceil(n / t.PEDACO_ENVIO) * t.CABECALHO, () => {},
      () => new t.Envio(1, arquivo, 0, saida).enviar());
    a.close();
    b.close();
    return { puro, recepcao, envio };
  }, bytes);
}

await medirAgente(async ({ amb, pid, navegador }) => {
  const dados = path.join(amb.pasta, 'dados');
  const recebidos = path.join(dados, 'recebidos');
  fs.mkdirSync(recebidos, { recursive: true });
  const arquivo = path.join(dados, 'medida.bin');
  arquivoAleatorio(arquivo, BYTES);

  const nav = await navegador();
  const p = await nav.console(amb);
  if (await p.conectar() !== 'answer') throw new Error('sessão recusada');
  await p.esperarCanais('open');
  const painel = new PainelArquivos(p.page, PRAZO_MS);

  const ceu = await teto(p.page, BYTES);
  console.log(`teto, ${MB} MB entre dois RTCPeerConnection na mesma página: canal puro ${mbs(BYTES, ceu.puro)} MB/s; ` +
    `com a recepção do painel (SHA-256 e Blob) ${mbs(BYTES, ceu.recepcao)} MB/s; ` +
    `envio do painel (Envio) ${mbs(BYTES, ceu.envio)} MB/s`);

  await painel.irPara(dados);
  let antes = cpu(pid);
  await painel.baixar('medida.bin');
  const baixado = await painel.transferencia('download', 'medida.bin');
  let gasto = cpu(pid) - antes;
  console.log(`download de ${MB} MB pelo agente: ${mbs(BYTES, Number(baixado.ms))} MB/s ` +
    `(${(100 * ceu.recepcao / Number(baixado.ms)).toFixed(0)}% do teto com a recepção do painel); ` +
    `CPU do agente ${(1000 * gasto / MB).toFixed(1)} ms por MB`);

  await painel.irPara(recebidos);
  antes = cpu(pid);
  await painel.enviar(arquivo);
  const enviado = await painel.transferencia('upload', 'medida.bin');
  gasto = cpu(pid) - antes;
  console.log(`upload de ${MB} MB pelo agente: ${mbs(BYTES, Number(enviado.ms))} MB/s ` +
    `(${(100 * ceu.envio / Number(enviado.ms)).toFixed(0)}% do teto do envio do painel); ` +
    `CPU do agente ${(1000 * gasto / MB).toFixed(1)} ms por MB`);
  await p.fechar();
});
