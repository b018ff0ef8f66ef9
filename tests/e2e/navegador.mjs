// Debian's Chromium, headless, driven through playwright-core, with the console page.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { chromium } from 'playwright-core';

export const CHROMIUM = process.env.QUORVA_CHROMIUM || '/usr/bin/chromium';

const OPCOES = {
  executablePath: CHROMIUM,
  headless: true,
  args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync'],
  timeout: 30000,
};
const JANELA = { viewport: { width: 1280, height: 900 } };

export class Navegador {
  static async abrir() {
    const n = new Navegador();
    n.perfil = fs.mkdtempSync(path.join(os.tmpdir(), 'quorva-chromium-'));
    try {
      n.contexto = await chromium.launchPersistentContext(n.perfil, { ...OPCOES, ...JANELA });
    } catch (e) {
      fs.rmSync(n.perfil, { recursive: true, force: true });
      throw e;
    }
    return n;
  }

  // A browser of its own, with a profile that dies with it, that a test may kill.
  static async abrirDescartavel() {
    const n = new Navegador();
    n.servidor = await chromium.launchServer(OPCOES);
    try {
      n.contexto = await (await chromium.connect(n.servidor.wsEndpoint())).newContext(JANELA);
    } catch (e) {
      await n.servidor.kill();
      throw e;
    }
    return n;
  }

  // Kills the browser's main process as a crash or a kill -9 would: no page, no connection says
  // goodbye. Its other processes end when they find it gone.
  async matar() {
    const processo = this.servidor.process();
    const fim = new Promise((r) => processo.once('exit', r));
    processo.kill('SIGKILL');
    await fim;
  }

  async fechar() {
    if (this.servidor) {
      await this.servidor.kill();
      return;
    }
    if (this.contexto) await this.contexto.close();
    fs.rmSync(this.perfil, { recursive: true, force: true });
  }

  // A console page with the form filled in; it connects when conectar is called.
  async console(ambiente,
    { senha = ambiente.senha, texto = ambiente.texto, broker = ambiente.urlWs } = {}) {
    const page = await this.contexto.newPage();
    const erros = [];
    page.on('pageerror', (e) => erros.push(e.message));
    await page.goto(`${ambiente.urlPagina}?broker=${encodeURIComponent(broker)}`);
    await page.fill('#texto-conexao', texto);
    await page.fill('#senha', senha);
    return new PaginaConsole(page, erros);
  }
}

export class PaginaConsole {
  constructor(page, erros) {
    this.page = page;
    this.erros = erros;
  }

  // Clicks Connect and waits for the agent's verdict; returns "answer" or "denied".
  async conectar(prazoMs = 20000) {
    await this.page.click('#conectar');
    await this.page.waitForFunction(() => {
      const s = window.consoleQuorva.sessao;
      return s && (s.resultado || s.falha);
    }, null, { timeout: prazoMs, polling: 50 });
    const { resultado, falha } = await this.page.evaluate(() => {
      const s = window.consoleQuorva.sessao;
      return { resultado: s.resultado, falha: s.falha };
    });
    if (falha) throw new Error('a página não conectou: ' + falha);
    return resultado.t;
  }

  sessao(funcao, arg) {
    return this.page.evaluate(funcao, arg);
  }

  // Resolves once both channels are open.
  esperarCanais(estado = 'open', rotulos = ['c', 's'], prazoMs = 15000) {
    return this.page.waitForFunction(([e, rs]) => {
      const s = window.consoleQuorva.sessao;
      return rs.every((r) => s.canais[r] === e);
    }, [estado, rotulos], { timeout: prazoMs, polling: 50 });
  }

  // Resolves with the control messages once n of type tipo have arrived.
  async esperarControle(tipo, n = 1, prazoMs = 15000) {
    await this.page.waitForFunction(([t, k]) =>
      window.consoleQuorva.sessao.controle.filter((x) => x.msg.t === t).length >= k,
    [tipo, n], { timeout: prazoMs, polling: 50 });
    return this.controle();
  }

  controle() {
    return this.page.evaluate(() => window.consoleQuorva.sessao.controle);
  }

  enviar(obj) {
    return this.page.evaluate((o) => window.consoleQuorva.sessao.enviar(o), obj);
  }

  enviarTexto(t) {
    return this.page.evaluate((x) => window.consoleQuorva.sessao.enviarTexto(x), t);
  }

  // Leaves as the Disconnect button does: channels closed, then the peer connection.
  async sair() {
    await this.page.evaluate(() => window.consoleQuorva.sessao?.encerrar());
  }

  async fechar() {
    await this.sair();
    await this.page.close();
  }
}
