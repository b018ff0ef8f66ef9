// The technician console page in headless Chromium against a running agent, through mosquitto.
import assert from 'node:assert/strict';
import os from 'node:os';
import { after, before, describe, test } from 'node:test';
import { setTimeout as esperar } from 'node:timers/promises';

import { Ambiente, senhaAleatoria, textoConexao } from './ambiente.mjs';
import { Navegador } from './navegador.mjs';
import { portaLivre } from './processos.mjs';

const CHAVES_INFO = ['t', 'os', 'ver', 'host', 'mons', 'cur', 'blk', 'video', 'pol'];
const CHAVES_ST = ['t', 'cpu', 'mem', 'fps', 'kbps', 'tier', 'q', 'w', 'vk', 'vfps', 'vrtt', 'vperda', 'vrr'];
const ENTRADA_HISTORICO = /^\d{2}\/\d{2} \d{2}:\d{2} – (.+)$/;

let amb;
let nav;
// The password in force; the password-change test replaces it.
let senha;

// Failures carry the agent's and the broker's last lines.
function cenario(nome, fn) {
  test(nome, { timeout: 150000 }, async (t) => {
    try {
      await fn(t);
    } catch (e) {
      e.message += '\n' + amb.diagnostico();
      throw e;
    }
  });
}

async function conectada(opcoes = {}, navegador = nav) {
  const p = await navegador.console(amb, { senha, ...opcoes });
  assert.equal(await p.conectar(), 'answer');
  await p.esperarCanais('open');
  return p;
}

function semSessoes() {
  return amb.esperarStatus((s) => s.sessions === 0, 10000, 'nenhuma sessão aberta');
}

function tipos(controle) {
  return controle.map((x) => x.msg.t);
}

// A console that leaves through `sair` without closing its channels: the session must be gone from
// status.json within prazoMs, the history must end in its departure, and the agent log must say why,
// once, with no pipeline error.
async function saidaSemAviso(t, { sair, prazoMs, motivo, navegador = nav }) {
  await semSessoes();
  const p = await conectada({}, navegador);
  await amb.esperarStatus((s) => s.sessions === 1 && s.history?.[0]?.endsWith('suporte conectou'), 10000,
    'a sessão aberta no histórico');
  const antes = amb.logAgente().length;
  const inicio = Date.now();
  await sair(p);
  const status = await amb.esperarStatus((s) => s.sessions === 0 && s.history?.[0]?.endsWith('suporte desconectou'),
    prazoMs, `a saída em ${prazoMs} ms`);
  const ms = Date.now() - inicio;
  t.diagnostic(`saída percebida em ${ms} ms`);
  assert.deepEqual(status.history.slice(0, 2).map((e) => e.match(ENTRADA_HISTORICO)[1]),
    ['suporte desconectou', 'suporte conectou']);
  const log = amb.logAgente().slice(antes);
  assert.equal(log.match(/suporte saiu: .*/g)?.join('\n'), `suporte saiu: ${motivo}`);
  assert.doesNotMatch(log, /erro no pipeline/);
  if (navegador === nav && !p.page.isClosed()) await p.page.close();
}

describe('console do técnico contra o agente', { timeout: 400000 }, () => {
  before(async () => {
    amb = await Ambiente.iniciar();
    senha = amb.senha;
    nav = await Navegador.abrir();
  }, { timeout: 60000 });

  after(async () => {
    if (nav) await nav.fechar();
    if (amb) await amb.parar();
  });

  cenario('senha errada: "denied" com o mesmo Sid depois de um segundo, sem resposta', async () => {
    const p = await nav.console(amb, { senha: senha + 'x' });
    assert.equal(await p.conectar(), 'denied');
    const { sid, ofertaEm, resultado } = await p.sessao(() => {
      const s = window.consoleQuorva.sessao;
      return { sid: s.sid, ofertaEm: s.ofertaEm, resultado: s.resultado };
    });
    assert.ok(resultado.em - ofertaEm >= 950, `recusa ${resultado.em - ofertaEm} ms depois da oferta`);
    assert.equal(await p.page.textContent('#estado'), 'senha recusada');

    // Past the refusal, the topic holds nothing else from the agent for this attempt.
    await esperar(1500);
    const doAgente = amb.mensagens().filter((m) => m.from === 'a' && m.sid === sid);
    assert.deepEqual(doAgente.map((m) => m.t), ['denied']);
    assert.ok(!('sdp' in doAgente[0]) && !('pw' in doAgente[0]) && typeof doAgente[0].ts === 'number');
    await p.fechar();
  });

  cenario('senha certa: resposta, os dois canais abertos, "info" completo e "st" a cada 2 s', async () => {
    const p = await nav.console(amb, { senha });
    assert.equal(await p.conectar(), 'answer');
    await p.esperarCanais('open');
    const sid = await p.sessao(() => window.consoleQuorva.sessao.sid);
    const resposta = await amb.esperarMensagem((m) => m.t === 'answer' && m.sid === sid, 5000, 'a resposta');
    assert.equal(resposta.from, 'a');
    assert.match(resposta.sdp, /^v=0\r?\n/);

    const controle = await p.esperarControle('st', 3, 12000);
    const info = controle.find((x) => x.msg.t === 'info').msg;
    assert.deepEqual(Object.keys(info).sort(), [...CHAVES_INFO].sort());
    assert.equal(info.ver, '1.8.8');
    assert.equal(info.host, os.hostname());
    assert.ok(typeof info.os === 'string' && info.os.length > 0);
    assert.deepEqual(info.mons, [{ i: 0, x: 0, y: 0, w: amb.xvfb.largura, h: amb.xvfb.altura }]);
    assert.ok(Number.isInteger(info.cur));
    assert.equal(info.blk, false);
    assert.equal(typeof info.video, 'boolean');
    assert.equal(typeof info.pol, 'boolean');

    const sts = controle.filter((x) => x.msg.t === 'st');
    for (const { msg } of sts) {
      assert.deepEqual(Object.keys(msg).sort(), [...CHAVES_ST].sort());
      for (const k of CHAVES_ST.slice(1)) assert.equal(typeof msg[k], 'number', `"${k}" de st`);
      for (const k of CHAVES_ST.slice(1).filter((x) => x !== 'fps')) assert.ok(Number.isInteger(msg[k]), `"${k}" inteiro`);
    }
    for (let i = 1; i < sts.length; i++) {
      const intervalo = sts[i].em - sts[i - 1].em;
      assert.ok(intervalo > 1500 && intervalo < 2800, `intervalo entre "st": ${intervalo} ms`);
    }
    // The page shows what arrived.
    assert.equal(await p.page.textContent('#estado'), 'conectado');
    assert.match(await p.page.textContent('#info'), /1\.8\.8/);
    assert.deepEqual(p.erros, []);
    await p.fechar();
    await semSessoes();
  });

  cenario('texto de conexão quebrado em linhas conecta; ao fim da sessão os cartões se esvaziam: "desconectado"', async () => {
    // As copied from a narrow terminal: broken inside the prefix and the body, indented, spaces at the ends.
    const quebrado = ' ' + [amb.texto.slice(0, 3), ...amb.texto.slice(3).match(/.{1,40}/g)].join(' \n  ') + '\n';
    const fins = [
      { quem: 'o técnico sai', fim: (p) => p.page.click('#desconectar'), aviso: '' },
      { quem: 'o computador encerra', fim: (p) => p.sessao(() => window.consoleQuorva.sessao.fecharTela()),
        aviso: 'O computador encerrou a sessão.' },
    ];
    for (const { quem, fim, aviso } of fins) {
      const p = await conectada({ texto: quebrado });
      await p.esperarControle('st', 1, 8000);
      assert.equal(await p.page.textContent('#estado'), 'conectado', quem);
      assert.match(await p.page.textContent('#info'), /1\.8\.8/, quem);
      assert.match(await p.page.textContent('#st'), /CPU/, quem);
      await fim(p);
      await p.page.waitForFunction(() => document.getElementById('estado').textContent === 'desconectado', null,
        { timeout: 15000, polling: 50 });
      assert.equal(await p.page.textContent('#info'), '—sem sessão', quem);
      assert.equal(await p.page.textContent('#st'), '—aguardando', quem);
      assert.equal(await p.page.textContent('#st-idade'), '', quem);
      assert.equal(await p.page.textContent('#aviso-conexao'), aviso, quem);
      assert.equal(await p.page.isEnabled('#conectar'), true, quem);
      assert.deepEqual(p.erros, [], quem);
      await p.fechar();
      await semSessoes();
    }
  });

  cenario('tentativa que não conecta: o painel diz por quê e deixa tentar de novo', async () => {
    const portaFechada = await portaLivre();
    const casos = [
      { texto: 'QRV2.' + amb.texto.slice(5), estado: 'falhou', aviso: /^o texto de conexão deve começar com QRV1\.$/ },
      { texto: amb.texto.slice(0, 40), estado: 'falhou', aviso: /^texto de conexão incompleto ou alterado/ },
      { broker: '127.0.0.1:9001', estado: 'falhou', aviso: /^endereço de broker inválido: "127\.0\.0\.1:9001"/ },
      { broker: `ws://127.0.0.1:${portaFechada}`, estado: 'falhou',
        aviso: new RegExp(`^não foi possível conectar ao broker em ws://127\\.0\\.0\\.1:${portaFechada}`) },
      { senha: senha + 'x', estado: 'senha recusada', aviso: /^O computador recusou a senha de acesso\.$/ },
      // Another computer's text: nobody on the topic answers.
      { texto: textoConexao('0123456789abcdef', Buffer.alloc(32, 7).toString('base64'), 'outro'), estado: 'falhou',
        aviso: /^o computador não respondeu em 15 s: confira se o agente está rodando/ },
    ];
    for (const { estado, aviso, ...opcoes } of casos) {
      const caso = JSON.stringify(opcoes);
      const p = await nav.console(amb, { senha, ...opcoes });
      await p.page.click('#conectar');
      await p.page.waitForFunction(() => !document.getElementById('conectar').disabled, null,
        { timeout: 25000, polling: 50 });
      assert.equal(await p.page.textContent('#estado'), estado, caso);
      assert.match(await p.page.textContent('#aviso-conexao'), aviso, caso);
      assert.deepEqual(p.erros, [], caso);
      await p.page.close();
    }
  });

  cenario('computador que para de responder: "sem resposta…", e "conectado" quando ele volta', async () => {
    const p = await conectada();
    const estado = (texto) => p.page.waitForFunction((t) => document.getElementById('estado').textContent === t,
      texto, { timeout: 20000, polling: 50 });
    process.kill(amb.agente.proc.pid, 'SIGSTOP');
    try {
      await estado('sem resposta…');
      assert.equal(await p.page.textContent('#aviso-conexao'), 'O computador parou de responder.');
    } finally {
      process.kill(amb.agente.proc.pid, 'SIGCONT');
    }
    await estado('conectado');
    assert.equal(await p.page.isHidden('#aviso-conexao'), true);
    await p.fechar();
    await semSessoes();
  });

  cenario('entrada ruim em "c": texto que não é JSON, "r" negativo e tipo desconhecido ficam sem resposta', async () => {
    const p = await conectada();
    await p.esperarControle('info');
    await p.enviarTexto('isto não é JSON');
    await p.enviar({ t: 'setpw', r: -1, cur: 'errada-123', nova: 'Nova-Senha-9' });
    await p.enviar({ t: 'hello', r: -5 });
    await p.enviar({ t: 'nao-existe', r: 3 });
    await p.enviarTexto('{"t":"hello","r":');
    // A valid request afterwards is served, so the channel has read all of the above.
    await p.enviar({ t: 'hello' });
    const antes = (await p.controle()).filter((x) => x.msg.t === 'st').length;
    // The refused password check would have answered after a second; wait past two more notices.
    const controle = await p.esperarControle('st', antes + 2, 10000);
    assert.deepEqual(tipos(controle).filter((t) => t !== 'st'), ['info', 'info']);
    assert.equal(await p.sessao(() => window.consoleQuorva.sessao.canais.c), 'open');
    await p.fechar();
    await semSessoes();
  });

  cenario('duas sessões ao mesmo tempo; uma sai e a outra continua recebendo "st"', async () => {
    const a = await conectada();
    const b = await conectada();
    await amb.esperarStatus((s) => s.sessions === 2, 10000, 'duas sessões');
    await a.fechar();
    await amb.esperarStatus((s) => s.sessions === 1, 10000, 'uma sessão');
    const antes = (await b.controle()).filter((x) => x.msg.t === 'st').length;
    await b.esperarControle('st', antes + 2, 8000);
    assert.deepEqual(await b.sessao(() => window.consoleQuorva.sessao.canais), { c: 'open', s: 'open' });
    await b.fechar();
    await semSessoes();
  });

  cenario('fechar o canal de tela encerra a sessão; o histórico registra a entrada e a saída', async () => {
    await semSessoes();
    const p = await conectada();
    await p.esperarControle('info');
    await amb.esperarStatus((s) => s.sessions === 1, 10000, 'a sessão aberta');
    await p.sessao(() => window.consoleQuorva.sessao.fecharTela());
    // The agent ends the whole session, control channel included, well before ICE could give up.
    await p.esperarCanais('closed', ['c', 's'], 15000);
    const status = await amb.esperarStatus(
      (s) => s.sessions === 0 && s.history?.[0]?.endsWith('suporte desconectou'), 10000, 'saída no histórico');
    for (const entrada of status.history) assert.match(entrada, ENTRADA_HISTORICO);
    assert.deepEqual(status.history.slice(0, 2).map((e) => e.match(ENTRADA_HISTORICO)[1]),
      ['suporte desconectou', 'suporte conectou']);
    assert.equal(status.id, amb.id);
    assert.equal(status.version, '1.8.8');
    await p.fechar();
  });

  cenario('"close()" da conexão da página, sem fechar os canais: a sessão some em até 3 s', (t) => saidaSemAviso(t, {
    sair: (p) => p.sessao(() => window.consoleQuorva.sessao.pc.close()),
    prazoMs: 3000,
    motivo: 'conexão encerrada pelo console',
  }));

  cenario('fechar a página: a sessão some em até 3 s', (t) => saidaSemAviso(t, {
    sair: (p) => p.page.close(),
    prazoMs: 3000,
    motivo: 'conexão encerrada pelo console',
  }));

  cenario('navegador morto com SIGKILL: a sessão some em até 15 s', async (t) => {
    const outro = await Navegador.abrirDescartavel();
    try {
      await saidaSemAviso(t, { sair: () => outro.matar(), prazoMs: 15000, motivo: 'conexão falhou', navegador: outro });
    } finally {
      await outro.fechar();
    }
  });

  cenario('"setpw": troca com a senha certa, recusa com a errada, e a nova senha passa a valer', async () => {
    const p = await conectada();
    await p.esperarControle('info');
    const nova = senhaAleatoria();

    const enviadoEm = Date.now();
    await p.enviar({ t: 'setpw', r: 8, cur: senha + 'x', nova });
    // Each answer costs a PBKDF2 check, which takes seconds with the sanitizers.
    let controle = await p.esperarControle('er', 1, 60000);
    const er = controle.find((x) => x.msg.t === 'er');
    assert.deepEqual(er.msg, { t: 'er', r: 8, e: 'a senha atual não confere' });
    assert.ok(er.em - enviadoEm >= 900, `recusa ${er.em - enviadoEm} ms depois do pedido`);

    // Through the page's own form, as a technician would.
    await p.page.fill('#senha-atual', senha);
    await p.page.fill('#senha-nova', nova);
    await p.sessao(() => { window.consoleQuorva.proximoR = 7; });
    await p.page.click('#trocar-senha');
    controle = await p.esperarControle('sp', 1, 60000);
    assert.deepEqual(controle.find((x) => x.msg.t === 'sp').msg, { t: 'sp', r: 7, ok: true });
    assert.equal(await p.page.textContent('#resultado-senha'), 'senha alterada');
    const antiga = senha;
    senha = nova;
    await amb.esperarStatus((s) => s.history?.[0]?.endsWith('senha de acesso alterada'), 10000,
      'troca de senha no histórico');
    await p.fechar();
    await semSessoes();

    const recusada = await nav.console(amb, { senha: antiga });
    assert.equal(await recusada.conectar(), 'denied');
    await recusada.fechar();
    const aceita = await conectada();
    await aceita.esperarControle('info');
    await aceita.fechar();
  });

  cenario('SIGTERM: o console vê os canais fecharem na hora, o agente grava o status final e sai com 0', async () => {
    const p = await conectada();
    await p.esperarControle('info');
    await amb.esperarStatus((s) => s.sessions === 1 && s.brokers === 1, 10000, 'a sessão aberta');
    const agente = amb.agente;
    const inicio = Date.now();
    agente.proc.kill('SIGTERM');
    await p.esperarCanais('closed', ['c', 's'], 2000);
    const canaisEm = Date.now() - inicio;
    const { codigo, sinal } = await agente.saiu;
    const saidaEm = Date.now() - inicio;
    assert.deepEqual({ codigo, sinal }, { codigo: 0, sinal: null });
    assert.ok(saidaEm < 2000, `o agente saiu ${saidaEm} ms depois do SIGTERM`);
    console.log(`SIGTERM: canais fechados em ${canaisEm} ms, agente saiu em ${saidaEm} ms`);
    assert.match(amb.logAgente(), / agente parando: sinal SIGTERM\n/);
    const status = amb.lerStatus();
    assert.equal(status.sessions, 0);
    assert.equal(status.brokers, 0);
    assert.match(status.history[0], /suporte desconectou$/);
    await agente.parar();
    await p.fechar();
    // Scenarios after this one find an agent running.
    await amb.iniciarAgente();
  });
});
