// The console's system panel in headless Chromium against the agent: the process table shows the
// agent itself and sorts; a process whose name carries markup shows it as text and is ended after
// the confirmation; the agent's own process is refused; the device list arrives; the root terminal
// opens on the test display.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { Ambiente } from './ambiente.mjs';
import { Navegador } from './navegador.mjs';
import { executar, Processo } from './processos.mjs';

const PRAZO_MS = (process.env.QUORVA_E2E_SANITIZADO ? 3 : 1) * 20000;
// A process name that a page writing markup would turn into bold text.
const NOME_MARCADO = '<b>negrito';

let amb;
let nav;
let p;
let filho; // a process of this test, named with markup

function cenario(nome, fn) {
  test(nome, { timeout: 3 * PRAZO_MS }, async () => {
    try {
      await fn();
    } catch (e) {
      e.message += '\n' + amb.diagnostico();
      throw e;
    }
  });
}

// Clicks a list's button and resolves once its state line counts the rows.
async function listar(tipo) {
  const estado = `#sis-${tipo}-estado`;
  await p.page.$eval(estado, (e) => { e.textContent = ''; });
  await p.page.click(`#sis-${tipo}`);
  await p.page.waitForFunction((s) => /^\d+ /.test(document.querySelector(s).textContent)
    || document.querySelector(s).className === 'erro', estado, { timeout: PRAZO_MS, polling: 20 });
  const texto = await p.page.textContent(estado);
  assert.match(texto, /^\d+ /, `lista ${tipo}: ${texto}`);
  return texto;
}

const linhaProcesso = (pid) => `#sis-processos tr[data-pid="${pid}"]`;

// Clicks the row's Encerrar and answers the dialog; resolves with the notice that follows.
async function encerrar(pid, confirmar = true) {
  await p.page.$eval('#sis-aviso', (e) => { e.textContent = ''; });
  await p.page.click(`${linhaProcesso(pid)} button[data-acao="Encerrar"]`);
  await p.page.waitForSelector('#confirmacao[open]');
  assert.match(await p.page.textContent('#confirmacao .pergunta'), new RegExp(`\\(PID ${pid}\\)`));
  await p.page.click(`#confirmacao button[value="${confirmar ? 'sim' : 'nao'}"]`);
  if (!confirmar) return null;
  await p.page.waitForFunction(() => document.getElementById('sis-aviso').textContent !== '', null, { timeout: PRAZO_MS, polling: 20 });
  return p.page.textContent('#sis-aviso');
}

describe('painel do sistema contra o agente', { timeout: 12 * PRAZO_MS }, () => {
  before(async () => {
    amb = await Ambiente.iniciar();
    const programa = path.join(amb.pasta, NOME_MARCADO);
    fs.copyFileSync('/bin/sleep', programa);
    fs.chmodSync(programa, 0o755);
    filho = new Processo('filho', programa, ['600']);
    nav = await Navegador.abrir();
    p = await nav.console(amb);
    assert.equal(await p.conectar(), 'answer');
    await p.esperarCanais('open');
  }, { timeout: 120000 });

  after(async () => {
    if (filho) await filho.parar();
    if (nav) await nav.fechar();
    if (amb) await amb.parar();
  });

  cenario('processos: o próprio agente, nomes como texto e ordem por coluna', async () => {
    await listar('ps');
    const agente = amb.agente.proc.pid;
    assert.equal(await p.page.textContent(`${linhaProcesso(agente)} td:nth-child(2)`), 'quorva-agent');
    const celula = `${linhaProcesso(filho.proc.pid)} td:nth-child(2)`;
    assert.equal(await p.page.textContent(celula), NOME_MARCADO);
    assert.equal(await p.page.$eval(celula, (td) => td.children.length), 0, 'nenhum elemento criado pelo nome');

    const pids = () => p.page.$$eval('#sis-processos tbody tr', (trs) => trs.map((tr) => Number(tr.dataset.pid)));
    const crescente = await pids();
    assert.deepEqual(crescente, [...crescente].sort((a, b) => a - b));
    await p.page.click('#sis-processos th[data-coluna="pid"]');
    assert.deepEqual(await pids(), [...crescente].reverse());
    await p.page.click('#sis-processos th[data-coluna="mem"]');
    const mem = await p.page.$$eval('#sis-processos tbody td:nth-child(4)', (tds) => tds.map((td) => Number(td.textContent.replace(/\./g, ''))));
    assert.deepEqual(mem, [...mem].sort((a, b) => a - b));
  });

  cenario('encerrar: cancelado não pede nada; confirmado acaba com o processo; o do agente é recusado', async () => {
    await listar('ps');
    const kills = () => p.page.$$eval('#log li.sai', (lis) => lis.filter((li) => li.textContent.includes('"t":"kill"')).length);
    const antes = await kills();
    assert.equal(await encerrar(filho.proc.pid, false), null);
    assert.equal(await kills(), antes);

    const aviso = await encerrar(filho.proc.pid);
    assert.match(aviso, new RegExp(`^processo ${filho.proc.pid} encerrado`));
    const { sinal } = await filho.saiu;
    assert.ok(sinal, 'terminado por um sinal');

    const agente = amb.agente.proc.pid;
    assert.equal(await encerrar(agente), `o processo ${agente} não pode ser encerrado: é o próprio agente`);
    assert.equal(amb.agente.vivo, true);
  });

  cenario('dispositivos da máquina', async () => {
    await listar('dev');
    const erros = await p.page.$$eval('#sis-dispositivos tbody tr', (trs) => trs.map((tr) => Number(tr.cells[4].textContent || 0)));
    assert.deepEqual(erros, [...erros].sort((a, b) => b - a), 'dispositivos com problema primeiro');
  });

  cenario('Abrir terminal (root) abre um terminal na tela do usuário', async () => {
    await p.page.click('#sis-terminal');
    await p.page.waitForFunction(() => /^pedido enviado: o terminal \(root\)/.test(document.getElementById('sis-aviso').textContent),
      null, { timeout: PRAZO_MS, polling: 20 });
    const env = { ...process.env, DISPLAY: amb.xvfb.display };
    const janela = (await executar('timeout', [String(PRAZO_MS / 1000), 'xdotool', 'search', '--sync', '--name',
      '^RadiruZizo - CMD \\(administrador\\)$'], { env }))
      .trim().split('\n')[0];
    await executar('xdotool', ['windowkill', janela], { env });
    assert.deepEqual(p.erros, []);
  });
});
