// Everything the console page (console/) needs on loopback: CA and server certificate, mosquitto
// with a TLS listener (agent) and a WebSocket listener (browser), an Xvfb display, the page over
// HTTP, and a copy of the agent in its own install folder.
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

import { servirConsole } from '../../console/servir.mjs';
import { executar, portaLivre, Processo } from './processos.mjs';

// An upper bound only: the sanitizer build of the agent takes 8 to 10 s to reach the broker here (the
// password hash of its first start among it), so 10 s failed now and then.
const PRAZO_PROCESSO_MS = 30000;

export function topicFor(id) {
  return 'qrv' + crypto.createHash('sha256').update('quorva-topic:' + id).digest('hex').slice(0, 30);
}

export function textoConexao(id, key, nome) {
  return 'QRV1.' + Buffer.from(JSON.stringify({ id, key, n: nome })).toString('base64url');
}

// Seals a signalling message as the console does: compact JSON, raw DEFLATE level 9, AES-256-GCM
// with a fresh nonce, nonce | ciphertext | tag in base64.
export function selarEnvelope(chave, msg) {
  const iv = crypto.randomBytes(12);
  const c = crypto.createCipheriv('aes-256-gcm', chave, iv);
  const corpo = Buffer.concat([c.update(zlib.deflateRawSync(Buffer.from(JSON.stringify(msg)), { level: 9 })), c.final()]);
  return Buffer.concat([iv, corpo, c.getAuthTag()]).toString('base64');
}

// Opens a sealed signalling text; null when it does not open under this key.
export function abrirEnvelope(chave, texto) {
  try {
    const b = Buffer.from(texto, 'base64');
    if (b.length < 28) return null;
    const d = crypto.createDecipheriv('aes-256-gcm', chave, b.subarray(0, 12));
    d.setAuthTag(b.subarray(b.length - 16));
    const claro = Buffer.concat([d.update(b.subarray(12, b.length - 16)), d.final()]);
    return JSON.parse(zlib.inflateRawSync(claro).toString('utf8'));
  } catch {
    return null;
  }
}

// A password that passes the agent's rules for new passwords.
export function senhaAleatoria() {
  return 'Qv-' + crypto.randomBytes(9).toString('base64url');
}

async function gerarCertificados(pasta) {
  const ca = path.join(pasta, 'ca.crt');
  const caKey = path.join(pasta, 'ca.key');
  const crt = path.join(pasta, 'localhost.crt');
  const key = path.join(pasta, 'localhost.key');
  const csr = path.join(pasta, 'localhost.csr');
  const ec = ['-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes'];
  await executar('openssl', ['req', '-x509', ...ec, '-keyout', caKey, '-out', ca, '-days', '2',
    '-subj', '/CN=Quorva E2E CA']);
  await executar('openssl', ['req', ...ec, '-keyout', key, '-out', csr, '-subj', '/CN=localhost',
    '-addext', 'subjectAltName=DNS:localhost,IP:127.0.0.1']);
  await executar('openssl', ['x509', '-req', '-in', csr, '-CA', ca, '-CAkey', caKey, '-CAcreateserial',
    '-out', crt, '-days', '2', '-copy_extensions', 'copy']);
  return { ca, crt, key };
}

async function iniciarMosquitto(pasta, cert) {
  let ultimoErro;
  // A port handed out as free can be taken before mosquitto binds it: choose again.
  for (let tentativa = 0; tentativa < 5; tentativa++) {
    const portaTls = await portaLivre();
    let portaWs = await portaLivre();
    while (portaWs === portaTls) portaWs = await portaLivre();
    const conf = path.join(pasta, 'mosquitto.conf');
    fs.writeFileSync(conf, [
      // As root, mosquitto would switch to its own user, which cannot read the test's folders.
      ...(process.getuid() === 0 ? ['user root'] : []),
      'allow_anonymous true', 'persistence false', 'log_dest stderr',
      'log_type error', 'log_type warning', 'log_type notice', 'log_type information', 'log_type subscribe',
      `listener ${portaTls} 127.0.0.1`, `certfile ${cert.crt}`, `keyfile ${cert.key}`,
      `listener ${portaWs} 127.0.0.1`, 'protocol websockets', '',
    ].join('\n'));
    const p = new Processo('mosquitto', 'mosquitto', ['-c', conf], { arquivoLog: path.join(pasta, 'mosquitto.log') });
    try {
      await p.esperarSaida(/mosquitto version \S+ running/, PRAZO_PROCESSO_MS, 'mosquitto pronto');
      return { processo: p, portaTls, portaWs };
    } catch (e) {
      ultimoErro = e;
      await p.parar();
    }
  }
  throw ultimoErro;
}

// tela: the screen's size; monitores: RandR monitors [{x, y, w, h}] laid over it, or none for the
// server's own single monitor. -noreset: monitors are server state, which a reset (when the last
// client leaves) would forget.
async function iniciarXvfb(pasta, { largura = 1280, altura = 800, monitores = [] } = {}) {
  const p = new Processo('Xvfb', 'Xvfb', ['-displayfd', '3', '-screen', '0', `${largura}x${altura}x24`, '-nolisten', 'tcp',
    '-noreset'], { arquivoLog: path.join(pasta, 'xvfb.log'), extraStdio: ['pipe'] });
  const numero = await new Promise((resolve, reject) => {
    let lido = '';
    const t = setTimeout(() => reject(new Error('Xvfb não informou o display\n' + p.texto)), PRAZO_PROCESSO_MS);
    p.proc.stdio[3].setEncoding('utf8');
    p.proc.stdio[3].on('data', (d) => {
      lido += d;
      if (lido.includes('\n')) {
        clearTimeout(t);
        resolve(lido.trim());
      }
    });
    p.saiu.then(() => {
      clearTimeout(t);
      reject(new Error('Xvfb terminou\n' + p.texto));
    });
  });
  const display = ':' + numero;
  // The first monitor takes Xvfb's only output, "screen", which removes the server's automatic
  // monitor of the whole screen; the others have no output.
  const mm = (px) => Math.round(px / 3.78); // 96 dpi
  for (const [i, m] of monitores.entries()) {
    const geometria = `${m.w}/${mm(m.w)}x${m.h}/${mm(m.h)}+${m.x}+${m.y}`;
    await executar('xrandr', ['--setmonitor', `quorva-${i}`, geometria, i === 0 ? 'screen' : 'none'],
      { env: { ...process.env, DISPLAY: display } });
  }
  return { processo: p, display, largura, altura, monitores };
}

function escreverPrivado(arquivo, texto) {
  fs.writeFileSync(arquivo, texto, { mode: 0o600 });
  fs.chmodSync(arquivo, 0o600);
}

// Resolves with what ler() gives once it gives something, checking again on every change in pasta;
// rejects with erro()'s text after prazoMs.
function esperarNaPasta(pasta, ler, prazoMs, erro) {
  return new Promise((resolve, reject) => {
    let w;
    const fim = (f, v) => {
      clearTimeout(t);
      if (w) w.close();
      f(v);
    };
    const ver = () => {
      const v = ler();
      if (v) fim(resolve, v);
    };
    const t = setTimeout(() => fim(reject, new Error(erro())), prazoMs);
    w = fs.watch(pasta, ver);
    ver();
  });
}

export class Ambiente {
  // tela: the X screen, as iniciarXvfb takes it.
  static async iniciar({ tela } = {}) {
    const exe = process.env.QUORVA_AGENT_EXE;
    if (!exe || !fs.existsSync(exe)) throw new Error('QUORVA_AGENT_EXE deve apontar para o quorva-agent compilado');
    const a = new Ambiente();
    a.pasta = fs.mkdtempSync(path.join(os.tmpdir(), 'quorva-e2e-'));
    try {
      await a.montar(exe, tela);
    } catch (e) {
      await a.parar();
      throw e;
    }
    return a;
  }

  async montar(exe, tela) {
    const cert = await gerarCertificados(this.pasta);
    this.ca = cert.ca;
    const m = await iniciarMosquitto(this.pasta, cert);
    this.mosquitto = m.processo;
    this.urlTls = `ssl://localhost:${m.portaTls}`;
    this.urlWs = `ws://127.0.0.1:${m.portaWs}`;
    this.portaTls = m.portaTls;

    this.xvfb = await iniciarXvfb(this.pasta, tela);
    this.http = await servirConsole();
    this.urlPagina = `http://127.0.0.1:${this.http.address().port}/`;

    this.id = crypto.randomBytes(8).toString('hex');
    this.chave = crypto.randomBytes(32);
    this.nome = 'PC-E2E';
    this.senha = senhaAleatoria();
    this.texto = textoConexao(this.id, this.chave.toString('base64'), this.nome);
    this.topico = topicFor(this.id);
    this.topicoMqtt = `radiruzizo/v1/${this.topico}/s`;

    this.programa = path.join(this.pasta, 'programa');
    this.programData = path.join(this.pasta, 'ProgramData');
    fs.mkdirSync(this.programa);
    fs.mkdirSync(this.programData);
    this.exe = path.join(this.programa, 'quorva-agent');
    fs.copyFileSync(exe, this.exe);
    fs.chmodSync(this.exe, 0o755);
    escreverPrivado(path.join(this.programa, 'config.json'), JSON.stringify(
      { id: this.id, key: this.chave.toString('base64'), name: this.nome }, null, 2));
    escreverPrivado(path.join(this.programa, 'implantacao.json'), JSON.stringify(
      { brokers: [this.urlTls], stun: [], senha_padrao: this.senha }, null, 2));

    this.observador = await this.observar();
    await this.iniciarAgente();
  }

  // Starts the agent; resolves once the broker has taken its subscription. Also after the agent of
  // an earlier start has ended.
  async iniciarAgente() {
    const desde = this.mosquitto.texto.length;
    this.agente = new Processo('agente', this.exe, ['run'], {
      cwd: this.programa,
      arquivoLog: path.join(this.pasta, 'agente.saida'),
      env: { ...process.env, ProgramData: this.programData, SSL_CERT_FILE: this.ca, DISPLAY: this.xvfb.display },
    });
    // The agent is ready for offers once the broker has taken its subscription.
    const assinatura = new RegExp(`qrva-[0-9a-f]{12} 0 ${this.topicoMqtt.replace(/\//g, '\\/')}`);
    await Promise.race([
      this.mosquitto.esperarSaida(assinatura, PRAZO_PROCESSO_MS, 'assinatura do agente', desde),
      this.agente.saiu.then(() => { throw new Error(`o agente terminou (${this.agente.codigo}):\n${this.diagnostico()}`); }),
    ]);
  }

  // Every message on the computer's topic, seen from the TLS side, opened with the key.
  async observar() {
    const p = new Processo('mosquitto_sub', 'mosquitto_sub', ['-h', 'localhost', '-p', String(this.portaTls),
      '--cafile', this.ca, '-i', 'qrvo-observador', '-t', this.topicoMqtt]);
    await this.mosquitto.esperarSaida(/qrvo-observador 0 radiruzizo/, PRAZO_PROCESSO_MS, 'assinatura do observador');
    return p;
  }

  // Opened messages seen so far by the observer.
  mensagens() {
    return this.observador.texto.split('\n').filter(Boolean).map((l) => abrirEnvelope(this.chave, l)).filter(Boolean);
  }

  // Resolves with the first opened message on the topic that satisfies condicao.
  esperarMensagem(condicao, prazoMs, descricao) {
    return new Promise((resolve, reject) => {
      const fim = (f, v) => {
        clearTimeout(t);
        this.observador.ouvintes.delete(ver);
        f(v);
      };
      const ver = () => {
        const m = this.mensagens().find(condicao);
        if (m) fim(resolve, m);
      };
      const t = setTimeout(() => fim(reject, new Error(`prazo esgotado esperando no tópico: ${descricao}`)), prazoMs);
      this.observador.ouvintes.add(ver);
      ver();
    });
  }

  get arquivoStatus() {
    return path.join(this.programData, 'RadiruZizoAccess', 'status.json');
  }

  lerStatus() {
    try {
      return JSON.parse(fs.readFileSync(this.arquivoStatus, 'utf8'));
    } catch {
      return null;
    }
  }

  // Resolves with status.json once condicao holds; the file is replaced by a rename, which the
  // folder watch reports.
  esperarStatus(condicao, prazoMs, descricao) {
    return esperarNaPasta(path.dirname(this.arquivoStatus), () => {
      const s = this.lerStatus();
      return s && condicao(s) ? s : null;
    }, prazoMs, () => `status.json: prazo esgotado esperando ${descricao}; último: ${JSON.stringify(this.lerStatus())}`);
  }

  logAgente() {
    try {
      return fs.readFileSync(path.join(this.programa, 'agent.log'), 'utf8');
    } catch {
      return '';
    }
  }

  // Resolves with the first match of padrao in the agent log; the folder watch reports each write.
  esperarLog(padrao, prazoMs, descricao) {
    return esperarNaPasta(this.programa, () => this.logAgente().match(padrao), prazoMs,
      () => `agent.log: prazo esgotado esperando ${descricao}`);
  }

  diagnostico() {
    const cauda = (t) => t.split('\n').slice(-40).join('\n');
    return `--- agent.log ---\n${cauda(this.logAgente())}\n--- saída do agente ---\n${cauda(this.agente?.texto ?? '')}` +
      `\n--- mosquitto ---\n${cauda(this.mosquitto?.texto ?? '')}`;
  }

  async parar() {
    for (const p of [this.agente, this.observador, this.mosquitto, this.xvfb?.processo]) if (p) await p.parar();
    if (this.http) {
      this.http.closeAllConnections();
      await new Promise((r) => this.http.close(r));
    }
    if (this.pasta && !process.env.QUORVA_E2E_MANTER) fs.rmSync(this.pasta, { recursive: true, force: true });
  }
}
