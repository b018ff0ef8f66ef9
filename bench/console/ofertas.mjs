// Figures of the offer intake of the running agent through the real broker and browser: resident
// memory after 200 offers whose Sid is almost 1 MiB; the right technician's time from its published
// offer to the agent's answer, alone and while a key holder floods 50 wrong-password offers a second
// (one wrong password repeated, or a new one each time); resident memory after 40,000 offers with
// distinct Sids of 128 bytes.
//
//   QUORVA_AGENT_EXE=build/normal/quorva-agent node bench/console/ofertas.mjs [rodadas]
//
// Needs what the end-to-end run needs (scripts/install-deps).
import crypto from 'node:crypto';
import { setTimeout as esperar } from 'node:timers/promises';

import { selarEnvelope } from '../../tests/e2e/ambiente.mjs';
import { assentada, medirAgente, mediana, Publicador, semSessoes } from './figuras.mjs';

const RODADAS = Number(process.argv[2] ?? 5);
const OFERTAS_SID_ENORME = 200;
const OFERTAS_SID_MAXIMO = 40000;
const ENXURRADA_POR_SEGUNDO = 50;
// The console page gives up after 15 s without a verdict.
const PRAZO_CONSOLE_MS = 20000;

// Sent at a pace the intake keeps up with, so that none is dropped for lack of a slot. The
// timestamps are 11 minutes old: each offer is opened and its Sid recorded, then dropped before the
// password check, as the review's were.
async function enviarVelhas(amb, n, porSegundo, sid) {
  const pub = new Publicador(amb, 'qrvo-memoria');
  const lote = Math.max(1, Math.round(porSegundo / 50));
  for (let i = 0; i < n; i += lote) {
    for (let k = i; k < Math.min(n, i + lote); k++) {
      pub.enviar(selarEnvelope(amb.chave, { t: 'offer', from: 'v', sid: sid(k), ts: Date.now() - 11 * 60000,
        sdp: 'v=0', pw: 'x' }));
    }
    await esperar(20);
  }
  await pub.fechar();
}

// Wrong-password offers at ENXURRADA_POR_SEGUNDO until parar is called, each with a Sid never
// used before (a repeated one would be dropped as a replay before its password is checked).
function enxurrada(amb, senha) {
  const pub = new Publicador(amb, 'qrvo-enxurrada');
  const prefixo = crypto.randomBytes(4).toString('hex');
  let n = 0;
  const t = setInterval(() => {
    n++;
    pub.enviar(selarEnvelope(amb.chave, { t: 'offer', from: 'v', sid: `f-${prefixo}-${n}`, ts: Date.now(),
      sdp: 'v=0', name: 'enxurrada', pw: senha(n) }));
  }, 1000 / ENXURRADA_POR_SEGUNDO);
  return {
    async parar() {
      clearInterval(t);
      await pub.fechar();
      return n;
    },
  };
}

// Published offer to the agent's answer, in ms; null when no answer came.
async function tempoAteResposta(nav, amb) {
  const p = await nav.console(amb);
  try {
    if (await p.conectar(PRAZO_CONSOLE_MS) !== 'answer') throw new Error('senha recusada');
    return await p.sessao(() => window.consoleQuorva.sessao.resultado.em - window.consoleQuorva.sessao.ofertaEm);
  } catch (e) {
    if (!/não respondeu/.test(e.message)) throw e;
    return null;
  } finally {
    await p.fechar();
    await semSessoes(amb);
  }
}

function resumo(tempos) {
  const ok = tempos.filter((t) => t !== null);
  const sem = tempos.length - ok.length;
  const partes = ok.length ? [`mediana ${mediana(ok)} ms`, `máx ${Math.max(...ok)} ms`, `(${ok.join(', ')})`] : [];
  return `${ok.length}/${tempos.length} respondidas ${partes.join(' ')}${sem ? `; ${sem} sem resposta em 15 s` : ''}`;
}

await medirAgente(async ({ amb, pid, inicial, navegador }) => {
  // As long as the 1 MiB the agent inflates leaves room for.
  await enviarVelhas(amb, OFERTAS_SID_ENORME, 20, (i) => `${i}-` + 'x'.repeat((1 << 20) - 1024));
  const sidEnorme = await assentada(pid);
  console.log(`depois de ${OFERTAS_SID_ENORME} ofertas com Sid de quase 1 MiB: ${JSON.stringify(sidEnorme)}; ` +
    `+${((sidEnorme.rss - inicial.rss) / 1024).toFixed(1)} MiB residentes`);

  const nav = await navegador();
  // The first session loads GStreamer and its plugins once for the process's life.
  await tempoAteResposta(nav, amb);
  const condicoes = [
    ['sem enxurrada', null],
    [`${ENXURRADA_POR_SEGUNDO}/s com a mesma senha errada`, () => 'Senha-Errada1'],
    [`${ENXURRADA_POR_SEGUNDO}/s com uma senha errada nova a cada oferta`, (n) => 'Senha-Errada-' + n],
  ];
  const recusas = () => amb.mensagens().filter((m) => m.t === 'denied').length;
  for (const [nome, senha] of condicoes) {
    const recusasAntes = recusas();
    const e = senha ? enxurrada(amb, senha) : null;
    if (e) await esperar(2000);
    const tempos = [];
    for (let i = 0; i < RODADAS; i++) tempos.push(await tempoAteResposta(nav, amb));
    const enviadas = e ? await e.parar() : 0;
    if (e) await esperar(3000);
    console.log(`técnico certo, ${nome}: ${resumo(tempos)}` +
      (e ? `; ${enviadas} ofertas erradas enviadas, ${recusas() - recusasAntes} recusas recebidas` : ''));
  }
  // Last: a full replay memory keeps new offers out for up to 10 minutes.
  const antesSids = await assentada(pid);
  await enviarVelhas(amb, OFERTAS_SID_MAXIMO, 2000, (i) => String(i).padStart(128, 's'));
  const sidsMaximos = await assentada(pid);
  console.log(`depois de ${OFERTAS_SID_MAXIMO} ofertas com Sids distintos de 128 bytes: ` +
    `${JSON.stringify(sidsMaximos)}; ` +
    `+${((sidsMaximos.rss - antesSids.rss) / 1024).toFixed(1)} MiB residentes`);
});
