// The console's system panel in headless Chromium against the agent: the process table shows the
// agent itself and sorts; a process whose name carries markup shows it as text and is ended after
// the confirmation; the agent's own process is refused; services listed from systemd, restarted and
// stopped, and the computer restarted and shut down after the confirmation, against systemd's and
// logind's stand-ins on a private system bus (tests/tools/systemd_teste); the device list arrives;
// the root terminal opens on the test display.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import readline from 'node:readline';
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
let systemd;

// The services the stand-in's manager knows, one description carrying markup.
const UNIDADES = {
  units: [
    ['cron.service', 'Regular background program processing daemon', 'loaded', 'active', 'running', 0],
    ['nginx.service', '<img src=x onerror="document.title=1">servidor web', 'loaded', 'failed', 'failed', 1],
    ['ssh.service', 'OpenBSD Secure Shell server', 'loaded', 'active', 'running', 0],
  ],
  files: [
    ['/lib/systemd/system/cron.service', 'enabled'], ['/lib/systemd/system/nginx.service', 'enabled'],
    ['/lib/systemd/system/ssh.service', 'enabled'],
  ],
};

// systemd's and logind's stand-ins on their own bus: its address, and the calls they served.
class SystemdTeste {
  static async iniciar() {
    const ferramentas = process.env.QUORVA_FERRAMENTAS_TESTE;
    if (!ferramentas) throw new Error('QUORVA_FERRAMENTAS_TESTE deve apontar para a pasta de tests/tools compilada');
    const pasta = fs.mkdtempSync(path.join(os.tmpdir(), 'quorva-systemd-'));
    const dados = path.join(pasta, 'unidades.json');
    fs.writeFileSync(dados, JSON.stringify(UNIDADES));
    const s = new SystemdTeste();
    s.proc = spawn(path.join(ferramentas, 'systemd_teste'), [dados], { stdio: ['pipe', 'pipe', 'inherit'] });
    s.linhas = readline.createInterface({ input: s.proc.stdout })[Symbol.asyncIterator]();
    const primeira = await s.linhas.next();
    fs.rmSync(pasta, { recursive: true, force: true });
    if (primeira.done) throw new Error('systemd_teste terminou sem dar o endereço do barramento');
    s.endereco = primeira.value;
    return s;
  }

  async chamadas() {
    this.proc.stdin.write('\n');
    const lidas = [];
    for (let l = await this.linhas.next(); !l.done && l.value !== ''; l = await this.linhas.next()) lidas.push(l.value);
    return lidas;
  }

  async parar() {
    const fim = new Promise((r) => this.proc.once('exit', r));
    this.proc.stdin.end();
    await fim;
  }
}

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
    systemd = await SystemdTeste.iniciar();
    // The agent's system bus is the stand-ins'.
    process.env.DBUS_SYSTEM_BUS_ADDRESS = systemd.endereco;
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
    if (systemd) await systemd.parar();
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

  cenario('serviços do systemd: descrição como texto, reiniciar e parar chegam ao gerente', async () => {
    await listar('svc');
    const linhas = await p.page.$$eval('#sis-servicos tbody tr', (trs) => trs.map((tr) => [...tr.cells].slice(0, 5).map((td) => td.textContent)));
    assert.deepEqual(linhas.map((l) => l[0]), ['cron', 'nginx', 'ssh']);
    const nginx = linhas[1];
    assert.equal(nginx[1], UNIDADES.units[1][1]);
    assert.equal(await p.page.$$eval('#sis-servicos tbody img', (es) => es.length), 0, 'descrição mostrada como texto');

    await p.page.click('#sis-servicos tr[data-nome="ssh"] button[data-acao="Reiniciar"]');
    await p.page.waitForFunction(() => /^serviço ssh reiniciado/.test(document.getElementById('sis-aviso').textContent), null,
      { timeout: PRAZO_MS, polling: 20 });
    await p.page.click('#sis-servicos tr[data-nome="nginx"] button[data-acao="Parar"]');
    await p.page.waitForFunction(() => /^serviço nginx parado/.test(document.getElementById('sis-aviso').textContent), null,
      { timeout: PRAZO_MS, polling: 20 });
    const acoes = (await systemd.chamadas()).filter((c) => /Unit /.test(c) && !c.startsWith('List'));
    assert.deepEqual(acoes, ['RestartUnit ssh.service replace', 'StopUnit nginx.service replace']);
  });

  cenario('reiniciar e desligar: só depois da confirmação, com o aviso ao usuário e 8 s', async () => {
    const energia = async () => (await systemd.chamadas()).filter((c) => /^(SetWallMessage|ScheduleShutdown) /.test(c));
    await p.page.click('#sis-desligar');
    await p.page.waitForSelector('#confirmacao[open]');
    await p.page.click('#confirmacao button[value="nao"]');
    assert.deepEqual(await energia(), []);

    for (const [botao, tipo, texto, aviso] of [
      ['#sis-reiniciar', 'reboot', 'RadiruZizo: reiniciando a pedido do suporte', 'o computador reinicia em 8 segundos'],
      ['#sis-desligar', 'poweroff', 'RadiruZizo: desligando a pedido do suporte', 'o computador desliga em 8 segundos'],
    ]) {
      await p.page.$eval('#sis-aviso', (e) => { e.textContent = ''; });
      await p.page.click(botao);
      await p.page.waitForSelector('#confirmacao[open]');
      const pedido = Date.now();
      await p.page.click('#confirmacao button[value="sim"]');
      await p.page.waitForFunction((t) => document.getElementById('sis-aviso').textContent === t, aviso,
        { timeout: PRAZO_MS, polling: 20 });
      const [parede, desligar] = (await energia()).slice(-2);
      assert.equal(parede, `SetWallMessage ${texto} 1`);
      const [, t, quando] = desligar.split(' ');
      assert.equal(t, tipo);
      const atraso = Number(quando) / 1000 - pedido;
      assert.ok(atraso > 7000 && atraso <= 8000 + PRAZO_MS, `desligamento marcado para ${atraso} ms depois`);
    }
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
