// Helpers of the figure scripts: the running agent with its environment, its memory, a median, and
// a publisher that sends lines to the computer's topic through mosquitto_pub.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import { once } from 'node:events';
import { setTimeout as esperar } from 'node:timers/promises';

import { Ambiente } from '../../tests/e2e/ambiente.mjs';
import { Navegador } from '../../tests/e2e/navegador.mjs';

// Resident and heap-like (anonymous) memory of a process, in KiB.
export function memoria(pid) {
  const status = fs.readFileSync(`/proc/${pid}/status`, 'utf8');
  const campo = (nome) => Number(status.match(new RegExp(`^${nome}:\\s+(\\d+) kB`, 'm'))[1]);
  return { rss: campo('VmRSS'), anon: campo('RssAnon'), threads: Number(status.match(/^Threads:\s+(\d+)/m)[1]) };
}

// The memory once the process has settled for 3 s.
export async function assentada(pid) {
  await esperar(3000);
  return memoria(pid);
}

export function mediana(v) {
  const o = [...v].sort((a, b) => a - b);
  const m = o.length >> 1;
  return o.length % 2 ? o[m] : (o[m - 1] + o[m]) / 2;
}

// One MQTT client over TLS that publishes each line written to it as one message on the topic.
export class Publicador {
  constructor(amb, idCliente) {
    this.p = spawn('mosquitto_pub', ['-h', 'localhost', '-p', String(amb.portaTls), '--cafile', amb.ca,
      '-i', idCliente, '-t', amb.topicoMqtt, '-l'], { stdio: ['pipe', 'inherit', 'inherit'] });
    this.erro = null;
    this.p.once('error', (e) => { this.erro = e; });
  }

  enviar(linha) {
    return this.p.stdin.write(linha + '\n');
  }

  // Sends what is still buffered, then waits for the client to end.
  async fechar() {
    this.p.stdin.end();
    const [codigo] = this.p.exitCode === null ? await once(this.p, 'exit') : [this.p.exitCode];
    if (this.erro) throw this.erro;
    if (codigo !== 0) throw new Error(`mosquitto_pub saiu com ${codigo}`);
  }
}

export function semSessoes(amb) {
  return amb.esperarStatus((s) => s.sessions === 0, 20000, 'nenhuma sessão aberta');
}

// Starts the agent in its environment (tela: the X screen, as Ambiente.iniciar takes it), prints
// its idle memory and runs medir({ amb, pid, inicial, navegador }), where navegador() opens the
// browser on first use; then stops everything.
export async function medirAgente(medir, { tela } = {}) {
  const amb = await Ambiente.iniciar({ tela });
  let nav;
  try {
    const pid = amb.agente.proc.pid;
    const inicial = await assentada(pid);
    console.log(`agente ocioso: ${JSON.stringify(inicial)}`);
    await medir({ amb, pid, inicial, navegador: async () => (nav ??= await Navegador.abrir()) });
  } finally {
    if (nav) await nav.fechar();
    await amb.parar();
  }
}
