// Child processes of the end-to-end run: output kept in a file and in memory, awaited by content.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';

export function portaLivre() {
  return new Promise((resolve, reject) => {
    const s = net.createServer();
    s.once('error', reject);
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
  });
}

export class Processo {
  // opcoes: env, cwd, arquivoLog (stdout and stderr both go there), extraStdio (more pipes after fd 2)
  constructor(nome, comando, args, { env = process.env, cwd, arquivoLog, extraStdio = [] } = {}) {
    this.nome = nome;
    this.texto = '';
    this.ouvintes = new Set();
    this.log = arquivoLog ? fs.createWriteStream(arquivoLog) : null;
    this.proc = spawn(comando, args, { env, cwd, stdio: ['ignore', 'pipe', 'pipe', ...extraStdio] });
    this.saiu = new Promise((resolve) => {
      this.proc.once('exit', (codigo, sinal) => {
        this.codigo = codigo;
        this.sinal = sinal;
        resolve({ codigo, sinal });
        for (const f of this.ouvintes) f();
      });
    });
    this.proc.once('error', (e) => {
      this.texto += `\n[${nome}: ${e.message}]\n`;
      this.codigo = -1;
      for (const f of this.ouvintes) f();
    });
    for (const fluxo of [this.proc.stdout, this.proc.stderr]) {
      fluxo.setEncoding('utf8');
      fluxo.on('data', (d) => {
        this.texto += d;
        if (this.log) this.log.write(d);
        for (const f of this.ouvintes) f();
      });
    }
  }

  get vivo() {
    return this.codigo === undefined;
  }

  // Resolves with the first match of padrao in the output from offset desde on; rejects when the
  // process ends first or the deadline passes.
  esperarSaida(padrao, prazoMs, descricao = String(padrao), desde = 0) {
    return this.#esperar(() => this.texto.slice(desde).match(padrao) ?? undefined, prazoMs, descricao,
      () => this.texto);
  }

  // Resolves with the first whole line of output from offset desde on for which condicao holds;
  // rejects when the process ends first or the deadline passes.
  esperarLinha(condicao, prazoMs, descricao, desde = 0) {
    return this.#esperar(() => {
      const texto = this.texto.slice(desde);
      return texto.slice(0, texto.lastIndexOf('\n') + 1).split('\n').find((l) => l && condicao(l));
    }, prazoMs, descricao, () => this.texto.slice(desde).split('\n').slice(-15).join('\n'));
  }

  // Resolves with what achar finds (anything but undefined), looking again at each output; rejects
  // when the process ends first or the deadline passes, with the output that contexto gives.
  #esperar(achar, prazoMs, descricao, contexto) {
    return new Promise((resolve, reject) => {
      const fim = (f, v) => {
        clearTimeout(t);
        this.ouvintes.delete(ver);
        f(v);
      };
      const ver = () => {
        const achado = achar();
        if (achado !== undefined) return fim(resolve, achado);
        if (!this.vivo) fim(reject, new Error(`${this.nome} terminou (${this.codigo ?? this.sinal}) antes de: ${descricao}\n${contexto()}`));
      };
      const t = setTimeout(() => fim(reject, new Error(`${this.nome}: prazo esgotado esperando ${descricao}\n${contexto()}`)), prazoMs);
      this.ouvintes.add(ver);
      ver();
    });
  }

  async parar(prazoMs = 3000) {
    if (this.vivo && this.proc.pid) {
      this.proc.kill('SIGTERM');
      const t = setTimeout(() => this.proc.kill('SIGKILL'), prazoMs);
      await this.saiu;
      clearTimeout(t);
    }
    if (this.log) await new Promise((r) => this.log.end(r));
  }
}

// Runs a command to its end; rejects with its output when it fails.
export function executar(comando, args, opcoes = {}) {
  return new Promise((resolve, reject) => {
    const p = spawn(comando, args, { stdio: ['ignore', 'pipe', 'pipe'], ...opcoes });
    let saida = '';
    p.stdout.on('data', (d) => { saida += d; });
    p.stderr.on('data', (d) => { saida += d; });
    p.once('error', reject);
    p.once('exit', (codigo) => {
      if (codigo === 0) resolve(saida);
      else reject(new Error(`${comando} ${args.join(' ')} falhou (${codigo}):\n${saida}`));
    });
  });
}
