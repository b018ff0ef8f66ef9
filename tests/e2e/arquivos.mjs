// The console page's file panel driven as a technician drives it, and the files it moves: random
// files with their digest, and the digest of a file on disk.
import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import fs from 'node:fs';

export const MiB = 1048576;

// Writes n random bytes in 1 MiB pieces; the file's SHA-256.
export function arquivoAleatorio(arquivo, n) {
  const h = crypto.createHash('sha256');
  const fd = fs.openSync(arquivo, 'w');
  try {
    for (let feito = 0; feito < n; feito += MiB) {
      const b = crypto.randomBytes(Math.min(MiB, n - feito));
      h.update(b);
      fs.writeSync(fd, b);
    }
  } finally {
    fs.closeSync(fd);
  }
  return h.digest('hex');
}

export function shaArquivo(arquivo) {
  return new Promise((resolve, reject) => {
    const h = crypto.createHash('sha256');
    fs.createReadStream(arquivo).on('data', (d) => h.update(d)).on('end', () => resolve(h.digest('hex'))).on('error', reject);
  });
}

export class PainelArquivos {
  // page: a connected console page (Playwright); prazoMs: the longest a transfer may take.
  constructor(page, prazoMs) {
    this.page = page;
    this.prazoMs = prazoMs;
  }

  // Opens a folder through the path field; resolves once it is shown.
  async irPara(pasta) {
    await this.page.fill('#arq-caminho', pasta);
    await this.page.click('#arq-ir');
    await this.page.waitForSelector(`#arq-pasta[data-caminho="${pasta}"]`);
  }

  // Names in the listing, folders with a trailing "/".
  nomesListados() {
    return this.page.$$eval('#arq-lista tbody tr', (trs) => trs.map((tr) => tr.dataset.nome + (tr.dataset.pasta === '1' ? '/' : '')));
  }

  // Clicks the listed file's "Baixar".
  baixar(nome) {
    return this.page.click(`#arq-lista tr[data-nome="${nome}"] button`);
  }

  // Picks a local file for the upload field and clicks "Enviar".
  async enviar(arquivo) {
    await this.page.setInputFiles('#arq-envio', arquivo);
    await this.page.click('#arq-enviar');
  }

  seletor(tipo, nome) {
    return `#arq-transferencias li[data-tipo="${tipo}"][data-nome="${nome}"]`;
  }

  // The newest transfer line of that type and name once its state is one of estados (or "falhou",
  // which fails): its element, its data attributes and its text.
  async transferencia(tipo, nome, estados = ['concluido']) {
    const s = this.seletor(tipo, nome);
    await this.page.waitForFunction(([sel, es]) => {
      const li = document.querySelector(sel);
      return li && (es.includes(li.dataset.estado) || li.dataset.estado === 'falhou');
    }, [s, estados], { timeout: this.prazoMs, polling: 100 });
    const li = await this.page.$(s);
    const r = await li.evaluate((e) => ({ ...e.dataset, texto: e.querySelector('.texto').textContent }));
    assert.ok(estados.includes(r.estado), `${tipo} ${nome}: ${r.estado}: ${r.texto}`);
    return { li, ...r };
  }

  // Clicks the line's "Salvar"; the saved file's path.
  async salvar(li) {
    const [download] = await Promise.all([this.page.waitForEvent('download'),
      li.$eval('a[data-acao="Salvar"]', (a) => a.click())]);
    return download.path();
  }
}
