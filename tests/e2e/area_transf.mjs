// The computer's clipboard as its user works it, through xclip on the test display, and the console
// page's clipboard panel driven as a technician drives it.
import { spawn } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';

import { Processo } from './processos.mjs';

// A text of exactly n bytes of UTF-8 (n of at least 64), with two- and three-byte characters,
// different at each call.
export function textoDeBytes(n) {
  const base = `${crypto.randomUUID()} ação € linha\n`;
  const t = base.repeat(Math.floor(n / Buffer.byteLength(base)));
  return t + 'x'.repeat(n - Buffer.byteLength(t));
}

// A clipboard owner on the computer: xclip serving the CLIPBOARD selection until another owner
// takes it.
export class AreaDoComputador {
  constructor(display, pasta) {
    this.env = { ...process.env, DISPLAY: display };
    this.pasta = pasta;
    this.n = 0;
    this.donos = [];
  }

  // Copies conteudo (text or bytes) offered as tipo; resolves once xclip owns the selection.
  async copiar(conteudo, tipo = 'UTF8_STRING') {
    const arquivo = path.join(this.pasta, `copiado-${++this.n}`);
    fs.writeFileSync(arquivo, conteudo);
    const dono = new Processo('xclip', 'xclip', ['-selection', 'clipboard', '-t', tipo, '-i', '-quiet', arquivo],
      { env: this.env });
    this.donos.push(dono);
    await dono.esperarSaida(/Waiting for selection requests/, 10000, 'xclip dono da seleção');
    return dono;
  }

  // Copies files and folders as a file manager does: their URIs as text/uri-list.
  copiarArquivos(caminhos) {
    return this.copiar(caminhos.map((c) => 'file://' + c.split('/').map(encodeURIComponent).join('/')).join('\r\n') + '\r\n',
      'text/uri-list');
  }

  // The selection's content as tipo, in bytes.
  ler(tipo = 'UTF8_STRING') {
    return new Promise((resolve, reject) => {
      const p = spawn('xclip', ['-selection', 'clipboard', '-o', '-t', tipo], { env: this.env, stdio: ['ignore', 'pipe', 'pipe'] });
      const partes = [];
      let erro = '';
      p.stdout.on('data', (d) => partes.push(d));
      p.stderr.on('data', (d) => { erro += d; });
      p.once('error', reject);
      p.once('exit', (codigo) => (codigo === 0 ? resolve(Buffer.concat(partes)) : reject(new Error(`xclip -o ${tipo} (${codigo}): ${erro}`))));
    });
  }

  async lerTexto() {
    return (await this.ler()).toString('utf8');
  }

  async parar() {
    for (const d of this.donos) await d.parar();
  }
}

export class PainelArea {
  constructor(page, prazoMs = 30000) {
    this.page = page;
    this.prazoMs = prazoMs;
  }

  estado() {
    return this.page.textContent('#at-estado');
  }

  // Resolves once the panel's state line matches padrao (a RegExp); returns it.
  async esperarEstado(padrao) {
    await this.page.waitForFunction(([fonte, flags]) => new RegExp(fonte, flags).test(document.getElementById('at-estado').textContent),
      [padrao.source, padrao.flags], { timeout: this.prazoMs, polling: 20 });
    return this.estado();
  }

  // Resolves once the received-text box holds exactly texto.
  esperarRecebido(texto) {
    return this.page.waitForFunction((t) => document.getElementById('at-recebido').value === t, texto,
      { timeout: this.prazoMs, polling: 20 });
  }

  // Clicks "Sincronizar" / "Receber agora" and waits for the computer's reply.
  async receber() {
    const r = await this.page.evaluate(() => window.consoleQuorva.proximoR);
    await this.page.click('#at-receber');
    await this.page.waitForFunction((k) => window.consoleQuorva.sessao.controle.some((x) => x.msg.t === 'cbget' && x.msg.r >= k), r,
      { timeout: this.prazoMs, polling: 20 });
  }

  // Types (sets) texto in the send box and clicks "Enviar ao computador".
  async enviar(texto) {
    await this.page.$eval('#at-enviar-texto', (e, t) => { e.value = t; }, texto);
    await this.page.click('#at-enviar');
  }

  // Rows of the copied-files list once it has n of them: {nome, pasta, tamanho, local}.
  async arquivos(n) {
    await this.page.waitForFunction((k) => document.querySelectorAll('#at-arquivos tbody tr').length === k, n,
      { timeout: this.prazoMs, polling: 20 });
    return this.page.$$eval('#at-arquivos tbody tr', (trs) => trs.map((tr) => ({
      nome: tr.dataset.nome, pasta: tr.dataset.pasta === '1', tamanho: tr.cells[1].textContent, local: tr.cells[2].textContent,
    })));
  }

  clicarLinha(nome) {
    return this.page.click(`#at-arquivos tr[data-nome="${nome}"] button`);
  }

  // How many requests of type tipo the page sent, as its message list shows them.
  enviados(tipo) {
    return this.page.$$eval('#log li.sai', (lis, t) => lis.filter((li) => li.textContent.includes(`→ ${t} r=`)).length, tipo);
  }
}
