// Clipboard round trip as the technician sees it, through the console page and the agent, with xclip
// as the user's clipboard on the computer's display; medians of a number of rounds, short text and
// 1 MB (2^20 bytes of UTF-8):
//   computer → page: from xclip starting with the copied text to the text in the panel's box, once
//     by itself (the agent's watcher) and once with "Receber agora";
//   page → computer: from the click on "Enviar ao computador" to the computer's confirmation in the
//     page, and to `xclip -o` having read the whole text back.
//
//   QUORVA_AGENT_EXE=build/normal/quorva-agent node bench/console/area_transf.mjs [rodadas]
//
// Needs what the end-to-end run needs (scripts/install-deps).
import { AreaDoComputador, PainelArea, textoDeBytes } from '../../tests/e2e/area_transf.mjs';
import { medirAgente, mediana } from './figuras.mjs';

const RODADAS = Number(process.argv[2] ?? 15);
const PRAZO_MS = 60000;
const CURTO = 'texto curto copiado · ação';

await medirAgente(async ({ amb, navegador }) => {
  const nav = await navegador();
  const p = await nav.console(amb);
  if (await p.conectar() !== 'answer') throw new Error('sessão recusada');
  await p.esperarCanais('open');
  const area = new AreaDoComputador(amb.xvfb.display, amb.pasta);
  const painel = new PainelArea(p.page, PRAZO_MS);
  // When each announced text and each "clipt" confirmation reached the page (after the panel
  // showed it).
  await p.page.evaluate(() => {
    window.chegadas = new Map();
    window.consoleQuorva.addEventListener('controle', (e) => {
      const m = e.detail;
      if (m.t === 'cbt' && !window.chegadas.has(m.text)) window.chegadas.set(m.text, Date.now());
      else if (m.t === 'clipt') window.chegadas.set('clipt:' + m.r, Date.now());
    });
  });
  try {
    await painel.receber(); // Sincronizar

    const chegada = async (texto) => {
      await painel.esperarRecebido(texto);
      return p.page.evaluate((t) => window.chegadas.get(t), texto);
    };
    const doComputador = async (bytes, forcar) => {
      const tempos = [];
      for (let i = 0; i < RODADAS; i++) {
        const texto = bytes ? textoDeBytes(bytes) : `${CURTO} ${i} ${Date.now()}`;
        const t0 = Date.now();
        await area.copiar(texto);
        if (forcar) await p.page.click('#at-receber');
        tempos.push((await chegada(texto)) - t0);
      }
      return tempos;
    };
    const daPagina = async (bytes) => {
      const confirmado = [];
      const lido = [];
      for (let i = 0; i < RODADAS; i++) {
        const texto = bytes ? textoDeBytes(bytes) : `${CURTO} ${i} ${Date.now()}`;
        const { t0, r } = await p.page.evaluate((t) => {
          document.getElementById('at-enviar-texto').value = t;
          const k = window.consoleQuorva.proximoR;
          const em = Date.now();
          document.getElementById('at-enviar').click();
          return { t0: em, r: k };
        }, texto);
        await p.page.waitForFunction((k) => window.chegadas.has('clipt:' + k), r, { timeout: PRAZO_MS, polling: 10 });
        confirmado.push((await p.page.evaluate((k) => window.chegadas.get('clipt:' + k), r)) - t0);
        if ((await area.lerTexto()) !== texto) throw new Error('xclip -o não leu o texto enviado');
        lido.push(Date.now() - t0);
      }
      return { confirmado, lido };
    };

    const ms = (v) => `mediana ${mediana(v)} ms (mín ${Math.min(...v)}, máx ${Math.max(...v)})`;
    const tamanhos = [['texto curto', 0], ['1 MB', 1 << 20]];
    // The watcher keeps quiet about a change within 1.5 s of the agent's own write: the page's
    // writes come last.
    for (const [nome, bytes] of tamanhos) {
      console.log(`computador → página, ${nome}, pelo vigia: ${ms(await doComputador(bytes, false))}`);
    }
    for (const [nome, bytes] of tamanhos) {
      console.log(`computador → página, ${nome}, com "Receber agora": ${ms(await doComputador(bytes, true))}`);
    }
    for (const [nome, bytes] of tamanhos) {
      const { confirmado, lido } = await daPagina(bytes);
      console.log(`página → computador, ${nome}: confirmado na página ${ms(confirmado)}; lido por xclip -o ${ms(lido)}`);
    }
    console.log(`${RODADAS} rodadas de cada`);
  } finally {
    await area.parar();
    await p.fechar();
  }
});
