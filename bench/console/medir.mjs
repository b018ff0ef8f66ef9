// Figures of the running agent through the real broker and browser, which Google Benchmark cannot
// drive: its memory idle and after a flood of 10,000 messages, the time from a published offer to
// both channels open, its memory per live session and after many sessions opened and closed.
//
//   QUORVA_AGENT_EXE=build/normal/quorva-agent node bench/console/medir.mjs [sessões]
//
// Needs what the end-to-end run needs (scripts/install-deps).
import crypto from 'node:crypto';

import { selarEnvelope } from '../../tests/e2e/ambiente.mjs';
import { assentada, medirAgente, memoria, mediana, Publicador, semSessoes } from './figuras.mjs';

const MENSAGENS_INUNDACAO = 10000;
const SESSOES = Number(process.argv[2] ?? 50);
const AMOSTRA_ABERTURA = 20;
const AO_MESMO_TEMPO = 5;

// Envelopes sealed under a key the agent does not have: each is opened and dropped.
async function inundar(amb, n) {
  const pub = new Publicador(amb, 'qrvo-inundacao');
  for (let i = 0; i < n; i++) {
    const chave = crypto.randomBytes(32);
    pub.enviar(selarEnvelope(chave, { t: 'offer', from: 'v', sid: 'x' + i, ts: Date.now() }));
  }
  await pub.fechar();
}

async function abrirSessao(nav, amb) {
  const p = await nav.console(amb);
  if (await p.conectar() !== 'answer') throw new Error('sessão recusada');
  await p.esperarCanais('open');
  const { ofertaEm, mudancas } = await p.sessao(() => window.consoleQuorva.sessao);
  const abertos = mudancas.filter((m) => m.estado === 'open').map((m) => m.em);
  return { pagina: p, ms: Math.max(...abertos) - ofertaEm };
}

await medirAgente(async ({ amb, pid, navegador }) => {
  const t0 = performance.now();
  await inundar(amb, MENSAGENS_INUNDACAO);
  const depoisInundacao = memoria(pid);
  const assentadaInundacao = await assentada(pid);
  console.log(`${MENSAGENS_INUNDACAO} mensagens publicadas em ${(performance.now() - t0).toFixed(0)} ms`);
  console.log(`logo depois da inundação: ${JSON.stringify(depoisInundacao)}`);
  console.log(`3 s depois: ${JSON.stringify(assentadaInundacao)}`);

  const nav = await navegador();
  // The first session loads GStreamer and its plugins once for the process's life.
  const primeira = await abrirSessao(nav, amb);
  await primeira.pagina.fechar();
  await semSessoes(amb);
  const antesSessoes = await assentada(pid);
  console.log(`depois da primeira sessão: ${JSON.stringify(antesSessoes)}`);

  const juntas = [];
  for (let i = 0; i < AO_MESMO_TEMPO; i++) juntas.push((await abrirSessao(nav, amb)).pagina);
  const comSessoes = await assentada(pid);
  console.log(`com ${AO_MESMO_TEMPO} sessões abertas: ${JSON.stringify(comSessoes)}; ` +
    `${((comSessoes.rss - antesSessoes.rss) / AO_MESMO_TEMPO).toFixed(0)} KiB residentes por sessão`);
  for (const p of juntas) await p.fechar();
  await semSessoes(amb);

  const tempos = [];
  for (let i = 0; i < SESSOES; i++) {
    const { pagina, ms } = await abrirSessao(nav, amb);
    tempos.push(ms);
    await pagina.fechar();
    await semSessoes(amb);
    if ((i + 1) % 10 === 0) console.log(`depois de ${i + 2 + AO_MESMO_TEMPO} sessões: ${JSON.stringify(memoria(pid))}`);
  }
  const amostra = tempos.slice(0, AMOSTRA_ABERTURA);
  console.log(`oferta publicada → dois canais abertos: mediana ${mediana(amostra)} ms nas primeiras ` +
    `${amostra.length} (mín ${Math.min(...amostra)}, máx ${Math.max(...amostra)}); mediana ${mediana(tempos)} ms nas ${tempos.length}`);
  const depoisSessoes = await assentada(pid);
  console.log(`depois de ${SESSOES + 1 + AO_MESMO_TEMPO} sessões abertas e fechadas: ${JSON.stringify(depoisSessoes)}`);
});
