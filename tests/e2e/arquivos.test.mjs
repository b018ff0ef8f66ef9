// The console's file panel in headless Chromium against the agent: browsing, a 100 MB download
// acknowledged as it is stored, an upload cancelled and resumed, one cut by the technician's leaving
// and resumed in a new session, a folder packed and downloaded, a package uploaded and unpacked, a
// search, and a folder the computer's policy refuses.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { Ambiente } from './ambiente.mjs';
import { arquivoAleatorio, MiB, PainelArquivos, shaArquivo } from './arquivos.mjs';
import { Navegador } from './navegador.mjs';
import { executar } from './processos.mjs';

// 100 MB in the normal build; in the sanitizer build, which moves data several times slower and looks
// for faults rather than volume, a size still well past the agent's 32 MiB acknowledgement window.
const TAMANHO_DOWNLOAD = (process.env.QUORVA_E2E_SANITIZADO ? 40 : 100) * MiB;
const TAMANHO_ENVIO = 20 * MiB;
// The sanitizer build moves data several times slower.
const PRAZO_TRANSFERENCIA_MS = 240000;

let amb;
let nav;
let p; // the console page, connected
let painel;
let dados; // the folder the technician browses
let origem; // the technician's own files
const sha = {};

function cenario(nome, fn) {
  test(nome, { timeout: PRAZO_TRANSFERENCIA_MS + 60000 }, async (t) => {
    try {
      await fn(t);
    } catch (e) {
      e.message += '\n' + amb.diagnostico();
      throw e;
    }
  });
}

function escrever(arquivo, texto) {
  fs.mkdirSync(path.dirname(arquivo), { recursive: true });
  fs.writeFileSync(arquivo, texto);
}

describe('painel de arquivos contra o agente', { timeout: 4 * PRAZO_TRANSFERENCIA_MS }, () => {
  before(async () => {
    amb = await Ambiente.iniciar();
    dados = path.join(amb.pasta, 'dados');
    origem = path.join(amb.pasta, 'origem');
    for (const pasta of [dados, origem]) fs.mkdirSync(pasta);
    sha.grande = arquivoAleatorio(path.join(dados, 'grande.bin'), TAMANHO_DOWNLOAD);
    escrever(path.join(dados, 'pacote', 'a.txt'), 'primeiro arquivo\n');
    escrever(path.join(dados, 'pacote', 'sub', 'b.txt'), 'segundo arquivo, numa subpasta\n');
    escrever(path.join(dados, 'negada', 'segredo.txt'), 'não deve sair daqui\n');
    fs.mkdirSync(path.join(dados, 'recebidos'));
    sha.envio = arquivoAleatorio(path.join(origem, 'envio.bin'), TAMANHO_ENVIO);
    escrever(path.join(origem, 'entrada', 'c.txt'), 'veio num pacote\n');
    escrever(path.join(origem, 'entrada', 'd', 'e.txt'), 'e numa subpasta do pacote\n');
    await executar('zip', ['-qr', path.join(origem, 'entrada.zip'), 'c.txt', 'd'], { cwd: path.join(origem, 'entrada') });
    // Read again when the control channel opens.
    fs.writeFileSync(path.join(amb.programa, 'policy.json'), JSON.stringify({ negar: [path.join(dados, 'negada')] }));

    nav = await Navegador.abrir();
    p = await nav.console(amb);
    assert.equal(await p.conectar(), 'answer');
    await p.esperarCanais('open');
    painel = new PainelArquivos(p.page, PRAZO_TRANSFERENCIA_MS);
  }, { timeout: 120000 });

  after(async () => {
    if (nav) await nav.fechar();
    if (amb) await amb.parar();
  });

  cenario('navega: unidades, uma pasta pelo caminho, uma subpasta e acima', async () => {
    // Nothing is asked of the computer until the technician opens something.
    assert.equal(await p.page.$$eval('#arq-lista tbody tr', (trs) => trs.length), 0);
    await p.page.click('#arq-unidades');
    await p.page.waitForSelector('#arq-pasta[data-caminho=""]');
    assert.ok((await painel.nomesListados()).includes('//'), 'a raiz na lista de unidades');
    await painel.irPara(dados);
    assert.deepEqual(await painel.nomesListados(), ['negada/', 'pacote/', 'recebidos/', 'grande.bin']);
    await p.page.click('#arq-lista tr[data-nome="pacote"] button');
    await p.page.waitForSelector(`#arq-pasta[data-caminho="${path.join(dados, 'pacote')}"]`);
    assert.deepEqual(await painel.nomesListados(), ['sub/', 'a.txt']);
    await p.page.click('#arq-acima');
    await p.page.waitForSelector(`#arq-pasta[data-caminho="${dados}"]`);
  });

  cenario(`baixa ${TAMANHO_DOWNLOAD / MiB} MiB confirmando o que guarda, com o resumo conferido`, async (teste) => {
    await painel.irPara(dados);
    await painel.baixar('grande.bin');
    const t = await painel.transferencia('download', 'grande.bin');
    assert.equal(t.sha, sha.grande);
    assert.equal(Number(t.feito), TAMANHO_DOWNLOAD);
    teste.diagnostic(`download de ${TAMANHO_DOWNLOAD / MiB} MiB: ${t.ms} ms`);
    assert.equal(await shaArquivo(await painel.salvar(t.li)), sha.grande);
  });

  cenario('envio de 20 MB cancelado no meio e retomado do tamanho que o computador tem', async () => {
    await painel.irPara(dados);
    await painel.enviar(path.join(origem, 'envio.bin'));
    const seletor = painel.seletor('upload', 'envio.bin');
    await p.page.waitForFunction((s) => Number(document.querySelector(s)?.dataset.feito) > 6 * 1048576, seletor,
      { timeout: PRAZO_TRANSFERENCIA_MS, polling: 20 });
    await p.page.click(`${seletor} button[data-acao="Cancelar"]`);
    const parado = await painel.transferencia('upload', 'envio.bin', ['interrompido']);
    assert.equal(parado.texto, 'transferência cancelada');
    await parado.li.$eval('button[data-acao="Retomar"]', (b) => b.click());
    const t = await painel.transferencia('upload', 'envio.bin');
    const retomadoDe = Number(t.retomadoDe);
    assert.ok(retomadoDe > 6 * MiB && retomadoDe < TAMANHO_ENVIO, `retomado de ${retomadoDe}`);
    assert.equal(t.sha, sha.envio);
    assert.equal(await shaArquivo(path.join(dados, 'envio.bin')), sha.envio);
    // Nothing half-written stays beside the file, and the listing shows it.
    assert.deepEqual(fs.readdirSync(dados).sort(), ['envio.bin', 'grande.bin', 'negada', 'pacote', 'recebidos']);
    await p.page.waitForSelector('#arq-lista tr[data-nome="envio.bin"]');
  });

  cenario('envio interrompido pela saída do técnico e retomado noutra sessão', async () => {
    const recebidos = path.join(dados, 'recebidos');
    await painel.irPara(recebidos);
    await painel.enviar(path.join(origem, 'envio.bin'));
    await p.page.waitForFunction((s) => Number(document.querySelector(s)?.dataset.feito) > 10 * 1048576,
      painel.seletor('upload', 'envio.bin'), { timeout: PRAZO_TRANSFERENCIA_MS, polling: 20 });
    // What the page had queued but the computer had not yet received is lost with the session.
    await p.page.click('#desconectar');
    const parado = await painel.transferencia('upload', 'envio.bin', ['interrompido']);
    assert.match(parado.texto, /^(o canal com o computador fechou|a sessão terminou)$/);
    assert.equal(await p.conectar(), 'answer');
    await p.esperarCanais('open');
    await parado.li.$eval('button[data-acao="Retomar"]', (b) => b.click());
    const t = await painel.transferencia('upload', 'envio.bin');
    assert.ok(Number(t.retomadoDe) > 0 && Number(t.retomadoDe) < TAMANHO_ENVIO, `retomado de ${t.retomadoDe}`);
    assert.equal(await shaArquivo(path.join(recebidos, 'envio.bin')), sha.envio);
    assert.deepEqual(fs.readdirSync(recebidos), ['envio.bin']);
    fs.rmSync(path.join(recebidos, 'envio.bin'));
  });

  cenario('compacta uma pasta e baixa o pacote, que abre com as duas entradas', async () => {
    await painel.irPara(path.join(dados, 'pacote'));
    await p.page.click('#arq-compactar');
    await p.page.waitForFunction(() => /^pasta compactada: 2 arquivo\(s\), 0 ignorado\(s\)/.test(
      document.getElementById('arq-aviso').textContent), null, { timeout: 30000 });
    const area = path.join(amb.programData, 'RadiruZizoAccess-Area');
    assert.equal(await p.page.inputValue('#arq-area'), area, 'a pasta de passagem vem do caminho do pacote');
    const nome = (await p.page.getAttribute('#arq-transferencias li[data-tipo="download"]', 'data-nome'));
    assert.match(nome, /^\d+-pacote\.zip$/);
    const t = await painel.transferencia('download', nome);
    const salvo = await painel.salvar(t.li);
    const lista = await executar('unzip', ['-Z1', salvo]);
    assert.deepEqual(lista.split('\n').filter(Boolean).sort(), ['a.txt', 'sub/', 'sub/b.txt']);
    const b = await executar('unzip', ['-p', salvo, 'sub/b.txt']);
    assert.equal(b, 'segundo arquivo, numa subpasta\n');
  });

  cenario('envia um pacote à pasta de passagem e descompacta na pasta aberta', async () => {
    await painel.irPara(path.join(dados, 'recebidos'));
    await p.page.setInputFiles('#arq-pacote', path.join(origem, 'entrada.zip'));
    await p.page.click('#arq-descompactar');
    const t = await painel.transferencia('pacote', 'entrada.zip');
    assert.match(t.texto, /: 2 arquivo\(s\), 0 ignorado\(s\)/);
    assert.equal(fs.readFileSync(path.join(dados, 'recebidos', 'c.txt'), 'utf8'), 'veio num pacote\n');
    assert.equal(fs.readFileSync(path.join(dados, 'recebidos', 'd', 'e.txt'), 'utf8'), 'e numa subpasta do pacote\n');
    // The package is deleted from the area once unpacked.
    const area = path.join(amb.programData, 'RadiruZizoAccess-Area');
    assert.deepEqual(fs.readdirSync(area).filter((n) => n.endsWith('.zip')), []);
    await p.page.waitForSelector('#arq-lista tr[data-nome="c.txt"]');
  });

  cenario('procura por nome na pasta aberta', async () => {
    await painel.irPara(dados);
    await p.page.fill('#arq-busca', 'TXT');
    await p.page.click('#arq-procurar');
    await p.page.waitForFunction(() => /resultado\(s\)/.test(document.getElementById('arq-busca-estado').textContent));
    const achados = await p.page.$$eval('#arq-resultados li', (lis) => lis.map((li) => li.dataset.nome).sort());
    // Nothing from the refused folder.
    assert.deepEqual(achados, ['pacote/a.txt', 'pacote/sub/b.txt', 'recebidos/c.txt', 'recebidos/d/e.txt']);
    assert.equal(await p.page.getAttribute('#arq-busca-estado', 'data-cortado'), null);
  });

  cenario('uma pasta negada pela política mostra o aviso da política', async () => {
    await painel.irPara(dados);
    await p.page.fill('#arq-caminho', path.join(dados, 'negada'));
    await p.page.click('#arq-ir');
    await p.page.waitForSelector('#arq-aviso:not([hidden])');
    assert.equal(await p.page.textContent('#arq-aviso'), 'caminho bloqueado pela política deste computador');
    assert.equal(await p.page.getAttribute('#arq-pasta', 'data-caminho'), dados, 'a pasta aberta continua a mesma');
    assert.deepEqual(p.erros, []);
  });
});
