// The console's clipboard panel in headless Chromium against the agent, with xclip as the user's
// clipboard on the test display: text copied on the computer reaches the page once the technician
// synchronised, and later copies follow by themselves; text sent from the page is what the
// computer's clipboard gives; 1 MiB both ways and one byte more refused before it leaves the page;
// copied files and a copied folder listed, downloaded with their bytes; files uploaded from the page
// put on the computer's clipboard as a file list, and not announced back.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { Ambiente } from './ambiente.mjs';
import { AreaDoComputador, PainelArea, textoDeBytes } from './area_transf.mjs';
import { arquivoAleatorio, MiB, PainelArquivos, shaArquivo } from './arquivos.mjs';
import { Navegador } from './navegador.mjs';
import { executar } from './processos.mjs';

const PRAZO_MS = (process.env.QUORVA_E2E_SANITIZADO ? 3 : 1) * 30000;

let amb;
let nav;
let p;
let area; // the computer's clipboard
let painel;
let arquivos;
let dados;

function cenario(nome, fn) {
  test(nome, { timeout: 4 * PRAZO_MS }, async () => {
    try {
      await fn();
    } catch (e) {
      e.message += '\n' + amb.diagnostico();
      throw e;
    }
  });
}

describe('painel da área de transferência contra o agente', { timeout: 20 * PRAZO_MS }, () => {
  before(async () => {
    amb = await Ambiente.iniciar();
    dados = path.join(amb.pasta, 'copiados');
    fs.mkdirSync(path.join(dados, 'uma pasta', 'sub'), { recursive: true });
    fs.writeFileSync(path.join(dados, 'uma pasta', 'a.txt'), 'dentro da pasta copiada\n');
    fs.writeFileSync(path.join(dados, 'uma pasta', 'sub', 'b.txt'), 'numa subpasta\n');
    area = new AreaDoComputador(amb.xvfb.display, amb.pasta);
    nav = await Navegador.abrir();
    p = await nav.console(amb);
    await nav.contexto.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: new URL(amb.urlPagina).origin });
    assert.equal(await p.conectar(), 'answer');
    await p.esperarCanais('open');
    painel = new PainelArea(p.page, PRAZO_MS);
    arquivos = new PainelArquivos(p.page, PRAZO_MS);
  }, { timeout: 120000 });

  after(async () => {
    if (area) await area.parar();
    if (nav) await nav.fechar();
    if (amb) await amb.parar();
  });

  cenario('texto copiado no computador chega depois de Sincronizar, e as cópias seguintes sozinhas', async () => {
    assert.equal(await p.page.textContent('#at-receber'), 'Sincronizar');
    await area.copiar('primeiro texto copiado: ação');
    await painel.receber();
    await painel.esperarRecebido('primeiro texto copiado: ação');
    assert.equal(await p.page.textContent('#at-receber'), 'Receber agora');
    // Synchronised: the computer announces the next copy without being asked.
    const antes = await painel.enviados('cbget');
    await area.copiar('<b>segundo</b> texto');
    await painel.esperarRecebido('<b>segundo</b> texto');
    assert.equal(await painel.enviados('cbget'), antes);
    // The browser's own clipboard gets it from the copy button.
    await p.page.click('#at-copiar');
    await painel.esperarEstado(/copiado para a área de transferência deste navegador/);
    assert.equal(await p.page.evaluate(() => navigator.clipboard.readText()), '<b>segundo</b> texto');
  });

  cenario('texto enviado pela página é o que a área de transferência do computador dá', async () => {
    await painel.enviar('do técnico para o usuário ✓');
    await painel.esperarEstado(/^texto colocado na área de transferência do computador$/);
    assert.equal(await area.lerTexto(), 'do técnico para o usuário ✓');
  });

  cenario('1 MiB nos dois sentidos; 1.048.577 bytes recusados na página sem ir ao computador', async () => {
    const daPagina = textoDeBytes(MiB);
    assert.equal(Buffer.byteLength(daPagina), MiB);
    await painel.enviar(daPagina);
    await painel.esperarEstado(/^texto colocado na área de transferência do computador$/);
    assert.ok((await area.lerTexto()) === daPagina, 'o computador tem o 1 MiB enviado');

    const doComputador = textoDeBytes(MiB);
    await area.copiar(doComputador);
    await painel.receber();
    await painel.esperarRecebido(doComputador);

    const enviados = await painel.enviados('clipt');
    await painel.enviar(textoDeBytes(MiB + 1));
    assert.equal(await painel.estado(), 'texto grande demais');
    assert.equal(await painel.enviados('clipt'), enviados);
    assert.ok((await area.lerTexto()) === doComputador, 'a área de transferência do computador ficou como estava');
  });

  cenario('arquivos e uma pasta copiados no computador: listados, baixados com os bytes certos', async () => {
    const sha = arquivoAleatorio(path.join(dados, 'relatório 1.bin'), 3 * MiB + 7);
    fs.writeFileSync(path.join(dados, '<b>marcado.txt'), 'nome com marcação\n');
    await area.copiarArquivos([path.join(dados, 'relatório 1.bin'), path.join(dados, '<b>marcado.txt'),
      path.join(dados, 'uma pasta')]);
    await painel.receber();
    const linhas = await painel.arquivos(3);
    assert.deepEqual(linhas.map((l) => [l.nome, l.pasta, l.local]), [
      ['relatório 1.bin', false, dados], ['<b>marcado.txt', false, dados], ['uma pasta', true, dados]]);
    assert.equal(await p.page.$$eval('#at-arquivos tbody b', (es) => es.length), 0, 'nome mostrado como texto');

    await painel.clicarLinha('relatório 1.bin');
    const t = await arquivos.transferencia('download', 'relatório 1.bin');
    assert.equal(t.sha, sha);
    assert.equal(await shaArquivo(await arquivos.salvar(t.li)), sha);

    await painel.clicarLinha('uma pasta');
    await p.page.waitForSelector('#arq-transferencias li[data-tipo="download"][data-nome$="-uma pasta.zip"]');
    const nome = await p.page.getAttribute('#arq-transferencias li[data-tipo="download"]', 'data-nome');
    const pacote = await arquivos.salvar((await arquivos.transferencia('download', nome)).li);
    assert.deepEqual((await executar('unzip', ['-Z1', pacote])).split('\n').filter(Boolean).sort(), ['a.txt', 'sub/', 'sub/b.txt']);

    // The same list on request, and the text box untouched by a file copy.
    await p.page.click('#at-listar');
    await p.page.waitForFunction(() => /^3 item\(ns\)$/.test(document.getElementById('at-arquivos-estado').textContent), null,
      { timeout: PRAZO_MS, polling: 20 });
    assert.equal((await painel.arquivos(3)).length, 3);
  });

  // More files than the computer keeps uploads open at once: the page queues the rest.
  cenario('arquivos enviados pela página vão para a área de transferência do computador', async () => {
    const origem = path.join(amb.pasta, 'do-tecnico');
    fs.mkdirSync(origem);
    const sha = arquivoAleatorio(path.join(origem, 'para colar.bin'), MiB + 3);
    const nomes = ['para colar.bin', 'nota.txt', ...Array.from({ length: 10 }, (_, i) => `extra-${i}.txt`)];
    for (const n of nomes.slice(1)) fs.writeFileSync(path.join(origem, n), `cole-me ${n}\n`);
    const passagem = path.join(amb.programData, 'RadiruZizoAccess-Area');
    await p.page.fill('#arq-area', passagem);
    await p.page.setInputFiles('#at-colar-arquivos', nomes.map((n) => path.join(origem, n)));
    await p.page.click('#at-colar');
    await painel.esperarEstado(/^12 arquivo\(s\) na área de transferência do computador/);
    const uris = (await area.ler('text/uri-list')).toString('utf8').split(/\r?\n/).filter(Boolean);
    const caminhos = uris.map((u) => decodeURIComponent(new URL(u).pathname));
    assert.equal(caminhos.length, 12);
    for (const c of caminhos) assert.equal(path.dirname(path.dirname(c)), passagem, c);
    assert.deepEqual(caminhos.map((c) => path.basename(c)).sort(), [...nomes].sort());
    assert.equal(await shaArquivo(caminhos.find((c) => c.endsWith('para colar.bin'))), sha);
    // What the technician placed is not announced back: said plainly.
    await painel.receber();
    assert.equal(await painel.estado(), 'nada novo na área de transferência do computador');
    assert.deepEqual(p.erros, []);
  });
});
